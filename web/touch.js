// A finger on the picture. On a phone the picture's pixels are smaller than
// a CSS pixel and a fingertip covers dozens of them, so a finger does not
// simply press where it lands:
//   - a tap is a click where it landed;
//   - a finger that moves at once drags from where it landed, as the mouse;
//   - a finger held still shows a loupe above it, the picture around the
//     pointer magnified, and moves only the pointer: lifted there, nothing
//     else happens (a key then acts at the pointer); moved, it presses where
//     it was held and drags, and lifting it releases. So a part's input,
//     four pixels wide, can be aimed at in the loupe and wired by dragging.
// The mouse and a pen stay the program's side's (voltarix_pre.js); this
// reaches the program through its v.pointerTo and v.fingerButton.
/* global Module */
'use strict';

(function () {
  const page = window.voltarixPage;
  const $ = page.$;
  const canvas = $('screen');
  const loupe = $('loupe');
  const HOLD_MS = 350;      // still this long: a hold
  const STILL_PX = 8;       // CSS pixels a finger may wander and still be still
  const ZOOM = 4;           // CSS pixels of the loupe per pixel of the picture
  const LOUPE_GAP = 36;     // CSS pixels between the loupe and the finger

  // The finger being followed: null, or {id, x, y (where it landed or was
  // held), state: 'landed' | 'held' | 'dragging', timer, lastX, lastY}.
  let finger = null;

  function program() {
    return page.program();
  }
  function far(e, x, y) {
    return Math.hypot(e.clientX - x, e.clientY - y) > STILL_PX;
  }

  // ---- The loupe --------------------------------------------------------------
  let drawing = false;
  // The picture around the pointer's pixel, drawn ZOOM times as large with
  // hard edges, and a ring; redrawn every frame while shown (the program may
  // change the picture meanwhile).
  function drawLoupe() {
    const v = Module.voltarix;
    if (!finger || loupe.hidden || !v) {
      drawing = false;
      return;
    }
    const r = canvas.getBoundingClientRect();
    const px = (finger.lastX - r.left) * 640 / r.width, py = (finger.lastY - r.top) * 480 / r.height;
    const ratio = window.devicePixelRatio || 1;
    const size = loupe.clientWidth;
    if (loupe.width !== Math.round(size * ratio)) {
      loupe.width = loupe.height = Math.round(size * ratio);
    }
    const ctx = loupe.getContext('2d');
    ctx.imageSmoothingEnabled = false;
    ctx.fillStyle = '#000';
    ctx.fillRect(0, 0, loupe.width, loupe.height);
    const span = size / ZOOM;  // picture pixels across
    const sx = Math.floor(px) + 0.5 - span / 2, sy = Math.floor(py) + 0.5 - span / 2;
    ctx.drawImage(v.sourceCanvas, sx, sy, span, span, 0, 0, loupe.width, loupe.height);
    window.requestAnimationFrame(drawLoupe);
  }
  // Above the finger; beside it when the top of the screen is too near.
  function placeLoupe(x, y) {
    const size = loupe.clientWidth || 132;
    const w = document.documentElement.clientWidth, h = window.innerHeight;
    let left = x - size / 2, top = y - LOUPE_GAP - size;
    if (top < 0) {
      top = y - size / 2;
      left = x - LOUPE_GAP - size >= 0 ? x - LOUPE_GAP - size : x + LOUPE_GAP;
    }
    loupe.style.left = Math.min(Math.max(0, left), w - size) + 'px';
    loupe.style.top = Math.min(Math.max(0, top), h - size) + 'px';
  }
  function showLoupe() {
    loupe.hidden = false;
    placeLoupe(finger.lastX, finger.lastY);
    if (!drawing) {
      drawing = true;
      window.requestAnimationFrame(drawLoupe);
    }
  }
  function hideLoupe() {
    loupe.hidden = true;
  }

  // ---- The finger -------------------------------------------------------------------
  function follow(e) {
    finger.lastX = e.clientX;
    finger.lastY = e.clientY;
    Module.voltarix.pointerTo(e.clientX, e.clientY);
    if (!loupe.hidden) placeLoupe(e.clientX, e.clientY);
  }
  function end() {
    if (finger) clearTimeout(finger.timer);
    finger = null;
    hideLoupe();
  }

  canvas.addEventListener('pointerdown', function (e) {
    if (e.pointerType !== 'touch' || !e.isPrimary || !program()) return;
    end();
    try { canvas.setPointerCapture(e.pointerId); } catch (err) { /* not a live pointer */ }
    finger = { id: e.pointerId, x: e.clientX, y: e.clientY, state: 'landed', timer: 0, lastX: e.clientX, lastY: e.clientY };
    finger.timer = setTimeout(function () {
      if (!finger || finger.state !== 'landed') return;
      finger.state = 'held';
      finger.x = finger.lastX;
      finger.y = finger.lastY;
      showLoupe();
    }, HOLD_MS);
    Module.voltarix.pointerTo(e.clientX, e.clientY);
  });

  canvas.addEventListener('pointermove', function (e) {
    if (!finger || e.pointerId !== finger.id || !program()) return;
    if (finger.state === 'dragging') {
      follow(e);
      return;
    }
    if (!far(e, finger.x, finger.y)) {
      // Still: while it lands the pointer follows the fingertip's small
      // wander; once held it stays where the loupe showed it.
      if (finger.state === 'landed') follow(e);
      return;
    }
    // Moving on: the press belongs where the finger landed or was held (the
    // program sees it there before the move).
    clearTimeout(finger.timer);
    finger.state = 'dragging';
    Module.voltarix.fingerButton(true);
    follow(e);
  });

  canvas.addEventListener('pointerup', function (e) {
    if (!finger || e.pointerId !== finger.id) return;
    const was = finger.state;
    if (program()) {
      if (was === 'landed') {
        // A tap: a click where it landed.
        Module.voltarix.fingerButton(true);
        Module.voltarix.fingerButton(false);
      } else if (was === 'dragging') {
        Module.voltarix.pointerTo(e.clientX, e.clientY);
        Module.voltarix.fingerButton(false);
      }
    }
    end();
  });

  canvas.addEventListener('pointercancel', function (e) {
    if (!finger || e.pointerId !== finger.id) return;
    if (finger.state === 'dragging' && program()) Module.voltarix.fingerButton(false);
    end();
  });
})();
