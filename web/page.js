// The page around Voltarix, first of its scripts after the folder and the
// journal: what the others share
// (window.voltarixPage: the status line, the notice, what the page
// remembers, downloads, fflate), the colours setting, working offline, and
// the program's life: loaded once a share link has been read, started with
// its arguments, offered again after Exit.
//
// One concern a script, each saying at its top what it owns:
//   storage.js    the circuit folder and how it is kept in IndexedDB
//   journal.js    the recovery journal: each tab's versions in IndexedDB
//   page.js       this
//   layout.js     the picture's size and place, full screen, the embedded form
//   files.js      the file table: circuits and printouts, adding, downloading,
//                 deleting, the examples, downloading every save
//   share.js      share links: making them, opening them
//   analysis.js   the truth table and the timing diagram, and the files made
//                 of them and of the picture (SVG, WaveDrom)
//   cues.js       the program's cues: a refusal's reason in the status line,
//                 the file's mark and the reason over the picture in full screen
//   touch.js      a finger on the picture: tap, hold with a loupe, drag
// and inside voltarix.js (emcc --pre-js), below the page:
//   picture.js       the program's picture on the canvas
//   voltarix_pre.js  the program's side (Module.voltarix): the picture,
//                    input, sound, calls into the program
/* global Module */
'use strict';

(function () {
  const $ = function (id) { return document.getElementById(id); };
  const BUILD = (document.querySelector('meta[name="voltarix-build"]') || {}).content || '';
  const params = new URLSearchParams(window.location.search);
  const embedded = params.get('embed') === '1';

  // Module is index.html's, which loads the program (its arguments are
  // filled in just before it starts: Module.beforeStart).

  const page = {
    $: $,
    BUILD: BUILD,
    params: params,
    embedded: embedded,
    // What a circuit read from elsewhere (an upload, a share link) may weigh.
    UPLOAD_MAX_BYTES: 1024 * 1024,
    BACKUP: '_BACKUP_.VTX',
  };
  window.voltarixPage = page;

  // The program's side while it runs, else null.
  page.program = function () {
    return Module.voltarix && Module.voltarix.running ? Module.voltarix : null;
  };

  // The status line below the picture. A message that must stay until the
  // user has read it (a failure, with what to do) is replaced only by
  // another message, not by a hint (page.hint: where the keyboard is).
  let lasting = false;
  page.say = function (text, mustStay) {
    $('status').textContent = text;
    lasting = !!mustStay;
  };
  page.hint = function (text) {
    if (!lasting) page.say(text);
  };
  // What stays on the page beside the status: a share link that could not
  // be opened, working offline.
  page.notice = function (text) {
    $('notice').textContent = text;
    $('notice').hidden = !text;
    if (page.fit) page.fit();
  };

  // ---- What the page remembers (none of it where storage is unavailable) ----
  page.recall = function (key) {
    try {
      return window.localStorage.getItem('voltarix.' + key);
    } catch (e) {
      return null;
    }
  };
  page.remember = function (key, value) {
    try {
      window.localStorage.setItem('voltarix.' + key, value);
    } catch (e) { /* a sandboxed frame: not remembered */ }
  };

  page.download = function (blob, name) {
    const url = URL.createObjectURL(blob);
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
  };

  // fflate (vendored, with its licence in fflate.LICENSE) is loaded when first needed.
  let fflateLoading = null;
  page.fflate = function () {
    if (window.fflate) return Promise.resolve(window.fflate);
    if (!fflateLoading) {
      fflateLoading = new Promise(function (resolve, reject) {
        const script = document.createElement('script');
        script.src = 'fflate.js' + (BUILD ? '?v=' + BUILD : '');
        script.onload = function () { resolve(window.fflate); };
        script.onerror = function () { fflateLoading = null; reject(new Error('fflate.js could not be loaded')); };
        document.head.appendChild(script);
      });
    }
    return fflateLoading;
  };

  // ---- Colours -----------------------------------------------------------------
  // ?palette= in the address (an embedded page) comes first, then the choice
  // the page remembers. The program takes it when it starts.
  const PALETTES = ['classic', 'safe'];
  const paletteChoice = $('palette');
  function startPalette() {
    const asked = params.get('palette');
    if (PALETTES.includes(asked)) return asked;
    const kept = page.recall('palette');
    return PALETTES.includes(kept) ? kept : 'classic';
  }
  const palette = startPalette();
  paletteChoice.value = palette;
  // The heading names the colours the program shows.
  $('colour-words').textContent = palette === 'safe' ? 'blue is true, orange (dashed) is false'
    : 'green is true, red is false';
  paletteChoice.addEventListener('change', function () {
    const chosen = paletteChoice.value;
    page.remember('palette', chosen);
    if (params.has('palette')) {
      params.set('palette', chosen);
      window.history.replaceState(null, '', '?' + params.toString() + window.location.hash);
    }
    const v = page.program();
    if (chosen === palette) {
      $('palette-note').textContent = '';
    } else if (v && !v.modified()) {
      // Nothing to lose: start again at once, on the same circuit.
      try {
        window.sessionStorage.setItem('voltarix.reopen', v.circuitName());
      } catch (e) { /* starts empty */ }
      Module.folder.keepChanged().then(function () { window.location.reload(); });
    } else {
      $('palette-note').textContent = 'Used from the next start of Voltarix (save your circuit, then reload the page).';
    }
  });

  // The title (the circuit's name with * when it has changes not saved, and
  // where a printout went) is the program's own, as on the desktop.

  // ---- Just before the program starts: the folder is loaded; the examples
  // and a shared circuit go into it, and the program gets its arguments.
  Module.beforeStart = function (v) {
    page.files.placeExamplesOnce();
    if (palette === 'safe') Module.arguments.push('--palette=safe');
    let open = page.share.placeAtStart(v);
    if (open === null) {
      try {
        open = window.sessionStorage.getItem('voltarix.reopen');
        window.sessionStorage.removeItem('voltarix.reopen');
      } catch (e) { /* none */ }
    }
    if (open) Module.arguments.push(open);
  };

  // ---- The program's life ---------------------------------------------------
  // The page around the picture comes once the picture is there (or the
  // program has ended without one): before, it would only delay it.
  function showControls() {
    $('controls').hidden = false;
    $('upload').disabled = false;
  }
  window.addEventListener('voltarix:frame', showControls, { once: true });
  window.addEventListener('voltarix:ready', function (e) {
    $('screen').hidden = false;
    $('screen').focus();
    if (embedded) {
      $('embed-note').textContent = e.detail.persistent ? '' : 'Saving is unavailable here (memory only).';
      $('embed-note').title = e.detail.persistent ? ''
        : 'This frame cannot keep files: the circuit runs in memory only. Open it in Voltarix to keep it.';
      page.fit();
    }
    page.say(e.detail.persistent
      ? 'Voltarix is running. Your circuits are kept in this browser.'
      : embedded ? 'Voltarix is running. Saving is unavailable here: the circuit runs in memory only.'
        : 'Voltarix is running, but this browser does not keep files: download your circuits before you leave.');
  });
  window.addEventListener('voltarix:ended', function (e) {
    showControls();
    $('screen').hidden = true;
    $('help').hidden = true;
    const text = (e.detail.console || '').trim();
    $('console').textContent = text;
    $('console').hidden = !text;
    $('ended').hidden = false;
    const status = e.detail.status;
    if (status < 0) page.say('Voltarix stopped because of an error. Your circuits are as they were last saved.');
    else if (status === 3 && !Module.folder.persistent) page.say('Voltarix has ended. This browser keeps no files for this page, so there is no backup.');
    else if (status === 3) page.say('Voltarix has ended, but it could not keep its backup, _BACKUP_.VTX, in this browser.');
    else if (text) page.say('Voltarix has ended with this message:');
    else page.say('Voltarix has ended. Its backup, _BACKUP_.VTX, is in your circuits.');
    $('restart').focus();
  });
  // Starting again gives the circuit the program ended with, as a recovery
  // would: a kept journal (changes not saved), or the saved file.
  $('restart').addEventListener('click', function () {
    const last = Module.voltarix.endedWith;
    if (!Module.journal.handToNextStart() && last && last.name && !last.modified) {
      try {
        window.sessionStorage.setItem('voltarix.reopen', last.name);
      } catch (e) { /* starts empty */ }
    }
    window.location.reload();
  });

  // Closing the page with changes not saved, or not stored yet: the browser
  // asks first.
  window.addEventListener('beforeunload', function (e) {
    if ((Module.voltarix && Module.voltarix.modified()) || (Module.folder && Module.folder.busy())) {
      e.preventDefault();
      e.returnValue = '';
    }
  });

  // ---- Working offline: the service worker keeps the page's files ----------------
  const offline = $('offline');
  let workers = null;
  try {
    // A sandboxed frame without its own origin may not even look.
    if (window.isSecureContext) workers = navigator.serviceWorker || null;
  } catch (e) { /* none */ }
  if (!workers) {
    offline.textContent = window.isSecureContext ? 'This browser cannot keep Voltarix for offline use here.'
      : 'Offline use needs this page on https (or on localhost): here it works while online.';
    if (!embedded && !window.isSecureContext) page.notice(offline.textContent);
  } else {
    // Once the picture is there: on a first visit the worker fetches and
    // compiles every file of the page again, which would only delay it.
    const register = function () {
      window.removeEventListener('voltarix:frame', register);
      window.removeEventListener('voltarix:ended', register);
      workers.register('sw.js', { updateViaCache: 'none' }).then(function (registration) {
        offline.textContent = 'Voltarix works offline in this browser after this first visit.';
        Module.serviceWorker = registration;
      }, function (err) {
        offline.textContent = 'Voltarix cannot work offline here (' + err.message + ').';
      });
    };
    window.addEventListener('voltarix:frame', register);
    window.addEventListener('voltarix:ended', register);
  }

  // ---- Starting the program ----------------------------------------------------
  // index.html loads it beside the page; it starts once the page's scripts
  // have all run (they are at the page's end: DOMContentLoaded comes after
  // them) and a share link has been read.
  function cannotLoad() {
    page.say('Voltarix could not be loaded (voltarix.js). Reload the page to try again.');
  }
  if (window.location.protocol === 'file:') {
    page.say('Voltarix has to come from a web server, not from a file: run tools/build_web.sh --serve and open the address it shows.');
  } else if (typeof WebAssembly !== 'object') {
    page.say('This browser cannot run Voltarix: it has no WebAssembly.');
  } else {
    if (Module.loadFailed) cannotLoad();
    window.addEventListener('voltarix:loadfailed', cannotLoad);
    const start = function () { Module.pageIsReady(); };
    document.addEventListener('DOMContentLoaded', function () {
      page.share.readAtStart().then(start, start);
    });
  }
})();
