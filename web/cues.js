// The program's cues, which the desktop shows in its window title: the file
// with its unsaved mark ("HALFADD.VTX*") and, for a few seconds, why a
// command was refused ("nothing selected") or where a print job went. The
// document title has them too (the program sets it); this puts the notice
// at the start of the status line, where the user is looking, and in full
// screen, where no title is seen, puts both over the picture's corner:
// beside the picture when the screen leaves room there, else over the right
// end of its top bar for a few seconds after they change. The embedded
// page, which has no status line, shows the notice the same way.
'use strict';

(function () {
  const page = window.voltarixPage;
  const $ = page.$;
  const stage = $('stage');
  const canvas = $('screen');
  const corner = $('corner-cues');
  // Where the top bar leaves room for a notice: from the fields to the close
  // box, in the program's 640x480 pixels (as the desktop draws it).
  const STRIP = { left: 384, right: 625, height: 13 };
  const MARGIN_MIN = { beside: 150, below: 40 };  // CSS pixels
  const FILE_SHOWN_MS = 4000;  // a changed file or mark over the top bar

  let file = '', notice = '', fileShownUntil = 0, hideTimer = null;

  function fullScreen() {
    return document.fullscreenElement === stage;
  }

  // Places the corner's cues (or hides them) for the picture as it is now.
  function place() {
    const full = fullScreen();
    if ((!full && !page.embedded) || canvas.hidden) {
      corner.hidden = true;
      return;
    }
    const r = canvas.getBoundingClientRect();
    const w = document.documentElement.clientWidth, h = window.innerHeight;
    const s = corner.style;
    s.left = s.top = s.width = s.height = s.fontSize = '';
    let inMargin = false;
    if (full && w - r.right >= MARGIN_MIN.beside) {
      inMargin = true;
      s.left = (r.right + 8) + 'px';
      s.top = (r.top + 8) + 'px';
      s.width = (w - r.right - 16) + 'px';
    } else if (full && h - r.bottom >= MARGIN_MIN.below) {
      inMargin = true;
      s.left = (r.left + 8) + 'px';
      s.top = (r.bottom + 4) + 'px';
      s.width = (r.width - 16) + 'px';
    } else {
      const scale = r.width / 640;
      s.left = (r.left + STRIP.left * scale) + 'px';
      s.top = r.top + 'px';
      s.width = ((STRIP.right - STRIP.left) * scale) + 'px';
      s.height = (STRIP.height * scale) + 'px';
      s.fontSize = (STRIP.height * scale * 0.8) + 'px';
    }
    corner.classList.toggle('in-margin', inMargin);
    // In a margin both stay; over the picture (as the desktop does) the
    // notice while it lasts, else the file for a moment after it changed.
    // The embedded page has no file to tell.
    const showFile = full && !!file && (inMargin || (!notice && Date.now() < fileShownUntil));
    $('corner-file').textContent = showFile ? file : '';
    $('corner-notice').textContent = notice;
    corner.hidden = !showFile && !notice;
    clearTimeout(hideTimer);
    if (showFile && !inMargin) hideTimer = setTimeout(place, fileShownUntil - Date.now() + 10);
  }

  window.addEventListener('voltarix:cues', function (e) {
    if (e.detail.file !== file) fileShownUntil = Date.now() + FILE_SHOWN_MS;
    file = e.detail.file;
    notice = e.detail.notice;
    const cue = $('cue');
    cue.textContent = notice;
    cue.hidden = !notice;
    place();
  });
  document.addEventListener('fullscreenchange', function () {
    fileShownUntil = Date.now() + FILE_SHOWN_MS;
    // After layout.js has fitted the picture to the new size.
    window.requestAnimationFrame(place);
  });
  window.addEventListener('resize', function () { window.requestAnimationFrame(place); });
  window.addEventListener('voltarix:ready', place);
  window.addEventListener('voltarix:ended', function () {
    file = notice = '';
    $('cue').hidden = true;
    place();
  });
})();
