// Share links: #name=NAME&vtx=DATA, DATA the circuit file's bytes in
// base64url without padding, or vtz=DATA, the same compressed (raw
// deflate), whichever is shorter. This makes them (Share, and the embedded
// page's link to the full page), reads them, and puts a shared circuit in
// the folder under its name: the same circuit already there is opened as it
// is; a different one of that name is replaced or kept beside it, as the
// user chooses.
/* global Module */
'use strict';

(function () {
  const page = window.voltarixPage;
  const $ = page.$;
  // A share link's circuit name: what the program can open as NAME.VTX.
  const SHARE_NAME = /^[A-Za-z0-9_-]{1,28}$/;
  const SHARE_NAME_MAX = 28;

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
      return through(new DecompressionStream('deflate-raw'), bytes, page.UPLOAD_MAX_BYTES).catch(function (err) {
        throw /too large/.test(err.message) ? err : new Error('its compressed data is damaged');
      });
    }
    return page.fflate().then(function (lib) {
      try {
        const out = lib.inflateSync(bytes);
        if (out.length > page.UPLOAD_MAX_BYTES) throw new Error('its circuit is too large');
        return out;
      } catch (err) {
        throw /too large/.test(err.message) ? err : new Error('its compressed data is damaged');
      }
    });
  }

  // ---- Making links ---------------------------------------------------------------
  // The page's own address with the circuit; `keep` names query settings to
  // carry along (the embedded page's colours).
  function linkTo(fragment, keep) {
    const query = new URLSearchParams();
    for (const k of keep || []) if (page.params.has(k)) query.set(k, page.params.get(k));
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
        page.say('The link to this circuit is copied (' + link.length + ' characters): paste it anywhere.');
      }, function () {
        page.say('Copy the link below (' + link.length + ' characters): it opens this circuit.');
      });
    });
  });

  // The embedded page: a link to the full page with the circuit as it is now.
  const openFull = $('open-full');
  function aimOpenFull() {
    const v = page.program();
    if (v) openFull.href = linkTo(plainShare(v), ['palette']);
  }
  for (const type of ['pointerenter', 'focus', 'pointerdown', 'click']) openFull.addEventListener(type, aimOpenFull);

  // ---- Reading and opening links --------------------------------------------------------
  // The link in `hash`: null when there is none, else {name, bytes} or {error}.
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
      if (bytes.length > page.UPLOAD_MAX_BYTES) throw new Error('its circuit is too large');
      // A circuit file starts with its count of objects on a line of its own.
      if (!/^[0-9]{1,5}\r?\n/.test(String.fromCharCode.apply(null, bytes.subarray(0, 8)))) {
        throw new Error('its data is not a circuit file');
      }
      return { name: name, bytes: bytes };
    }).catch(function (err) {
      return { error: err.message };
    });
  }

  // Puts a shared circuit in the folder and gives the name to open it by.
  function placeShared(shared) {
    const folder = Module.folder;
    const wanted = shared.name + '.VTX';
    const here = folder.named(wanted);
    if (!here) {
      folder.write(wanted, shared.bytes);
      return wanted;
    }
    if (page.sameBytes(folder.read(here), shared.bytes)) return here;
    let other = null;
    for (let n = 2; !other; n++) {
      const tail = '_' + n;
      const name = shared.name.slice(0, SHARE_NAME_MAX - tail.length) + tail + '.VTX';
      const there = folder.named(name);
      if (!there) other = { name: name, free: true };
      else if (page.sameBytes(folder.read(there), shared.bytes)) other = { name: there, free: false };
    }
    if (window.confirm('A different ' + here + ' is already in your circuits.\n\n' +
        'OK: replace it with the shared circuit.\nCancel: keep both (the shared one as ' + other.name + ').')) {
      if (here !== wanted) folder.remove(here);
      folder.write(wanted, shared.bytes);
      return wanted;
    }
    if (other.free) folder.write(other.name, shared.bytes);
    return other.name;
  }

  function cannotOpen(error, then) {
    page.notice('This link does not hold a circuit Voltarix can open (' + error + '). ' + then);
  }
  // Once read, a link leaves the address: a reload does not open it again.
  function forgetLink() {
    window.history.replaceState(null, '', window.location.pathname + window.location.search);
  }

  // The link the page was opened with, read before the program is loaded.
  let atStart = null;
  function readAtStart() {
    if (!window.location.hash) return Promise.resolve(null);
    return readShareLink(window.location.hash).then(function (link) {
      if (link) forgetLink();
      atStart = link;
      return link;
    });
  }
  // Just before the program starts: the name it opens, '' for none (a link
  // that could not be read), null without a link.
  function placeAtStart() {
    if (!atStart) return null;
    if (atStart.error) {
      cannotOpen(atStart.error, 'Voltarix starts with no circuit; your circuits are as they were.');
      return '';
    }
    return placeShared(atStart);
  }

  // A link pasted into the page while it shows Voltarix opens as a fresh
  // one does, after the program's usual question about unsaved changes
  // (it takes the link between two passes of its main loop); answered with
  // Esc, nothing changes. When the program is not running, the page starts
  // again on the link.
  window.addEventListener('hashchange', function () {
    const hash = window.location.hash;
    readShareLink(hash).then(function (link) {
      if (!link || window.location.hash !== hash) return;  // not a link, or another one came meanwhile
      const v = page.program();
      if (!v) {
        window.location.reload();
        return;
      }
      forgetLink();
      if (link.error) {
        cannotOpen(link.error, 'Your circuit and your circuits are as they were.');
        return;
      }
      page.notice('');
      v.fileToOpen = function (wanted) { return wanted ? placeShared(link) : ''; };
      $('screen').focus();
    });
  });

  page.share = { readAtStart: readAtStart, placeAtStart: placeAtStart };
})();
