// The file table beside the picture: the folder's circuits and printouts as
// the user sees them, and what the user does with them (open in Voltarix,
// add from the computer, download, delete, download all as a .zip, restore
// the examples, download every circuit the program saves). How the folder
// is kept is storage.js's business; this only shows it and asks it for
// changes.
/* global Module */
'use strict';

(function () {
  const page = window.voltarixPage;
  const $ = page.$;
  const PRINT_NAME = /^PRINT\d{3}\.(PCL|PRN)$/i;
  const CIRCUIT_NAME = /\.vtx$/i;
  // What the program's file dialogs can list and open: a name ending in
  // .VTX, at most 32 characters, not starting with a full stop.
  const NAME_MAX = 32;
  const fileRows = $('file-rows');
  const printList = $('prints');

  function downloadFile(name) {
    page.download(new Blob([Module.folder.read(name)], { type: 'application/octet-stream' }), name);
  }
  function downloadPicture(name) {
    Module.voltarix.printPicture(name).then(function (blob) {
      page.download(blob, name.replace(/\.[^.]*$/, '') + '.png');
    }, function (err) {
      page.say(String(err.message || err));
    });
  }
  // Opened by the program as Load opens a file, after its usual question
  // when the circuit on screen has changes not saved (it takes the name
  // between two passes of its main loop). When the program has ended, it
  // starts again on the file.
  function open(name) {
    const v = page.program();
    if (!v) {
      try {
        window.sessionStorage.setItem('voltarix.reopen', name);
      } catch (e) { /* starts empty */ }
      window.location.reload();
      return;
    }
    v.fileToOpen = function (wanted) { return wanted ? name : ''; };
    $('screen').focus();
  }
  function remove(name) {
    if (!window.confirm('Delete ' + name + ' from this browser?')) return;
    Module.folder.remove(name);
    page.say(name + ' deleted.');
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
  // Made once, when first needed: making a format takes milliseconds, and
  // the table is made again whenever the folder changes.
  let timeFormat = null;
  function timeText(ms) {
    if (!timeFormat) timeFormat = new Intl.DateTimeFormat([], { dateStyle: 'short', timeStyle: 'short' });
    return timeFormat.format(new Date(ms));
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
      const details = document.createElement('span');
      details.className = 'details';
      details.textContent = sizeText(f.size) + ', ' + timeText(f.mtime);
      name.append(f.name, details);
      const actions = document.createElement('td');
      if (CIRCUIT_NAME.test(f.name)) {
        actions.append(button('Open', 'Open ' + f.name + ' in Voltarix', function () { open(f.name); }), ' ');
      }
      actions.append(
        button('Download', 'Download ' + f.name, function () { downloadFile(f.name); }),
        ' ',
        button('Delete', 'Delete ' + f.name, function () { remove(f.name); }));
      tr.append(name, actions);
      fileRows.append(tr);
      circuits++;
    }
    $('no-files').hidden = circuits > 0;
    $('files').hidden = circuits === 0;
    $('no-prints').hidden = prints > 0;
  }
  // The table waits for the program's first picture (or its end), which
  // making it would only delay; then it shows the folder as it is.
  let waiting = null;
  function pictureShown() {
    return Module.voltarix && (Module.voltarix.firstFrameAt !== null || Module.voltarix.ended);
  }
  function showWaiting() {
    if (waiting) showFiles(waiting);
    waiting = null;
  }
  window.addEventListener('voltarix:files', function (e) {
    waiting = e.detail;
    if (pictureShown()) showWaiting();
  });
  window.addEventListener('voltarix:frame', showWaiting);
  window.addEventListener('voltarix:ended', showWaiting);

  window.addEventListener('voltarix:print', function (e) {
    const name = e.detail.name;
    page.say('Printed: ' + name + ' is under Printouts, as a picture or as the printer file.');
    const li = printList.querySelector('li[data-name="' + name + '"]');
    if (li) li.classList.add('new');
  });
  // ---- How the folder is kept (storage.js keeps it) -------------------------------
  // A write that failed: what failed, and what to do.
  // A write that failed: what failed, what to do, and the file to download.
  let failing = false;
  window.addEventListener('voltarix:stored', function (e) {
    const d = e.detail;
    if (!d.error) {
      if (failing && !d.deleted) page.say(d.name + ' is kept in this browser: storing works again.');
      failing = false;
      return;
    }
    failing = true;
    if (d.name === null || d.name.startsWith('.')) {
      page.say('Your circuits are not kept in this browser: ' + d.error + '. They are here while this page ' +
        'is open: Download all (.zip) to keep them.', true);
    } else if (d.deleted) {
      page.say(d.name + ' was not deleted from this browser\'s storage: ' + d.error + '. Delete it again later.', true);
    } else {
      page.say(d.name + ' is not kept in this browser: ' + d.error + '. Download it now to keep it' +
        (Module.folder.persistent ? ', or make room (delete files here, or free disk space) and save again. ' : '. '), true);
      const bytes = d.bytes;
      $('status').append(button('Download ' + d.name, 'Download ' + d.name + ' as it was to be saved', function () {
        page.download(new Blob([bytes], { type: 'application/octet-stream' }), d.name);
      }));
    }
    showKeeping();
  });
  // Whether the browser keeps the folder for good, and the room left.
  let room = null;
  function bytesText(n) {
    if (n >= 1e9) return (n / 1e9).toFixed(1) + ' GB';
    if (n >= 1e6) return Math.round(n / 1e6) + ' MB';
    return Math.round(n / 1e3) + ' KB';
  }
  function showKeeping() {
    const note = $('storage-note');
    let text;
    if (!Module.folder || !Module.folder.persistent) {
      text = 'This browser does not keep files for this page: download your circuits before you leave.';
    } else if (!room) {
      text = '';
    } else {
      text = room.persisted ? 'The browser keeps them for good (it will not clear them to make room).'
        : 'The browser may clear them when it runs short of room: download what you want to keep.';
      if (typeof room.free === 'number') text += ' Room left: about ' + bytesText(room.free) + '.';
    }
    note.textContent = text;
    note.hidden = !text;
  }
  window.addEventListener('voltarix:room', function (e) {
    room = e.detail;
    showKeeping();
  });
  window.addEventListener('voltarix:ready', showKeeping);

  // ---- Adding files from the computer -----------------------------------------
  // A name for the folder: a circuit the program's dialogs can list and
  // open, or an expected table (.csv) for the truth table; null otherwise.
  function folderName(original) {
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
      page.say(parts.join(' '));
    }
    for (const file of chosen) {
      const name = folderName(file.name);
      if (!name) {
        skipped.push(file.name + ' (not a .VTX or .csv file)');
        done();
        continue;
      }
      if (file.size > page.UPLOAD_MAX_BYTES) {
        skipped.push(file.name + ' (too large for a circuit)');
        done();
        continue;
      }
      if (Module.folder.exists(name) && !window.confirm(name + ' is already here. Replace it?')) {
        skipped.push(file.name + ' (kept the one already here)');
        done();
        continue;
      }
      file.arrayBuffer().then(function (buffer) {
        Module.folder.write(name, new Uint8Array(buffer));
        added.push(name === file.name ? name : file.name + ' as ' + name);
        done();
      }, function () {
        skipped.push(file.name + ' (could not be read)');
        done();
      });
    }
  });

  // ---- The examples --------------------------------------------------------------
  function sameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
    return true;
  }
  page.sameBytes = sameBytes;

  // A new folder gets copies of the examples once; a mark in the folder (a
  // hidden file, which the program's dialogs do not list) remembers that.
  const EXAMPLES_PLACED = '.examples-placed';
  function placeExamplesOnce() {
    const folder = Module.folder;
    if (folder.exists(EXAMPLES_PLACED)) return;
    for (const example of folder.examples()) {
      if (!folder.named(example.name)) folder.write(example.name, example.bytes);
    }
    folder.write(EXAMPLES_PLACED, new Uint8Array(0));
  }
  $('restore-examples').addEventListener('click', function () {
    const folder = Module.folder;
    const restored = [], kept = [];
    for (const example of folder.examples()) {
      const here = folder.named(example.name);
      if (here && sameBytes(folder.read(here), example.bytes)) continue;
      if (here && !window.confirm(here + ' has been changed. Replace it with the original example?')) {
        kept.push(here);
        continue;
      }
      if (here && here !== example.name) folder.remove(here);
      folder.write(example.name, example.bytes);
      restored.push(example.name);
    }
    const parts = [restored.length ? 'Restored ' + restored.join(', ') + '.' : 'The examples are all here, as they came.'];
    if (kept.length) parts.push('Kept your changed ' + kept.join(', ') + '.');
    page.say(parts.join(' '));
  });

  // ---- Downloading: everything as one .zip, every save as it is made ---------------
  $('download-all').addEventListener('click', function () {
    const folder = Module.folder;
    const files = folder.list();
    if (!files.length) {
      page.say('There is nothing in your circuits to download.');
      return;
    }
    page.fflate().then(function (lib) {
      const entries = {};
      for (const f of files) entries[f.name] = [folder.read(f.name), { mtime: new Date(f.mtime) }];
      const zip = lib.zipSync(entries, { level: 6 });
      const day = new Date().toISOString().slice(0, 10);
      page.download(new Blob([zip], { type: 'application/zip' }), 'voltarix-circuits-' + day + '.zip');
      page.say('Downloaded ' + files.length + ' files as one .zip.');
    }, function (err) {
      page.say('Could not make the .zip: ' + err.message + '.');
    });
  });

  // Every circuit the program saves, downloaded too: a copy that survives a
  // wiped browser profile. The backup is not a save.
  const autoDownload = $('auto-download');
  autoDownload.checked = page.recall('autoDownload') === '1';
  autoDownload.addEventListener('change', function () {
    page.remember('autoDownload', autoDownload.checked ? '1' : '0');
  });
  window.addEventListener('voltarix:saved', function (e) {
    if (!autoDownload.checked || e.detail.name.toUpperCase() === page.BACKUP) return;
    downloadFile(e.detail.name);
    page.say('Saved ' + e.detail.name + ', and downloaded a copy.');
  });

  page.files = { placeExamplesOnce: placeExamplesOnce, downloadFile: downloadFile };
})();
