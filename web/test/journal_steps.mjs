// The recovery journal (web/journal.js) and saves that know their file, end
// to end, with real tabs of one browser (one profile, one origin):
//
//   - a live tab's journal is never offered to a second tab;
//   - a tab whose renderer crashes with changes not saved is offered on the
//     next visit ("Recover the circuit of the tab that stopped at ..."), read
//     back from the picture; Yes gives its circuit, name and mark, and Ctrl+Z
//     and Ctrl+Y step through its history;
//   - Exit with No keeps the journal, ended; "Start Voltarix again" takes it
//     up (name, mark, history); a new tab does not offer it; one older than
//     14 days is removed; an Exit with the circuit saved removes the tab's;
//   - two tabs with the same file: the second save asks "LAB.VTX was changed
//     elsewhere since it was loaded. Replace it?"; No leaves the other tab's
//     save stored, Yes stores this one and the other tab's folder follows.
//
// It runs inside e2e.mjs (journalSteps), with that file's helpers, which act
// on the tab made current with useTab.

import fs from 'node:fs';
import path from 'node:path';

const TITLE = ' - Voltarix';
const DAY = 24 * 60 * 60;

// The program's character set, cut from its artwork as the program cuts it:
// 32 by 8 cells of 6x12 pixels at (0, 100), ink where the cell is not 0.
// Gives {cells: code -> the cell's 72 ink bits, ink: [r, g, b]}, the ink
// being colour 0 of the artwork's palette as the screen shows it (six bits
// a component, widened as a DAC does).
function glyphs(artwork) {
  const bmp = fs.readFileSync(artwork);
  const offset = bmp.readUInt32LE(10), width = bmp.readInt32LE(18), height = bmp.readInt32LE(22);
  const stride = (width + 3) & ~3;
  const at = (x, y) => bmp[offset + (height - 1 - y) * stride + x];
  const cells = new Map();
  for (let code = 32; code < 127; code++) {
    const cx = 6 * (code % 32), cy = 100 + 12 * Math.floor(code / 32);
    const bits = [];
    for (let y = 0; y < 12; y++) for (let x = 0; x < 6; x++) bits.push(at(cx + x, cy + y) !== 0);
    cells.set(code, bits);
  }
  const widen = (v) => ((v >> 2) << 2) | (v >> 6);
  const palette = bmp.readUInt32LE(14) + 14;  // the colour table follows the header: blue, green, red, 0
  return { cells, ink: [widen(bmp[palette + 2]), widen(bmp[palette + 1]), widen(bmp[palette])] };
}

export async function journalSteps(t) {
  const { step, check, newBrowser, watch, useTab, started, key, type, move, click, waitTitle, waitTrace,
    traceLength, base, root } = t;
  const font = glyphs(path.join(root, 'assets', 'VOLTARIX.BMP'));
  const { context, page: first } = await newBrowser({ viewport: { width: 1000, height: 820 }, deviceScaleFactor: 1 });
  const open = async (p) => {
    watch(p);
    await p.goto(base + '?trace');
    await useTab(p);
    await started();
    return p;
  };
  const newTab = async () => open(await context.newPage());

  // The lines of the Caution window's question, read back from the
  // program's picture (a cell that is no character is '#').
  // (A copy of the picture is read, so that the page's own canvas is not
  // read back again and again, which the browser warns about.)
  const question = (p) => p.evaluate(() => {
    const copy = document.createElement('canvas');
    copy.width = 640;
    copy.height = 480;
    const ctx = copy.getContext('2d', { willReadFrequently: true });
    ctx.drawImage(Module.voltarix.sourceCanvas, 0, 0);
    return Array.from(ctx.getImageData(0, 0, 640, 480).data);
  }).then((rgba) => {
    const ink = (x, y) => {
      const i = (y * 640 + x) * 4;
      return rgba[i] === font.ink[0] && rgba[i + 1] === font.ink[1] && rgba[i + 2] === font.ink[2];
    };
    const lines = [];
    for (let line = 0; line < 4; line++) {
      let text = '';
      for (let n = 0; n < 29; n++) {
        const x0 = 114 + 6 * n, y0 = 96 + 12 * line;
        let found = '#';
        for (const [code, bits] of font.cells) {
          if (bits.every((b, k) => b === ink(x0 + (k % 6), y0 + Math.floor(k / 6)))) {
            found = String.fromCharCode(code);
            break;
          }
        }
        text += found;
      }
      lines.push(text.trimEnd());
    }
    return lines.filter((l) => l).join(' ');
  });
  const circuitBytes = async (p) => Buffer.from(await p.evaluate(() => Array.from(Module.voltarix.circuitBytes())));
  // A circuit's parts, places and wires, without the logic states, which a
  // circuit brought back gets anew when it is evaluated (as after Load).
  const parts = async (p) => (await circuitBytes(p)).toString('latin1').split('\r\n')
    .map((row) => row.split('\t').slice(0, 5).join(' ')).join('|');
  // The journal as stored: every session's record (without its tables) and
  // its number of versions.
  const sessions = (p) => p.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open('voltarix-journal');
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const db = request.result;
      const tx = db.transaction(['sessions', 'versions'], 'readonly');
      const all = tx.objectStore('sessions').getAll();
      const keys = tx.objectStore('versions').getAllKeys();
      tx.oncomplete = () => {
        db.close();
        resolve(all.result.map((s) => ({ id: s.id, ended: s.ended, written: s.written, modified: s.modified,
          fileName: s.fileName, parts: s.parts, versions: keys.result.filter((k) => k[0] === s.id).length })));
      };
    };
  }));
  const sessionOf = async (p, id) => (await sessions(p)).find((s) => s.id === id) || null;
  const stored = (p) => p.evaluate(() => Module.journal.settled().then(() => true));
  // Waits for a condition the test reads itself (a page's waitForFunction
  // takes a promise for true).
  const until = async (condition, what) => {
    for (const end = Date.now() + t.WAIT_MS; !(await condition());) {
      check(Date.now() < end, what);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  };
  const ownId = (p) => p.evaluate(() => Module.journal.id);
  const storedFile = (p, name) => p.evaluate((n) => new Promise((resolve, reject) => {
    const request = indexedDB.open('/circuits');
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const get = request.result.transaction('FILE_DATA').objectStore('FILE_DATA').get('/circuits/' + n);
      get.onsuccess = () => {
        request.result.close();
        resolve(get.result ? Array.from(get.result.contents) : null);
      };
    };
  }), name).then((b) => b && Buffer.from(b));
  // Exit with "No" at "Save changes?": the program ends.
  const exitAnsweringNo = async (p) => {
    await key('Escape', 27);
    const from = await traceLength();
    await p.keyboard.press('n');
    await waitTrace(/^key 110$/, from);
    await p.locator('#restart').waitFor({ state: 'visible', timeout: t.WAIT_MS });
  };

  const versions = [];  // the circuit's parts after each change in the first tab, oldest first
  let lost = null;      // the first tab's session

  await step('a live tab\'s journal is never offered to a second tab', async () => {
    const a = await open(first);
    await move(100, 100);
    await key('a', 97);
    await key('s', 115);
    await type('LAB');
    await key('Enter', 13);
    await waitTitle('LAB.VTX' + TITLE);
    versions.push(await parts(a));
    for (const [x, y, part] of [[220, 150, 'o'], [320, 220, 'n']]) {
      await move(x, y);
      await key(part, part.charCodeAt(0));
      versions.push(await parts(a));
    }
    await waitTitle('LAB.VTX*' + TITLE);
    await stored(a);
    lost = await ownId(a);
    const kept = await sessionOf(a, lost);
    check(kept && kept.modified && kept.ended === null && kept.versions === 4 && kept.fileName === 'LAB.VTX' && kept.parts === 3,
      'the journal holds ' + JSON.stringify(kept));
    const b = await newTab();
    const seen = await b.evaluate(() => ({ offers: Module.journal.offers, listed: Module.journal.listed }));
    check(seen.offers === 0, 'the second tab offers ' + seen.offers + ' journals');
    check(seen.listed.some((s) => s.id === lost && s.state === 0), 'the second tab does not see the first one\'s as running: ' +
      JSON.stringify(seen.listed));
    await b.close();
  });

  let c;
  await step('a tab that crashed is offered on the next visit; Yes brings back its circuit and its Ctrl+Z history', async () => {
    // The renderer of the first tab is killed: no page event runs.
    const crashed = first.waitForEvent('crash', { timeout: t.WAIT_MS });
    const cdp = await context.newCDPSession(first);
    cdp.send('Page.crash').catch(() => { /* it does not answer */ });
    await crashed;
    await first.close();
    c = await newTab();
    check(await c.evaluate(() => Module.journal.offers) === 1, 'the next tab offers ' + await c.evaluate(() => Module.journal.offers));
    const asked = await question(c);
    check(/^Recover the circuit of the tab that stopped at \d\d:\d\d \(LAB\.VTX, 3 parts\)\?$/.test(asked),
      'the question reads ' + JSON.stringify(asked));
    await key('y', 121);
    await waitTitle('LAB.VTX*' + TITLE);
    check(await parts(c) === versions[2], 'the recovered circuit is not the last version: ' + await parts(c));
    await key('Control+z', 26);
    check(await parts(c) === versions[1], 'Ctrl+Z does not give the version before');
    await key('Control+z', 26);
    await waitTitle('LAB.VTX' + TITLE);  // the version saved: nothing unsaved
    check(await parts(c) === versions[0], 'Ctrl+Z twice does not give the saved version');
    await key('Control+y', 25);
    await key('Control+y', 25);
    await waitTitle('LAB.VTX*' + TITLE);
    check(await parts(c) === versions[2], 'Ctrl+Y does not come back to the last version');
    await stored(c);
    const all = await sessions(c);
    check(!all.some((s) => s.id === lost), 'the recovered journal is still there');
    const own = await sessionOf(c, await ownId(c));
    check(own && own.versions === 4 && own.modified, 'the tab\'s own journal holds ' + JSON.stringify(own));
  });

  await step('Exit with No keeps the journal, not offered; Start again takes it up; after 14 days it goes', async () => {
    const id = await ownId(c);
    await exitAnsweringNo(c);
    const ended = await sessionOf(c, id);
    check(ended && ended.ended !== null && ended.modified && ended.versions === 4, 'after Exit the journal holds ' + JSON.stringify(ended));
    await c.locator('#restart').click();
    await started();
    check(await c.evaluate(() => Module.journal.offers) === 0, 'starting again asked a question');
    await waitTitle('LAB.VTX*' + TITLE);
    check(await parts(c) === versions[2], 'starting again did not give the last version');
    await key('Control+z', 26);
    check(await parts(c) === versions[1], 'after starting again Ctrl+Z does not give the version before');
    await stored(c);
    check(await sessionOf(c, id) === null, 'the journal taken up is still there');
    const id2 = await ownId(c);
    await exitAnsweringNo(c);
    await c.close();
    const d = await newTab();
    check(await d.evaluate(() => Module.journal.offers) === 0, 'a journal ended with No was offered');
    const kept = await sessionOf(d, id2);
    check(kept && kept.ended !== null && kept.versions === 4, 'the journal ended with No is gone: ' + JSON.stringify(kept));
    check(await d.evaluate((i) => Module.journal.listed.some((s) => s.id === i && s.state === 2), id2),
      'the new tab does not list it as ended with changes not saved');
    // Fifteen days later it is removed at the next start.
    await d.evaluate(([i, age]) => new Promise((resolve) => {
      const request = indexedDB.open('voltarix-journal');
      request.onsuccess = () => {
        const store = request.result.transaction('sessions', 'readwrite').objectStore('sessions');
        const get = store.get(i);
        get.onsuccess = () => {
          store.put(Object.assign(get.result, { written: get.result.written - age }), i).onsuccess = () => {
            request.result.close();
            resolve();
          };
        };
      };
    }), [id2, 15 * DAY]);
    await d.reload();
    await started();
    await until(async () => await sessionOf(d, id2) === null, 'the journal 15 days old is still there');
    // An Exit with nothing unsaved leaves no journal.
    const id3 = await ownId(d);
    await stored(d);
    check(await sessionOf(d, id3) !== null, 'the tab keeps no journal');
    const from = await traceLength();
    await d.keyboard.press('Escape');
    await waitTrace(/^key 27$/, from);  // and the program ends: no settling
    await d.locator('#restart').waitFor({ state: 'visible', timeout: t.WAIT_MS });
    check(await sessionOf(d, id3) === null, 'an Exit with nothing unsaved left its journal');
    await d.close();
  });

  await step('two tabs with the same file: the second save asks; No keeps the other\'s, Yes stores this one', async () => {
    const a = await newTab();
    const b = await newTab();
    for (const p of [a, b]) {
      await useTab(p);
      await key('l', 108);
      await click(80, 90);  // LAB.VTX, the third name: Counter4, Halfadd, Lab, Latch, Shift4
      await waitTitle('LAB.VTX' + TITLE);
    }
    // Tab B saves first.
    await move(400, 300);
    await key('a', 97);
    await key('Control+s', 19);
    await waitTitle('LAB.VTX' + TITLE);
    const bSaved = await circuitBytes(b);
    check((await storedFile(b, 'LAB.VTX')).equals(bSaved), 'tab B\'s save is not stored');
    await a.waitForFunction((n) => Module.folder.read('LAB.VTX').length === n, bSaved.length, { timeout: t.WAIT_MS });
    // Tab A changes its copy and saves: the question.
    await useTab(a);
    await move(500, 350);
    await key('o', 111);
    await key('Control+s', 19);
    const asked = await question(a);
    check(asked === 'LAB.VTX was changed elsewhere since it was loaded. Replace it?', 'the question reads ' + JSON.stringify(asked));
    await key('n', 110);
    await waitTitle('LAB.VTX*' + TITLE);
    check((await storedFile(a, 'LAB.VTX')).equals(bSaved), 'No did not leave tab B\'s save stored');
    // Again, and Yes.
    await key('Control+s', 19);
    check(await question(a) === asked, 'the second save did not ask');
    await key('y', 121);
    await waitTitle('LAB.VTX' + TITLE);
    const aSaved = await circuitBytes(a);
    check(!aSaved.equals(bSaved) && (await storedFile(a, 'LAB.VTX')).equals(aSaved), 'Yes did not store tab A\'s circuit');
    await b.waitForFunction((want) => Module.folder.read('LAB.VTX').join() === want, aSaved.join(), { timeout: t.WAIT_MS });
  });

  await context.close();
}
