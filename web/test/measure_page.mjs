// Measures the built page in headless chromium and prints its figures
// (tools/measure_page.sh builds what it needs and runs this):
//   - the first frame, ms after the navigation began, on first visits
//     (each a new profile) and from the service worker's cache, with when
//     the script, the wasm and the data were asked for and arrived;
//   - the main thread's share of a core over 10 s with nothing happening;
//   - a main-loop pass of the 500-row ripple counter ticking on every pass
//     (main-thread time and the program's own), and a frame shown, beside
//     the desktop's CPU for the same pass (voltarix_bench);
//   - frames shown while the pointer moves over an example whose clock runs
//     (what presenting a changed frame costs the program, as it happens in use).
//
//   VOLTARIX_WEB_DIR=build-web/web [VOLTARIX_NATIVE_BUILD=build] node measure_page.mjs [--runs N] [--only first|idle|pass|frames]
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { serve } from './serve.mjs';
import { rippleCounter500, spreadGates500, nativePassMs, idlePercent, passFigures, firstFrameFigures } from './page_figures.mjs';

const args = process.argv.slice(2);
let runs = 5;
let only = null;
for (let i = 0; i < args.length; i++) {
  if (args[i] === '--runs' && /^\d+$/.test(args[i + 1] || '')) runs = Number(args[++i]);
  else if (args[i] === '--only' && ['first', 'idle', 'pass', 'frames'].includes(args[i + 1])) only = args[++i];
  else {
    console.error('usage: node measure_page.mjs [--runs N] [--only first|idle|pass|frames]');
    process.exit(2);
  }
}
if (!process.env.VOLTARIX_WEB_DIR) {
  console.error('set VOLTARIX_WEB_DIR to the built page (tools/measure_page.sh does)');
  process.exit(2);
}
const ROOT = path.resolve(new URL('../..', import.meta.url).pathname);
const NATIVE = path.resolve(process.env.VOLTARIX_NATIVE_BUILD || path.join(ROOT, 'build'));
const CHROMIUM = process.env.VOLTARIX_CHROMIUM || '/usr/bin/chromium';
// The end-to-end test's window: the picture at exactly twice 640x480.
const VIEWPORT = { width: 1312, height: 1100 };

const server = await serve(process.env.VOLTARIX_WEB_DIR);
const profiles = [];
async function newBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'voltarix-measure-'));
  profiles.push(profile);
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    viewport: VIEWPORT,
    deviceScaleFactor: 1,
  });
  const page = context.pages()[0] || (await context.newPage());
  return { context, page, profile };
}
const median = (xs) => {
  const s = xs.filter((x) => typeof x === 'number').sort((a, b) => a - b);
  return s.length ? s[Math.floor((s.length - 1) / 2)] : null;
};
const ms = (x) => (typeof x === 'number' ? x.toFixed(0) + ' ms' : '-');
const range = (xs) => `median ${ms(median(xs))} (${xs.map((x) => (typeof x === 'number' ? x.toFixed(0) : '-')).join(', ')})`;

async function firstFrames() {
  const first = [], cached = [];
  for (let r = 0; r < runs; r++) {
    const { context, page } = await newBrowser();
    await page.goto(server.url);
    first.push(await firstFrameFigures(page));
    // The service worker has the page's files once it is active.
    await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller !== null ||
      (Module.serviceWorker && Module.serviceWorker.active), null, { timeout: 30000, polling: 50 });
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.goto('about:blank');
    await page.goto(server.url);
    cached.push(await firstFrameFigures(page));
    await context.close();
  }
  for (const [what, list] of [['first visit', first], ['from the service worker', cached]]) {
    console.log(`first frame, ${what}: ${range(list.map((f) => f.firstFrame))}`);
    console.log(`  voltarix.js asked ${ms(median(list.map((f) => f.jsAsked)))}, loaded ${ms(median(list.map((f) => f.jsLoaded)))}; ` +
      `wasm asked ${ms(median(list.map((f) => f.wasmAsked)))}, loaded ${ms(median(list.map((f) => f.wasmLoaded)))}; ` +
      `data asked ${ms(median(list.map((f) => f.dataAsked)))}, loaded ${ms(median(list.map((f) => f.dataLoaded)))}` +
      (list.every((f) => f.fromWorker) ? ' (controlled by the service worker)' : ''));
  }
}

async function idle() {
  const { context, page, profile } = await newBrowser();
  const list = [];
  // The browser on an empty page, then on the program with nothing to do.
  await page.goto('about:blank');
  await page.waitForTimeout(1000);
  const blank = await idlePercent(context, page, 10, profile);
  await page.goto(server.url);
  await firstFrameFigures(page);
  await page.waitForTimeout(1000);
  for (let r = 0; r < Math.max(1, Math.min(runs, 3)); r++) list.push(await idlePercent(context, page, 10, profile));
  const p = (x) => (typeof x === 'number' ? x.toFixed(2) + ' %' : '-');
  console.log(`idle over 10 s, in % of a core: the page's main thread ${list.map((f) => p(f.mainThread)).join(', ')}; ` +
    `all of the browser's processes ${list.map((f) => p(f.browser)).join(', ')} ` +
    `(on an empty page: main thread ${p(blank.mainThread)}, all ${p(blank.browser)})`);
  await context.close();
}

// Each circuit with the desktop benchmark of the same pass.
const PASS_CIRCUITS = [
  ['the 500-row ripple counter (its parts on one spot: the picture hardly changes)', 'BENCH500', rippleCounter500,
    'BM_h_MainLoopPass500DesktopWindow'],
  ['500 gates spread over the screen (most of the picture changes on every tick)', 'SPREAD', spreadGates500,
    'BM_h_MainLoopPass500SpreadDesktopWindow'],
];

async function pass() {
  const f = (x) => (typeof x === 'number' ? x.toFixed(3) : '-');
  for (const [what, name, circuit, bench] of PASS_CIRCUITS) {
    const { context, page } = await newBrowser();
    const link = server.url + '#name=' + name + '&vtz=' + zlib.deflateRawSync(circuit()).toString('base64url');
    await page.goto(link);
    await firstFrameFigures(page);
    await page.locator('#screen').click({ position: { x: 640, y: 600 } });
    await page.keyboard.press('1');  // the fastest clock: a tick on every pass
    await page.waitForTimeout(1000);
    const list = [];
    for (let r = 0; r < Math.max(1, Math.min(runs, 3)); r++) list.push(await passFigures(context, page, 4));
    await context.close();
    console.log(`a main-loop pass of ${what}, the clock ticking on every pass:`);
    for (const p of list) {
      console.log(`  main thread ${f(p.mainThreadMs)} ms, of it the program ${f(p.programMs)} ms; ` +
        `a frame shown ${f(p.presentMs)} ms (${p.passes} passes, ${p.frames} frames)`);
    }
    const native = nativePassMs(NATIVE, bench);
    const best = median(list.map((p) => p.mainThreadMs));
    console.log(`  the same pass on the desktop (${bench}): ${f(native)} ms CPU` +
      (native && best ? `; the page's main thread ${(best / native).toFixed(2)}x that` : ''));
  }
}

// The pointer moved around over COUNTER4.VTX, its clock running: the
// program's time per frame shown (finding what changed and handing it to
// the page, which draws it) and the pixels handed over.
async function frames() {
  const { context, page } = await newBrowser();
  const bytes = fs.readFileSync(path.join(ROOT, 'examples/COUNTER4.VTX'));
  await page.goto(server.url + '#name=COUNTER4&vtx=' + bytes.toString('base64url'));
  await firstFrameFigures(page);
  const box = await page.locator('#screen').boundingBox();
  await page.evaluate(() => {
    const p = Module.picture, present = p.present;
    window.__js = 0;
    p.present = function (...a) { const t = performance.now(); present.apply(p, a); window.__js += performance.now() - t; };
  });
  const look = () => page.evaluate(() => ({ busy: Module.voltarix.busy(), sent: Module.picture.sent(), js: window.__js }));
  const a = await look();
  for (let k = 0; k < 200; k++) {
    const t = k / 20;
    await page.mouse.move(box.x + box.width * (0.5 + 0.3 * Math.cos(t)), box.y + box.height * (0.5 + 0.3 * Math.sin(t)));
    await page.waitForTimeout(20);
  }
  const b = await look();
  await context.close();
  const n = b.busy.frames - a.busy.frames;
  console.log(`frames shown while the pointer moves over COUNTER4.VTX: ${n}, ` +
    `${((b.busy.presentMs - a.busy.presentMs) / n).toFixed(3)} ms of the program each, ` +
    `${Math.round((b.sent.pixels - a.sent.pixels) / n)} pixels each on average; the page's drawing ${((b.js - a.js) / n).toFixed(3)} ms of it`);
}

try {
  if (!only || only === 'frames') await frames();
  if (!only || only === 'first') await firstFrames();
  if (!only || only === 'idle') await idle();
  if (!only || only === 'pass') await pass();
} finally {
  await server.close();
  for (const p of profiles) fs.rmSync(p, { recursive: true, force: true });
}
