// The page around Voltarix: the picture's size, the circuit folder (add,
// download, delete, download all, the examples), share links, the settings
// the page remembers (colours, downloading every save), the printouts, the
// embedded form (?embed=1), working offline, and starting again after Exit.
// The program's side is Module.voltarix (voltarix_pre.js).
/* global Module */
'use strict';

(function () {
  const PRINT_NAME = /^PRINT\d{3}\.(PCL|PRN)$/i;
  // What the program's file dialogs can list and open: a name ending in
  // .VTX, at most 32 characters, not starting with a full stop.
  const NAME_MAX = 32;
  const UPLOAD_MAX_BYTES = 1024 * 1024;

  // A share link's circuit name: what the program can open as NAME.VTX.
  const SHARE_NAME = /^[A-Za-z0-9_-]{1,28}$/;
  const SHARE_NAME_MAX = 28;
  const BACKUP = '_BACKUP_.VTX';

  const $ = function (id) { return document.getElementById(id); };
  const BUILD = (document.querySelector('meta[name="voltarix-build"]') || {}).content || '';
  const params = new URLSearchParams(window.location.search);
  const embedded = params.get('embed') === '1';
  const canvas = $('screen');
  const status = $('status');
  const fileRows = $('file-rows');
  const printList = $('prints');

  window.Module = window.Module || {};
  // Filled in just before the program starts (Module.beforeStart).
  Module.arguments = [];
  // The program's script, program and data of this very build.
  Module.locateFile = function (name, prefix) {
    return prefix + name + (BUILD ? '?v=' + BUILD : '');
  };

  function say(text) {
    status.textContent = text;
  }
  // What stays on the page beside the status: a share link that could not
  // be opened, working offline.
  function notice(text) {
    $('notice').textContent = text;
    $('notice').hidden = !text;
  }

  // ---- What the page remembers (none of it where storage is unavailable) ----
  function recall(key) {
    try {
      return window.localStorage.getItem('voltarix.' + key);
    } catch (e) {
      return null;
    }
  }
  function remember(key, value) {
    try {
      window.localStorage.setItem('voltarix.' + key, value);
    } catch (e) { /* a sandboxed frame: not remembered */ }
  }

  // ---- The picture: the largest size that fits, at any factor, kept sharp:
  // the canvas holds the picture at the smallest whole scale at or above that
  // size (each pixel a square of device pixels), and the page shows it at
  // the size itself, so the browser only scales it down, smoothly, by less
  // than one step. At a whole scale the two are the same: exact squares.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const full = document.fullscreenElement === $('stage');
    const stage = $('stage');
    let roomWidth, roomHeight;
    if (full) {
      roomWidth = window.innerWidth;
      roomHeight = window.innerHeight;
    } else if (embedded) {
      roomWidth = document.documentElement.clientWidth;
      roomHeight = window.innerHeight - $('embed-bar').offsetHeight;
    } else {
      // The page's width less its margins, its height below the heading less
      // a line for the status.
      const body = window.getComputedStyle(document.body);
      roomWidth = document.documentElement.clientWidth - parseFloat(body.paddingLeft) - parseFloat(body.paddingRight);
      roomHeight = window.innerHeight - stage.offsetTop - 40;
    }
    // Device pixels, a multiple of 4 wide so that the height is whole too.
    const wide = Math.max(4, Math.floor(Math.min(roomWidth, roomHeight * 4 / 3) * ratio / 4) * 4);
    const scale = Math.ceil(wide / 640);
    if (canvas.width !== 640 * scale) {
      canvas.width = 640 * scale;
      canvas.height = 480 * scale;
      if (Module.voltarix) Module.voltarix.redraw();
    }
    canvas.style.width = (wide / ratio) + 'px';
    canvas.style.height = (wide * 3 / 4 / ratio) + 'px';
    canvas.dataset.scale = String(scale);
    canvas.dataset.size = wide + 'x' + (wide * 3 / 4);
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  if (embedded) {
    document.body.classList.add('embed');
    $('embed-bar').hidden = false;
  }
  fit();

  // The picture takes the keyboard when clicked; the program draws its own
  // pointer, and the browser's menu would hide the right button.
  canvas.addEventListener('pointerdown', function () { canvas.focus(); });
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  function unlock() {
    if (Module.voltarix) Module.voltarix.unlockAudio();
  }
  canvas.addEventListener('keydown', unlock, { once: true });
  canvas.addEventListener('pointerdown', unlock, { once: true });
  canvas.addEventListener('focus', function () {
    if (Module.voltarix && Module.voltarix.running) say('Voltarix has the keyboard. Tab leaves the picture.');
  });
  canvas.addEventListener('blur', function () {
    if (Module.voltarix && Module.voltarix.running) say('Click the picture (or Tab to it) to give Voltarix the keyboard.');
  });

  // ---- Files --------------------------------------------------------------
  function download(blob, name) {
    const url = URL.createObjectURL(blob);
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
  }
  function downloadFile(name) {
    download(new Blob([Module.voltarix.read(name)], { type: 'application/octet-stream' }), name);
  }
  function downloadPicture(name) {
    Module.voltarix.printPicture(name).then(function (blob) {
      download(blob, name.replace(/\.[^.]*$/, '') + '.png');
    }, function (err) {
      say(String(err.message || err));
    });
  }
  function remove(name) {
    if (!window.confirm('Delete ' + name + ' from this browser?')) return;
    Module.voltarix.remove(name);
    say(name + ' deleted.');
  }

  function button(text, label, action) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = text;
    b.setAttribute('aria-label', label);
    b.addEventListener('click', action);
    return b;
  }
  function sizeText(bytes) {
    return bytes < 10000 ? bytes + ' bytes' : Math.round(bytes / 1024) + ' KB';
  }
  function timeText(ms) {
    return new Date(ms).toLocaleString([], { dateStyle: 'short', timeStyle: 'short' });
  }

  function showFiles(files) {
    fileRows.textContent = '';
    printList.textContent = '';
    let circuits = 0, prints = 0;
    for (const f of files) {
      if (PRINT_NAME.test(f.name)) {
        const li = document.createElement('li');
        li.dataset.name = f.name;
        const kind = /\.PCL$/i.test(f.name) ? 'laser' : 'dot matrix';
        const text = document.createElement('span');
        text.textContent = f.name + ' (' + kind + ', ' + timeText(f.mtime) + ') ';
        li.append(text,
          button('Picture (PNG)', 'Download ' + f.name + ' as a picture', function () { downloadPicture(f.name); }),
          ' ',
          button('Printer file', 'Download the printer file ' + f.name, function () { downloadFile(f.name); }),
          ' ',
          button('Delete', 'Delete ' + f.name, function () { remove(f.name); }));
        printList.append(li);
        prints++;
        continue;
      }
      const tr = document.createElement('tr');
      tr.dataset.name = f.name;
      const name = document.createElement('th');
      name.scope = 'row';
      name.textContent = f.name;
      const size = document.createElement('td');
      size.textContent = sizeText(f.size);
      const time = document.createElement('td');
      time.textContent = timeText(f.mtime);
      const actions = document.createElement('td');
      actions.append(
        button('Download', 'Download ' + f.name, function () { downloadFile(f.name); }),
        ' ',
        button('Delete', 'Delete ' + f.name, function () { remove(f.name); }));
      tr.append(name, size, time, actions);
      fileRows.append(tr);
      circuits++;
    }
    $('no-files').hidden = circuits > 0;
    $('files').hidden = circuits === 0;
    $('no-prints').hidden = prints > 0;
  }
  window.addEventListener('voltarix:files', function (e) { showFiles(e.detail); });

  // A name for the folder: a circuit the program's dialogs can list and
  // open, or an expected table (.csv) for the truth table; null otherwise.
  function circuitName(original) {
    const base = original.split(/[\\/]/).pop();
    const m = /^(.*)\.(vtx|csv)$/i.exec(base);
    if (!m) return null;
    let stem = m[1].replace(/[^A-Za-z0-9_\-]/g, '_').replace(/^_+(?=.)/, '');
    if (!stem) stem = 'CIRCUIT';
    return stem.slice(0, NAME_MAX - 4) + base.slice(-4);  // an expected table (.csv) keeps its extension too
  }

  $('upload').addEventListener('change', function (e) {
    const input = e.target;
    const chosen = Array.from(input.files || []);
    input.value = '';
    const added = [], skipped = [];
    let pending = chosen.length;
    if (!pending) return;
    function done() {
      if (--pending > 0) return;
      const parts = [];
      if (added.length) {
        parts.push('Added ' + added.join(', ') + '. ' + (added.every(function (n) { return /\.csv$/i.test(n); })
          ? 'Compare the truth table with it under Analysis.' : 'Open it in Voltarix with Load (l) or Insert (i).'));
      }
      if (skipped.length) parts.push('Not added: ' + skipped.join('; ') + '.');
      say(parts.join(' '));
    }
    for (const file of chosen) {
      const name = circuitName(file.name);
      if (!name) {
        skipped.push(file.name + ' (not a .VTX or .csv file)');
        done();
        continue;
      }
      if (file.size > UPLOAD_MAX_BYTES) {
        skipped.push(file.name + ' (too large for a circuit)');
        done();
        continue;
      }
      if (Module.voltarix.exists(name) && !window.confirm(name + ' is already here. Replace it?')) {
        skipped.push(file.name + ' (kept the one already here)');
        done();
        continue;
      }
      file.arrayBuffer().then(function (buffer) {
        Module.voltarix.write(name, new Uint8Array(buffer));
        added.push(name === file.name ? name : file.name + ' as ' + name);
        done();
      }, function () {
        skipped.push(file.name + ' (could not be read)');
        done();
      });
    }
  });

  // ---- More of the folder: the examples, saving everything -----------------
  function sameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
    return true;
  }
  // The folder's file of that name, without regard to case (as the program
  // opens them), or null.
  function fileNamed(v, name) {
    const upper = name.toUpperCase();
    const found = v.list().find(function (f) { return f.name.toUpperCase() === upper; });
    return found ? found.name : null;
  }

  // A new folder gets copies of the examples once; a mark in the folder (a
  // hidden file, which the program's dialogs do not list) remembers that.
  const EXAMPLES_PLACED = '.examples-placed';
  function placeExamplesOnce(v) {
    if (v.exists(EXAMPLES_PLACED)) return;
    for (const example of v.examples()) {
      if (!fileNamed(v, example.name)) v.write(example.name, example.bytes);
    }
    v.write(EXAMPLES_PLACED, new Uint8Array(0));
  }
  $('restore-examples').addEventListener('click', function () {
    const v = Module.voltarix;
    const restored = [], kept = [];
    for (const example of v.examples()) {
      const here = fileNamed(v, example.name);
      if (here && sameBytes(v.read(here), example.bytes)) continue;
      if (here && !window.confirm(here + ' has been changed. Replace it with the original example?')) {
        kept.push(here);
        continue;
      }
      if (here && here !== example.name) v.remove(here);
      v.write(example.name, example.bytes);
      restored.push(example.name);
    }
    const parts = [restored.length ? 'Restored ' + restored.join(', ') + '.' : 'The examples are all here, as they came.'];
    if (kept.length) parts.push('Kept your changed ' + kept.join(', ') + '.');
    say(parts.join(' '));
  });

  // fflate (vendored, with its licence in fflate.LICENSE) is loaded when first needed.
  let fflateLoading = null;
  function fflate() {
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
  }

  $('download-all').addEventListener('click', function () {
    const v = Module.voltarix;
    const files = v.list();
    if (!files.length) {
      say('There is nothing in your circuits to download.');
      return;
    }
    fflate().then(function (lib) {
      const entries = {};
      for (const f of files) entries[f.name] = [v.read(f.name), { mtime: new Date(f.mtime) }];
      const zip = lib.zipSync(entries, { level: 6 });
      const day = new Date().toISOString().slice(0, 10);
      download(new Blob([zip], { type: 'application/zip' }), 'voltarix-circuits-' + day + '.zip');
      say('Downloaded ' + files.length + ' files as one .zip.');
    }, function (err) {
      say('Could not make the .zip: ' + err.message + '.');
    });
  });

  // Every circuit the program saves, downloaded too: a copy that survives a
  // wiped browser profile. The backup is not a save.
  const autoDownload = $('auto-download');
  autoDownload.checked = recall('autoDownload') === '1';
  autoDownload.addEventListener('change', function () {
    remember('autoDownload', autoDownload.checked ? '1' : '0');
  });
  window.addEventListener('voltarix:saved', function (e) {
    if (!autoDownload.checked || e.detail.name.toUpperCase() === BACKUP) return;
    downloadFile(e.detail.name);
    say('Saved ' + e.detail.name + ', and downloaded a copy.');
  });

  // ---- Share links: #name=NAME&vtx=DATA, DATA the file's bytes in base64url
  // without padding; or vtz=, the same compressed (raw deflate), which is
  // shorter.
  function toBase64url(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return window.btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  function fromBase64url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) throw new Error('its data is not base64url');
    const binary = window.atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }
  function through(stream, bytes, limit) {
    const reader = new Blob([bytes]).stream().pipeThrough(stream).getReader();
    const chunks = [];
    let length = 0;
    function next() {
      return reader.read().then(function (r) {
        if (r.done) {
          const out = new Uint8Array(length);
          let at = 0;
          for (const c of chunks) { out.set(c, at); at += c.length; }
          return out;
        }
        length += r.value.length;
        if (length > limit) {
          reader.cancel().catch(function () {});
          throw new Error('its circuit is too large');
        }
        chunks.push(r.value);
        return next();
      });
    }
    return next();
  }
  function deflate(bytes) {
    return through(new CompressionStream('deflate-raw'), bytes, Infinity);
  }
  function inflate(bytes) {
    if (typeof DecompressionStream === 'function') {
      return through(new DecompressionStream('deflate-raw'), bytes, UPLOAD_MAX_BYTES).catch(function (err) {
        throw /too large/.test(err.message) ? err : new Error('its compressed data is damaged');
      });
    }
    return fflate().then(function (lib) {
      try {
        const out = lib.inflateSync(bytes);
        if (out.length > UPLOAD_MAX_BYTES) throw new Error('its circuit is too large');
        return out;
      } catch (err) {
        throw /too large/.test(err.message) ? err : new Error('its compressed data is damaged');
      }
    });
  }
  // The page's own address with the circuit; `keep` names query settings to
  // carry along (the embedded page's colours).
  function linkTo(fragment, keep) {
    const query = new URLSearchParams();
    for (const k of keep || []) if (params.has(k)) query.set(k, params.get(k));
    const q = query.toString();
    return window.location.origin + window.location.pathname + (q ? '?' + q : '') + '#' + fragment;
  }
  function shareName(fileName) {
    const stem = (fileName || '').replace(/\.vtx$/i, '').replace(/[^A-Za-z0-9_-]/g, '_').slice(0, SHARE_NAME_MAX);
    return stem || 'CIRCUIT';
  }
  function plainShare(v) {
    return 'name=' + shareName(v.circuitName()) + '&vtx=' + toBase64url(v.circuitBytes());
  }
  // The shorter of the two forms (only the plain one where the browser
  // cannot compress).
  function share(v) {
    const plain = plainShare(v);
    if (typeof CompressionStream !== 'function') return Promise.resolve(plain);
    const bytes = v.circuitBytes();
    return deflate(bytes).then(function (packed) {
      const small = 'name=' + shareName(v.circuitName()) + '&vtz=' + toBase64url(packed);
      return small.length < plain.length ? small : plain;
    }, function () { return plain; });
  }
  $('share').addEventListener('click', function () {
    share(Module.voltarix).then(function (fragment) {
      const link = linkTo(fragment, ['palette']);
      const box = $('share-link');
      box.value = link;
      $('share-box').hidden = false;
      box.focus();
      box.select();
      const copied = navigator.clipboard && navigator.clipboard.writeText
        ? navigator.clipboard.writeText(link) : Promise.reject(new Error('no clipboard'));
      copied.then(function () {
        say('The link to this circuit is copied (' + link.length + ' characters): paste it anywhere.');
      }, function () {
        say('Copy the link below (' + link.length + ' characters): it opens this circuit.');
      });
    });
  });

  // The link the page was opened with: null when there is none, else
  // {name, bytes} or {error}.
  function readShareLink(hash) {
    const fields = new URLSearchParams(hash.replace(/^#/, ''));
    if (!fields.has('name') && !fields.has('vtx') && !fields.has('vtz')) return Promise.resolve(null);
    const name = fields.get('name') || '';
    return Promise.resolve().then(function () {
      if (!SHARE_NAME.test(name)) throw new Error('its name is not letters, digits, _ and - (at most 28)');
      if (fields.has('vtx') === fields.has('vtz')) throw new Error('it has no circuit data');
      if (fields.has('vtx')) return fromBase64url(fields.get('vtx'));
      return inflate(fromBase64url(fields.get('vtz')));
    }).then(function (bytes) {
      if (bytes.length > UPLOAD_MAX_BYTES) throw new Error('its circuit is too large');
      // A circuit file starts with its count of objects on a line of its own.
      if (!/^[0-9]{1,5}\r?\n/.test(String.fromCharCode.apply(null, bytes.subarray(0, 8)))) {
        throw new Error('its data is not a circuit file');
      }
      return { name: name, bytes: bytes };
    }).catch(function (err) {
      return { error: err.message };
    });
  }

  // Puts a shared circuit in the folder and gives the name to open it by:
  // the same circuit already there is opened as it is; a different one of
  // that name is replaced or kept, as the user chooses.
  function placeShared(v, shared) {
    const wanted = shared.name + '.VTX';
    const here = fileNamed(v, wanted);
    if (!here) {
      v.write(wanted, shared.bytes);
      return wanted;
    }
    if (sameBytes(v.read(here), shared.bytes)) return here;
    let other = null;
    for (let n = 2; !other; n++) {
      const tail = '_' + n;
      const name = shared.name.slice(0, SHARE_NAME_MAX - tail.length) + tail + '.VTX';
      const there = fileNamed(v, name);
      if (!there) other = { name: name, free: true };
      else if (sameBytes(v.read(there), shared.bytes)) other = { name: there, free: false };
    }
    if (window.confirm('A different ' + here + ' is already in your circuits.\n\n' +
        'OK: replace it with the shared circuit.\nCancel: keep both (the shared one as ' + other.name + ').')) {
      if (here !== wanted) v.remove(here);
      v.write(wanted, shared.bytes);
      return wanted;
    }
    if (other.free) v.write(other.name, shared.bytes);
    return other.name;
  }

  // ---- Colours -----------------------------------------------------------------
  // ?palette= in the address (an embedded page) comes first, then the choice
  // the page remembers. The program takes it when it starts.
  const PALETTES = ['classic', 'safe'];
  const paletteChoice = $('palette');
  function startPalette() {
    const asked = params.get('palette');
    if (PALETTES.includes(asked)) return asked;
    const kept = recall('palette');
    return PALETTES.includes(kept) ? kept : 'classic';
  }
  const palette = startPalette();
  paletteChoice.value = palette;
  paletteChoice.addEventListener('change', function () {
    const chosen = paletteChoice.value;
    remember('palette', chosen);
    if (params.has('palette')) {
      params.set('palette', chosen);
      window.history.replaceState(null, '', '?' + params.toString() + window.location.hash);
    }
    const v = Module.voltarix;
    if (chosen === palette) {
      $('palette-note').textContent = '';
    } else if (v && v.running && !v.modified()) {
      // Nothing to lose: start again at once, on the same circuit.
      try {
        window.sessionStorage.setItem('voltarix.reopen', v.circuitName());
      } catch (e) { /* starts empty */ }
      v.store().then(function () { window.location.reload(); });
    } else {
      $('palette-note').textContent = 'Used from the next start of Voltarix (save your circuit, then reload the page).';
    }
  });

  // The title (the circuit's name with * when it has changes not saved, and
  // where a printout went) is the program's own, as on the desktop.

  // ---- The embedded page: a link to the full page with the circuit as it is now
  const openFull = $('open-full');
  function aimOpenFull() {
    if (Module.voltarix && Module.voltarix.running) openFull.href = linkTo(plainShare(Module.voltarix), ['palette']);
  }
  for (const type of ['pointerenter', 'focus', 'pointerdown', 'click']) openFull.addEventListener(type, aimOpenFull);

  // ---- Just before the program starts -------------------------------------------
  let sharedLink = Promise.resolve(null);
  if (window.location.hash) {
    sharedLink = readShareLink(window.location.hash);
    sharedLink.then(function (link) {
      // Once opened, a reload does not open it again.
      if (link) window.history.replaceState(null, '', window.location.pathname + window.location.search);
    });
  }
  let shared = null;
  Module.beforeStart = function (v) {
    placeExamplesOnce(v);
    if (palette === 'safe') Module.arguments.push('--palette=safe');
    let open = null;
    if (shared && shared.error) {
      notice('This link does not hold a circuit Voltarix can open (' + shared.error +
        '). Voltarix starts with no circuit; your circuits are as they were.');
    } else if (shared) {
      open = placeShared(v, shared);
    } else {
      try {
        open = window.sessionStorage.getItem('voltarix.reopen');
        window.sessionStorage.removeItem('voltarix.reopen');
      } catch (e) { /* none */ }
    }
    if (open) Module.arguments.push(open);
  };

  // ---- The program's life ---------------------------------------------------
  window.addEventListener('voltarix:ready', function (e) {
    $('controls').hidden = false;
    $('upload').disabled = false;
    canvas.hidden = false;
    canvas.focus();
    if (embedded) {
      $('embed-note').textContent = e.detail.persistent ? ''
        : 'Saving is unavailable here: the circuit runs in memory only. Open it in Voltarix to keep it.';
    }
    say(e.detail.persistent
      ? 'Voltarix is running. Your circuits are kept in this browser.'
      : embedded ? 'Voltarix is running. Saving is unavailable here: the circuit runs in memory only.'
        : 'Voltarix is running, but this browser does not keep files: download your circuits before you leave.');
  });
  window.addEventListener('voltarix:print', function (e) {
    const name = e.detail.name;
    say('Printed: ' + name + ' is under Printouts, as a picture or as the printer file.');
    const li = printList.querySelector('li[data-name="' + name + '"]');
    if (li) li.classList.add('new');
  });
  window.addEventListener('voltarix:stored', function (e) {
    if (e.detail) say('Could not keep the circuit folder in this browser: ' + e.detail);
  });
  window.addEventListener('voltarix:ended', function (e) {
    canvas.hidden = true;
    $('help').hidden = true;
    const text = (e.detail.console || '').trim();
    $('console').textContent = text;
    $('console').hidden = !text;
    $('ended').hidden = false;
    const status = e.detail.status;
    if (status < 0) say('Voltarix stopped because of an error. Your circuits are as they were last saved.');
    else if (status === 3) say('Voltarix has ended, but it could not write its backup, _BACKUP_.VTX.');
    else if (text) say('Voltarix has ended with this message:');
    else say('Voltarix has ended. Its backup, _BACKUP_.VTX, is in your circuits.');
    $('restart').focus();
  });
  $('restart').addEventListener('click', function () { window.location.reload(); });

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
    if (!embedded && !window.isSecureContext) notice(offline.textContent);
  } else {
    workers.register('sw.js', { updateViaCache: 'none' }).then(function (registration) {
      offline.textContent = 'Voltarix works offline in this browser after this first visit.';
      Module.serviceWorker = registration;
    }, function (err) {
      offline.textContent = 'Voltarix cannot work offline here (' + err.message + ').';
    });
  }

  // ---- Loading the program ---------------------------------------------------
  if (window.location.protocol === 'file:') {
    say('Voltarix has to come from a web server, not from a file: run tools/build_web.sh --serve and open the address it shows.');
  } else if (typeof WebAssembly !== 'object') {
    say('This browser cannot run Voltarix: it has no WebAssembly.');
  } else {
    sharedLink.then(function (link) {
      shared = link;
      const program = document.createElement('script');
      program.src = 'voltarix.js' + (BUILD ? '?v=' + BUILD : '');
      program.async = true;
      program.addEventListener('error', function () { say('Voltarix could not be loaded (voltarix.js). Reload the page to try again.'); });
      document.body.appendChild(program);
    });
  }

  // Closing the page with changes not saved: the browser asks first.
  window.addEventListener('beforeunload', function (e) {
    if (Module.voltarix && Module.voltarix.modified()) {
      e.preventDefault();
      e.returnValue = '';
    }
  });
})();
