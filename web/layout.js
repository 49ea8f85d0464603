// The picture's size and place on the page: the largest size that fits, at
// any factor, kept sharp; full screen; the embedded form (?embed=1); and the
// picture taking the keyboard. What the program draws into the picture is
// the program's side (voltarix_pre.js).
/* global Module */
'use strict';

(function () {
  const page = window.voltarixPage;
  const $ = page.$;
  const canvas = $('screen');

  // The canvas holds the picture at the smallest whole scale at or above
  // the size that fits (each pixel a square of device pixels), and the page
  // shows it at the size itself, so the browser only scales it down,
  // smoothly, by less than one step. At a whole scale the two are the same:
  // exact squares, which the browser makes itself from a canvas of the
  // picture's own 640x480 (pixelated), so that the page draws only the
  // picture and never enlarges it.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const full = document.fullscreenElement === $('stage');
    const stage = $('stage');
    let roomWidth, roomHeight;
    if (full) {
      roomWidth = window.innerWidth;
      roomHeight = window.innerHeight;
    } else if (page.embedded) {
      roomWidth = document.documentElement.clientWidth;
      roomHeight = window.innerHeight - $('embed-bar').offsetHeight;
    } else {
      // The page's width less its margins, its height below the heading less
      // the status line's two lines and a notice, if one is shown: all of
      // them on the first screen.
      const body = window.getComputedStyle(document.body);
      roomWidth = document.documentElement.clientWidth - parseFloat(body.paddingLeft) - parseFloat(body.paddingRight);
      const line = $('status-line'), notice = $('notice');
      const below = parseFloat(window.getComputedStyle(line).minHeight) + 12 +
        (notice.hidden ? 0 : notice.offsetHeight + 12) + 6;
      roomHeight = window.innerHeight - stage.offsetTop - below;
    }
    // Device pixels, a multiple of 4 wide so that the height is whole too.
    const wide = Math.max(4, Math.floor(Math.min(roomWidth, roomHeight * 4 / 3) * ratio / 4) * 4);
    const scale = Math.ceil(wide / 640);
    const exact = wide === 640 * scale;
    const held = exact ? 1 : scale;
    canvas.classList.toggle('pixelated', exact);
    if (canvas.width !== 640 * held) {
      canvas.width = 640 * held;
      canvas.height = 480 * held;
      if (Module.voltarix) Module.voltarix.redraw();
    }
    canvas.style.width = (wide / ratio) + 'px';
    canvas.style.height = (wide * 3 / 4 / ratio) + 'px';
    canvas.dataset.scale = String(scale);
    canvas.dataset.size = wide + 'x' + (wide * 3 / 4);
  }
  // Also when a notice comes or goes (page.notice, the embedded page's note).
  page.fit = fit;
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  if (page.embedded) {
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
    if (page.program()) page.hint('Voltarix has the keyboard. Tab leaves the picture.');
  });
  canvas.addEventListener('blur', function () {
    if (page.program()) page.hint('Click the picture (or Tab to it) to give Voltarix the keyboard.');
  });
})();
