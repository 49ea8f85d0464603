// The circuit folder in IndexedDB, end to end, with two real tabs of one
// browser (one profile, one origin): what web/storage.js promises.
//
//   - two tabs save different circuits: both are stored, and each tab's
//     folder (the file table and the program's Load dialog) has the other's
//     at once;
//   - a file saved in one tab arrives in the other as a new file: a new
//     inode, its size and the mtime of the save, as the program's stat sees
//     them (what a save that checks its file before replacing it looks at);
//   - a hidden tab stores nothing it did not change;
//   - a reload at once after Ctrl+S: the save is stored, or the page asked;
//   - a store that fails (the origin's quota taken down to nothing through
//     the DevTools protocol: a real QuotaExceededError from IndexedDB) keeps
//     the old file, the title's *, beeps and says what to do; the next save
//     once there is room stores it, and what failed before goes too;
//   - a share link pasted into the open tab: the program's question about
//     unsaved changes, then the same name check as a fresh link; Esc leaves
//     everything as it was.
//
// It runs inside e2e.mjs (storageSteps), with that file's helpers, which act
// on the tab made current with useTab.

import fs from 'node:fs';

const TITLE = ' - Voltarix';

export async function storageSteps(t) {
  const { step, check, newBrowser, watch, useTab, started, key, type, move, click, waitTitle, waitTrace,
    traceLength, base, example, base64url, WAIT_MS } = t;
  const { context, page: a } = await newBrowser({ viewport: { width: 1000, height: 820 }, deviceScaleFactor: 1 });
  const b = await context.newPage();
  watch(b);

  // A file's record in IndexedDB, read straight from the store (not through
  // the page's folder): its bytes and the time it was saved, or null.
  const record = (p, name) => p.evaluate((n) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/circuits');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/circuits/' + n);
      get.onsuccess = () => {
        db.close();
        resolve(get.result ? { bytes: Array.from(get.result.contents), time: get.result.timestamp.getTime() } : null);
      };
      get.onerror = () => reject(get.error);
    };
  }), name).then((r) => r && { bytes: Buffer.from(r.bytes), time: r.time });
  const storedBytes = async (p, name) => {
    const r = await record(p, name);
    return r && r.bytes;
  };
  const folderBytes = async (p, name) => Buffer.from(await p.evaluate((n) => Array.from(Module.folder.read(n)), name));
  const circuitBytes = async (p) => Buffer.from(await p.evaluate(() => Array.from(Module.voltarix.circuitBytes())));
  // The file as the program's stat sees it.
  const stat = (p, name) => p.evaluate((n) => {
    const st = Module.FS.stat('/circuits/' + n);
    return { ino: st.ino, size: st.size, mtime: st.mtime.getTime() };
  }, name);
  const settled = (p) => p.waitForFunction(() => !Module.folder.busy(), null, { timeout: WAIT_MS, polling: 20 });
  const title = (p) => p.title();

  await step('two tabs save different circuits: both are stored, and each tab\'s folder has the other\'s at once', async () => {
    for (const p of [a, b]) {
      await p.goto(base + '?trace');
      await useTab(p);
      await started();
    }
    // In each tab a part placed with a key, then Save As.
    for (const [p, x, part, name] of [[a, 200, 'a', 'TABA'], [b, 300, 'o', 'TABB']]) {
      await useTab(p);
      await move(x, x);
      await key(part, part.charCodeAt(0));
      await key('s', 115);
      await type(name);
      await key('Enter', 13);
      await waitTitle(name + '.VTX' + TITLE);
    }
    check((await storedBytes(a, 'TABA.VTX') || Buffer.alloc(0)).equals(await circuitBytes(a)), 'TABA.VTX is not stored as tab A saved it');
    check((await storedBytes(b, 'TABB.VTX') || Buffer.alloc(0)).equals(await circuitBytes(b)), 'TABB.VTX is not stored as tab B saved it');
    check((await storedBytes(a, 'HALFADD.VTX')).equals(example('HALFADD.VTX')), 'an example changed in storage');
    await a.locator('#file-rows tr[data-name="TABB.VTX"]').waitFor({ timeout: WAIT_MS });
    await b.locator('#file-rows tr[data-name="TABA.VTX"]').waitFor({ timeout: WAIT_MS });
    check((await folderBytes(a, 'TABB.VTX')).equals(await storedBytes(a, 'TABB.VTX')), 'tab A\'s copy of TABB.VTX differs');
    // Load in tab B lists what tab A stored: Counter4, Halfadd, Latch, Shift4, Taba, Tabb.
    await key('l', 108);
    await click(80, 114);
    await waitTitle('TABA.VTX' + TITLE);
    check((await circuitBytes(b)).equals(await circuitBytes(a)), 'tab B did not load the circuit tab A saved');
  });

  await step('a file saved in one tab arrives in the other as a new file (inode, size, mtime of the save)', async () => {
    const before = await stat(a, 'TABA.VTX');
    await useTab(b);
    await move(400, 200);
    await key('n', 110);
    await waitTitle('TABA.VTX*' + TITLE);
    await key('Control+s', 19);
    await waitTitle('TABA.VTX' + TITLE);
    const saved = await record(b, 'TABA.VTX');
    check(saved && saved.bytes.equals(await circuitBytes(b)), 'tab B\'s save is not stored');
    await a.waitForFunction((ino) => Module.FS.stat('/circuits/TABA.VTX').ino !== ino, before.ino, { timeout: WAIT_MS });
    const after = await stat(a, 'TABA.VTX');
    check(after.size === saved.bytes.length && after.size !== before.size, `the size went from ${before.size} to ${after.size}, not ${saved.bytes.length}`);
    check(after.mtime === saved.time, `tab A's file has the mtime ${after.mtime}, the save ${saved.time}`);
    check((await folderBytes(a, 'TABA.VTX')).equals(saved.bytes), 'tab A\'s folder does not hold tab B\'s save');
    check(await title(a) === 'TABA.VTX' + TITLE, 'tab A\'s own circuit changed: ' + await title(a));
  });

  await step('a hidden tab stores nothing it did not change', async () => {
    await settled(b);
    const storesBefore = await b.evaluate(() => Module.folder.storesDone);
    const storedBefore = {};
    for (const n of ['TABA.VTX', 'TABB.VTX', 'HALFADD.VTX']) storedBefore[n] = await storedBytes(a, n);
    await b.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
      window.dispatchEvent(new Event('pagehide'));
    });
    await settled(b);
    check(await b.evaluate(() => Module.folder.storesDone) === storesBefore, 'the hidden tab wrote to IndexedDB');
    for (const n of Object.keys(storedBefore)) {
      check((await storedBytes(a, n)).equals(storedBefore[n]), n + ' changed in storage when tab B was hidden');
    }
    await b.evaluate(() => {
      delete document.visibilityState;
      document.dispatchEvent(new Event('visibilitychange'));
    });
  });

  await step('a reload at once after Ctrl+S: the save is stored, or the page asked first', async () => {
    await useTab(a);
    await move(500, 300);
    await key('a', 97);
    await waitTitle('TABA.VTX*' + TITLE);
    const bytes = await circuitBytes(a);
    let asked = null;
    const answer = (d) => { asked = d.type(); d.accept(); };
    a.once('dialog', answer);
    await a.keyboard.press('Control+s');
    await a.reload();
    await started();
    a.off('dialog', answer);
    // Left while its save was on its way, the tab's recovery journal still
    // says changed: the new start offers it. Esc keeps it, as it is.
    const offered = await a.evaluate(() => Module.journal.offers);
    if (offered > 0) await key('Escape', 27);
    const stored = await storedBytes(a, 'TABA.VTX');
    check(stored.equals(bytes) || asked === 'beforeunload',
      `the save was lost without a question (stored ${stored.length} bytes, the circuit had ${bytes.length})`);
    console.log('  (' + (stored.equals(bytes) ? 'the save was stored' : 'the page asked') +
      (offered ? '; the next start offered the journal' : '') + ')');
  });

  await step('a store that fails (no room) keeps the *, beeps, says what to do; with room again, saving stores', async () => {
    // A third tab, of another origin (localhost, its own storage), whose
    // quota is taken down to nothing before it first opens IndexedDB (the
    // browser takes an origin's quota when its storage is first used; a
    // reset takes effect at once).
    const c = await context.newPage();
    watch(c);
    const full = base.replace('127.0.0.1', 'localhost');
    const origin = new URL(full).origin;
    const cdp = await context.newCDPSession(c);
    await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1 });
    let reset = false;
    try {
      await c.goto(full + '?trace');
      await useTab(c);
      await started();
      await key('l', 108);
      await click(80, 78);              // HALFADD.VTX, the second name
      await waitTitle('HALFADD.VTX' + TITLE);
      await move(100, 400);
      await key('o', 111);
      const from = await traceLength();
      await key('Control+s', 19);
      await waitTrace(/^beep$/, from);
      await c.waitForFunction(() => /^HALFADD\.VTX is not kept/.test(document.getElementById('status').textContent),
        null, { timeout: WAIT_MS });
      const said = await c.locator('#status').textContent();
      check(/^HALFADD\.VTX is not kept in this browser: the browser's storage for this page is full\. Download it now/.test(said) &&
        /make room/.test(said), 'the status line says ' + JSON.stringify(said));
      // The status line offers the circuit as it was to be saved.
      const [copy] = await Promise.all([c.waitForEvent('download', { timeout: WAIT_MS }),
        c.locator('#status button', { hasText: 'Download HALFADD.VTX' }).click()]);
      const copied = fs.readFileSync(await copy.path());
      check(copy.suggestedFilename() === 'HALFADD.VTX' && copied.equals(await circuitBytes(c)),
        'the download offered is ' + copy.suggestedFilename() + ', ' + copied.length + ' bytes');
      // The unsaved mark stays; the refusal's reason may still show for its few seconds.
      const after = await title(c);
      check(after === 'HALFADD.VTX*' + TITLE || after === 'HALFADD.VTX* - cannot write HALFADD.VTX' + TITLE,
        'the title after the failed save is ' + after);
      check(await c.evaluate(() => Module.voltarix.modified()), 'the circuit is not marked changed after the failed save');
      check(await storedBytes(c, 'HALFADD.VTX') === null, 'HALFADD.VTX is in storage');
      check((await folderBytes(c, 'HALFADD.VTX')).equals(example('HALFADD.VTX')), 'the old HALFADD.VTX was replaced in the folder');
      await cdp.send('Storage.overrideQuotaForOrigin', { origin });
      reset = true;
      await key('Control+s', 19);
      await waitTitle('HALFADD.VTX' + TITLE);
      check((await storedBytes(c, 'HALFADD.VTX')).equals(await folderBytes(c, 'HALFADD.VTX')),
        'the save after room returned is not stored');
      check(!(await folderBytes(c, 'HALFADD.VTX')).equals(example('HALFADD.VTX')), 'the save did not change HALFADD.VTX');
      // What failed at the start is stored too, now that there is room.
      await settled(c);
      check((await storedBytes(c, 'LATCH.VTX')).equals(example('LATCH.VTX')), 'the examples were not stored once there was room');
      const note = await c.locator('#storage-note').textContent();
      check(await c.locator('#storage-note').isVisible() && /Room left: about \d/.test(note) && /(for good|may clear)/.test(note),
        'the page does not tell how the folder is kept: ' + JSON.stringify(note));
    } finally {
      if (!reset) await cdp.send('Storage.overrideQuotaForOrigin', { origin });
      await cdp.detach();
    }
    await c.close();
  });

  await step('a share link pasted into the open tab: the usual question, then the name check of a fresh link', async () => {
    await useTab(a);
    const latch = example('LATCH.VTX');
    const tabb = await storedBytes(a, 'TABB.VTX');
    await key('l', 108);
    await click(80, 114);             // TABA.VTX
    await waitTitle('TABA.VTX' + TITLE);
    await move(300, 100);
    await key('a', 97);
    await waitTitle('TABA.VTX*' + TITLE);
    // The name TABB is taken by tab B's circuit: keep both.
    let asked = '';
    a.once('dialog', (d) => { asked = d.message(); d.dismiss(); });
    let from = await traceLength();
    await a.evaluate((h) => { window.location.hash = h; }, '#name=TABB&vtx=' + base64url(latch));
    await waitTrace(/^frame/, from);  // the question about unsaved changes
    await key('n', 110);
    await waitTitle('TABB_2.VTX' + TITLE);
    check(/A different TABB\.VTX/.test(asked) && /TABB_2\.VTX/.test(asked), 'the page asked: ' + asked);
    check((await folderBytes(a, 'TABB_2.VTX')).equals(latch), 'the shared circuit is not TABB_2.VTX');
    check((await folderBytes(a, 'TABB.VTX')).equals(tabb), 'keeping both changed TABB.VTX');
    check(await a.evaluate(() => window.location.hash) === '', 'the link stayed in the address');
    await settled(a);
    check((await storedBytes(a, 'TABB_2.VTX')).equals(latch), 'TABB_2.VTX is not stored');
    // Esc at the question: nothing changes.
    await move(200, 300);
    await key('o', 111);
    await waitTitle('TABB_2.VTX*' + TITLE);
    const files = await a.evaluate(() => Module.folder.list().map((f) => f.name).join());
    from = await traceLength();
    await a.evaluate((h) => { window.location.hash = h; }, '#name=OTHER&vtx=' + base64url(latch));
    await waitTrace(/^frame/, from);
    await key('Escape', 27);
    check(await title(a) === 'TABB_2.VTX*' + TITLE, 'after Esc the title is ' + await title(a));
    check(await a.evaluate(() => Module.folder.list().map((f) => f.name).join()) === files, 'after Esc the folder changed');
    check(await a.evaluate(() => window.location.hash) === '', 'the declined link stayed in the address');
    // A link that cannot be read says so and leaves the circuit alone.
    await a.evaluate(() => { window.location.hash = '#name=bad.name&vtx=AAAA'; });
    await a.waitForFunction(() => /does not hold a circuit/.test(document.getElementById('notice').textContent), null, { timeout: WAIT_MS });
    check(await title(a) === 'TABB_2.VTX*' + TITLE, 'a bad link changed the circuit: ' + await title(a));
  });

  await context.close();
}
