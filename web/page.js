// The page around Voltarix: the picture's size, the circuit folder (add,
// download, delete), the printouts, and starting again after Exit. The
// program's side is Module.voltarix (voltarix_pre.js).
/* global Module */
'use strict';

(function () {
  const PRINT_NAME = /^PRINT\d{3}\.(PCL|PRN)$/i;
  // What the program's file dialogs can list and open: a name ending in
  // .VTX, at most 32 characters, not starting with a full stop.
  const NAME_MAX = 32;
  const UPLOAD_MAX_BYTES = 1024 * 1024;

  const $ = function (id) { return document.getElementById(id); };
  const canvas = $('screen');
  const status = $('status');
  const fileRows = $('file-rows');
  const printList = $('prints');

  window.Module = window.Module || {};

  function say(text) {
    status.textContent = text;
  }

  // ---- The picture: the largest whole number of device pixels per screen
  // pixel that fits beside the page's other parts.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const full = document.fullscreenElement === $('stage');
    // Beside the page: its width less the margins, its height below the
    // heading less a line for the status.
    const room = full ? window.innerWidth : window.innerWidth - 32;
    const height = full ? window.innerHeight : window.innerHeight - $('stage').offsetTop - 40;
    const scale = Math.max(1, Math.floor(Math.min(room * ratio / 640, height * ratio / 480)));
    canvas.style.width = (640 * scale / ratio) + 'px';
    canvas.style.height = (480 * scale / ratio) + 'px';
    canvas.dataset.scale = String(scale);
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();

  // The picture takes the keyboard when clicked; the program draws its own
  // pointer, and the browser's menu would hide the right button.
  canvas.addEventListener('mousedown', function () { canvas.focus(); });
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  function unlock() {
    if (Module.voltarix) Module.voltarix.unlockAudio();
  }
  canvas.addEventListener('keydown', unlock, { once: true });
  canvas.addEventListener('mousedown', unlock, { once: true });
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

  // A name the program's dialogs can list and open, or null.
  function circuitName(original) {
    const base = original.split(/[\\/]/).pop();
    const m = /^(.*)\.vtx$/i.exec(base);
    if (!m) return null;
    let stem = m[1].replace(/[^A-Za-z0-9_\-]/g, '_').replace(/^_+(?=.)/, '');
    if (!stem) stem = 'CIRCUIT';
    return stem.slice(0, NAME_MAX - 4) + base.slice(-4);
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
      if (added.length) parts.push('Added ' + added.join(', ') + '. Open it in Voltarix with Load (l) or Insert (i).');
      if (skipped.length) parts.push('Not added: ' + skipped.join('; ') + '.');
      say(parts.join(' '));
    }
    for (const file of chosen) {
      const name = circuitName(file.name);
      if (!name) {
        skipped.push(file.name + ' (not a .VTX file)');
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

  // ---- The program's life ---------------------------------------------------
  window.addEventListener('voltarix:ready', function (e) {
    $('controls').hidden = false;
    $('upload').disabled = false;
    canvas.hidden = false;
    canvas.focus();
    say(e.detail.persistent
      ? 'Voltarix is running. Your circuits are kept in this browser.'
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

  // ---- Loading the program ---------------------------------------------------
  if (window.location.protocol === 'file:') {
    say('Voltarix has to come from a web server, not from a file: run tools/build_web.sh --serve and open the address it shows.');
  } else if (typeof WebAssembly !== 'object') {
    say('This browser cannot run Voltarix: it has no WebAssembly.');
  } else {
    const program = document.createElement('script');
    program.src = 'voltarix.js';
    program.async = true;
    program.addEventListener('error', function () { say('Voltarix could not be loaded (voltarix.js). Reload the page to try again.'); });
    document.body.appendChild(program);
  }

  // Closing the page with changes not saved: the browser asks first.
  window.addEventListener('beforeunload', function (e) {
    if (Module.voltarix && Module.voltarix.modified()) {
      e.preventDefault();
      e.returnValue = '';
    }
  });
})();
