// Runs inside voltarix.js, before the program (emcc --pre-js, after
// picture.js): the program's side of the page, Module.voltarix. It owns the
// picture (the program's frames onto the page's canvas), the pointer, the
// beep, the calls into the program (its circuit, name and changed mark, print
// jobs, keys, the analyses), and the program's start and end. The page hears
// about the program through DOM events on window:
//   voltarix:ready    the folder is loaded and the program starts
//   voltarix:display  detail: {mode} (18 the screen is on, 3 the program is ending)
//   voltarix:console  detail: {text}
//   voltarix:frame    detail: {at} (the first picture was shown at `at`, ms after
//                     navigation; announced just after)
//   voltarix:circuit  detail: {name, modified, version} (the circuit's name,
//                     changed mark, or version: see v.circuitVersion)
//   voltarix:cues     detail: {file, notice} (the file with its unsaved mark, and
//                     for a few seconds why a command was refused or where a
//                     print job went: what the desktop shows in its title)
//   voltarix:print    detail: {name} (the program wrote a new print job)
//   voltarix:saved    detail: {name} (the program saved a circuit file, not the
//                     backup, and it is stored)
//   voltarix:ended    detail: {status, console}
// (storage.js announces the folder's own.) With ?trace in the page's
// address, every input the program takes, every picture shown and every
// retrace is recorded for the end-to-end test.

/* global Module, lengthBytesUTF8, stringToUTF8, UTF8ToString, HEAP32, HEAPU8 */
(function () {
  'use strict';
  const params = new URLSearchParams(window.location.search);
  const PRINT_NAME = /^PRINT\d{3}\.(PCL|PRN)$/i;
  const CIRCUIT_NAME = /\.vtx$/i;
  const BACKUP_NAME = /^_BACKUP_\.VTX$/i;

  const v = {
    tracing: params.has('trace'),
    traceLines: [],
    beeps: 0,
    running: false,
    ended: false,
    consoleText: '',
  };
  Module.voltarix = v;

  function announce(name, detail) {
    window.dispatchEvent(new CustomEvent('voltarix:' + name, { detail: detail }));
  }

  // ---- The picture --------------------------------------------------------
  // The program's frames reach the page's canvas through Module.picture
  // (picture.js): only what changed, drawn at the canvas's whole scale.
  const picture = Module.picture;
  v.firstFrameAt = null;  // ms since the navigation began
  function screen() {
    return document.getElementById('screen');
  }
  // The canvas changed size: the picture is drawn on it again.
  v.redraw = function () {
    picture.redraw();
  };
  v.present = function (pixels, left, top, right, bottom) {
    picture.present(pixels, left, top, right, bottom);
    if (v.firstFrameAt === null) {
      v.firstFrameAt = performance.now();
      // After the program's pass: what waited for the picture (the page
      // around it) does not hold up the program.
      setTimeout(function () { announce('frame', { at: v.firstFrameAt }); }, 0);
    }
  };
  // The picture on a 640x480 canvas of its own (the loupe draws from it).
  Object.defineProperty(v, 'sourceCanvas', { get: function () { return picture.canvas(); } });
  // The frame's pixels as the program drew them (RGBA, 640x480).
  v.pixels = function () {
    return picture.pixels();
  };

  // ---- The pointer ----------------------------------------------------------
  // Pointer events, not mouse events: their positions keep fractions of a
  // CSS pixel, which a picture shown smaller than 640x480 needs to reach
  // every pixel, and a finger on a touch screen drags as the mouse does. The
  // first finger only; a pinch or a second finger is the browser's.
  // A finger is touch.js's: it taps, holds and drags through v.pointerTo
  // and v.fingerButton.
  let heldLeft = false, heldRight = false;
  // The pointer to a point of the page (CSS pixels from the viewport's corner).
  v.pointerTo = function (clientX, clientY) {
    const r = screen().getBoundingClientRect();
    Module._vtx_web_pointer_moved(clientX - r.left, clientY - r.top, r.width, r.height);
  };
  v.fingerButton = function (down) {
    if (v.running) Module._vtx_web_pointer_button(0, down ? 1 : 0);
  };
  function pointerAt(e) {
    v.pointerTo(e.clientX, e.clientY);
  }
  function pointerButtons(e) {
    const left = (e.buttons & 1) !== 0, right = (e.buttons & 2) !== 0;
    if (left !== heldLeft) Module._vtx_web_pointer_button(0, left ? 1 : 0);
    if (right !== heldRight) Module._vtx_web_pointer_button(2, right ? 1 : 0);
    heldLeft = left;
    heldRight = right;
  }
  function onPointer(e) {
    if (!e.isPrimary || !v.running || e.pointerType === 'touch') return;
    if (e.type === 'pointerdown') {
      // A drag that leaves the picture still moves it and ends on it.
      try { e.currentTarget.setPointerCapture(e.pointerId); } catch (err) { /* not a live pointer */ }
    }
    pointerAt(e);
    pointerButtons(e);
  }
  let attached = null;
  v.attachPointer = function (canvas) {
    if (canvas === attached) return;
    attached = canvas;
    for (const type of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel']) canvas.addEventListener(type, onPointer);
    // No text selection or dragging of the picture.
    canvas.addEventListener('mousedown', function (e) { e.preventDefault(); });
  };
  // (This script may run before the page is there: then at the start.)
  if (screen()) v.attachPointer(screen());

  // The picture's frame goes full screen, not the canvas itself, which the
  // browser would stretch to any size: the page keeps a whole scale.
  v.toggleFullScreen = function () {
    const stage = document.getElementById('stage');
    if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
    else if (stage && stage.requestFullscreen) stage.requestFullscreen().catch(function () {});
  };
  v.displayMode = function (mode) {
    announce('display', { mode: mode });
  };
  // The program's cues, whenever they change (the page shows them in its
  // status line, and over the picture in full screen).
  v.cues = function (file, notice) {
    announce('cues', { file: file, notice: notice });
  };
  v.console = function (text) {
    v.consoleText += text;
    if (text.trim()) console.log('voltarix: ' + text.trim());
    announce('console', { text: text });
  };
  v.trace = function (line, retrace) {
    v.traceLines.push(line);
    v.retraces = Math.max(v.retraces, retrace);
  };

  // ---- The beep -----------------------------------------------------------
  let audio = null;
  // Browsers start sound only after the user has done something on the page,
  // so the page calls this from its first key press or click.
  v.unlockAudio = function () {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return null;
    if (!audio) {
      try {
        audio = new Context();
      } catch (e) {
        return null;
      }
    }
    if (audio.state === 'suspended') audio.resume().catch(function () {});
    return audio;
  };
  v.beep = function (hz, seconds) {
    v.beeps++;
    if (v.tracing) v.traceLines.push('beep');
    const ctx = v.unlockAudio();
    v.lastBeep = { hz: hz, seconds: seconds, sounded: !!ctx && ctx.state === 'running' };
    if (!v.lastBeep.sounded) return;
    const tone = ctx.createOscillator();
    const volume = ctx.createGain();
    tone.type = 'square';
    tone.frequency.value = hz;
    volume.gain.value = 0.06;
    tone.connect(volume);
    volume.connect(ctx.destination);
    const t = ctx.currentTime;
    tone.start(t);
    tone.stop(t + seconds);
  };

  // ---- The folder ------------------------------------------------------------
  // Called by the program every 12 retraces or so, and before it sleeps
  // longer: the folder stores what changed (storage.js), a new print job is
  // offered, a stored save told.
  v.lookAtFolder = function () {
    v.lookAtProgram();
    const news = Module.folder.look();
    for (const name of news.written) if (PRINT_NAME.test(name)) announce('print', { name: name });
    for (const name of news.saved) {
      if (CIRCUIT_NAME.test(name) && !BACKUP_NAME.test(name)) announce('saved', { name: name });
    }
  };

  // A circuit to open that the page was handed while the program runs (a
  // share link pasted into it): a function the program calls between two
  // passes of its main loop, after asking about unsaved changes, with
  // whether to go on; it gives the name to load ('' for none). Handing one
  // over wakes the program.
  let fileToOpen = null;
  Object.defineProperty(v, 'fileToOpen', {
    get: function () { return fileToOpen; },
    set: function (take) {
      fileToOpen = take;
      if (take) v.wake();
    },
  });

  // ---- Sleeping until something happens ----------------------------------------
  // With nothing to do until a later retrace, the program sleeps until then
  // or until the page hands it input (each of its input callbacks calls
  // v.wake) or a file to open: it resolves to 1 when woken, 0 at the end.
  let waking = null;
  let asleepSince = null;  // {ms, retrace} while the program waits so
  v.waitForInput = function (ms) {
    if (fileToOpen) return Promise.resolve(1);
    return new Promise(function (resolve) {
      const timer = setTimeout(function () { wake(0); }, ms);
      function wake(woken) {
        clearTimeout(timer);
        waking = null;
        asleepSince = null;
        resolve(woken);
      }
      waking = wake;
      asleepSince = { ms: performance.now(), retrace: reported };
    });
  };
  v.wakes = 0;  // waits that input or a file to open ended
  v.wake = function () {
    if (!waking) return;
    v.wakes++;
    waking(1);
  };
  // The retraces the program has seen (traced): while it waits for input,
  // every retrace that passes is one it has seen with nothing to do.
  let reported = 0;
  Object.defineProperty(v, 'retraces', {
    get: function () {
      if (!asleepSince) return reported;
      return Math.max(reported, asleepSince.retrace + Math.floor((performance.now() - asleepSince.ms) * 60 / 1000));
    },
    set: function (retrace) { reported = retrace; },
  });

  // The circuit's name, whether it has changes not saved, and its version:
  // announced when any of them changes.
  let lastLook = null;
  v.lookAtProgram = function () {
    if (!v.running) return;
    const name = v.circuitName(), modified = v.modified(), version = v.circuitVersion();
    const key = name + (modified ? '*' : '') + '/' + version;
    if (key === lastLook) return;
    lastLook = key;
    announce('circuit', { name: name, modified: modified, version: version });
  };

  // ---- Calls into the program ---------------------------------------------
  // The picture a print job carries, as a PNG: black dots on white.
  v.printPicture = function (name) {
    const job = Module.folder.read(name);
    const width = Module._vtx_web_print_width(), height = Module._vtx_web_print_height();
    const jobAt = Module._malloc(job.length), dotsAt = Module._malloc(width * height);
    try {
      Module.HEAPU8.set(job, jobAt);
      const kind = Module._vtx_web_decode_print(jobAt, job.length, dotsAt);
      if (kind < 0) return Promise.reject(new Error(name + ' is not a print job Voltarix can read'));
      const dots = Module.HEAPU8.slice(dotsAt, dotsAt + width * height);
      const canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      const ctx = canvas.getContext('2d');
      const image = ctx.createImageData(width, height);
      for (let i = 0; i < dots.length; i++) {
        const c = dots[i] ? 0 : 255;
        image.data[i * 4] = c;
        image.data[i * 4 + 1] = c;
        image.data[i * 4 + 2] = c;
        image.data[i * 4 + 3] = 255;
      }
      ctx.putImageData(image, 0, 0);
      return new Promise(function (resolve, reject) {
        canvas.toBlob(function (blob) {
          if (blob) resolve(blob);
          else reject(new Error('the browser could not make a PNG'));
        }, 'image/png');
      });
    } finally {
      Module._free(jobAt);
      Module._free(dotsAt);
    }
  };
  // A string handed to the program; the caller frees it.
  const text = function (s) {
    const n = lengthBytesUTF8(s) + 1, at = Module._malloc(n);
    stringToUTF8(s, at, n);
    return at;
  };
  v.translateKey = function (code, key, modifiers) {
    // Not through ccall: while the program sleeps, ccall waits for it.
    const codeAt = text(code), keyAt = text(key);
    try {
      const r = Module._vtx_web_translate_key(codeAt, keyAt, modifiers);
      return { code: r >> 1, handled: (r & 1) === 1 };
    } finally {
      Module._free(codeAt);
      Module._free(keyAt);
    }
  };
  v.modified = function () {
    return v.running && Module._vtx_web_modified() !== 0;
  };
  // A number that changes whenever an edit, a load, an insert or a step
  // back or forward makes the circuit another one (not when only its clocks
  // run), so an answer computed for one version is known to be out of date.
  v.circuitVersion = function () {
    return v.running ? Module._vtx_web_circuit_version() : 0;
  };
  // The current circuit's file name, '' when it has none.
  v.circuitName = function () {
    if (!v.running) return '';
    const name = UTF8ToString(Module._vtx_web_file_name());
    return name.startsWith('.') ? '' : name;
  };
  // Bytes the program hands over: `call(lengthAt)` returns where they are
  // and puts how many at lengthAt.
  const bytesFrom = function (call) {
    const lengthAt = Module._malloc(4);
    try {
      const at = call(lengthAt);
      const length = HEAP32[lengthAt >> 2];
      return HEAPU8.slice(at, at + length);
    } finally {
      Module._free(lengthAt);
    }
  };
  // The circuit as it is now, as the bytes of its file.
  v.circuitBytes = function () {
    return bytesFrom(Module._vtx_web_circuit_text);
  };
  // The screen as it is shown now as SVG, the bytes of vtxtool render -o
  // OUT.svg: `area` 'screen', 'no-bar' (--no-bar) or 'crop' (--crop).
  v.pictureSvg = function (area) {
    return bytesFrom(function (lengthAt) {
      return Module._vtx_web_picture_svg(area === 'no-bar' ? 1 : 0, area === 'crop' ? 1 : 0, lengthAt);
    });
  };
  // The last timingDiagram's trace as the bytes of vtxtool trace's file:
  // `kind` 'svg' (--svg, drawn `scale` times as large) or 'wavedrom'.
  v.diagramFile = function (kind, scale) {
    return bytesFrom(function (lengthAt) {
      return Module._vtx_web_diagram_file(kind === 'wavedrom' ? 1 : 0, scale, lengthAt);
    });
  };
  // The truth table of the circuit as it is now (vtxtool table), compared
  // with an expected table when one is given ({name, text}); see
  // vtx_web_truth_table for what it holds.
  v.truthTable = function (expected) {
    const textAt = expected ? text(expected.text) : 0, nameAt = expected ? text(expected.name) : 0;
    try {
      return JSON.parse(UTF8ToString(Module._vtx_web_truth_table(textAt, nameAt)));
    } finally {
      if (textAt) Module._free(textAt);
      if (nameAt) Module._free(nameAt);
    }
  };
  // The trace over `ticks` clock toggles (vtxtool trace): {csv, ticks, width,
  // height, canvas} with the timing diagram drawn `scale` times as large.
  v.timingDiagram = function (ticks, scale) {
    const answer = JSON.parse(UTF8ToString(Module._vtx_web_timing_diagram(ticks, scale)));
    const at = Module._vtx_web_diagram_rgba();
    const canvas = document.createElement('canvas');
    canvas.width = answer.width;
    canvas.height = answer.height;
    const ctx = canvas.getContext('2d');
    const image = ctx.createImageData(answer.width, answer.height);
    image.data.set(HEAPU8.subarray(at, at + answer.width * answer.height * 4));
    ctx.putImageData(image, 0, 0);
    answer.canvas = canvas;
    return answer;
  };
  // Time the program has spent working rather than sleeping (of it, showing
  // frames), the sleeps it took, the pictures it showed, and the passes of
  // its clock so far (two retraces each).
  v.busy = function () {
    return { ms: Module._vtx_web_busy_ms(), presentMs: Module._vtx_web_present_ms(), retraces: Module._vtx_web_retrace_waits(),
      frames: Module._vtx_web_frames_shown(), passes: Module._vtx_web_retrace_now() / 2 };
  };

  v.programEnded = function (status) {
    // What it ended with, for "Start Voltarix again".
    v.endedWith = { name: v.circuitName(), modified: v.modified() };
    v.running = false;
    v.ended = true;
    v.lookAtFolder();
    return Promise.all([Module.folder.keepChanged(), Module.journal.settled()]).then(function () {
      announce('ended', { status: status, console: v.consoleText });
    });
  };

  // Everything is loaded and main is about to run: the page may put files
  // in the folder and add to the program's arguments (Module.arguments)
  // through Module.beforeStart.
  Module.onRuntimeInitialized = function () {
    v.attachPointer(screen());
    if (typeof Module.beforeStart === 'function') Module.beforeStart(v);
    v.running = true;
    announce('ready', { persistent: Module.folder.persistent });
  };
  Module.print = function (text) { v.console(text + '\n'); };
  Module.printErr = function (text) { console.warn(text); };
  Module.onAbort = function (what) {
    v.running = false;
    v.ended = true;
    announce('ended', { status: -1, console: v.consoleText + '\nVoltarix stopped: ' + what });
  };
})();
