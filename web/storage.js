// Runs inside voltarix.js, before the program (emcc --pre-js, ahead of
// voltarix_pre.js): the circuit folder, /circuits, the program's current
// directory, and how it is kept in IndexedDB. Module.folder is the page's way
// to it (list, read, write, remove). It announces, as DOM events on window:
//   voltarix:files    detail: [{name, size, mtime}] (the folder changed)
//   voltarix:stored   the folder was written to IndexedDB (detail: error or null)
//   voltarix:print    detail: {name} (the program wrote a new print job)
//   voltarix:saved    detail: {name} (the program wrote a circuit file, not the backup)
/* global Module, FS, IDBFS, addRunDependency, removeRunDependency */
(function () {
  'use strict';
  const FOLDER = '/circuits';
  const PRINT_NAME = /^PRINT\d{3}\.(PCL|PRN)$/i;
  const CIRCUIT_NAME = /\.vtx$/i;
  const BACKUP_NAME = /^_BACKUP_\.VTX$/i;

  const folder = {
    path: FOLDER,
    persistent: true,       // false when IndexedDB cannot be used
    lastStoreError: null,
    storesDone: 0,
  };
  Module.folder = folder;

  function announce(name, detail) {
    window.dispatchEvent(new CustomEvent('voltarix:' + name, { detail: detail }));
  }

  let storing = Promise.resolve();
  let storeQueued = false;
  let storesRunning = 0;
  // Something asked to be stored is not in IndexedDB yet.
  folder.busy = function () { return storeQueued || storesRunning > 0; };
  // Writes the folder to IndexedDB. Requests made while one is waiting join
  // it (it takes the folder as it is when it starts); the promise settles
  // once everything asked for so far is stored.
  folder.store = function () {
    if (!folder.persistent) return Promise.resolve();
    if (storeQueued) return storing;
    storeQueued = true;
    storing = storing.then(function () {
      return new Promise(function (resolve) {
        storeQueued = false;
        storesRunning++;
        FS.syncfs(false, function (err) {
          storesRunning--;
          folder.storesDone++;
          folder.lastStoreError = err ? String(err) : null;
          announce('stored', folder.lastStoreError);
          resolve();
        });
      });
    });
    return storing;
  };

  function path(name) {
    return FOLDER + '/' + name;
  }

  // The folder's visible files (hidden ones are a save in progress).
  folder.list = function () {
    const out = [];
    let names = [];
    try {
      names = FS.readdir(FOLDER);
    } catch (e) {
      return out;
    }
    for (const name of names) {
      if (name.startsWith('.')) continue;
      try {
        const st = FS.stat(path(name));
        if (!FS.isFile(st.mode)) continue;
        out.push({ name: name, size: st.size, mtime: new Date(st.mtime).getTime() });
      } catch (e) { /* gone meanwhile */ }
    }
    out.sort(function (a, b) {
      return a.name.localeCompare(b.name, undefined, { sensitivity: 'base' }) || (a.name < b.name ? -1 : 1);
    });
    return out;
  };
  // The folder's file of that name, without regard to case (as the program
  // opens them), or null.
  folder.named = function (name) {
    const upper = name.toUpperCase();
    const found = folder.list().find(function (f) { return f.name.toUpperCase() === upper; });
    return found ? found.name : null;
  };

  let lastSignature = null;
  let knownPrints = null;  // print jobs already there, not offered again
  let knownFiles = null;   // name -> "size:mtime" at the last look
  let pageWriting = false; // the page itself changes the folder
  // Called by the program every 12 retraces or so and after the page
  // changed the folder: a change is stored and shown, a new print job
  // offered, a circuit the program saved announced.
  folder.look = function () {
    const files = folder.list();
    const signature = files.map(function (f) { return f.name + ':' + f.size + ':' + f.mtime; }).join('/');
    if (signature === lastSignature) return;
    const first = lastSignature === null;
    lastSignature = signature;
    if (!first) folder.store();
    const prints = files.filter(function (f) { return PRINT_NAME.test(f.name); });
    if (knownPrints) {
      for (const f of prints) if (!knownPrints.has(f.name)) announce('print', { name: f.name });
    }
    knownPrints = new Set(prints.map(function (f) { return f.name; }));
    const now = new Map(files.map(function (f) { return [f.name, f.size + ':' + f.mtime]; }));
    if (knownFiles && !pageWriting && Module.voltarix.running) {
      for (const f of files) {
        if (!CIRCUIT_NAME.test(f.name) || BACKUP_NAME.test(f.name)) continue;
        if (knownFiles.get(f.name) !== now.get(f.name)) announce('saved', { name: f.name });
      }
    }
    knownFiles = now;
    announce('files', files);
  };

  folder.read = function (name) {
    return FS.readFile(path(name));
  };
  function pageChange(change) {
    pageWriting = true;
    try {
      change();
      Module.voltarix.lookAtFolder();
    } finally {
      pageWriting = false;
    }
    return folder.store();
  }
  folder.write = function (name, bytes) {
    return pageChange(function () { FS.writeFile(path(name), bytes); });
  };
  folder.remove = function (name) {
    return pageChange(function () { FS.unlink(path(name)); });
  };
  folder.exists = function (name) {
    try {
      FS.stat(path(name));
      return true;
    } catch (e) {
      return false;
    }
  };
  // The example circuits that come with the page (copies are put in the
  // folder; these stay as they are).
  const EXAMPLES = '/voltarix/examples';
  folder.examples = function () {
    let names = [];
    try {
      names = FS.readdir(EXAMPLES).filter(function (n) { return CIRCUIT_NAME.test(n); }).sort();
    } catch (e) { /* a build without examples */ }
    return names.map(function (n) { return { name: n, bytes: FS.readFile(EXAMPLES + '/' + n) }; });
  };

  // The folder is stored a moment after each change; leaving the page or
  // hiding it does not wait for that moment.
  window.addEventListener('pagehide', function () { if (Module.voltarix.running) folder.store(); });
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden' && Module.voltarix.running) folder.store();
  });

  // ---- Start-up: mount and load the folder before main runs ----------------
  Module.preRun = [].concat(Module.preRun || [], [function () {
    FS.mkdir(FOLDER);
    FS.mount(IDBFS, {}, FOLDER);
    FS.chdir(FOLDER);
    addRunDependency('circuit-folder');
    FS.syncfs(true, function (err) {
      if (err) {
        // No IndexedDB (a private window in some browsers): the folder
        // works, but only for as long as the page is open.
        folder.persistent = false;
        folder.lastStoreError = String(err);
      }
      Module.voltarix.lookAtFolder();
      removeRunDependency('circuit-folder');
    });
  }]);
})();
