// One of the page's first scripts (index.html, after storage.js), so that
// its database opens while the program loads: the recovery journal,
// Module.journal, which the program
// writes and reads through src/io/journal_web.cpp. A killed tab or a
// crashed browser costs at most the last moment's changes, and the next
// visit offers the work back with its Ctrl+Z history.
//
// The rules, all of them here:
// - Each tab is a session of the journal, with an id of its own (when it
//   started, in ms, times 1000, plus a random part). It holds the Web Lock
//   'voltarix-journal-ID' for as long as it lives; the browser lets go of
//   it when the tab is closed, reloaded, crashes or is killed. A session
//   whose lock is held belongs to a live tab: no other tab offers, takes or
//   removes it.
// - IndexedDB database 'voltarix-journal' (apart from the folder's, so
//   neither waits for the other): in 'sessions' one record per session (key
//   its id): when it started and last wrote, when it ended (null: it did
//   not), the serial and place of the version on screen with its name and
//   parts, the number of versions, `modified`, and the table as last loaded
//   or saved; in 'versions' one record per version of its history (key [id,
//   serial]): the name and the table's bytes (io/journal_shared.h).
// - Every main-loop pass that records a version, steps in the history or
//   changes `modified` hands over what is new, and it is stored in a
//   transaction of its own (strict durability, as the desktop's synced
//   commits). The program never waits for it: while one transaction is on
//   its way, the next passes' changes wait and go together in the next one,
//   so a killed tab loses at most the versions of the last moment. A tab
//   being left or hidden sends what waits at once. A failed write is said
//   once on the console (not as a warning: the page runs on, as without a
//   journal); the next change writes the whole history again.
// - At the start, before the program's first question, every other session
//   whose lock is free is taken (its lock held, so two tabs starting at once
//   never offer the same one), and is
//     removed when it last wrote more than 14 days ago, or when it stopped
//     without ending with nothing unsaved (its circuit is in its file);
//     offered when it stopped without ending with changes not saved:
//     "Recover the circuit of the tab that stopped at 14:32 (LAB3.VTX, 37
//     parts)?", newest first (src/shell/recovery.cpp asks);
//     kept, not offered, when it ended with changes not saved (No at Exit's
//     "Save changes?"), until its 14 days are over.
//   Once the program has begun its own session the locks it took go; a
//   session it recovered is removed by its first write.
// - Exit ends the tab's session: removed when the circuit on screen is
//   saved, else kept, ended. "Start Voltarix again" hands a kept one to the
//   next start (sessionStorage 'voltarix.resume'), which takes it up as a
//   recovery would, without a question (page.js opens a saved circuit's
//   file instead).
// - No journal where there is no IndexedDB or no Web Locks (a sandboxed
//   frame, a private window without storage, a page on plain http, which
//   browsers give no Web Locks), and none in the embedded form (?embed=1),
//   which shows a shared circuit on a course page and offers nothing.
//
// (No destructuring here: the build's JavaScript minifier mangles it.)
/* global Module */
(function () {
  'use strict';
  const DB_NAME = 'voltarix-journal';
  const DB_VERSION = 1;
  const LOCK = 'voltarix-journal-';
  const RESUME = 'voltarix.resume';
  // How long the tab started again waits for its own session's lock, which
  // the page it replaces gives up as it goes.
  const RESUME_WAIT_MS = 5000;
  const STATES = { RUNNING: 0, STOPPED: 1, UNSAVED: 2 };  // as journal_web.cpp reads them
  const own = Date.now() * 1000 + Math.floor(Math.random() * 1000);

  const journal = {
    id: own,
    available: false,  // this tab keeps a journal
    opened: -1,        // what the program's start was told (journal_web.cpp): 1 kept, 0 not, -1 not yet
    listed: [],        // the other sessions the start found: {id, state, started, stopped, fileName, parts, steps, place, modified}
    offers: 0,         // how many of them the start offers
    resume: 0,         // the session the start takes up without asking
    keptAtEnd: 0,      // this tab's session, kept when the program ended with changes not saved
    reading: null,     // the session last read: {session, versions}
  };
  Module.journal = journal;

  let db = null;
  const taken = new Map();  // id -> its lock's release: other tabs' sessions this tab holds
  let replaces = 0;         // a recovered session, removed by the first write
  let pass = null;          // the operations of the pass being handed over
  let saved = { name: '', rows: new Uint8Array(0) };
  let record = null;        // this session's record as last handed over
  let started = 0;
  let onTheWay = null;      // the transaction being stored
  let waiting = null;       // operations handed over while it is
  let failed = false;       // a write failed, and the program has not been told
  let quiet = false;        // the failure was said

  const now = function () { return Math.floor(Date.now() / 1000); };
  const versionsOf = function (id) { return IDBKeyRange.bound([id, -Infinity], [id, Infinity]); };
  function say(text) {
    console.log('voltarix: ' + text);
  }

  // Holds the lock `name` until the function it gives is called; null when
  // another holds it (after waiting up to waitMs, or at once).
  function takeLock(name, waitMs) {
    return new Promise(function (resolve) {
      let release;
      const held = new Promise(function (r) { release = r; });
      const options = waitMs ? { signal: AbortSignal.timeout(waitMs) } : { ifAvailable: true };
      navigator.locks.request(name, options, function (lock) {
        if (!lock) {
          resolve(null);
          return undefined;
        }
        resolve(release);
        return held;
      }).catch(function () { resolve(null); });
    });
  }

  // ---- Transactions ---------------------------------------------------------
  // Runs operations ([kind, store, value or key, key]) in one transaction;
  // settles when it has completed or failed.
  function run(operations) {
    return new Promise(function (resolve, reject) {
      let tx;
      try {
        tx = db.transaction(['sessions', 'versions'], 'readwrite', { durability: 'strict' });
        for (const op of operations) {
          const store = tx.objectStore(op[1]);
          if (op[0] === 'put') store.put(op[2], op[3]);
          else store.delete(op[2]);
        }
      } catch (e) {
        if (tx) try { tx.abort(); } catch (err) { /* ended already */ }
        reject(e);
        return;
      }
      tx.oncomplete = function () { resolve(); };
      tx.onabort = function () { reject(tx.error || new DOMException('aborted', 'AbortError')); };
    });
  }
  function store(operations) {
    if (!db) return;
    waiting = waiting ? waiting.concat(operations) : operations;
    if (!onTheWay) next();
  }
  function next() {
    const operations = waiting;
    waiting = null;
    if (!operations || !db) {
      onTheWay = null;
      return;
    }
    onTheWay = run(operations).then(function () {
      quiet = false;
    }, function (err) {
      failed = true;
      if (!quiet) say('the recovery journal could not be kept: ' + ((err && (err.message || err.name)) || err));
      quiet = true;
    }).then(next);
  }
  // Leaving or hidden, the tab may not get another turn: what waits goes now.
  function sendNow() {
    if (!waiting || !db) return;
    const operations = waiting;
    waiting = null;
    run(operations).catch(function () { failed = true; });
  }
  window.addEventListener('pagehide', sendNow);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') sendNow();
  });
  // Settles when everything handed over is stored (or failed).
  journal.settled = function () {
    return onTheWay ? onTheWay.then(journal.settled) : Promise.resolve();
  };
  journal.takeFailure = function () {
    const was = failed;
    failed = false;
    return was;
  };

  // ---- The start ------------------------------------------------------------
  function openDatabase() {
    return new Promise(function (resolve, reject) {
      const request = window.indexedDB.open(DB_NAME, DB_VERSION);
      request.onupgradeneeded = function () {
        const made = request.result;
        if (!made.objectStoreNames.contains('sessions')) made.createObjectStore('sessions');
        if (!made.objectStoreNames.contains('versions')) made.createObjectStore('versions');
      };
      request.onsuccess = function () { resolve(request.result); };
      request.onerror = function (e) {
        e.preventDefault();
        reject(request.error);
      };
      request.onblocked = function () { reject(new Error('another page holds an older journal open')); };
    });
  }
  function lost() {
    if (db) say('the recovery journal stops: the browser closed its storage');
    db = null;
  }
  // The database open and this tab's own lock held, or no journal.
  const ready = (function () {
    if (new URLSearchParams(window.location.search).get('embed') === '1') return Promise.resolve();
    try {
      if (!window.indexedDB || !navigator.locks) return Promise.resolve();
    } catch (e) {
      return Promise.resolve();  // a sandboxed frame may not even look
    }
    return Promise.all([openDatabase(), takeLock(LOCK + own, 0)]).then(function (r) {
      if (!r[1]) {
        r[0].close();
        return;
      }
      db = r[0];
      db.onclose = lost;
      db.onversionchange = function () {
        db.close();
        lost();
      };
      journal.available = true;
    }, function (err) {
      say('no recovery journal: ' + ((err && (err.message || err.name)) || err));
    });
  })();

  function readSessions() {
    return new Promise(function (resolve, reject) {
      const request = db.transaction('sessions', 'readonly').objectStore('sessions').getAll();
      request.onsuccess = function () { resolve(request.result); };
      request.onerror = function () { reject(request.error); };
    });
  }
  function resumeAsked() {
    try {
      const id = Number(window.sessionStorage.getItem(RESUME));
      window.sessionStorage.removeItem(RESUME);
      return id;
    } catch (e) {
      return 0;
    }
  }

  // What the program's start needs, gathered while the program loads so
  // that its first picture does not wait for it: the other sessions, the
  // locks of those whose tabs are gone (held from now on), and the records
  // of those read again once held, as their tabs may have written until
  // they went. [{id, record or null, held}] or null without a journal.
  const gathered = ready.then(function () {
    if (!db) return null;
    const resume = resumeAsked();
    return readSessions().then(function (sessions) {
      const others = sessions.filter(function (s) { return s && s.id !== own && typeof s.id === 'number'; });
      return Promise.all(others.map(function (s) {
        return takeLock(LOCK + s.id, s.id === resume ? RESUME_WAIT_MS : 0);
      })).then(function (locks) {
        others.forEach(function (s, i) { if (locks[i]) taken.set(s.id, locks[i]); });
        return (taken.size ? readSessions() : Promise.resolve(sessions)).then(function (latest) {
          const byId = new Map();
          for (const s of latest) if (s && typeof s.id === 'number') byId.set(s.id, s);
          return { resume: resume, others: others.map(function (s, i) {
            return { id: s.id, record: locks[i] ? byId.get(s.id) || null : s, held: !!locks[i] };
          }) };
        });
      });
    });
  });
  gathered.catch(function () { /* said when the program starts */ });

  // The program's start: the sessions whose tabs are gone are removed when
  // of no use, and the rest listed. 1 when this tab keeps a journal.
  journal.open = function (keepSeconds) {
    return gathered.then(function (found) {
      if (!found) return 0;
      const gone = [];
      journal.listed = [];
      for (const other of found.others) {
        const s = other.record;
        let state = STATES.RUNNING;
        if (other.held) {
          if (!s) {  // removed while its lock was on its way here
            letGo(other.id);
            continue;
          }
          if (now() - s.written > keepSeconds || (!s.ended && !s.modified)) {
            gone.push(s.id);
            continue;
          }
          state = s.ended ? STATES.UNSAVED : STATES.STOPPED;
          if (s.id === found.resume && state === STATES.UNSAVED) journal.resume = s.id;
        }
        journal.listed.push({ id: s.id, state: state, started: s.started, stopped: s.written, fileName: s.fileName,
          parts: s.parts, steps: s.steps, place: s.place, modified: !!s.modified });
      }
      journal.listed.sort(function (a, b) { return b.stopped - a.stopped || b.id - a.id; });
      journal.offers = journal.listed.filter(function (s) { return s.state === STATES.STOPPED && s.modified; }).length;
      if (gone.length) {
        const operations = [];
        for (const id of gone) operations.push(['delete', 'versions', versionsOf(id)], ['delete', 'sessions', id]);
        run(operations).catch(function () { /* the next start tries again */ }).then(function () {
          for (const id of gone) letGo(id);
        });
      }
      return 1;
    }).catch(function (err) {
      say('no recovery journal: ' + ((err && (err.message || err.name)) || err));
      return 0;
    });
  };
  function letGo(id) {
    const release = taken.get(id);
    taken.delete(id);
    if (release) release();
  }

  // Reads a session whose lock this tab holds: the number of its versions,
  // or -1.
  journal.read = function (id) {
    if (!db || !taken.has(id)) return Promise.resolve(-1);
    return new Promise(function (resolve) {
      const tx = db.transaction(['sessions', 'versions'], 'readonly');
      const session = tx.objectStore('sessions').get(id);
      const versions = tx.objectStore('versions').getAll(versionsOf(id));
      tx.oncomplete = function () {
        if (!session.result) {
          resolve(-1);
          return;
        }
        journal.reading = { session: session.result, versions: versions.result };
        resolve(versions.result.length);
      };
      tx.onabort = function () { resolve(-1); };
    });
  };
  // Version i of the session read, oldest first; -1: its saved table.
  journal.item = function (i) {
    const r = journal.reading;
    if (!r) return null;
    return i < 0 ? { name: r.session.savedName, rows: r.session.savedRows } : r.versions[i];
  };
  journal.presentRead = function () {
    const r = journal.reading;
    return r.versions.findIndex(function (v) { return v.serial === r.session.present; });
  };

  // The program begins its own session, having taken up `recovered` (or 0).
  journal.begin = function (recovered) {
    replaces = recovered;
    started = now();
    journal.reading = null;
    for (const id of Array.from(taken.keys())) if (id !== recovered) letGo(id);
  };

  // The program ends (or could not start): what it took of other tabs goes.
  journal.close = function () {
    // (The start may still be gathering: what it takes goes too.)
    Promise.all([journal.settled(), gathered.catch(function () {})]).then(function () {
      for (const id of Array.from(taken.keys())) letGo(id);
    });
  };

  // ---- A pass's changes ------------------------------------------------------
  let removing = 0;  // the recovered session this pass removes
  journal.passBegin = function (whole) {
    pass = [];
    removing = replaces;
    replaces = 0;
    if (removing) pass.push(['delete', 'versions', versionsOf(removing)], ['delete', 'sessions', removing]);
    if (whole) pass.push(['delete', 'versions', versionsOf(own)]);
  };
  journal.passVersion = function (serial, name, rows) {
    pass.push(['put', 'versions', { serial: serial, name: name, rows: rows }, [own, serial]]);
  };
  journal.passSaved = function (name, rows) {
    saved = { name: name, rows: rows };
  };
  journal.passEnd = function (dropped, present, modified, fileName, parts, steps, place) {
    for (const serial of dropped) pass.push(['delete', 'versions', [own, serial]]);
    record = {
      id: own, started: started, written: now(), ended: null, present: present, modified: modified,
      fileName: fileName, parts: parts, steps: steps, place: place, savedName: saved.name, savedRows: saved.rows,
    };
    pass.push(['put', 'sessions', record, own]);
    store(pass);
    pass = null;
    if (removing) {
      const id = removing;
      journal.settled().then(function () { letGo(id); });
      removing = 0;
    }
  };

  // The program ends by itself: its session goes when its circuit is saved,
  // else it is kept, ended.
  journal.end = function (kept) {
    if (!record) return;
    if (kept) {
      record = Object.assign({}, record, { ended: now(), written: now() });
      store([['put', 'sessions', record, own]]);
      journal.keptAtEnd = own;
    } else {
      store([['delete', 'versions', versionsOf(own)], ['delete', 'sessions', own]]);
      journal.keptAtEnd = 0;
    }
  };

  // "Start Voltarix again" after the end: the next start takes up the
  // session kept (true), or there is none to take up (false).
  journal.handToNextStart = function () {
    if (!journal.keptAtEnd) return false;
    try {
      window.sessionStorage.setItem(RESUME, String(journal.keptAtEnd));
      return true;
    } catch (e) {
      return false;
    }
  };
})();
