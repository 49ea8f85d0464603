// Voltarix in the browser, end to end: Debian's chromium (headless) driven by
// playwright-core, with real mouse and keyboard events, against the built
// page served on 127.0.0.1 (tools/test_web.sh builds, serves and runs this).
//
//   VOLTARIX_WEB_DIR=build-web/web node e2e.mjs   (serves it on a free port itself)
//   VOLTARIX_WEB_URL=http://127.0.0.1:PORT/ node e2e.mjs   (a page served elsewhere)
//   VOLTARIX_WEB_STEPS=tabs ...   (only the two-tab steps of storage_steps.mjs)
//   VOLTARIX_WEB_STEPS=journal ...   (only the recovery journal's, journal_steps.mjs)
//   VOLTARIX_WEB_STEPS=first ...  (only the laptop and phone steps of first_minutes_steps.mjs)
//   VOLTARIX_WEB_STEPS=downloads ...  (only downloads_steps.mjs: the SVG and WaveDrom files)
//   VOLTARIX_WEB_STEPS=speed ...  (only the loading, drawing and sleeping steps of speed_steps.mjs)
//
// The steps follow a user: the key table; Shift and a drag that leaves the
// picture; a gate placed with a key and wired from a button with the mouse
// (green), the button clicked (red); a part chosen from a menu; Save As; the
// saved file downloaded; Print, and its printer file and picture
// downloaded; the page reloaded, the folder still there, the file loaded
// again from the Load dialog's list; a file added from the computer; a
// printout deleted; Exit, the backup, and starting again; a program that
// ends with a message at its start.
//
// Every wait is for something the program reports (the page's ?trace
// record: pointer, buttons, keys taken, pictures shown, retraces) or the page
// shows, with a deadline; none is a blind sleep. On failure the screenshot
// and the trace are left in the output folder.
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { serve } from './serve.mjs';
import { storageSteps } from './storage_steps.mjs';
import { journalSteps } from './journal_steps.mjs';
import { laptopSteps, phoneSteps } from './first_minutes_steps.mjs';
import { downloadsSteps } from './downloads_steps.mjs';
import { speedSteps } from './speed_steps.mjs';
import { rippleCounter500, nativePassMs, idlePercent, passFigures, waitForFirstFrame } from './page_figures.mjs';

if (!process.env.VOLTARIX_WEB_URL && !process.env.VOLTARIX_WEB_DIR) {
  console.error('set VOLTARIX_WEB_DIR (the built page) or VOLTARIX_WEB_URL (tools/test_web.sh does)');
  process.exit(2);
}
let server = process.env.VOLTARIX_WEB_URL ? null : await serve(process.env.VOLTARIX_WEB_DIR);
let server2 = null;  // a second origin: a new folder, a first visit
const URL_BASE = process.env.VOLTARIX_WEB_URL || server.url;
const CHROMIUM = process.env.VOLTARIX_CHROMIUM || '/usr/bin/chromium';
const OUT = path.resolve(process.env.VOLTARIX_WEB_OUT || new URL('./output', import.meta.url).pathname);
fs.mkdirSync(OUT, { recursive: true });
const WAIT_MS = 20000;
const SETTLE_RETRACES = 15;  // a quarter second of the program's clock with nothing new shown

// What the steps leave in the circuit (the same as the desktop's test): the
// AND wired from the button, the button clicked to false, the NOT from the
// Parts menu (placed at the release point, in the state true it starts with).
const EXPECTED_VTX = '3\r\n1\t96\t40\t1\t-1\t0\r\n4\t196\t92\t-1\t-1\t0\r\n3\t208\t32\t-1\t-1\t-1\r\n';
// Loaded again, the circuit is evaluated: the NOT, with nothing on its input, is false.
const EXPECTED_AFTER_LOAD = EXPECTED_VTX.replace(/-1\r\n$/, '0\r\n');
const ROOT = path.resolve(new URL('../..', import.meta.url).pathname);
const EXAMPLE_NAMES = ['COUNTER4.VTX', 'HALFADD.VTX', 'LATCH.VTX', 'SHIFT4.VTX'];
const example = (name) => fs.readFileSync(path.join(ROOT, 'examples', name));
// The native programs, for the picture a circuit must give and the main-loop
// figure to set beside the browser's.
const NATIVE = path.resolve(process.env.VOLTARIX_NATIVE_BUILD || path.join(ROOT, 'build'));
const fflate = createRequire(import.meta.url)(path.join(ROOT, 'web/vendor/fflate/fflate.js'));
const PCL_SIZE = 41631;
// Reset, 75 dots per inch, then the raster's position.
const PCL_START = Buffer.from('\x1bE\x1b*t75R\x1b*p270x', 'latin1');

const errors = [];  // what the page reported going wrong
let passed = 0;
let failed = 0;
let page;
let context;
const browsers = [];  // {context, profile}: every browser started, closed at the end
const downloadsSeen = [];

// A headless chromium of its own, with a profile of its own (a first visit).
async function newBrowser(options, extraArgs = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'voltarix-chromium-'));
  const ctx = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--autoplay-policy=no-user-gesture-required', ...extraArgs],
    acceptDownloads: true,
    ...options,
  });
  browsers.push({ context: ctx, profile });
  const p = ctx.pages()[0] || (await ctx.newPage());
  watch(p);
  return { context: ctx, page: p };
}
// What a page reports going wrong is a failure of the run.
function watch(p) {
  p.on('pageerror', (e) => errors.push(e.message));
  p.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warning') errors.push(m.text()); });
}
// The helpers below act on `page`; with two tabs, this makes one of them current.
async function useTab(p) {
  page = p;
  pointer = { x: -1, y: -1 };
}

class Failure extends Error {}
function check(condition, what) {
  if (!condition) throw new Failure(what);
}

async function step(name, fn) {
  try {
    await fn();
    passed++;
    console.log('ok: ' + name);
  } catch (e) {
    failed++;
    console.log('FAIL: ' + name + ': ' + (e instanceof Failure ? e.message : e.stack || e));
    throw e;
  }
}

// ---- The program's record --------------------------------------------------
const traceLength = () => page.evaluate(() => Module.voltarix.traceLines.length);

async function waitTrace(pattern, from) {
  const source = pattern.source;
  try {
    await page.waitForFunction(([src, start]) => {
      const re = new RegExp(src);
      const lines = Module.voltarix.traceLines;
      for (let i = start; i < lines.length; i++) if (re.test(lines[i])) return true;
      return false;
    }, [source, from], { timeout: WAIT_MS, polling: 20 });
  } catch (e) {
    const tail = await page.evaluate(() => Module.voltarix.traceLines.slice(-12).join(' | '));
    throw new Failure(`the program never reported /${source}/ (last: ${tail})`);
  }
}

// Waits until the program has shown everything that follows from the last
// input: its record has had nothing new for SETTLE_RETRACES retraces.
async function settle() {
  try {
    await page.waitForFunction((quiet) => {
      const v = Module.voltarix;
      const s = (window.__settle = window.__settle || { length: -1, since: 0 });
      if (v.traceLines.length !== s.length) {
        s.length = v.traceLines.length;
        s.since = v.retraces;
        return false;
      }
      return v.retraces - s.since >= quiet;
    }, SETTLE_RETRACES, { timeout: WAIT_MS, polling: 20 });
  } finally {
    await page.evaluate(() => { window.__settle = null; });
  }
}

// ---- Input as a user gives it ----------------------------------------------
let box;  // the canvas on the page, in CSS pixels
let pointer = { x: -1, y: -1 };
async function measure() {
  box = await page.locator('#screen').boundingBox();
  check(box, 'the picture is not on the page');
}
// The middle of screen pixel (x, y) on the page.
function client(x, y) {
  return { x: box.x + (x + 0.5) * box.width / 640, y: box.y + (y + 0.5) * box.height / 480 };
}
async function move(x, y) {
  if (pointer.x === x && pointer.y === y) return;
  await measure();  // the page may have scrolled
  const from = await traceLength();
  const c = client(x, y);
  await page.mouse.move(c.x, c.y);
  await waitTrace(new RegExp(`^pointer ${x} ${y}$`), from);
  pointer = { x, y };
  await settle();
}
async function press() {
  const from = await traceLength();
  await page.mouse.down();
  await waitTrace(/^buttons 1$/, from);
  await settle();
}
async function release() {
  const from = await traceLength();
  await page.mouse.up();
  await waitTrace(/^buttons 0$/, from);
  await settle();
}
async function click(x, y) {
  await move(x, y);
  await press();
  await release();
}
async function key(name, code) {
  await giveKeyboard();
  const from = await traceLength();
  await page.keyboard.press(name);
  await waitTrace(new RegExp(`^key ${code}$`), from);
  await settle();
}
// After a button of the page was used the keyboard is there; the user gives
// it back to the picture (as Tab would, without a click on the circuit).
async function giveKeyboard() {
  if (await page.evaluate(() => document.activeElement && document.activeElement.id === 'screen')) return;
  await page.locator('#screen').focus();
  await page.evaluate(() => window.scrollTo(0, 0));
}
async function type(text) {
  for (const c of text) await key(c, c.charCodeAt(0));
}

// ---- What the user sees ------------------------------------------------------
// The picture's pixels as the screen shows them (a screenshot, decoded by the
// browser itself): a function (x, y) -> [r, g, b] in device pixels of the picture.
// A PNG decoded by the browser: {width, height, pixels (RGBA)}.
async function decodePng(png) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const ctx = c.getContext('2d');
    ctx.drawImage(img, 0, 0);
    return { width: img.width, height: img.height, pixels: Array.from(ctx.getImageData(0, 0, img.width, img.height).data) };
  }, png.toString('base64'));
}

async function screenshotPixels() {
  await page.evaluate(() => window.scrollTo(0, 0));
  await measure();
  const data = await decodePng(await page.screenshot({ clip: box }));
  return {
    width: data.width,
    height: data.height,
    at(x, y) {
      const i = (y * data.width + x) * 4;
      return [data.pixels[i], data.pixels[i + 1], data.pixels[i + 2]];
    },
  };
}

const isGreen = ([r, g, b]) => g > r + 60 && g > b + 60;
const isRed = ([r, g, b]) => r > g + 60 && r > b + 60;

// Every device pixel of the screen pixels (95, 60) and (150, 72), on the wire
// from the button to the gate, has the colour.
async function wireIs(colour) {
  const shot = await screenshotPixels();
  const scale = shot.width / 640;
  check(Number.isInteger(scale) && shot.height === 480 * scale, `the picture is ${shot.width}x${shot.height}, not a whole scale of 640x480`);
  const test = colour === 'green' ? isGreen : isRed;
  for (const [x, y] of [[95, 60], [150, 72]]) {
    for (let dy = 0; dy < scale; dy++) {
      for (let dx = 0; dx < scale; dx++) {
        const c = shot.at(x * scale + dx, y * scale + dy);
        check(test(c), `pixel (${x},${y})+(${dx},${dy}) is ${c}, not ${colour}`);
      }
    }
  }
}

async function downloadBy(locator) {
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: WAIT_MS }), locator.click()]);
  const file = path.join(OUT, download.suggestedFilename());
  await download.saveAs(file);
  return { name: download.suggestedFilename(), bytes: fs.readFileSync(file) };
}

const base64url = (bytes) => Buffer.from(bytes).toString('base64url');
// What a share link holds: {name, bytes}.
function readLink(link) {
  const fields = new URLSearchParams(new URL(link).hash.slice(1));
  const bytes = fields.has('vtz') ? zlib.inflateRawSync(Buffer.from(fields.get('vtz'), 'base64url'))
    : Buffer.from(fields.get('vtx'), 'base64url');
  return { name: fields.get('name'), bytes };
}

async function readFolderFile(name) {
  return Buffer.from(await page.evaluate((n) => Array.from(Module.folder.read(n)), name));
}

async function waitTitle(title) {
  try {
    await page.waitForFunction((t) => document.title === t, title, { timeout: WAIT_MS });
  } catch (e) {
    throw new Failure(`the title is ${JSON.stringify(await page.title())}, not ${JSON.stringify(title)}`);
  }
}

// What the program holds and keeps: its circuit (rows and states), name,
// `modified` and the folder's files.
async function programState() {
  return page.evaluate(() => ({
    name: Module.voltarix.circuitName(),
    bytes: Array.from(Module.voltarix.circuitBytes()),
    modified: Module.voltarix.modified(),
    files: Module.folder.list().map((f) => f.name + ':' + f.size + ':' + f.mtime).join('/'),
  }));
}

// The truth table on the page as vtxtool table --format csv prints it.
async function shownTable() {
  return page.evaluate(() => Array.from(document.querySelectorAll('#truth-table tr'))
    .map((tr) => Array.from(tr.children).map((c) => c.textContent).join(',') + '\n').join(''));
}

// What the native vtxtool prints on standard output.
function vtxtool(args) {
  return execFileSync(path.join(NATIVE, 'vtxtool'), args, { stdio: ['ignore', 'pipe', 'ignore'] }).toString('utf8');
}

async function waitRow(name) {
  await page.locator(`#file-rows tr[data-name="${name}"]`).waitFor({ timeout: WAIT_MS });
}

// The program is running and has shown its first picture.
async function started() {
  await waitForFirstFrame(page, WAIT_MS);
  await page.waitForFunction(() => window.Module && Module.voltarix && Module.voltarix.running &&
    Module.voltarix.traceLines.some((l) => l.startsWith('frame')), null, { timeout: WAIT_MS, polling: 50 });
  await measure();
  pointer = { x: -1, y: -1 };
  await settle();
}

// The picture voltarix-headless shows for a circuit at its start (a PNG).
function headlessPicture(fileName, bytes) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'voltarix-headless-'));
  try {
    fs.writeFileSync(path.join(dir, fileName), bytes);
    fs.writeFileSync(path.join(dir, 'script.txt'), 'wait 10\nsnapshot shot.png\nkey 27\n');
    execFileSync(path.join(NATIVE, 'voltarix-headless'), [fileName],
      { cwd: dir, env: { ...process.env, VOLTARIX_SCRIPT: path.join(dir, 'script.txt') }, stdio: ['ignore', 'ignore', 'pipe'] });
    return fs.readFileSync(path.join(dir, 'shot.png'));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}
// Points at the middle of screen pixels all over the picture reach exactly those pixels.
async function exactPointer() {
  await page.evaluate(() => window.scrollTo(0, 0));
  for (const [x, y] of [[0, 0], [639, 479], [321, 123], [17, 401], [600, 7]]) {
    await measure();
    const from = await traceLength();
    const c = client(x, y);
    await page.mouse.move(c.x, c.y);
    await waitTrace(new RegExp(`^pointer ${x} ${y}$`), from);
  }
  pointer = { x: -1, y: -1 };
  await settle();
}
const figures = {};
function reportFigures() {
  const f = (v, digits = 1) => (typeof v === 'number' ? v.toFixed(digits) : 'not measured');
  console.log('figures (reported, not asserted):');
  console.log(`  first frame after navigation: ${f(figures.firstFrameFirstVisit, 0)} ms on a first visit (target < 400 ms), ` +
    `${f(figures.firstFrameCached, 0)} and ${f(figures.firstFrameSecondVisit, 0)} ms from the service worker's cache (target < 120 ms)`);
  console.log(`  main-loop pass, 500 rows ticking at the fastest rate: ${f(figures.passMs, 3)} ms of the page's main thread, ` +
    `of which the program ${f(figures.programMs, 3)} ms; the desktop's CPU for the same pass ${f(figures.nativePassMs, 3)} ms` +
    (figures.passMs && figures.nativePassMs ? ` (${(figures.passMs / figures.nativePassMs).toFixed(2)}x; target within 1.5x)` : ''));
  console.log(`  idle, the page's main thread over 10 s: ${f(figures.idlePercent, 2)} % of a core (target < 0.3 %)`);
  console.log(`  share link of the 500-row circuit: ${figures.link500 || '?'} characters compressed, ` +
    `${figures.link500plain || '?'} plain (limit 32768)`);
}

// ---- The steps ---------------------------------------------------------------
function tabSteps(base) {
  return storageSteps({ step, check, newBrowser, watch, useTab, started, key, type, move, click, waitTitle, waitTrace,
    traceLength, base, example, base64url, WAIT_MS });
}
function recoverySteps(base) {
  return journalSteps({ step, check, newBrowser, watch, useTab, started, key, type, move, click, waitTitle, waitTrace,
    traceLength, base, root: ROOT, WAIT_MS });
}

function firstMinutes(base) {
  return { step, check, Failure, page, newBrowser, useTab, started, measure, exactPointer, move, key, waitTitle, waitTrace,
    traceLength, base, example, base64url, vtxtool, ROOT, WAIT_MS };
}

function downloads(base) {
  return { step, check, page, newBrowser, useTab, started, key, downloadBy, vtxtool, base, example, base64url, WAIT_MS };
}

function speed(base) {
  return { step, check, newBrowser, useTab, started, move, click, key, waitTrace, traceLength, base, example, base64url,
    headlessPicture, decodePng, screenshotPixels, figures, WAIT_MS };
}

async function run() {
  if (process.env.VOLTARIX_WEB_STEPS === 'speed') {
    server2 = await serve(process.env.VOLTARIX_WEB_DIR);
    await speedSteps(speed(server2.url));
    await step('the page reported no errors or warnings', async () => {
      check(errors.length === 0, errors.join('; '));
    });
    return;
  }
  if (process.env.VOLTARIX_WEB_STEPS === 'tabs' || process.env.VOLTARIX_WEB_STEPS === 'journal') {
    server2 = await serve(process.env.VOLTARIX_WEB_DIR);
    await (process.env.VOLTARIX_WEB_STEPS === 'tabs' ? tabSteps : recoverySteps)(server2.url);
    return;
  }
  if (process.env.VOLTARIX_WEB_STEPS === 'first') {
    server2 = await serve(process.env.VOLTARIX_WEB_DIR);
    ({ context, page } = await newBrowser({ viewport: { width: 1366, height: 768 }, deviceScaleFactor: 1 }));
    await laptopSteps(firstMinutes(server2.url));
    await phoneSteps(firstMinutes(server2.url));
    await step('the page reported no errors or warnings', async () => {
      check(errors.length === 0, errors.join('; '));
    });
    return;
  }
  if (process.env.VOLTARIX_WEB_STEPS === 'downloads') {
    server2 = await serve(process.env.VOLTARIX_WEB_DIR);
    ({ context, page } = await newBrowser({ viewport: { width: 1366, height: 768 }, deviceScaleFactor: 1 }));
    await downloadsSteps(downloads(server2.url));
    await step('the page reported no errors or warnings', async () => {
      check(errors.length === 0, errors.join('; '));
    });
    return;
  }
  ({ context, page } = await newBrowser({ viewport: { width: 1312, height: 1100 }, deviceScaleFactor: 1 }));
  page.on('download', (d) => downloadsSeen.push(d.suggestedFilename()));

  await step('the page loads, the program starts and shows its screen at a whole scale', async () => {
    await page.goto(URL_BASE + '?trace');
    await started();
    const scale = await page.locator('#screen').getAttribute('data-scale');
    check(scale === '2', `scale ${scale}, not 2 in a 1312x1100 window (1280 pixels of room)`);
    check(box.width === 1280 && box.height === 960, `the picture is ${box.width}x${box.height} on the page`);
    check(await page.evaluate(() => document.activeElement && document.activeElement.id === 'screen'),
      'the picture does not have the keyboard at the start');
    // What the screen shows is exactly the canvas, each pixel a 2x2 square.
    const shot = await screenshotPixels();
    const canvas = await page.evaluate(() => Array.from(Module.voltarix.pixels()));
    let different = 0;
    for (let y = 0; y < 960; y++) {
      for (let x = 0; x < 1280; x++) {
        const i = ((y >> 1) * 640 + (x >> 1)) * 4;
        const p = shot.at(x, y);
        if (p[0] !== canvas[i] || p[1] !== canvas[i + 1] || p[2] !== canvas[i + 2]) different++;
      }
    }
    check(different === 0, `${different} device pixels differ from the canvas scaled 2x`);
    const colours = new Set();
    for (let i = 0; i < canvas.length; i += 4) colours.add(canvas[i] * 65536 + canvas[i + 1] * 256 + canvas[i + 2]);
    check(colours.size >= 3, `the screen has only ${colours.size} colours`);
  });

  await step('a first visit finds copies of the four examples (not the class folder) in the folder', async () => {
    for (const name of EXAMPLE_NAMES) {
      await waitRow(name);
      check((await readFolderFile(name)).equals(example(name)), name + ' is not a copy of examples/' + name);
    }
    const rows = await page.locator('#file-rows tr').evaluateAll((trs) => trs.map((t) => t.dataset.name));
    check(rows.length === EXAMPLE_NAMES.length, 'the folder lists ' + rows.join(', '));
    check(await page.title() === 'Voltarix', 'the title of a new circuit is ' + await page.title());
  });

  await step('keys map to the program\'s codes as on the desktop', async () => {
    const S = 1, C = 2, A = 4, M = 8;
    // [code, key, modifiers, KeyCode, the browser must not act too]
    const table = [
      ['KeyA', 'a', 0, 97, true], ['KeyA', 'A', S, 65, true], ['Digit1', '!', S, 33, true],
      ['Space', ' ', 0, 32, true], ['IntlBackslash', '<', 0, 60, true],
      ['Enter', 'Enter', 0, 13, true], ['NumpadEnter', 'Enter', 0, 13, true],
      ['Escape', 'Escape', 0, 27, true], ['Backspace', 'Backspace', 0, 8, true],
      ['KeyC', 'c', C, 3, true], ['KeyV', 'v', C, 22, true], ['KeyX', 'X', C | S, 24, true],
      ['KeyZ', 'z', C, 26, true], ['KeyY', 'y', C, 25, true], ['KeyZ', 'Z', C | S, 25, true],
      ['KeyS', 's', C, 19, true],                         // the program saves, the browser does not
      ['KeyA', '\u0444', C, 1, true],                     // a Russian layout: the key's place decides
      ['F1', 'F1', 0, -59, true], ['F2', 'F2', 0, -60, true], ['F10', 'F10', 0, -68, true],
      ['F1', 'F1', S, -84, true], ['F1', 'F1', C, -94, true], ['F1', 'F1', A, -104, true],
      ['ArrowUp', 'ArrowUp', 0, -72, true], ['ArrowLeft', 'ArrowLeft', 0, -75, true],
      ['ArrowRight', 'ArrowRight', 0, -77, true], ['ArrowDown', 'ArrowDown', 0, -80, true],
      ['Insert', 'Insert', 0, -82, true], ['Delete', 'Delete', 0, -83, true],
      ['Home', 'Home', 0, -71, true], ['PageDown', 'PageDown', 0, -81, true],
      ['Numpad7', 'Home', 0, -71, true], ['Numpad7', '7', 0, 55, true],   // Num Lock off, on
      ['NumpadDecimal', 'Delete', 0, -83, true], ['NumpadAdd', '+', 0, 43, true],
      ['Digit1', '1', A, -120, true], ['Digit0', '0', A, -129, true], ['KeyQ', 'q', A, -16, true],
      ['Digit2', '\u00e9', 0, 130, true],                 // a French layout's e acute: code page 437's 130
      ['KeyE', '\u20ac', 0, 0, true],                     // the euro sign has no code page 437 code
      ['KeyE', '\u20ac', C | A, 0, true],                 // AltGr as Ctrl+Alt types it (nothing, here)
      ['Quote', 'Dead', 0, 0, false],                     // composing: the character comes later
      ['Tab', 'Tab', 0, 0, false], ['Tab', 'Tab', S, 0, false],
      ['KeyR', 'r', M, 0, false], ['ShiftLeft', 'Shift', S, 0, false], ['ControlLeft', 'Control', C, 0, false],
      ['F11', 'F11', 0, -133, false], ['F12', 'F12', 0, -134, false],
      ['Equal', '=', C, 0, false], ['Minus', '-', C, 0, false], ['Digit0', '0', C, 0, false],  // zoom
      ['Equal', '=', 0, 61, true], ['Minus', '-', A, -12, true],
      ['AudioVolumeUp', 'AudioVolumeUp', 0, -255, false],
    ];
    const got = await page.evaluate((rows) => rows.map((r) => Module.voltarix.translateKey(r[0], r[1], r[2])), table);
    const wrong = [];
    table.forEach((r, i) => {
      if (got[i].code !== r[3] || got[i].handled !== r[4])
        wrong.push(`${r[0]} "${r[1]}" mods ${r[2]}: ${got[i].code}/${got[i].handled}, not ${r[3]}/${r[4]}`);
    });
    check(wrong.length === 0, wrong.join('; '));
  });

  await step('Shift is the mouse button; Tab leaves the picture and the browser keeps it', async () => {
    await page.evaluate(() => {
      window.__keys = [];
      window.addEventListener('keydown', (e) => window.__keys.push([e.key, e.defaultPrevented]));
    });
    await move(400, 300);
    let from = await traceLength();
    await page.keyboard.down('Shift');
    await waitTrace(/^buttons 1$/, from);
    from = await traceLength();
    await page.keyboard.up('Shift');
    await waitTrace(/^buttons 0$/, from);
    await settle();
    from = await traceLength();
    await page.keyboard.press('Tab');
    check(await page.evaluate(() => document.activeElement.id !== 'screen'), 'Tab left the keyboard with the picture');
    await key('?', 63);   // the keyboard back to the picture first  // the About window: a key that is the program's
    await key('Escape', 27);
    const seen = await page.evaluate(() => window.__keys);
    const tab = seen.find((k) => k[0] === 'Tab');
    const mark = seen.find((k) => k[0] === '?');
    check(tab && !tab[1], 'the browser was kept from moving the focus with Tab');
    check(mark && mark[1], 'a key the program took still did its browser default');
    const lines = await page.evaluate((f) => Module.voltarix.traceLines.slice(f), from);
    check(!lines.includes('key 9'), 'Tab reached the program');
  });

  await step('a key no command uses beeps: a 398 Hz square wave for 55 ms through Web Audio', async () => {
    const before = await page.evaluate(() => Module.voltarix.beeps);
    const from = await traceLength();
    await key('z', 122);
    await waitTrace(/^beep$/, from);
    const beep = await page.evaluate(() => ({ n: Module.voltarix.beeps, last: Module.voltarix.lastBeep }));
    check(beep.n === before + 1, `${beep.n - before} beeps, not 1`);
    check(Math.abs(beep.last.hz - 397.73) < 0.01 && beep.last.seconds === 0.055,
      `the beep is ${beep.last.hz} Hz for ${beep.last.seconds} s`);
    check(beep.last.sounded, 'the beep was not played (no running audio context)');
  });

  await step('Alt+Enter shows the picture full screen at the largest size, and back', async () => {
    await giveKeyboard();
    await page.keyboard.press('Alt+Enter');
    await page.waitForFunction(() => document.fullscreenElement && document.fullscreenElement.id === 'stage',
      null, { timeout: WAIT_MS });
    // The largest picture the screen holds (a multiple of 4 pixels wide, so the height is whole).
    await page.waitForFunction(() => {
      const w = document.getElementById('screen').getBoundingClientRect().width;
      return w === Math.floor(Math.min(window.innerWidth, window.innerHeight * 4 / 3) / 4) * 4;
    }, null, { timeout: WAIT_MS });
    const lines = await page.evaluate(() => Module.voltarix.traceLines.filter((l) => l.startsWith('key')).length);
    await page.keyboard.press('Alt+Enter');
    await page.waitForFunction(() => !document.fullscreenElement, null, { timeout: WAIT_MS });
    await page.waitForFunction(() => document.getElementById('screen').getBoundingClientRect().width === 1280,
      null, { timeout: WAIT_MS });
    const after = await page.evaluate(() => Module.voltarix.traceLines.filter((l) => l.startsWith('key')).length);
    check(after === lines, 'Alt+Enter reached the program');
    await settle();
  });

  await step('a drag leaves the picture: moves and the release still arrive', async () => {
    await move(400, 300);
    await press();
    await measure();
    const from = await traceLength();
    await page.mouse.move(box.x + box.width + 60, box.y + box.height + 40);  // beyond the corner
    await waitTrace(/^pointer 639 479$/, from);
    await settle();
    const up = await traceLength();
    await page.mouse.up();
    await waitTrace(/^buttons 0$/, up);
    await settle();
    pointer = { x: 639, y: 479 };
  });

  await step('a gate placed with a key, wired from a button with the mouse: green; the button clicked: red', async () => {
    await move(101, 50);
    await key('a', 97);
    await move(201, 100);
    await key('b', 98);
    await move(96, 44);   // the AND's input zone, upper half: input A
    await press();
    await move(150, 70);
    await move(204, 100); // over the button
    await release();
    await wireIs('green');
    await press();        // click the button: it turns false
    await release();
    await wireIs('red');
    await waitTitle('new circuit* - Voltarix');
  });

  await step('a menu opened and an item chosen with the mouse (Parts, NOT)', async () => {
    const before = await screenshotPixels();
    await move(130, 5);   // on "Parts"
    await press();
    await move(215, 42);  // the NOT row
    await release();
    const after = await screenshotPixels();
    // The NOT lands at (208, 32): its body is drawn where there was nothing.
    let changed = 0;
    for (let y = 32; y < 48; y++) for (let x = 208; x < 232; x++) if (String(before.at(2 * x, 2 * y)) !== String(after.at(2 * x, 2 * y))) changed++;
    check(changed > 10, `the NOT's place changed in only ${changed} pixels`);
  });

  await step('Save As writes the file into the folder, IndexedDB keeps it, the option downloads it, the title loses its mark', async () => {
    check(await page.evaluate(() => Module.voltarix.modified()), 'the circuit is not marked changed before saving');
    await page.locator('#auto-download').check();
    await key('s', 115);
    await type('WEBTEST');
    const saved = page.waitForEvent('download', { timeout: WAIT_MS });
    await key('Enter', 13);
    await waitRow('WEBTEST.VTX');
    const copy = await saved;
    check(copy.suggestedFilename() === 'WEBTEST.VTX', 'the save downloaded ' + copy.suggestedFilename());
    const copyFile = path.join(OUT, 'saved-' + copy.suggestedFilename());
    await copy.saveAs(copyFile);
    check(fs.readFileSync(copyFile).toString('latin1') === EXPECTED_VTX, 'the downloaded save differs from the circuit');
    // Saved: the mark goes, and the saved file is the current one.
    await waitTitle('WEBTEST.VTX - Voltarix');
    await page.waitForFunction(() => !Module.folder.busy(), null, { timeout: WAIT_MS, polling: 20 });
    check(!(await page.evaluate(() => Module.voltarix.modified())), 'the circuit is still marked changed after saving');
    const stored = await page.evaluate(() => Module.folder.lastStoreError);
    check(stored === null, 'storing failed: ' + stored);
    const got = await downloadBy(page.locator('#file-rows tr[data-name="WEBTEST.VTX"] button', { hasText: 'Download' }));
    check(got.name === 'WEBTEST.VTX', 'the download is named ' + got.name);
    check(got.bytes.toString('latin1') === EXPECTED_VTX, 'the saved circuit is ' + JSON.stringify(got.bytes.toString('latin1')));
  });

  await step('Share gives a link to the page that carries the circuit', async () => {
    await page.locator('#share').click();
    await page.waitForFunction(() => document.getElementById('share-link').value !== '', null, { timeout: WAIT_MS });
    const link = await page.locator('#share-link').inputValue();
    // Save As made the saved file the current one: the link carries its name.
    check(link.startsWith(URL_BASE.replace(/\/$/, '') + '/#name=WEBTEST&vt'), 'the link is ' + link);
    const got = readLink(link);
    check(got.name === 'WEBTEST' && got.bytes.toString('latin1') === EXPECTED_VTX, 'the link holds ' + JSON.stringify(got));
  });

  await step('Download all gives the whole folder as one .zip', async () => {
    const zip = await downloadBy(page.locator('#download-all'));
    check(/^voltarix-circuits-\d{4}-\d\d-\d\d\.zip$/.test(zip.name), 'the zip is named ' + zip.name);
    const files = fflate.unzipSync(new Uint8Array(zip.bytes));
    const names = Object.keys(files).sort();
    check(names.join() === [...EXAMPLE_NAMES, 'WEBTEST.VTX'].sort().join(), 'the zip holds ' + names.join(', '));
    check(Buffer.from(files['WEBTEST.VTX']).toString('latin1') === EXPECTED_VTX, 'WEBTEST.VTX in the zip differs');
    check(Buffer.from(files['SHIFT4.VTX']).equals(example('SHIFT4.VTX')), 'SHIFT4.VTX in the zip differs');
  });

  await step('restore the examples: a deleted one comes back, a changed one only when the user agrees', async () => {
    const changed = Buffer.from(EXPECTED_VTX, 'latin1');
    await page.evaluate((bytes) => {
      Module.folder.write('HALFADD.VTX', new Uint8Array(bytes));
      Module.folder.remove('LATCH.VTX');
    }, Array.from(changed));
    let asked = [];
    const dismiss = (d) => { asked.push(d.message()); d.dismiss(); };
    page.on('dialog', dismiss);
    await page.locator('#restore-examples').click();
    await waitRow('LATCH.VTX');
    page.off('dialog', dismiss);
    check(asked.length === 1 && /HALFADD\.VTX has been changed/.test(asked[0]), 'the page asked: ' + asked.join(' | '));
    check((await readFolderFile('LATCH.VTX')).equals(example('LATCH.VTX')), 'LATCH.VTX did not come back as it was');
    check((await readFolderFile('HALFADD.VTX')).equals(changed), 'the changed HALFADD.VTX was replaced without consent');
    check(/Kept your changed HALFADD\.VTX/.test(await page.locator('#status').textContent()), 'the page did not say what it kept');
    page.once('dialog', (d) => d.accept());
    await page.locator('#restore-examples').click();
    await page.waitForFunction(() => /Restored HALFADD/.test(document.getElementById('status').textContent), null, { timeout: WAIT_MS });
    check((await readFolderFile('HALFADD.VTX')).equals(example('HALFADD.VTX')), 'HALFADD.VTX was not restored');
    await page.waitForFunction(() => !Module.folder.busy(), null, { timeout: WAIT_MS, polling: 20 });
  });

  await step('Print: the job is offered as the printer file (41631 bytes of PCL) and as a picture', async () => {
    await key('p', 112);
    await click(165, 175);  // the dialog's Print button
    const item = page.locator('#prints li[data-name="PRINT001.PCL"]');
    await item.waitFor({ timeout: WAIT_MS });
    check(/PRINT001\.PCL/.test(await page.locator('#status').textContent()), 'the page did not say a printout is ready');
    const pcl = await downloadBy(item.locator('button', { hasText: 'Printer file' }));
    check(pcl.name === 'PRINT001.PCL', 'the printer file is named ' + pcl.name);
    check(pcl.bytes.length === PCL_SIZE, `the printer file has ${pcl.bytes.length} bytes, not ${PCL_SIZE}`);
    check(pcl.bytes.subarray(0, PCL_START.length).equals(PCL_START),
      'the printer file starts ' + JSON.stringify(pcl.bytes.subarray(0, 16).toString('latin1')));
    const picture = await downloadBy(item.locator('button', { hasText: 'Picture' }));
    check(picture.name === 'PRINT001.png', 'the picture is named ' + picture.name);
    check(picture.bytes.subarray(1, 4).toString('latin1') === 'PNG', 'the picture is not a PNG');
    const width = picture.bytes.readUInt32BE(16), height = picture.bytes.readUInt32BE(20);
    check(width === 640 && height === 467, `the picture is ${width}x${height}, not 640x467`);
    // The page's frame prints along the top; the wire prints; empty space does not.
    const dots = await page.evaluate(async (b64) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + b64;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const ctx = c.getContext('2d', { willReadFrequently: true });
      ctx.drawImage(img, 0, 0);
      const at = (x, y) => ctx.getImageData(x, y, 1, 1).data[0] < 128;
      return { frame: at(320, 0), wire: at(95, 60 - 13), empty: at(400, 300) };
    }, picture.bytes.toString('base64'));
    check(dots.frame && dots.wire && !dots.empty, 'the picture\'s dots: ' + JSON.stringify(dots));
  });

  await step('Print for a dot-matrix printer: a .PRN job, its picture too', async () => {
    await key('p', 112);
    await click(165, 139);  // "Dot matrix"
    await click(165, 175);  // Print
    const item = page.locator('#prints li[data-name="PRINT002.PRN"]');
    await item.waitFor({ timeout: WAIT_MS });
    const prn = await readFolderFile('PRINT002.PRN');
    check(prn[0] === 0x1b && prn[1] === 0x40, 'the dot-matrix job does not start with ESC @');
    const picture = await downloadBy(item.locator('button', { hasText: 'Picture' }));
    check(picture.name === 'PRINT002.png' && picture.bytes.readUInt32BE(16) === 640 && picture.bytes.readUInt32BE(20) === 467,
      `the dot-matrix picture is ${picture.name}, ${picture.bytes.readUInt32BE(16)}x${picture.bytes.readUInt32BE(20)}`);
  });

  await step('after a reload the folder is still there and Load lists and opens the file', async () => {
    await page.reload();
    await started();
    await waitRow('WEBTEST.VTX');
    check(await page.locator('#prints li').count() === 2, 'the printouts are gone after a reload');
    check(await page.locator('#auto-download').isChecked(), 'the page forgot to download every save');
    // A new program: nothing where the wire was.
    const empty = await screenshotPixels();
    check(!isRed(empty.at(190, 120)) && !isGreen(empty.at(190, 120)), 'the new program shows a wire');
    await key('l', 108);
    await click(80, 114);   // the fifth listed name: "Webtest", after the four examples
    await wireIs('red');
    await waitTitle('WEBTEST.VTX - Voltarix');
  });

  await step('a circuit file added from the computer lands in the folder under a name the program can open', async () => {
    await page.locator('#upload').setInputFiles([
      { name: 'my circuit.vtx', mimeType: 'application/octet-stream', buffer: Buffer.from(EXPECTED_VTX, 'latin1') },
      { name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('not a circuit') },
    ]);
    await waitRow('my_circuit.vtx');
    const bytes = await readFolderFile('my_circuit.vtx');
    check(bytes.toString('latin1') === EXPECTED_VTX, 'the added file holds ' + JSON.stringify(bytes.toString('latin1')));
    check(!(await page.evaluate(() => Module.folder.exists('notes.txt'))), 'a file that is not a circuit was added');
    const said = await page.locator('#status').textContent();
    check(/notes\.txt \(not a \.VTX or \.csv file\)/.test(said), 'the page did not say why notes.txt was left out: ' + said);
  });

  await step('a printout deleted from the page leaves the folder', async () => {
    page.once('dialog', (d) => d.accept());
    await page.locator('#prints li[data-name="PRINT001.PCL"] button', { hasText: 'Delete' }).click();
    await page.locator('#prints li[data-name="PRINT001.PCL"]').waitFor({ state: 'detached', timeout: WAIT_MS });
    check(!(await page.evaluate(() => Module.folder.exists('PRINT001.PCL'))), 'PRINT001.PCL is still in the folder');
  });

  await step('Exit writes the backup, the page offers to start again, and it does', async () => {
    await giveKeyboard();
    const from = await traceLength();
    await page.keyboard.press('Escape');
    await waitTrace(/^key 27$/, from);  // and the program ends: no settling
    await page.locator('#restart').waitFor({ state: 'visible', timeout: WAIT_MS });
    check(await page.locator('#screen').isHidden(), 'the picture is still shown after the program ended');
    await waitRow('_BACKUP_.VTX');
    const backup = await readFolderFile('_BACKUP_.VTX');
    check(backup.toString('latin1') === EXPECTED_AFTER_LOAD, 'the backup holds ' + JSON.stringify(backup.toString('latin1')));
    check(await page.evaluate(() => !Module.folder.busy()), 'the folder was not stored when the end was shown');
    check(!downloadsSeen.includes('_BACKUP_.VTX') && !downloadsSeen.includes('my_circuit.vtx'),
      'downloaded without a save: ' + downloadsSeen.join(', '));
    await page.screenshot({ path: path.join(OUT, 'ended.png') });
    await page.locator('#restart').click();
    await started();
    await waitTitle('WEBTEST.VTX - Voltarix');  // the circuit it ended with, saved: its file
    await waitRow('_BACKUP_.VTX');
    await page.screenshot({ path: path.join(OUT, 'page.png'), fullPage: true });
  });

  await step('a program that ends with a message shows it; deleting the cause from the folder fixes it', async () => {
    // The current directory's artwork comes first: a broken one ends the program at its start.
    await page.evaluate(() => Module.folder.write('VOLTARIX.BMP', new Uint8Array([66, 77, 1, 2, 3])));
    await page.waitForFunction(() => !Module.folder.busy(), null, { timeout: WAIT_MS, polling: 20 });
    await page.reload();
    await page.locator('#restart').waitFor({ state: 'visible', timeout: WAIT_MS });
    const said = await page.locator('#console').textContent();
    check(/^VOLTARIX\.BMP: /.test(said), 'the page shows: ' + said);
    page.once('dialog', (d) => d.accept());
    await page.locator('#file-rows tr[data-name="VOLTARIX.BMP"] button', { hasText: 'Delete' }).click();
    await page.locator('#file-rows tr[data-name="VOLTARIX.BMP"]').waitFor({ state: 'detached', timeout: WAIT_MS });
    await page.waitForFunction(() => !Module.folder.busy(), null, { timeout: WAIT_MS, polling: 20 });
    await page.locator('#restart').click();
    await started();
  });

  await step('offline: with the page\'s server stopped, a reload starts the program from the service worker', async () => {
    if (!server) {
      console.log('  (skipped: the page is served elsewhere)');
      return;
    }
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await page.waitForFunction(() => navigator.serviceWorker.controller || Module.serviceWorker.active.state === 'activated',
      null, { timeout: WAIT_MS });
    await server.close();
    server = null;
    await page.reload();
    await started();
    await waitRow('WEBTEST.VTX');
    check(/works offline/.test(await page.locator('#offline').textContent()), 'the page does not say it works offline');
  });

  // ---- A second origin: a new folder, at 1366x768 ------------------------------
  if (!process.env.VOLTARIX_WEB_URL) server2 = await serve(process.env.VOLTARIX_WEB_DIR);
  const BASE2 = process.env.VOLTARIX_WEB_URL2 || (server2 && server2.url);
  if (!BASE2) return;
  const port2 = new URL(BASE2).port;
  ({ context, page } = await newBrowser({ viewport: { width: 1366, height: 768 }, deviceScaleFactor: 1 },
    // A school server's name, for a page on plain http that is not this
    // machine; and the course page holding the frames is made up by the
    // test, which chromium would count as a page from elsewhere framing a
    // local address.
    ['--host-resolver-rules=MAP school.test 127.0.0.1', '--disable-features=LocalNetworkAccessChecks']));

  await step('a share link opens its circuit, pixel for pixel as voltarix-headless draws it', async () => {
    const name = 'Half_adder-1';
    const bytes = example('HALFADD.VTX');
    const expected = headlessPicture(name + '.VTX', bytes);
    await page.goto(BASE2 + '?trace#name=' + name + '&vtx=' + base64url(bytes));
    await started();
    figures.firstFrameFirstVisit = await page.evaluate(() => Module.voltarix.firstFrameAt);
    check(await page.evaluate(() => window.location.hash) === '', 'the link stays in the address after it was opened');
    await waitRow(name + '.VTX');
    check((await readFolderFile(name + '.VTX')).equals(bytes), 'the folder\'s copy differs from the link\'s circuit');
    await waitTitle(name + '.VTX - Voltarix');
    const got = await page.evaluate(() => Array.from(Module.voltarix.pixels()));
    const want = (await decodePng(expected)).pixels;
    let different = 0;
    for (let i = 0; i < 640 * 480 * 4; i += 4) {
      if (got[i] !== want[i] || got[i + 1] !== want[i + 1] || got[i + 2] !== want[i + 2]) different++;
    }
    check(different === 0, `${different} pixels differ from voltarix-headless's snapshot`);
  });

  await step('Analysis: the truth table of the shared half adder is vtxtool\'s; an expected table marks the rows that differ', async () => {
    const program = await programState();
    await page.locator('#table-show').click();
    await page.locator('#truth-table tbody tr').first().waitFor({ timeout: WAIT_MS });
    const shown = await shownTable();
    const want = vtxtool(['table', path.join(ROOT, 'examples', 'HALFADD.VTX'), '--format', 'csv']);
    check(shown === want, 'the page shows ' + JSON.stringify(shown) + ', vtxtool prints ' + JSON.stringify(want));
    check(await page.locator('#truth-table tr.differs').count() === 0, 'rows are marked with nothing to compare');
    // An expected table added from the computer, one row wrong (Carry of 1 and 1).
    const wrong = '# a teacher\'s slip\nA,B,Sum,Carry\n0,0,0,0\n0,1,1,0\n1,0,1,0\n1,1,0,0\n';
    await page.locator('#upload').setInputFiles({ name: 'slip.csv', mimeType: 'text/csv', buffer: Buffer.from(wrong) });
    await page.locator('#table-expected option[value="slip.csv"]').waitFor({ state: 'attached', timeout: WAIT_MS });
    await page.locator('#table-expected').selectOption('slip.csv');
    await page.locator('#truth-table tr.differs').first().waitFor({ timeout: WAIT_MS });
    const marked = await page.evaluate(() => Array.from(document.querySelectorAll('#truth-table tbody tr'))
      .map((tr, i) => (tr.classList.contains('differs') ? i : -1)).filter((i) => i >= 0));
    check(marked.join() === '3', 'the rows marked are ' + marked.join());
    check(/1 row differs from slip\.csv/.test(await page.locator('#table-note').textContent()), 'the note says ' +
      await page.locator('#table-note').textContent());
    await page.locator('#table-expected').selectOption('');
    await page.waitForFunction(() => !document.querySelector('#truth-table tr.differs'), null, { timeout: WAIT_MS });
    await page.evaluate(() => Module.folder.remove('slip.csv'));
    check(JSON.stringify(await programState()) === JSON.stringify(program), 'the program or its folder changed');
  });

  await step('Analysis: the 4-bit counter\'s timing diagram is vtxtool trace --png\'s, pixel for pixel; nothing disturbed', async () => {
    await page.goto('about:blank');
    await page.goto(BASE2 + '?trace#name=Counter&vtx=' + base64url(example('COUNTER4.VTX')));
    await started();
    await key('0', 48);  // the clock stopped: the program's state can be compared before and after
    const program = await programState();
    check(await page.locator('#diagram-ticks').inputValue() === '32', 'the ticks do not start at 32');
    await page.locator('#diagram-show').click();
    await page.locator('#diagram-links').waitFor({ timeout: WAIT_MS });
    const png = await downloadBy(page.locator('#diagram-png'));
    const csv = await downloadBy(page.locator('#diagram-csv'));
    check(JSON.stringify(await programState()) === JSON.stringify(program), 'the program or its folder changed');
    // vtxtool on the circuit as the program held it, under the program's name for it.
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'voltarix-trace-'));
    try {
      const file = path.join(dir, program.name);
      fs.writeFileSync(file, Buffer.from(program.bytes));
      const wantCsv = vtxtool(['trace', file, '--ticks', '32', '--format', 'csv', '--png', path.join(dir, 'want.png')]);
      check(csv.bytes.toString('utf8') === wantCsv, 'the trace is ' + JSON.stringify(csv.bytes.toString('utf8')));
      check(/^Counter-32-ticks\.(png|csv)$/.test(png.name) && /\.csv$/.test(csv.name), 'the files are ' + png.name + ', ' + csv.name);
      const got = await decodePng(png.bytes);
      const want = await decodePng(fs.readFileSync(path.join(dir, 'want.png')));
      check(got.width === want.width && got.height === want.height,
        `the diagram is ${got.width}x${got.height}, vtxtool's ${want.width}x${want.height}`);
      let different = 0;
      for (let i = 0; i < want.pixels.length; i++) if (got.pixels[i] !== want.pixels[i]) different++;
      check(different === 0, `${different} bytes of the diagram differ from vtxtool's`);
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
    // The picture on the page is that diagram.
    const img = await page.evaluate(() => {
      const i = document.getElementById('diagram');
      return { shown: !i.hidden && i.complete && i.naturalWidth > 0, src: i.src, png: document.getElementById('diagram-png').href };
    });
    check(img.shown && img.src === img.png, 'the diagram is not shown on the page');
    // The clock runs again afterwards, from where it stood (no settling: it
    // changes the picture on every tick).
    await giveKeyboard();
    await page.keyboard.press('1');
    await page.waitForFunction((before) => String.fromCharCode(...Module.voltarix.circuitBytes()) !== before,
      String.fromCharCode(...program.bytes), { timeout: WAIT_MS });
    await key('0', 48);  // and stops, for the steps that look at a still picture
  });

  await step('at 1366x768 the picture is taller than 600 pixels, and each point maps to its exact pixel', async () => {
    await measure();
    check(box.height > 600, `the picture is ${box.width}x${box.height}`);
    check(Math.abs(box.width / box.height - 4 / 3) < 0.01, `the picture is ${box.width}x${box.height}, not 4:3`);
    await exactPointer();
  });

  await step('a link whose name is taken by a different circuit: keep both (NAME_2.VTX) or replace', async () => {
    const name = 'Half_adder-1';
    const other = example('LATCH.VTX');
    const link = BASE2 + '?trace#name=' + name + '&vtz=' + base64url(zlib.deflateRawSync(other));
    let asked = '';
    page.once('dialog', (d) => { asked = d.message(); d.dismiss(); });
    await page.goto('about:blank');
    await page.goto(link);
    await started();
    check(/A different Half_adder-1\.VTX/.test(asked) && /Half_adder-1_2\.VTX/.test(asked), 'the page asked: ' + asked);
    check((await readFolderFile(name + '_2.VTX')).equals(other), 'the shared circuit was not kept as ' + name + '_2.VTX');
    check((await readFolderFile(name + '.VTX')).equals(example('HALFADD.VTX')), 'keeping both changed the first one');
    await waitTitle(name + '_2.VTX - Voltarix');
    page.once('dialog', (d) => d.accept());
    await page.goto('about:blank');
    await page.goto(link);
    await started();
    check((await readFolderFile(name + '.VTX')).equals(other), 'replacing did not replace');
    await waitTitle(name + '.VTX - Voltarix');
  });

  await step('a malformed link says so, starts the program empty, and harms nothing in the folder', async () => {
    const before = await page.evaluate(() => Module.folder.list().map((f) => f.name + ':' + f.size + ':' + f.mtime).join('/'));
    const circuit = base64url(example('LATCH.VTX'));
    const cases = [
      ['a name with a full stop', '#name=../x&vtx=' + circuit],
      ['a name too long', '#name=' + 'A'.repeat(29) + '&vtx=' + circuit],
      ['data not base64url', '#name=ok&vtx=ab!cd'],
      ['damaged compressed data', '#name=ok&vtz=' + base64url(Buffer.from('not deflate at all'))],
      ['no data', '#name=ok'],
      ['bytes that are not a circuit', '#name=ok&vtx=' + base64url(Buffer.from('<html>'))],
    ];
    for (const [what, fragment] of cases) {
      await page.goto('about:blank');
      await page.goto(BASE2 + '?trace' + fragment);
      await started();
      const said = await page.locator('#notice').textContent();
      check(await page.locator('#notice').isVisible() && /does not hold a circuit Voltarix can open/.test(said),
        what + ': the page says ' + JSON.stringify(said));
      check(await page.evaluate(() => Module.voltarix.circuitName() === '' && window.location.hash === ''),
        what + ': the program did not start empty, or the link stayed');
      const after = await page.evaluate(() => Module.folder.list().map((f) => f.name + ':' + f.size + ':' + f.mtime).join('/'));
      check(after === before, what + ': the folder changed');
    }
  });

  await step('a 500-row circuit: its share link is under 32 KB and opens it; a main-loop pass is measured', async () => {
    const bytes = rippleCounter500();
    await page.goto('about:blank');
    await page.goto(BASE2 + '?trace#name=BENCH500&vtz=' + base64url(zlib.deflateRawSync(bytes)));
    await started();
    check((await readFolderFile('BENCH500.VTX')).equals(bytes), 'the compressed link did not give the circuit');
    await key('0', 48);  // the clock stopped, so the circuit stays as it is shared
    await page.locator('#share').click();
    await page.waitForFunction(() => document.getElementById('share-link').value !== '', null, { timeout: WAIT_MS });
    const link = await page.locator('#share-link').inputValue();
    const now = Buffer.from(await page.evaluate(() => Array.from(Module.voltarix.circuitBytes())));
    check(readLink(link).name === 'BENCH500' && readLink(link).bytes.equals(now), 'the share link does not hold the circuit');
    check(link.length < 32768, `the link has ${link.length} characters`);
    figures.link500 = link.length;
    figures.link500plain = (BASE2 + '#name=BENCH500&vtx=' + base64url(now)).length;
    // The fastest clock (key 1), then the main thread's time per pass, and
    // the desktop's CPU for the same pass (page_figures.mjs).
    await key('1', 49);
    await page.waitForTimeout(1000);
    const pass = await passFigures(context, page, 4);
    figures.passMs = pass.mainThreadMs;
    figures.programMs = pass.programMs;
    figures.nativePassMs = nativePassMs(NATIVE);
  });

  await step('idle: the page\'s CPU use over 10 s, and the first frame from the service worker', async () => {
    await page.goto('about:blank');
    await page.goto(BASE2 + '?trace');
    await started();
    figures.firstFrameCached = await page.evaluate(() => Module.voltarix.firstFrameAt);
    figures.idlePercent = (await idlePercent(context, page, 10)).mainThread;
  });

  await step('the colours: the page passes the safe palette to the program, remembers it, and back', async () => {
    // The colours the picture uses, as a set.
    const colours = () => page.evaluate(() => {
      const p = Module.voltarix.pixels(), set = new Set();
      for (let i = 0; i < p.length; i += 4) set.add((p[i] << 16) | (p[i + 1] << 8) | p[i + 2]);
      return Array.from(set).sort().join();
    });
    const classic = await colours();
    const reloaded = page.waitForEvent('load', { timeout: WAIT_MS });
    await page.locator('#palette').selectOption('safe');  // nothing to lose: the program starts again
    await reloaded;
    await started();
    check(await page.evaluate(() => Module.arguments.includes('--palette=safe')), 'the program was not given --palette=safe');
    check(await page.locator('#palette').inputValue() === 'safe', 'the page forgot the palette');
    check((await colours()) !== classic, 'the program shows the classic colours with --palette=safe');
    check(await page.locator('#colour-words').textContent() === 'blue is true, orange (dashed) is false',
      'the heading names the safe colours ' + JSON.stringify(await page.locator('#colour-words').textContent()));
    const back = page.waitForEvent('load', { timeout: WAIT_MS });
    await page.locator('#palette').selectOption('classic');
    await back;
    await started();
    check(await page.evaluate(() => !Module.arguments.includes('--palette=safe')), 'the classic palette still passes --palette=safe');
    check(await page.locator('#colour-words').textContent() === 'green is true, red is false', 'the heading names the wrong colours');
  });

  await step('on plain http from another machine the page works and says offline use needs https', async () => {
    await page.goto(`http://school.test:${port2}/?trace`);
    await started();
    check(!(await page.evaluate(() => window.isSecureContext)), 'the school server counts as secure');
    check(/needs this page on https/.test(await page.locator('#offline').textContent()), 'the page does not say what offline use needs');
    check(await page.locator('#notice').isVisible(), 'the note is not shown');
  });

  await step('?embed=1 in a frame: the picture takes the frame\'s width, with a link to the full page', async () => {
    const bytes = example('HALFADD.VTX');  // no clock: the circuit keeps still while the link is read
    // ?palette=safe works together with a shared circuit, and in a frame
    // without storage.
    const src = BASE2 + '?embed=1&palette=safe&trace#name=Adder&vtx=' + base64url(bytes);
    const boxedSrc = BASE2 + '?embed=1&palette=safe&trace';
    // A course page holding two frames, on another origin.
    const course = BASE2.replace('127.0.0.1', 'localhost') + 'course.html';
    await page.route(course, (route) => route.fulfill({
      contentType: 'text/html',
      body: `<iframe id="open" src="${src}" width="800" height="640" style="border:0"></iframe>` +
        `<iframe id="boxed" sandbox="allow-scripts" src="${boxedSrc}" width="400" height="330" style="border:0"></iframe>`,
    }));
    await page.goto(course);
    const frame = page.frameLocator('#open');
    const inner = await (await page.locator('#open').elementHandle()).contentFrame();
    await inner.waitForFunction(() => window.Module && Module.voltarix && Module.voltarix.running &&
      Module.voltarix.traceLines.some((l) => l.startsWith('frame')), null, { timeout: WAIT_MS });
    const canvasBox = await frame.locator('#screen').boundingBox();
    check(Math.abs(canvasBox.width - 800) < 1, `the picture is ${canvasBox.width} wide in an 800-pixel frame`);
    check(await frame.locator('header').isHidden() && await frame.locator('#controls').isHidden(), 'the page\'s other parts show');
    await frame.locator('#open-full').hover();
    const href = await frame.locator('#open-full').getAttribute('href');
    check(href.startsWith(BASE2 + '?palette=safe#name=Adder&vtx='), 'the link to the full page is ' + href);
    check(await inner.evaluate(() => Module.arguments.includes('--palette=safe')), 'the frame\'s palette was not passed on');
    check(readLink(href).bytes.equals(Buffer.from(await inner.evaluate(() => Array.from(Module.voltarix.circuitBytes())))),
      'the link does not carry the circuit as it is');
    const boxed = await (await page.locator('#boxed').elementHandle()).contentFrame();
    await boxed.waitForFunction(() => window.Module && Module.voltarix && Module.voltarix.running, null, { timeout: WAIT_MS });
    const note = await page.frameLocator('#boxed').locator('#embed-note').textContent();
    check(/Saving is unavailable/.test(note), 'a frame without storage says ' + JSON.stringify(note));
    const boxedWidth = (await page.frameLocator('#boxed').locator('#screen').boundingBox()).width;
    check(Math.abs(boxedWidth - 400) < 1, `the picture is ${boxedWidth} wide in a 400-pixel frame`);
    check(await boxed.evaluate(() => Module.arguments.includes('--palette=safe')), 'the frame\'s palette was not passed on');
    await page.frameLocator('#boxed').locator('#open-full').hover();
    const boxedHref = await page.frameLocator('#boxed').locator('#open-full').getAttribute('href');
    check(boxedHref.startsWith(BASE2 + '?palette=safe#name='), 'the boxed frame\'s link to the full page is ' + boxedHref);
    // Without storage a save cannot be kept: it fails as on a full disk (a
    // beep, the circuit still marked changed, no file), not as if saved.
    await page.frameLocator('#boxed').locator('#screen').click();
    await page.keyboard.press('a');
    await boxed.waitForFunction(() => Module.voltarix.modified(), null, { timeout: WAIT_MS });
    await page.keyboard.press('s');
    await boxed.waitForFunction(() => Module.voltarix.traceLines.includes('key 115'), null, { timeout: WAIT_MS });
    await page.keyboard.type('LOST');
    await page.keyboard.press('Enter');
    await boxed.waitForFunction(() => Module.voltarix.traceLines.includes('beep'), null, { timeout: WAIT_MS });
    check(await boxed.evaluate(() => Module.voltarix.modified() && !Module.folder.exists('LOST.VTX')),
      'a save in the frame without storage counted as done');
    // It says so in the frame, in sight, and why the save failed over the
    // picture's top bar.
    const frameBox = await page.locator('#boxed').boundingBox();
    const noteBox = await page.frameLocator('#boxed').locator('#embed-note').boundingBox();
    check(noteBox && noteBox.y + noteBox.height <= frameBox.y + frameBox.height && noteBox.x + noteBox.width <= frameBox.x + frameBox.width,
      `the note (${JSON.stringify(noteBox)}) is not inside the frame (${JSON.stringify(frameBox)})`);
    await boxed.waitForFunction(() => /^cannot write LOST\.VTX/.test(document.getElementById('corner-notice').textContent) &&
      !document.getElementById('corner-cues').hidden, null, { timeout: WAIT_MS });
    const cueBox = await page.frameLocator('#boxed').locator('#corner-cues').boundingBox();
    check(cueBox.y - frameBox.y < 2 && cueBox.height < 20, 'the reason is not over the top bar: ' + JSON.stringify(cueBox));
  });

  // ---- The picture and the trace as SVG and WaveDrom, as vtxtool's (downloads_steps.mjs)
  await downloadsSteps(downloads(BASE2));

  // ---- The first minutes at 1366x768 (first_minutes_steps.mjs) ----------------------
  await laptopSteps(firstMinutes(BASE2));

  // ---- Two tabs of one browser and the folder they share (storage_steps.mjs) ---------
  await tabSteps(BASE2);
  // ---- The recovery journal, and two tabs saving one file (journal_steps.mjs) -------
  await recoverySteps(BASE2);

  // ---- A phone, with touch (first_minutes_steps.mjs) ---------------------------------
  await phoneSteps(firstMinutes(BASE2));

  // ---- Loading, drawing and sleeping (speed_steps.mjs) --------------------------------
  await speedSteps(speed(BASE2));

  await step('the page reported no errors or warnings', async () => {
    check(errors.length === 0, errors.join('; '));
  });
}

const began = Date.now();
try {
  await run();
} catch (e) {
  if (failed === 0) {  // not inside a step
    failed++;
    console.log('FAIL: ' + (e.stack || e));
  }
  if (errors.length) console.log('the page reported: ' + errors.join(' | '));
  if (page) {
    try {
      await page.screenshot({ path: path.join(OUT, 'failure.png'), fullPage: true });
      const lines = await page.evaluate(() => (window.Module && Module.voltarix ? Module.voltarix.traceLines : []));
      fs.writeFileSync(path.join(OUT, 'trace.txt'), lines.join('\n') + '\n');
      console.log('the screenshot and the trace are in ' + OUT);
    } catch (err) { /* the page is gone */ }
  }
} finally {
  for (const b of browsers) {
    await b.context.close().catch(() => {});
    fs.rmSync(b.profile, { recursive: true, force: true });
  }
  if (server) await server.close();
  if (server2) await server2.close();
}
reportFigures();
console.log(`web end-to-end took ${((Date.now() - began) / 1000).toFixed(1)} s`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
