// The first of the page's scripts (index.html), so that IndexedDB is opened
// and read while the program loads: the circuit folder, /circuits, the
// program's current directory (in memory, MEMFS), and how it is kept in
// IndexedDB. Module.folder is the page's way to it.
//
// The rules, all of them here:
// - One file, one record, one write. The object store holds a record per
//   file (key: its path; the records emscripten's IDBFS kept, so a folder
//   stored by an older page still loads). Every save, upload and delete is
//   a transaction of its own on that one record.
// - A tab writes only what it changed. It remembers each file as it last
//   loaded or stored it (inode, mtime, size); only a file that differs from
//   that is stored, and only a file it deleted itself is deleted.
// - Saved means stored. Writes ask for durability 'strict'. The program's
//   save waits for its transaction (keepSaved) and counts only when that
//   completed; a failure leaves the old file in place in the folder and in
//   IndexedDB. While a write is on its way the page asks before it is left.
// - Tabs see each other. After each completed transaction a message on a
//   BroadcastChannel names the file (IndexedDB itself tells other tabs
//   nothing); the other tabs read its record and put it into their folder
//   as a new file (a new inode and size, the mtime of its save), so the
//   program there sees a real change. A file a tab changed and has not
//   stored yet stays as it is there until it is stored (the last write wins
//   in IndexedDB, and every tab then follows it). A tab coming back into
//   view reads the whole store again, for messages it may have missed.
// - A failed write (a full quota or disk, storage taken away) is announced
//   with what failed; the file stays "changed here", and the next save or
//   write of the page tries again. Background stores (print jobs, the
//   backup's old copy) pause after a failure until a save gets through.
// - The program's first save asks the browser to keep the folder for good
//   (navigator.storage.persist(), so it is not cleared to make room);
//   whether it does, and the room left, are announced (voltarix:room).
// - Where IndexedDB cannot be opened (a sandboxed frame, some private
//   windows) the folder works in memory only (persistent false), and a save
//   of the program fails as a full store does: nothing would keep it.
//
// (No destructuring here: the build's JavaScript minifier mangles it.)
//
// It announces, as DOM events on window:
//   voltarix:files    detail: [{name, size, mtime}] (the folder changed)
//   voltarix:stored   detail: {name, deleted, error, bytes} (a write of this tab
//                     ended; error: what failed, in words, or null; bytes: what a
//                     failed write was to store)
//   voltarix:room     detail: {persisted, free} (whether the browser keeps the
//                     folder for good, and the bytes left; null where unknown)
/* global Module */
(function () {
  'use strict';
  // The program's file system, once the program is here (its start).
  let FS = null, PATH = null;
  const FOLDER = '/circuits';
  const DB_NAME = FOLDER;        // as IDBFS named it: the mount point
  const DB_VERSION = 21;         // IDBFS's
  const STORE = 'FILE_DATA';     // IDBFS's object store, with its 'timestamp' index
  const CIRCUIT_NAME = /\.vtx$/i;
  const FILE_MODE = 0o100644;
  // Who wrote a record: this tab, and its count of writes.
  const TAB = Math.random().toString(36).slice(2, 10) + Date.now().toString(36);
  let writes = 0;

  const folder = {
    path: FOLDER,
    persistent: false,      // IndexedDB is open and keeps the folder
    lastStoreError: null,   // what the last failed write of this tab met
    storesDone: 0,          // transactions of this tab that completed
  };
  Module.folder = folder;

  function announce(name, detail) {
    window.dispatchEvent(new CustomEvent('voltarix:' + name, { detail: detail }));
  }
  function path(name) {
    return FOLDER + '/' + name;
  }

  // ---- The folder in memory --------------------------------------------------
  // The folder's files: name -> {ino, mtime, size}, hidden ones too.
  function local() {
    const out = new Map();
    let names = [];
    try {
      names = FS.readdir(FOLDER);
    } catch (e) {
      return out;
    }
    for (const name of names) {
      if (name === '.' || name === '..') continue;
      const st = stateOf(path(name));
      if (st) out.set(name, st);
    }
    return out;
  }
  function stateOf(at) {
    try {
      const st = FS.stat(at);
      if (!FS.isFile(st.mode)) return null;
      return { ino: st.ino, mtime: st.mtime.getTime(), size: st.size };
    } catch (e) {
      return null;
    }
  }
  function same(a, b) {
    return !!a && !!b && a.ino === b.ino && a.mtime === b.mtime && a.size === b.size;
  }

  // The folder's visible files (hidden ones are the page's marks and a save
  // in progress), in the order the page lists them.
  folder.list = function () {
    const out = [];
    local().forEach(function (st, name) {
      if (!name.startsWith('.')) out.push({ name: name, size: st.size, mtime: st.mtime });
    });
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
  folder.read = function (name) {
    return FS.readFile(path(name));
  };
  folder.exists = function (name) {
    return stateOf(path(name)) !== null;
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

  let shownSignature = null;
  function showFolder() {
    const files = folder.list();
    const signature = files.map(function (f) { return f.name + ':' + f.size + ':' + f.mtime; }).join('/');
    if (signature === shownSignature) return;
    shownSignature = signature;
    announce('files', files);
  }

  // ---- What this tab last loaded or stored -------------------------------------
  // name -> {ino, mtime, size, stamp}: the file as it was then, and the
  // record's stamp (who wrote it, and when).
  const known = new Map();
  const inFlight = new Map();     // name -> its write on the way
  const recheck = new Set();      // names another tab wrote while ours was on the way
  let pausedBy = null;            // the failure that paused background stores

  // This tab changed the file (or deleted it) since it last loaded or stored it.
  function changedHere(name, now) {
    const st = now === undefined ? stateOf(path(name)) : now;
    const k = known.get(name);
    if (!st) return !!k;
    return !k || !same(k, st);
  }
  function stampOf(record) {
    return record.stamp || 'time:' + new Date(record.timestamp).getTime();
  }

  // ---- IndexedDB ----------------------------------------------------------------
  let db = null;
  let channel = null;

  function failureText(err) {
    const name = err && err.name;
    if (name === 'QuotaExceededError') return 'the browser\'s storage for this page is full';
    if (!db) return 'the browser keeps no files for this page (storage is off or was cleared)';
    if (name === 'UnknownError') return 'the browser could not write to its disk (is the disk full?)';
    if (name === 'AbortError') return 'the browser stopped the write';
    return (err && (err.message || err.name)) || String(err);
  }

  // Runs `work` on the store in a transaction of its own; settles when the
  // transaction has completed (or failed).
  function transact(mode, work) {
    return new Promise(function (resolve, reject) {
      if (!db) {
        reject(new Error('no storage'));
        return;
      }
      let tx, result;
      try {
        tx = mode === 'readonly' ? db.transaction(STORE, 'readonly')
          : db.transaction(STORE, 'readwrite', { durability: 'strict' });
        const request = work(tx.objectStore(STORE));
        if (request) request.onsuccess = function () { result = request.result; };
      } catch (e) {
        if (tx) try { tx.abort(); } catch (err) { /* ended already */ }
        reject(e);
        return;
      }
      tx.oncomplete = function () { resolve(result); };
      // A failed request aborts its transaction (its error is not
      // prevented), and so does a commit without room.
      tx.onabort = function () { reject(tx.error || new DOMException('aborted', 'AbortError')); };
    });
  }

  // Stores the file `name` from the folder file at `from` (itself, or a
  // save's finished temporary file that is about to take its name).
  function put(name, from) {
    const st = stateOf(from);
    if (!st) return Promise.resolve(null);
    const record = {
      timestamp: new Date(st.mtime),
      mode: FILE_MODE,
      contents: FS.readFile(from),
      stamp: TAB + ':' + (++writes),
    };
    return settle(name, transact('readwrite', function (store) { return store.put(record, path(name)); }),
      function () { known.set(name, Object.assign({ stamp: record.stamp }, st)); }, record.contents);
  }
  function erase(name) {
    return settle(name, transact('readwrite', function (store) { return store.delete(path(name)); }),
      function () { known.delete(name); }, null);
  }
  // Records a write's outcome and tells the page and the other tabs; the
  // promise gives the failure in words, or null. `bytes`: what was to be
  // stored (null: a deletion), handed to the page when it failed.
  function settle(name, writing, stored, bytes) {
    const deleted = bytes === null;
    const done = writing.then(function () {
      stored();
      folder.storesDone++;
      folder.lastStoreError = null;
      pausedBy = null;
      if (channel) channel.postMessage({ name: name, from: TAB });
      announce('stored', { name: name, deleted: deleted, error: null });
      return null;
    }, function (err) {
      const text = failureText(err);
      folder.lastStoreError = text;
      pausedBy = text;
      announce('stored', { name: name, deleted: deleted, error: text, bytes: bytes });
      return text;
    }).then(function (error) {
      if (inFlight.get(name) === done) inFlight.delete(name);
      if (recheck.delete(name)) merge(name);
      return error;
    });
    inFlight.set(name, done);
    return done;
  }

  // Stores the file if this tab changed it (or deletes it if this tab
  // deleted it); null when it is stored or nothing needed storing, else
  // what failed.
  function keep(name) {
    if (!folder.persistent) return Promise.resolve(null);
    const st = stateOf(path(name));
    if (!changedHere(name, st)) return inFlight.get(name) || Promise.resolve(null);
    return st ? put(name, path(name)) : erase(name);
  }

  // Every file this tab changed or deleted and has not stored yet (not a
  // save's temporary file, which keepSaved stores under its own name).
  function unkept() {
    const names = [];
    if (!folder.persistent || !FS) return names;
    const files = local();
    for (const name of new Set([...files.keys(), ...known.keys()])) {
      if (saving.has(name)) continue;
      if (changedHere(name, files.has(name) ? files.get(name) : null)) names.push(name);
    }
    return names;
  }
  // Stores everything this tab changed, each file in a transaction of its
  // own; the promise settles when all of them have (with the first failure
  // in words, or null).
  folder.keepChanged = function () {
    const writing = unkept().filter(function (n) { return !inFlight.has(n); }).map(keep);
    return Promise.all(writing.concat(Array.from(inFlight.values()))).then(function (errors) {
      return errors.find(function (e) { return e; }) || null;
    });
  };
  // A write is on its way, or a change of this tab is not stored yet.
  folder.busy = function () {
    return inFlight.size > 0 || unkept().length > 0;
  };

  // ---- The program's saves -------------------------------------------------------
  // The program wrote a save's contents into `written` and is about to
  // rename it to `target` (paths as the program gave them): the record of
  // `target` is written from it now, and the save counts only when that
  // completed. True when stored (or nothing of the folder).
  let firstSave = true;
  const saving = new Set();  // names of the temporary files of saves on their way
  let saved = [];            // saves stored since the last look
  folder.keepSaved = function (target, written) {
    const name = nameInFolder(target);
    if (name === null) return Promise.resolve(true);
    if (!folder.persistent) {
      // Nothing is kept here: the save fails, and the page offers its bytes.
      folder.lastStoreError = failureText(null);
      announce('stored', { name: name, deleted: false, error: folder.lastStoreError, bytes: FS.readFile(fullPath(written)) });
      return Promise.resolve(false);
    }
    const temporary = nameInFolder(written);
    saving.add(temporary);
    return put(name, fullPath(written)).then(function (error) {
      saving.delete(temporary);
      if (!error) saved.push(name);
      if (!error && firstSave) {
        firstSave = false;
        askToKeep();
      } else {
        measureRoom();
      }
      return !error;
    });
  };
  function fullPath(at) {
    return PATH.normalize(at.startsWith('/') ? at : FS.cwd() + '/' + at);
  }
  // The name of the folder's file at `at`, or null when it is elsewhere.
  function nameInFolder(at) {
    const full = fullPath(at);
    if (!full.startsWith(FOLDER + '/')) return null;
    const name = full.slice(FOLDER.length + 1);
    return name && !name.includes('/') ? name : null;
  }

  // ---- The page's changes -------------------------------------------------------------
  // Each stores its one file at once; the promise gives what failed, or null.
  let lookedAt = new Map();  // the folder as the last look saw it (see look)
  function pageChanged(name) {
    const st = stateOf(path(name));
    if (st) lookedAt.set(name, st);
    else lookedAt.delete(name);
    showFolder();
    return keep(name);
  }
  folder.write = function (name, bytes) {
    FS.writeFile(path(name), bytes);
    return pageChanged(name);
  };
  folder.remove = function (name) {
    FS.unlink(path(name));
    return pageChanged(name);
  };

  // Called by the program every 12 retraces or so: stores what changed (each
  // file on its own) and shows the folder. Gives the files the program
  // itself wrote since the last look (written: not the page's, not other
  // tabs'), and those of them it saved and that are stored (saved).
  folder.look = function () {
    const files = local();
    const written = [];
    files.forEach(function (st, name) {
      if (!same(lookedAt.get(name), st)) written.push(name);
    });
    lookedAt = files;
    if (!pausedBy) folder.keepChanged();
    showFolder();
    const done = saved;
    saved = [];
    return { written: written, saved: done };
  };

  // ---- Other tabs' writes ------------------------------------------------------------------
  // Puts the stored record of `name` (null: there is none) into the folder,
  // unless this tab changed the file and has not stored it yet.
  function follow(name, record) {
    if (inFlight.has(name)) {
      recheck.add(name);
      return false;
    }
    if (changedHere(name)) return false;
    const k = known.get(name);
    if (!record) {
      if (!k) return false;
      known.delete(name);
      try { FS.unlink(path(name)); } catch (e) { /* gone already */ }
      lookedAt.delete(name);
      return true;
    }
    if (k && k.stamp === stampOf(record)) return false;
    place(name, record);
    return true;
  }
  // A new file in the folder (a new inode, so the program sees the change)
  // with the record's bytes and mtime.
  function place(name, record) {
    const at = path(name);
    try { FS.unlink(at); } catch (e) { /* a new file */ }
    FS.writeFile(at, new Uint8Array(record.contents || []));
    const time = new Date(record.timestamp).getTime();
    FS.utime(at, time, time);
    const st = stateOf(at);
    known.set(name, Object.assign({ stamp: stampOf(record) }, st));
    lookedAt.set(name, st);
  }
  // The name of a record's key, when it is a file of the folder.
  function recordName(key, record) {
    if (typeof key !== 'string' || !key.startsWith(FOLDER + '/')) return null;
    const name = key.slice(FOLDER.length + 1);
    // (A regular file's mode, without the file system, which comes later.)
    if (!name || name.includes('/') || !record || (record.mode & 0o170000) !== 0o100000) return null;
    return name;
  }
  // Reads every record; gives name -> record.
  // (Two requests, not a cursor's round trip a record: the start waits for it.)
  function readAll() {
    let keys = null, records = null;
    return transact('readonly', function (store) {
      const askKeys = store.getAllKeys(), askRecords = store.getAll();
      askKeys.onsuccess = function () { keys = askKeys.result; };
      askRecords.onsuccess = function () { records = askRecords.result; };
      return null;
    }).then(function () {
      // Both in key order, from the one transaction.
      const found = new Map();
      keys.forEach(function (key, i) {
        const name = recordName(key, records[i]);
        if (name !== null) found.set(name, records[i]);
      });
      return found;
    });
  }
  function merge(name) {
    return transact('readonly', function (store) { return store.get(path(name)); }).then(function (record) {
      if (follow(name, recordName(path(name), record) === null ? null : record)) showFolder();
    }, function () { /* storage went away: announced when a write fails */ });
  }
  // Follows the whole store (a tab back in view may have missed messages).
  function mergeAll() {
    if (!folder.persistent || !FS) return Promise.resolve();  // the folder is read as the program starts
    return readAll().then(function (records) {
      let changed = false;
      records.forEach(function (record, name) { changed = follow(name, record) || changed; });
      for (const name of Array.from(known.keys())) if (!records.has(name)) changed = follow(name, null) || changed;
      if (changed) showFolder();
    }, function () { /* as above */ });
  }

  function listen() {
    if (typeof BroadcastChannel !== 'function') return;
    channel = new BroadcastChannel('voltarix-folder');
    channel.onmessage = function (e) {
      if (e.data && typeof e.data.name === 'string' && e.data.from !== TAB) merge(e.data.name);
    };
  }
  document.addEventListener('visibilitychange', function () {
    // Hidden, the tab may be frozen or closed: what it changed goes now.
    if (document.visibilityState === 'hidden') folder.keepChanged();
    else mergeAll();
  });
  window.addEventListener('pagehide', function () { folder.keepChanged(); });
  window.addEventListener('pageshow', function (e) { if (e.persisted) mergeAll(); });

  // ---- Room: keeping the folder for good, and how much is left ---------------------------------
  const storageManager = navigator.storage || null;
  function measureRoom() {
    if (!storageManager || !storageManager.estimate) return Promise.resolve();
    const persisted = storageManager.persisted ? storageManager.persisted() : Promise.resolve(null);
    return Promise.all([persisted, storageManager.estimate()]).then(function (r) {
      const free = typeof r[1].quota === 'number' ? Math.max(0, r[1].quota - (r[1].usage || 0)) : null;
      announce('room', { persisted: r[0], free: free });
    }, function () { /* not told */ });
  }
  // The first save asks the browser to keep the folder for good (not to
  // clear it when it runs short of room).
  function askToKeep() {
    if (!storageManager || !storageManager.persist) return measureRoom();
    return storageManager.persist().catch(function () { return false; }).then(measureRoom);
  }

  // ---- Start-up: the folder is read from IndexedDB before main runs ------------------
  function open() {
    return new Promise(function (resolve, reject) {
      let request;
      try {
        request = window.indexedDB.open(DB_NAME, DB_VERSION);
      } catch (e) {
        reject(e);
        return;
      }
      request.onupgradeneeded = function () {
        const store = request.result.objectStoreNames.contains(STORE)
          ? request.transaction.objectStore(STORE) : request.result.createObjectStore(STORE);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
      };
      request.onsuccess = function () { resolve(request.result); };
      request.onerror = function (e) {
        e.preventDefault();
        reject(request.error);
      };
      request.onblocked = function () { reject(new Error('another page holds an older storage open')); };
    });
  }
  function lost() {
    db = null;
    folder.persistent = false;
    folder.lastStoreError = failureText(null);
    announce('stored', { name: null, deleted: false, error: folder.lastStoreError });
  }
  // Opened and read at once, while the program's WebAssembly is still being
  // prepared; placed in the folder once its file system is there (preRun).
  const loading = open().then(function (opened) {
    db = opened;
    // The browser closes it when the user clears the site's data; a
    // newer page that needs another version of it asks for it to be closed.
    db.onclose = lost;
    db.onversionchange = function () {
      db.close();
      lost();
    };
    folder.persistent = true;
    return readAll();
  }).then(function (records) {
    return { records: records };
  }, function (err) {
    return { error: err };
  });
  function load() {
    return loading.then(function (read) {
      if (read.error) {
        // The folder works, but only for as long as the page is open.
        db = null;
        folder.persistent = false;
        folder.lastStoreError = failureText(read.error);
        return;
      }
      read.records.forEach(function (record, name) {
        try {
          place(name, record);
        } catch (e) { /* a record this page cannot read stays in storage, untouched */ }
      });
      listen();
      // What another tab stored since the folder was read.
      mergeAll();
    });
  }

  // Just before the program starts, the page's scripts all run: the folder
  // read goes into its file system.
  Module.atStart.push(function () {
    FS = Module.FS;
    PATH = Module.PATH;
    FS.mkdir(FOLDER);
    FS.chdir(FOLDER);
    return load().then(function () {
      lookedAt = local();
      showFolder();
      measureRoom();
    });
  });
})();
