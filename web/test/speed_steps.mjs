// How the page loads, draws and waits, end to end:
//
//   - a first visit asks for the program, its wasm and its data at once
//     with the page (each once: the preloads are what the program uses),
//     not after the page's scripts have run; the next visit takes them all
//     from the service worker;
//   - the screen shows the picture pixel for pixel as voltarix-headless
//     draws it, also after changes, of which only the changed rectangle
//     travels on;
//   - with nothing to do the program sleeps instead of waking for every
//     retrace, and input wakes it.
//
// No figure is asserted here: the times are reported by e2e.mjs and
// measured by tools/measure_page.sh.
//
// It runs inside e2e.mjs (speedSteps), with that file's helpers, which act
// on the tab made current with useTab.

export async function speedSteps(t) {
  const { step, check, newBrowser, useTab, started, move, click, key, waitTrace, traceLength, base, example,
    base64url, headlessPicture, decodePng, screenshotPixels, figures, WAIT_MS } = t;
  const { page } = await newBrowser({ viewport: { width: 1312, height: 1100 }, deviceScaleFactor: 1 });
  await useTab(page);

  await step('a first visit asks for the program, its wasm and its data at once, each once; the next visit has them from the service worker', async () => {
    await page.goto(base + '?trace');
    await started();
    const loads = () => page.evaluate(() => {
      const list = performance.getEntriesByType('resource');
      const of = (name) => list.filter((e) => new URL(e.name).pathname.endsWith('/' + name))
        .map((e) => ({ start: e.startTime, end: e.responseEnd, by: e.initiatorType, worker: e.workerStart > 0 }));
      const nav = performance.getEntriesByType('navigation')[0];
      return { js: of('voltarix.js'), wasm: of('voltarix.wasm'), data: of('voltarix.data'),
        // The page's own scripts and style come inside index.html.
        own: list.map((e) => new URL(e.name).pathname.split('/').pop())
          .filter((n) => /\.(css|js)$/.test(n) && n !== 'voltarix.js' && n !== 'fflate.js'),
        contentLoaded: nav.domContentLoadedEventStart, controlled: !!navigator.serviceWorker.controller,
        firstFrame: Module.voltarix.firstFrameAt };
    });
    const first = await loads();
    for (const name of ['js', 'wasm', 'data']) {
      check(first[name].length === 1, `voltarix.${name} was fetched ${first[name].length} times, not once`);
      check(first[name][0].by === 'link', `voltarix.${name} was first asked for by ${first[name][0].by}, not the page's preload`);
      check(first[name][0].start < first.contentLoaded, `voltarix.${name} was asked for only after the page's scripts had run`);
    }
    check(first.wasm[0].start < first.js[0].end && first.data[0].start < first.js[0].end,
      'the wasm or the data was asked for only after voltarix.js had arrived');
    check(first.own.length === 0, `the page asked for its own scripts or style apart from index.html: ${first.own.join(', ')}`);
    // Once the service worker holds the build, a visit takes every file from it.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.goto('about:blank');
    await page.goto(base + '?trace');
    await started();
    const again = await loads();
    check(again.controlled, 'the second visit is not served by the service worker');
    for (const name of ['js', 'wasm', 'data']) {
      check(again[name].length === 1 && again[name][0].worker, `the second visit's ${name} did not come through the service worker`);
    }
    figures.firstFrameSecondVisit = again.firstFrame;
  });

  // A circuit without a clock: its picture holds still, so voltarix-headless
  // draws it the same. Its button A (at 40, 100) switches the sum.
  const bytes = example('HALFADD.VTX');
  const expected = await decodePng(headlessPicture('SPEED.VTX', bytes));
  // Every device pixel of the picture on the screen, at its whole scale,
  // against 640x480 RGBA pixels: how many differ.
  async function differingOnScreen(want) {
    const shot = await screenshotPixels();
    const scale = shot.width / 640;
    check(Number.isInteger(scale) && shot.height === 480 * scale, `the picture is ${shot.width}x${shot.height} on the screen`);
    let different = 0;
    for (let y = 0; y < shot.height; y++) {
      for (let x = 0; x < shot.width; x++) {
        const i = (Math.floor(y / scale) * 640 + Math.floor(x / scale)) * 4;
        const p = shot.at(x, y);
        if (p[0] !== want[i] || p[1] !== want[i + 1] || p[2] !== want[i + 2]) different++;
      }
    }
    return different;
  }
  const programPixels = () => page.evaluate(() => Array.from(Module.voltarix.pixels()));

  await step('the screen shows voltarix-headless\'s picture, and after changes the program\'s, sending on only what changed', async () => {
    await page.goto('about:blank');
    await page.goto(`${base}?trace#name=SPEED&vtx=${base64url(bytes)}`);
    await started();
    let different = await differingOnScreen(expected.pixels);
    check(different === 0, `${different} device pixels differ from voltarix-headless's snapshot`);
    // The button switched: a part of the picture changes.
    const unswitched = await programPixels();
    await click(48, 108);
    const switched = await programPixels();
    check(switched.some((c, i) => c !== unswitched[i]), 'the click on the button changed nothing');
    different = await differingOnScreen(switched);
    check(different === 0, `after the click ${different} device pixels differ from the program's picture`);
    // The pointer moved by three pixels: the rectangle over its old and new places.
    await move(400, 300);
    const before = await page.evaluate(() => Module.picture.sent());
    await move(403, 300);
    const after = await page.evaluate(() => Module.picture.sent());
    const r = after.last;
    check(after.frames === before.frames + 1 && r.right - r.left <= 19 && r.bottom - r.top <= 16,
      `a pointer moved by 3 pixels sent ${after.frames - before.frames} pictures, the last ${JSON.stringify(r)}`);
    different = await differingOnScreen(await programPixels());
    check(different === 0, `after the pointer moved ${different} device pixels differ from the program's picture`);
  });

  await step('with nothing to do the program sleeps, not waking for every retrace, and a key wakes it', async () => {
    // No clock in the circuit, no input: at most a few wakes a second.
    await page.waitForTimeout(500);
    const a = await page.evaluate(() => Module.voltarix.busy());
    const t0 = Date.now();
    await page.waitForTimeout(3000);
    const b = await page.evaluate(() => Module.voltarix.busy());
    const seconds = (Date.now() - t0) / 1000;
    check(b.retraces - a.retraces < 8 * seconds,
      `the program slept ${b.retraces - a.retraces} times in ${seconds.toFixed(1)} s (${Math.round(60 * seconds)} at every retrace)`);
    const wakes = await page.evaluate(() => Module.voltarix.wakes);
    const from = await traceLength();
    await key('z', 122);  // no command: a beep
    await waitTrace(/^key 122$/, from);
    check(await page.evaluate(() => Module.voltarix.wakes) > wakes, 'the key did not wake the sleeping program');
  });
}
