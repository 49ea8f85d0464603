// The page's first minutes, end to end, as a new user meets it on a school
// laptop (1366x768) and on a phone (390x844 and 360x740, touch):
//
//   - the first screen holds what is needed: the picture as large as fits,
//     the status line, a notice, the file list's actions and the storage
//     note; nothing runs past the right edge;
//   - Open in the file table opens a circuit as Load does, after the
//     program's "Save changes?" when there is unsaved work;
//   - the Analysis panel never shows an answer for another circuit: a load
//     or an edit recomputes the truth table and the timing diagram shown;
//   - a refusal says why in the status line, in the window title's words
//     (nothing selected, a key that is no command, a damaged file), and in
//     full screen the file's mark and the notice stay in sight beside the
//     picture;
//   - on a phone the picture takes the width, the file table fits it, a tap
//     clicks, a finger held still shows a loupe and moves only the pointer,
//     and moved after the hold it wires an input four pixels wide.
//
// It runs inside e2e.mjs (laptopSteps, phoneSteps), with that file's
// helpers, which act on the tab made current with useTab.

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const TITLE = ' - Voltarix';
// An AND at (96, 240) and a button at (196, 292), not wired yet. The AND's
// input A is the four pixels x 96..99 of its upper half.
const UNWIRED = '2\r\n1\t96\t240\t-1\t-1\t0\r\n4\t196\t292\t-1\t-1\t0\r\n';

// Elements (by selector) not wholly inside the first screen, w x h: a list
// of "selector: left..right x top..bottom".
async function offScreen(page, selectors, w, h) {
  return page.evaluate(([list, width, height]) => {
    const out = [];
    for (const sel of list) {
      const els = document.querySelectorAll(sel);
      if (els.length === 0) out.push(sel + ': missing');
      for (const el of els) {
        const r = el.getBoundingClientRect();
        if (r.width === 0 || r.height === 0 || r.left < 0 || r.top < 0 || r.right > width + 0.5 || r.bottom > height + 0.5) {
          out.push(`${sel}: ${Math.round(r.left)}..${Math.round(r.right)} x ${Math.round(r.top)}..${Math.round(r.bottom)}`);
        }
      }
    }
    return out;
  }, [selectors, w, h]);
}

// The page scrolls sideways: its content is wider than the window.
const scrollsSideways = (page) => page.evaluate(() => document.documentElement.scrollWidth > document.documentElement.clientWidth);

// The truth table on the page as CSV, and the answers the page offers to
// download (the table's CSV, the trace's CSV).
const shownTable = (page) => page.evaluate(() => Array.from(document.querySelectorAll('#truth-table tr'))
  .map((tr) => Array.from(tr.children).map((c) => c.textContent).join(',') + '\n').join(''));
const linkText = (page, id) => page.evaluate((i) => fetch(document.getElementById(i).href).then((r) => r.text()), id);

export async function laptopSteps(t) {
  const { step, check, page, started, move, key, waitTitle, waitTrace, traceLength, base, example, vtxtool, WAIT_MS } = t;
  const W = 1366, H = 768;
  const circuitBytes = async () => Buffer.from(await page.evaluate(() => Array.from(Module.voltarix.circuitBytes())));
  const row = (name) => page.locator(`#file-rows tr[data-name="${name}"]`);
  async function open(name) {
    await row(name).locator('button', { hasText: 'Open' }).click();
  }
  // vtxtool's answer for the circuit as the program holds it now, under its name.
  async function vtxtoolNow(args) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'voltarix-now-'));
    try {
      const name = await page.evaluate(() => Module.voltarix.circuitName()) || 'CIRCUIT.VTX';
      const file = path.join(dir, name);
      fs.writeFileSync(file, await circuitBytes());
      return vtxtool([args[0], file, ...args.slice(1)]);
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  }

  await step('at 1366x768 the first screen holds the picture, the status line, a notice, the file list\'s actions and the storage note', async () => {
    await page.goto('about:blank');
    await page.goto(base + '?trace');
    await started();
    await page.locator('#storage-note').waitFor({ timeout: WAIT_MS });
    const needed = ['#screen', '#status-line', '#share', '#download-all', '#restore-examples', '#storage-note',
      '#file-rows tr:nth-child(-n+5) button'];
    let off = await offScreen(page, needed, W, H);
    check(off.length === 0, 'below the fold or past the edge: ' + off.join('; '));
    check(!(await scrollsSideways(page)), 'the page scrolls sideways');
    const picture = await page.locator('#screen').boundingBox();
    const status = await page.locator('#status-line').boundingBox();
    // As large as fits: the status line's two lines fill what the picture leaves.
    check(H - (status.y + status.height) < 24, `the picture (${picture.width}x${picture.height}) leaves ${H - status.y - status.height} pixels unused below the status line`);
    check((await page.locator('#files').boundingBox()).x > picture.x + picture.width, 'the file list is not beside the picture');
    // A notice (a link that could not be opened, a recovered session) makes
    // room for itself.
    await page.evaluate(() => window.voltarixPage.notice('A notice that must be read before the user goes on.'));
    off = await offScreen(page, ['#screen', '#status-line', '#notice'], W, H);
    check(off.length === 0, 'with a notice, below the fold: ' + off.join('; '));
    await page.evaluate(() => window.voltarixPage.notice(''));
    await page.waitForFunction((h) => document.getElementById('screen').getBoundingClientRect().height === h,
      picture.height, { timeout: WAIT_MS });
  });

  await step('Open in the file table: after the program\'s "Save changes?" with unsaved work, at once without', async () => {
    await key('a', 97);
    await waitTitle('new circuit*' + TITLE);
    let from = await traceLength();
    await open('HALFADD.VTX');
    await waitTrace(/^frame/, from);  // the question in the picture
    await key('n', 110);
    await waitTitle('HALFADD.VTX' + TITLE);
    check(await page.evaluate(() => Module.voltarix.circuitName() === 'HALFADD.VTX' && !Module.voltarix.modified()),
      'HALFADD.VTX is not the circuit, unchanged');
    check((await circuitBytes()).toString('latin1').split('\r\n')[0] === example('HALFADD.VTX').toString('latin1').split('\r\n')[0],
      'the circuit is not HALFADD.VTX\'s');
    from = await traceLength();
    await open('LATCH.VTX');
    await waitTitle('LATCH.VTX' + TITLE);
    check(!(await page.evaluate((f) => Module.voltarix.traceLines.slice(f).includes('beep'), from)), 'opening beeped');
    check(await row('LATCH.VTX').locator('button', { hasText: 'Open' }).count() === 1 &&
      await page.locator('#file-rows button', { hasText: 'Open' }).count() ===
      await page.locator('#file-rows tr').evaluateAll((trs) => trs.filter((tr) => /\.vtx$/i.test(tr.dataset.name)).length),
    'not every circuit has an Open button');
  });

  await step('Analysis never shows another circuit\'s answer: a load or an edit recomputes the table and the diagram shown', async () => {
    await open('HALFADD.VTX');
    await waitTitle('HALFADD.VTX' + TITLE);
    await page.locator('#table-show').click();
    await page.locator('#diagram-show').click();
    await page.locator('#diagram-links').waitFor({ timeout: WAIT_MS });
    check(await shownTable(page) === await vtxtoolNow(['table', '--format', 'csv']), 'the half adder\'s table is not shown');
    // A load: the latch's answers.
    await open('LATCH.VTX');
    await waitTitle('LATCH.VTX' + TITLE);
    const latchTable = vtxtool(['table', path.join(t.ROOT, 'examples', 'LATCH.VTX'), '--format', 'csv']);
    await page.waitForFunction((want) => Array.from(document.querySelectorAll('#truth-table tr'))
      .map((tr) => Array.from(tr.children).map((c) => c.textContent).join(',') + '\n').join('') === want,
    latchTable, { timeout: WAIT_MS }).catch(() => {});
    check(await shownTable(page) === latchTable, 'after a load the table is ' + JSON.stringify(await shownTable(page)));
    check(await linkText(page, 'table-csv') === latchTable, 'after a load the table\'s CSV is another circuit\'s');
    await page.waitForFunction(() => /^LATCH-/.test(document.getElementById('diagram-csv').download), null, { timeout: WAIT_MS });
    check(await linkText(page, 'diagram-csv') === await vtxtoolNow(['trace', '--ticks', '32', '--format', 'csv']),
      'after a load the trace is not the latch\'s');
    // An edit: a terminal placed, a new output. The table is computed again;
    // a diagram of many ticks, which would take long each time, goes.
    await page.locator('#diagram-ticks').fill('2000');
    await page.locator('#diagram-show').click();
    await page.waitForFunction(() => /^LATCH-2000-/.test(document.getElementById('diagram-csv').download), null, { timeout: WAIT_MS });
    const before = await shownTable(page);
    await page.evaluate(() => window.scrollTo(0, 0));
    await move(400, 300);
    await key('t', 116);
    await waitTitle('LATCH.VTX*' + TITLE);
    const want = await vtxtoolNow(['table', '--format', 'csv']);
    check(want !== before, 'the edit did not change the table (a weak case)');
    await page.waitForFunction((w) => Array.from(document.querySelectorAll('#truth-table tr'))
      .map((tr) => Array.from(tr.children).map((c) => c.textContent).join(',') + '\n').join('') === w,
    want, { timeout: WAIT_MS }).catch(() => {});
    check(await shownTable(page) === want, 'after an edit the table is ' + JSON.stringify(await shownTable(page)));
    await page.locator('#diagram').waitFor({ state: 'hidden', timeout: WAIT_MS });
    check(/circuit has changed/.test(await page.locator('#diagram-note').textContent()) &&
      await page.locator('#diagram-links').isHidden(), 'the diagram of 2000 ticks stayed after an edit');
    await page.locator('#diagram-ticks').fill('32');
    await key('u', 117);  // undone: the latch as it was
    await waitTitle('LATCH.VTX' + TITLE);
    await page.waitForFunction((w) => document.querySelectorAll('#truth-table tbody tr').length === w.split('\n').length - 2,
      latchTable, { timeout: WAIT_MS });
  });

  await step('a refusal says why in the status line, in the title\'s words, for a few seconds', async () => {
    await page.evaluate(() => Module.folder.write('BROKEN.VTX', new TextEncoder().encode('99999\r\n1\t2\r\n')));
    await row('BROKEN.VTX').waitFor({ timeout: WAIT_MS });
    const cases = [
      ['v (invert) with nothing selected', () => key('v', 118), 'nothing selected'],
      ['a key that is no command', () => key('z', 122), 'z: not a command (h: help)'],
      ['a damaged file opened', () => open('BROKEN.VTX'), 'BROKEN.VTX: damaged file'],
    ];
    for (const [what, act, words] of cases) {
      const from = await traceLength();
      await act();
      await waitTrace(/^beep$/, from);
      try {
        await page.waitForFunction((w) => document.getElementById('cue').textContent === w &&
          !document.getElementById('cue').hidden, words, { timeout: WAIT_MS });
      } catch (e) {
        throw new t.Failure(`${what}: the status line says ${JSON.stringify(await page.locator('#status-line').textContent())}`);
      }
      check((await offScreen(page, ['#cue'], W, H)).length === 0, what + ': the reason is not in sight');
      const title = await page.title();
      check(title === 'LATCH.VTX - ' + words + TITLE, what + ': the title is ' + title);
    }
    check(await page.evaluate(() => Module.voltarix.circuitName()) === 'LATCH.VTX', 'the damaged file replaced the circuit');
    // The reason goes when the program takes it back (after four seconds).
    await page.locator('#cue').waitFor({ state: 'hidden', timeout: WAIT_MS });
    await waitTitle('LATCH.VTX' + TITLE);
    await page.evaluate(() => Module.folder.remove('BROKEN.VTX'));
  });

  await step('full screen keeps the cues: the file\'s mark and the notice beside the picture', async () => {
    await key('a', 97);
    await page.keyboard.press('Alt+Enter');
    await page.waitForFunction(() => document.fullscreenElement && document.fullscreenElement.id === 'stage', null, { timeout: WAIT_MS });
    await page.waitForFunction(() => document.getElementById('corner-file').textContent === 'LATCH.VTX*' &&
      !document.getElementById('corner-cues').hidden, null, { timeout: WAIT_MS });
    await key('v', 118);
    await page.waitForFunction(() => document.getElementById('corner-notice').textContent === 'nothing selected', null, { timeout: WAIT_MS });
    const picture = await page.locator('#screen').boundingBox();
    const cues = await page.locator('#corner-cues').boundingBox();
    const size = await page.evaluate(() => [window.innerWidth, window.innerHeight]);
    check(cues.x >= picture.x + picture.width && cues.x + cues.width <= size[0] && cues.y >= 0 && cues.y + cues.height <= size[1],
      `the cues (${JSON.stringify(cues)}) are not in the margin beside the picture (${JSON.stringify(picture)})`);
    check(await page.locator('#corner-file').isVisible() && await page.locator('#corner-notice').isVisible(), 'the cues are not shown');
    await page.keyboard.press('Alt+Enter');
    await page.waitForFunction(() => !document.fullscreenElement, null, { timeout: WAIT_MS });
    check(await page.locator('#corner-cues').isHidden(), 'the cues stay over the page out of full screen');
    await key('u', 117);
  });
}

export async function phoneSteps(t) {
  const { step, check, newBrowser, useTab, started, measure, exactPointer, waitTrace, traceLength, base, base64url, WAIT_MS } = t;
  const { context, page } = await newBrowser({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await useTab(page);
  const cdp = await context.newCDPSession(page);
  // A finger at the middle of screen pixel (x, y) of the picture.
  async function finger(type, x, y) {
    const r = await page.locator('#screen').boundingBox();
    const points = type === 'touchEnd' ? [] : [{ x: r.x + (x + 0.5) * r.width / 640, y: r.y + (y + 0.5) * r.height / 480 }];
    await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
    return points[0];
  }
  const rows = async () => (await page.evaluate(() => String.fromCharCode(...Module.voltarix.circuitBytes())))
    .split('\r\n').slice(1, -1).map((l) => l.split('\t').map(Number));
  const since = (from) => page.evaluate((f) => Module.voltarix.traceLines.slice(f), from);

  async function fitsThePhone(w, h) {
    const box = await page.locator('#screen').boundingBox();
    check(box.width >= w - 2 && box.width <= w, `the picture is ${box.width} wide on a ${w}-pixel phone`);
    check(!(await scrollsSideways(page)), `the page scrolls sideways at ${w}x${h}`);
    const off = await offScreen(page, ['#screen', '#status-line', '#share', '#download-all', '#restore-examples'], w, h);
    check(off.length === 0, `at ${w}x${h} below the fold or past the edge: ` + off.join('; '));
    const table = await offScreen(page, ['#files', '#file-rows button'], w, 100000);
    check(table.length === 0, `at ${w}x${h} the file table runs past the edge: ` + table.join('; '));
    const small = await page.locator('#file-rows button').evaluateAll((bs) => bs.filter((b) => b.getBoundingClientRect().height < 40).length);
    check(small === 0, `${small} buttons of the file table are too small for a finger`);
  }

  await step('on a 390x844 phone the picture takes the width, the rest below it, and nothing needed is off the first screen', async () => {
    await page.goto(base + '?trace#name=TOUCH&vtx=' + base64url(Buffer.from(UNWIRED, 'latin1')));
    await started();
    await page.locator('#file-rows tr').first().waitFor({ timeout: WAIT_MS });
    await fitsThePhone(390, 844);
    const box = await page.locator('#screen').boundingBox();
    const panel = await page.locator('#controls').boundingBox();
    check(panel.y >= box.y + box.height, 'the side panel is not below the picture');
    await exactPointer();
  });

  await step('a finger: a tap clicks; held still it shows a loupe and moves only the pointer; moved on it wires an input', async () => {
    // A tap on the button switches it.
    const state = (await rows())[1][5];
    let from = await traceLength();
    await finger('touchStart', 204, 300);
    await finger('touchEnd');
    await waitTrace(/^buttons 0$/, from);
    await page.waitForFunction((s) => String.fromCharCode(...Module.voltarix.circuitBytes()).split('\r\n')[2].split('\t')[5] !== String(s),
      state, { timeout: WAIT_MS });
    // Held still on the AND's input A: the loupe, above the finger, shows the
    // picture around the pointer magnified; lifted, nothing was pressed.
    from = await traceLength();
    const at = await finger('touchStart', 97, 244);
    await page.locator('#loupe').waitFor({ timeout: WAIT_MS });
    await waitTrace(/^pointer 97 244$/, from);
    const loupe = await page.locator('#loupe').boundingBox();
    check(loupe.y + loupe.height < at.y && loupe.x < at.x && loupe.x + loupe.width > at.x,
      `the loupe (${JSON.stringify(loupe)}) is not above the finger (${at.x}, ${at.y})`);
    const same = await page.evaluate(() => {
      const l = document.getElementById('loupe');
      const zoom = l.width / 33;  // 132 CSS pixels show 33 of the picture's
      const shown = l.getContext('2d').getImageData(0, 0, l.width, l.height).data;
      const picture = Module.voltarix.pixels();
      let differ = 0;
      for (let d = -8; d <= 8; d++) {
        const lx = Math.floor(l.width / 2 + d * zoom), ly = Math.floor(l.height / 2);
        const i = (ly * l.width + lx) * 4, j = (244 * 640 + 97 + d) * 4;
        if (shown[i] !== picture[j] || shown[i + 1] !== picture[j + 1] || shown[i + 2] !== picture[j + 2]) differ++;
      }
      return differ;
    });
    check(same === 0, `${same} of 17 pixels across the loupe's middle are not the picture's around the pointer`);
    await finger('touchEnd');
    await page.locator('#loupe').waitFor({ state: 'hidden', timeout: WAIT_MS });
    check(!(await since(from)).includes('buttons 1'), 'a hold pressed the button');
    // Held again at input A, then moved to the button and lifted: a wire.
    from = await traceLength();
    await finger('touchStart', 97, 244);
    await page.locator('#loupe').waitFor({ timeout: WAIT_MS });
    await finger('touchMove', 150, 270);
    await finger('touchMove', 204, 300);
    await waitTrace(/^pointer 204 300$/, from);
    // A pass of the program sees the finger held there before it lifts (the
    // pass that took the press saw it where it was held).
    const seen = await page.evaluate(() => Module.voltarix.retraces);
    await page.waitForFunction((r) => Module.voltarix.retraces >= r + 4, seen, { timeout: WAIT_MS });
    await finger('touchEnd');
    await waitTrace(/^buttons 0$/, from);
    await page.waitForFunction(() => String.fromCharCode(...Module.voltarix.circuitBytes()).split('\r\n')[1].split('\t')[3] === '1',
      null, { timeout: WAIT_MS }).catch(() => {});
    const and = (await rows())[0];
    check(and[0] === 1 && and[3] === 1, 'the AND\'s input A is not wired from the button: ' + and.join(' '));
    check((await since(from)).filter((l) => l === 'buttons 1').length === 1, 'the drag did not press once');
  });

  await step('a finger that moves at once drags from where it landed, as the mouse does', async () => {
    let from = await traceLength();
    await finger('touchStart', 300, 300);
    await waitTrace(/^pointer 300 300$/, from);
    from = await traceLength();
    await finger('touchMove', 400, 350);
    await waitTrace(/^buttons 1$/, from);
    await waitTrace(/^pointer 400 350$/, from);
    const lines = await since(from);
    check(lines.indexOf('buttons 1') < lines.indexOf('pointer 400 350'), 'the press came after the move: ' + lines.join(' | '));
    from = await traceLength();
    await finger('touchEnd');
    await waitTrace(/^buttons 0$/, from);
  });

  await step('on a 360x740 phone too the picture takes the width and the file table fits it', async () => {
    await page.setViewportSize({ width: 360, height: 740 });
    await page.waitForFunction(() => document.getElementById('screen').getBoundingClientRect().width <= 360, null, { timeout: WAIT_MS });
    await measure();
    await fitsThePhone(360, 740);
  });

  await cdp.detach();
}
