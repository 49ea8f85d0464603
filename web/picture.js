// Runs inside voltarix.js, before the program (emcc --pre-js, ahead of
// voltarix_pre.js): the program's picture on the page's canvas
// (Module.picture). The program hands over its 640x480 picture as page
// values, one byte each (0 to 3) in its own memory, with the four colours
// they show and the rectangle that changed since the last picture; only
// that rectangle travels on.
//
// The canvas (#screen) holds the picture at a whole scale, each pixel a
// square of device pixels, and the page shows it at its final size (see
// layout.js), so the browser only ever scales it down, smoothly, by less
// than one step. Where that size is a whole scale itself, the canvas is the
// picture's own 640x480, which the browser enlarges (pixelated), and the
// changed rectangle is coloured straight into it. Otherwise it is coloured
// into a 640x480 canvas of the picture (which the loupe also draws from)
// and drawn from there onto the shown canvas, enlarged with hard edges.
//
// (WebGL, with the page values as a texture coloured by the graphics card,
// was tried: without a graphics card browsers draw WebGL in software, far
// slower than this, and finding out whether there is one costs the first
// frame tens of milliseconds.)
/* global Module, HEAPU8 */
(function () {
  'use strict';
  const W = 640, H = 480;

  // The program's picture: where its page values lie and their colours
  // (0xRRGGBB), and what travelled on: pictures, their pixels, the last
  // rectangle (for the tests).
  const shown = { at: 0, colours: new Uint32Array(4) };
  const sent = { frames: 0, pixels: 0, last: null };

  // The picture in its colours, 640x480, and its bytes seen as 32-bit words.
  const source = document.createElement('canvas');
  source.width = W;
  source.height = H;
  const sourceContext = source.getContext('2d', { alpha: false });
  const image = sourceContext.createImageData(W, H);
  const words = new Uint32Array(image.data.buffer);

  // Whether the 640x480 canvas holds the picture: not while the shown
  // canvas is the picture itself.
  let sourceKnown = true;
  function catchUpSource() {
    if (sourceKnown) return;
    sourceContext.putImageData(image, 0, 0);
    sourceKnown = true;
  }

  // Rows [top, bottom), columns [left, right) of the picture in its colours
  // into `rgba` (640x480 canvas bytes seen as words).
  function colourIn(rgba, left, top, right, bottom) {
    const c = shown.colours, v = HEAPU8.subarray(shown.at, shown.at + W * H);
    // Canvas bytes are R, G, B, A: as a little-endian word, 0xAABBGGRR.
    const word = new Uint32Array(4);
    for (let p = 0; p < 4; p++) word[p] = 0xff000000 | ((c[p] & 0xff) << 16) | (c[p] & 0xff00) | ((c[p] >> 16) & 0xff);
    for (let y = top; y < bottom; y++) {
      for (let i = y * W + left, end = y * W + right; i < end; i++) rgba[i] = word[v[i] & 3];
    }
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
    // The program's picture changed in columns [left, right) of rows [top,
    // bottom): page values at `at` in its memory, shown in `colours`.
    present: function (at, colours, left, top, right, bottom) {
      shown.at = at;
      shown.colours.set(colours);
      sent.frames++;
      sent.pixels += (right - left) * (bottom - top);
      sent.last = { left: left, top: top, right: right, bottom: bottom };
      const w = right - left, h = bottom - top;
      colourIn(words, left, top, right, bottom);
      const s = screen();
      if (s && s.scale === 1) {
        s.ctx.putImageData(image, 0, 0, left, top, w, h);
        sourceKnown = false;
        return;
      }
      catchUpSource();
      sourceContext.putImageData(image, 0, 0, left, top, w, h);
      if (s) s.ctx.drawImage(source, left, top, w, h, left * s.scale, top * s.scale, w * s.scale, h * s.scale);
    },
    // The canvas changed size (what it held is gone): all of it again.
    redraw: function () {
      const s = screen();
      if (!s || !shown.at) return;
      if (s.scale === 1) {
        s.ctx.putImageData(image, 0, 0);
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
      const rgba = new Uint8ClampedArray(W * H * 4);
      if (shown.at) colourIn(new Uint32Array(rgba.buffer), 0, 0, W, H);
      return rgba;
    },
    // Pictures handed over so far, their pixels and the last rectangle.
    sent: function () {
      return { frames: sent.frames, pixels: sent.pixels, last: sent.last };
    },
  };
})();
