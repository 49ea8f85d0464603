// Runs inside voltarix.js, before the program (emcc --pre-js, ahead of
// voltarix_pre.js): the program's picture on the page's canvas
// (Module.picture). The program hands over its 640x480 picture in its
// colours, as the canvas takes its pixels (R, G, B, A bytes), in its own
// memory, with the rectangle that changed since the last picture; only that
// rectangle travels on.
//
// The canvas (#screen) holds the picture at a whole scale, each pixel a
// square of device pixels, and the page shows it at its final size (see
// layout.js), so the browser only ever scales it down, smoothly, by less
// than one step. Where that size is a whole scale itself, the canvas is the
// picture's own 640x480, which the browser enlarges (pixelated), and the
// changed rectangle goes straight into it. Otherwise it goes into a 640x480
// canvas of the picture (which the loupe also draws from) and is drawn from
// there onto the shown canvas, enlarged with hard edges.
//
// (WebGL, with the page values as a texture coloured by the graphics card,
// was tried: without a graphics card browsers draw WebGL in software, far
// slower than this, and finding out whether there is one costs the first
// frame tens of milliseconds.)
/* global Module, HEAPU8 */
(function () {
  'use strict';
  const W = 640, H = 480;

  // The program's picture: where its pixels lie, and what travelled on:
  // pictures, their pixels, the last rectangle (for the tests).
  let at = 0;
  const sent = { frames: 0, pixels: 0, last: null };

  // The program's pixels as an image the canvas takes, made again when its
  // memory grows (the old view is then gone).
  let image = null;
  function picture() {
    if (!image || image.data.buffer !== HEAPU8.buffer) {
      image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, at, W * H * 4), W, H);
    }
    return image;
  }

  // The picture on a 640x480 canvas of its own, when the shown canvas is
  // not it: brought up to date when wanted.
  const source = document.createElement('canvas');
  source.width = W;
  source.height = H;
  const sourceContext = source.getContext('2d', { alpha: false });
  let sourceKnown = true;
  function catchUpSource() {
    if (sourceKnown || !at) return;
    sourceContext.putImageData(picture(), 0, 0);
    sourceKnown = true;
  }

  // The shown canvas, drawn straight to the screen rather than through the
  // page's next frame: far less work for the page's thread (a hint, which
  // browsers may ignore).
  function screen() {
    const canvas = document.getElementById('screen');
    if (!canvas) return null;
    const ctx = canvas.getContext('2d', { alpha: false, desynchronized: true });
    ctx.imageSmoothingEnabled = false;
    return { canvas: canvas, ctx: ctx, scale: canvas.width / W };
  }
  screen();  // made now, while the program is still loading

  Module.picture = {
    // The program's picture, at `pixels` in its memory, changed in columns
    // [left, right) of rows [top, bottom).
    present: function (pixels, left, top, right, bottom) {
      if (pixels !== at) {
        at = pixels;
        image = null;
      }
      sent.frames++;
      sent.pixels += (right - left) * (bottom - top);
      sent.last = { left: left, top: top, right: right, bottom: bottom };
      const w = right - left, h = bottom - top;
      const s = screen();
      if (s && s.scale === 1) {
        s.ctx.putImageData(picture(), 0, 0, left, top, w, h);
        sourceKnown = false;
        return;
      }
      catchUpSource();
      sourceContext.putImageData(picture(), 0, 0, left, top, w, h);
      if (s) s.ctx.drawImage(source, left, top, w, h, left * s.scale, top * s.scale, w * s.scale, h * s.scale);
    },
    // The canvas changed size (what it held is gone): all of it again.
    redraw: function () {
      const s = screen();
      if (!s || !at) return;
      if (s.scale === 1) {
        s.ctx.putImageData(picture(), 0, 0);
        return;
      }
      catchUpSource();
      s.ctx.drawImage(source, 0, 0, s.canvas.width, s.canvas.height);
    },
    // The picture in its colours on a 640x480 canvas.
    canvas: function () {
      const s = screen();
      if (s && s.scale === 1) return s.canvas;
      catchUpSource();
      return source;
    },
    // The picture's pixels as the program made them (RGBA, 640x480).
    pixels: function () {
      return at ? new Uint8ClampedArray(picture().data) : new Uint8ClampedArray(W * H * 4);
    },
    // Pictures handed over so far, their pixels and the last rectangle.
    sent: function () {
      return { frames: sent.frames, pixels: sent.pixels, last: sent.last };
    },
  };
})();
