// The files the page offers for reports, end to end: each is downloaded as
// a user downloads it, in headless chromium, and must be, byte for byte,
// what the native vtxtool writes for the same circuit and options:
//
//   - the picture as SVG (vtxtool render -o NAME.svg): the whole screen,
//     below the menu bar (--no-bar), and cropped with the grid on (--crop
//     --grid), named after the circuit; a circuit without a name too;
//   - the timing diagram as SVG (vtxtool trace --svg) and the trace as
//     WaveDrom JSON (--wavedrom), for a short trace and for one past what
//     the vector files hold; the WaveDrom waves read back equal the trace;
//   - on a phone, the same downloads fit the width and a finger, and a tap
//     downloads.
//
// It runs inside e2e.mjs (downloadsSteps), with that file's helpers, which
// act on the tab made current with useTab.

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// The first place two files differ, for a message.
function difference(got, want) {
  let i = 0;
  while (i < got.length && i < want.length && got[i] === want[i]) i++;
  const around = (b) => JSON.stringify(b.subarray(Math.max(0, i - 40), i + 40).toString('utf8'));
  return `${got.length} bytes, vtxtool's ${want.length}; from byte ${i}: ${around(got)} where vtxtool has ${around(want)}`;
}

// A WaveDrom file's waves, each expanded to one 0 or 1 a tick ('.' repeats
// the tick before): {name: [values]}, in the file's order.
function readWaves(json) {
  const waves = [];
  for (const s of JSON.parse(json).signal) {
    const values = [];
    for (const c of s.wave) {
      if (c === '.') values.push(values[values.length - 1]);
      else values.push(Number(c));
    }
    waves.push({ name: s.name, values });
  }
  return waves;
}

export async function downloadsSteps(t) {
  const { step, check, page: laptop, newBrowser, useTab, started, key, downloadBy, vtxtool, base, example,
    base64url, WAIT_MS } = t;
  let page = laptop;

  // vtxtool's file for the circuit as the program holds it now, saved under
  // the program's name for it: `args` with FILE for the circuit and OUT for
  // the file written.
  async function vtxtoolFile(args) {
    const program = await page.evaluate(() => ({ name: Module.voltarix.circuitName(), bytes: Array.from(Module.voltarix.circuitBytes()) }));
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'voltarix-downloads-'));
    try {
      const file = path.join(dir, program.name), out = path.join(dir, 'out');
      fs.writeFileSync(file, Buffer.from(program.bytes));
      const stdout = vtxtool(args.map((a) => (a === 'FILE' ? file : a === 'OUT' ? out : a)));
      return { bytes: fs.readFileSync(out), stdout };
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  }
  const programNow = () => page.evaluate(() => JSON.stringify({
    name: Module.voltarix.circuitName(),
    bytes: Array.from(Module.voltarix.circuitBytes()),
    modified: Module.voltarix.modified(),
  }));
  async function open(name, file) {
    await page.goto('about:blank');
    await page.goto(base + '?trace#name=' + name + '&vtx=' + base64url(example(file)));
    await started();
  }

  let halfAdderPicture;  // the whole screen's SVG, for the phone's
  await step('Downloads: the picture as SVG is vtxtool render\'s, byte for byte, whole, below the bar, cropped with the grid', async () => {
    await open('Adder', 'HALFADD.VTX');
    const before = await programNow();
    const cases = [
      { area: 'screen', grid: false, args: [] },
      { area: 'no-bar', grid: false, args: ['--no-bar'] },
      { area: 'crop', grid: true, args: ['--crop', '--grid'] },
    ];
    const pictures = new Set();
    for (const c of cases) {
      if (c.grid) await key('g', 103);
      await page.locator('#picture-area').selectOption(c.area);
      const got = await downloadBy(page.locator('#picture-svg'));
      const want = (await vtxtoolFile(['render', 'FILE', '-o', 'OUT', '--format', 'svg', ...c.args])).bytes;
      check(got.name === 'Adder.svg', c.area + ': the picture is named ' + got.name);
      check(got.bytes.equals(want), c.area + ': the picture is not vtxtool\'s: ' + difference(got.bytes, want));
      pictures.add(want.toString('utf8'));
      if (c.area === 'screen') halfAdderPicture = want;
    }
    check(pictures.size === cases.length, 'two of the areas gave the same picture (a weak case)');
    await key('g', 103);  // the grid off again
    check(await programNow() === before, 'the downloads changed the program');

    // A circuit without a name: a name all the same, and no one else's title.
    await page.goto('about:blank');
    await page.goto(base + '?trace');
    await started();
    check(await page.evaluate(() => Module.voltarix.circuitName()) === '', 'the page did not start without a circuit');
    await page.locator('#picture-area').selectOption('screen');
    const unnamed = await downloadBy(page.locator('#picture-svg'));
    check(unnamed.name === 'circuit.svg', 'a circuit without a name gives ' + unnamed.name);
    const read = await page.evaluate((text) => {
      const svg = new DOMParser().parseFromString(text, 'image/svg+xml');
      return { error: svg.getElementsByTagName('parsererror').length > 0, root: svg.documentElement.tagName,
        size: svg.documentElement.getAttribute('width') + 'x' + svg.documentElement.getAttribute('height'),
        title: svg.getElementsByTagName('title').length };
    }, unnamed.bytes.toString('utf8'));
    check(!read.error && read.root === 'svg' && read.size === '640x480' && read.title === 0,
      'a circuit without a name gives ' + JSON.stringify(read));
  });

  await step('Downloads: the timing diagram as SVG and the WaveDrom file are vtxtool trace\'s; the waves read back equal the trace', async () => {
    await open('Counter', 'COUNTER4.VTX');
    await key('0', 48);  // the clock stopped, so the circuit compared is the one traced
    const before = await programNow();
    // 40 ticks; 2100, past the 2048 the vector files hold and the 512 of the PNG.
    for (const ticks of [40, 2100]) {
      await page.locator('#diagram-ticks').fill(String(ticks));
      await page.locator('#diagram-show').click();
      await page.waitForFunction((n) => !document.getElementById('diagram-links').hidden &&
        document.getElementById('diagram-csv').download === 'Counter-' + n + '-ticks.csv', ticks, { timeout: WAIT_MS });
      const svg = await downloadBy(page.locator('#diagram-svg'));
      const json = await downloadBy(page.locator('#diagram-wavedrom'));
      const csv = await downloadBy(page.locator('#diagram-csv'));
      check(svg.name === `Counter-${ticks}-ticks.svg` && json.name === `Counter-${ticks}-ticks.json`,
        'the files are named ' + svg.name + ', ' + json.name);
      const wantSvg = await vtxtoolFile(['trace', 'FILE', '--ticks', String(ticks), '--format', 'csv', '--svg', 'OUT']);
      const wantJson = await vtxtoolFile(['trace', 'FILE', '--ticks', String(ticks), '--wavedrom', 'OUT']);
      check(csv.bytes.toString('utf8') === wantSvg.stdout, ticks + ' ticks: the trace is not vtxtool\'s');
      check(svg.bytes.equals(wantSvg.bytes), ticks + ' ticks: the diagram\'s SVG is not vtxtool\'s: ' + difference(svg.bytes, wantSvg.bytes));
      check(json.bytes.equals(wantJson.bytes), ticks + ' ticks: the WaveDrom file is not vtxtool\'s: ' + difference(json.bytes, wantJson.bytes));

      // Read back: every signal of the trace, in its order, a value a tick.
      const rows = csv.bytes.toString('utf8').trim().split('\n').map((l) => l.split(','));
      const names = rows[0].slice(1);
      const waves = readWaves(json.bytes.toString('utf8'));
      check(waves.map((w) => w.name).join() === names.join(), 'the waves are ' + waves.map((w) => w.name).join() + ', the trace\'s ' + names.join());
      const held = Math.min(ticks, 2048) + 1;
      waves.forEach((w, s) => {
        check(w.values.length === held, `${w.name} has ${w.values.length} ticks, not ${held}`);
        for (let tick = 0; tick < held; tick++) {
          check(w.values[tick] === Number(rows[tick + 1][s + 1]), `${w.name} at tick ${tick} is ${w.values[tick]} in the WaveDrom file, ` +
            `${rows[tick + 1][s + 1]} in the trace`);
        }
      });
      check(waves.some((w) => w.values.includes(0) && w.values.includes(1)), 'nothing changes in the waves (a weak case)');
    }
    check(/the first 512 ticks, its SVG and the WaveDrom file the first 2048; the CSV has all 2100/.test(
      await page.locator('#diagram-note').textContent()), 'the note says ' + await page.locator('#diagram-note').textContent());
    check(await programNow() === before, 'the downloads changed the program');
  });

  await step('Downloads on a 390x844 phone: the picture\'s button and the diagram\'s files fit the width and a finger; a tap downloads', async () => {
    const phone = await newBrowser({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    try {
      await useTab(phone.page);
      page = phone.page;
      await open('Adder', 'HALFADD.VTX');
      await page.locator('#diagram-show').tap();
      await page.locator('#diagram-links').waitFor({ timeout: WAIT_MS });
      await page.locator('#picture-svg').scrollIntoViewIfNeeded();
      const misfits = await page.evaluate(() => ['picture-svg', 'picture-area', 'diagram-png', 'diagram-svg', 'diagram-csv', 'diagram-wavedrom']
        .map((id) => [id, document.getElementById(id).getBoundingClientRect()])
        .filter(([id, r]) => r.left < 0 || r.right > window.innerWidth || (id !== 'picture-area' && r.height < 40))
        .map(([id, r]) => `${id}: ${Math.round(r.left)}..${Math.round(r.right)}, ${Math.round(r.height)} high`));
      check(misfits.length === 0, 'past the edge or too small for a finger: ' + misfits.join('; '));
      check(!(await page.evaluate(() => document.documentElement.scrollWidth > document.documentElement.clientWidth)),
        'the page scrolls sideways');
      const [picture] = await Promise.all([page.waitForEvent('download', { timeout: WAIT_MS }), page.locator('#picture-svg').tap()]);
      const bytes = fs.readFileSync(await picture.path());
      check(picture.suggestedFilename() === 'Adder.svg' && bytes.equals(halfAdderPicture),
        'a tap downloads ' + picture.suggestedFilename() + ', not the half adder\'s picture');
      const [wavedrom] = await Promise.all([page.waitForEvent('download', { timeout: WAIT_MS }), page.locator('#diagram-wavedrom').tap()]);
      check(wavedrom.suggestedFilename() === 'Adder-32-ticks.json', 'a tap downloads ' + wavedrom.suggestedFilename());
    } finally {
      page = laptop;
      await useTab(laptop);
      await phone.context.close();
    }
  });
}
