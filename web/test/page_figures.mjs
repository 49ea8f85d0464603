// The page's speed figures in headless chromium, for the end-to-end test
// (which reports them) and tools/measure_page.sh (which measures them
// several times over): the first frame, the main thread's time while
// nothing happens, and a main-loop pass of a 500-row circuit whose clock
// ticks on every pass, set beside the same pass of the desktop program.
// Nothing here asserts a time.
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';

// The native benchmark's 500-row circuit (bench/benchmarks.cpp, the ripple
// counter): a clock, 16 flip-flops each fed back through a NOT and clocked
// by the stage before, then gates up to 500 rows.
export function rippleCounter500() {
  const rows = [];
  const add = (type, a = -1, b = -1, state = -1) => rows.push([type, 0, 0, a, b, state]) - 1;
  const clock = add(11, -1, -1, 0);
  let previous = clock;
  for (let s = 0; s < 16; s++) {
    const ff = add(9, -1, previous, 0);
    const inv = add(3, ff);
    rows[ff][3] = inv;
    previous = inv;
  }
  while (rows.length < 500) add(rows.length % 2 ? 1 : 2, rows.length - 1, clock);
  return Buffer.from(rows.length + '\r\n' + rows.map((r) => r.join('\t') + '\r\n').join(''), 'latin1');
}

// A clock feeding a chain of 499 gates spread over the screen, so every
// tick changes much of the picture (BuildSpreadGates in
// bench/benchmarks.cpp, BIG.VTX of tools/measure_cpu_cases.sh).
export function spreadGates500() {
  const rows = ['11\t20\t20\t-1\t-1\t0'];
  for (let i = 1; i < 500; i++) {
    const kind = [3, 1, 6, 7, 10][i % 5];
    rows.push([kind, 40 + (i % 24) * 24, 40 + Math.floor(i / 24) * 20, i - 1, 0, -1].join('\t'));
  }
  return Buffer.from('500\r\n' + rows.map((r) => r + '\r\n').join(''), 'latin1');
}

// The same pass as the page's on the desktop: the benchmark's pass of this
// circuit with the real artwork, every changed frame composed and shown by
// the desktop's own machine in a window of the page's size (see
// BM_h_MainLoopPass500DesktopWindow), in ms of CPU; null without the
// benchmark or when it cannot run here.
export function nativePassMs(nativeDir, name = 'BM_h_MainLoopPass500DesktopWindow') {
  const bench = path.resolve(nativeDir, 'voltarix_bench');
  if (!fs.existsSync(bench)) return null;
  let out;
  try {
    out = JSON.parse(execFileSync(bench, [`--benchmark_filter=^${name}(/|$)`, '--benchmark_format=json',
      '--benchmark_min_time=2'],
      { encoding: 'utf8', cwd: nativeDir, stdio: ['ignore', 'pipe', 'ignore'] }));
  } catch (e) {
    return null;  // no such benchmark in this build
  }
  const run = out.benchmarks.find((b) => b.name.split('/')[0] === name && !b.error_occurred);
  if (!run) return null;
  const scale = { ns: 1e-6, us: 1e-3, ms: 1 }[run.time_unit];
  return run.cpu_time * scale;
}

// Milliseconds the page's main thread has spent on tasks so far (the
// DevTools protocol's TaskDuration: scripts, the program, canvas, layout,
// paint).
async function taskMs(cdp) {
  const metrics = (await cdp.send('Performance.getMetrics')).metrics;
  return 1000 * metrics.find((m) => m.name === 'TaskDuration').value;
}

// Seconds of processor time used so far by the browser whose profile is
// `profile` and all its processes (renderers, GPU, network...), from /proc:
// what the page costs the machine, not only its main thread. Null where
// /proc cannot tell.
export function browserCpuSeconds(profile) {
  const ticks = 100;  // USER_HZ on Linux
  let stats;
  try {
    stats = fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d)).map((pid) => {
      try {
        const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
        const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        const cmdline = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
        return { pid: Number(pid), ppid: Number(f[1]), cpu: (Number(f[11]) + Number(f[12])) / ticks, cmdline };
      } catch (e) {
        return null;  // gone meanwhile
      }
    }).filter(Boolean);
  } catch (e) {
    return null;
  }
  const ours = new Set(stats.filter((p) => p.cmdline.includes('--user-data-dir=' + profile)).map((p) => p.pid));
  if (ours.size === 0) return null;
  for (let grown = true; grown;) {
    grown = false;
    for (const p of stats) if (!ours.has(p.pid) && ours.has(p.ppid)) ours.add(p.pid), grown = true;
  }
  return stats.filter((p) => ours.has(p.pid)).reduce((sum, p) => sum + p.cpu, 0);
}

async function sleep(ms) {
  await new Promise((done) => setTimeout(done, ms));
}

// The main thread's share of one core over `seconds` with nothing
// happening, in % (its tasks' durations: on a busy machine a task that
// waits for a core counts too). With the browser's profile, also `browser`:
// the processor time of all its processes, in % of a core.
export async function idlePercent(context, page, seconds = 10, profile = null) {
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const t0 = await taskMs(cdp);
  const c0 = profile ? browserCpuSeconds(profile) : null;
  const w0 = Date.now();
  await sleep(seconds * 1000);
  const wall = Date.now() - w0;
  const percent = 100 * (await taskMs(cdp) - t0) / wall;
  const c1 = profile ? browserCpuSeconds(profile) : null;
  await cdp.detach();
  return { mainThread: percent, browser: c0 !== null && c1 !== null ? 100 * (c1 - c0) * 1000 / wall : null };
}

// With the program running a circuit whose clock ticks on every pass: the
// main thread's time per main-loop pass, and of the program's own working
// time per pass and per frame shown, over `seconds`.
export async function passFigures(context, page, seconds = 4) {
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const look = async () => ({ task: await taskMs(cdp), ...(await page.evaluate(() => Module.voltarix.busy())) });
  const a = await look();
  await sleep(seconds * 1000);
  const b = await look();
  await cdp.detach();
  // (An older page counted only its sleeps, two a pass while the clock ticks.)
  const passes = b.passes !== undefined ? b.passes - a.passes : (b.retraces - a.retraces) / 2;
  const frames = b.frames !== undefined ? b.frames - a.frames : 0;
  return {
    passes,
    frames,
    mainThreadMs: (b.task - a.task) / passes,
    programMs: (b.ms - a.ms) / passes,
    presentMs: frames ? (b.presentMs - a.presentMs) / frames : null,
  };
}

// Waits for the program's first picture without disturbing the page's
// start: a plain expression asked through the protocol every 50 ms. The
// driver's own waiting puts its script into the page, which costs the page's
// main thread milliseconds just as it starts. The time the page took is
// firstFrameAt, which the page notes itself.
export async function waitForFirstFrame(page, timeoutMs = 30000) {
  const cdp = await page.context().newCDPSession(page);
  try {
    const until = Date.now() + timeoutMs;
    for (;;) {
      const r = await cdp.send('Runtime.evaluate', { returnByValue: true,
        expression: 'window.Module && Module.voltarix ? Module.voltarix.firstFrameAt : null' });
      if (r.result && typeof r.result.value === 'number') return r.result.value;
      if (Date.now() > until) throw new Error(`no first frame within ${timeoutMs} ms`);
      await sleep(50);
    }
  } finally {
    await cdp.detach();
  }
}

// When the page showed its first frame (ms after the navigation began), and
// when it asked for its script and its program (the wasm) and was done
// loading the script: what a first frame waits for.
export async function firstFrameFigures(page) {
  await waitForFirstFrame(page);
  return page.evaluate(() => {
    const entry = (name) => performance.getEntriesByType('resource').find((e) => new URL(e.name).pathname.endsWith(name));
    const at = (e, field) => (e ? e[field] : null);
    const js = entry('voltarix.js'), wasm = entry('voltarix.wasm'), data = entry('voltarix.data');
    return {
      firstFrame: Module.voltarix.firstFrameAt,
      jsAsked: at(js, 'startTime'), jsLoaded: at(js, 'responseEnd'),
      wasmAsked: at(wasm, 'startTime'), wasmLoaded: at(wasm, 'responseEnd'),
      dataAsked: at(data, 'startTime'), dataLoaded: at(data, 'responseEnd'),
      fromWorker: !!(navigator.serviceWorker && navigator.serviceWorker.controller),
    };
  });
}
