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
// than one step. It is drawn one of two ways:
//   - WebGL: the page values are a texture (the changed rows are sent up);
//     the graphics card enlarges it and applies the colours;
//   - 2D, where WebGL is missing: the changed rectangle is coloured into a
//     640x480 canvas of its own and drawn enlarged onto the shown one.
// A 640x480 canvas of the picture in its colours (for the loupe) and the
// picture's pixels (for the tests) are made from the page values when asked.
/* global Module, HEAPU8 */
(function () {
  'use strict';
  const W = 640, H = 480;

  // The program's picture: where its page values lie and their colours
  // (0xRRGGBB). `version` counts the pictures handed over.
  const shown = { at: 0, colours: new Uint32Array(4), version: 0 };
  // What travelled on: pictures, their pixels, the last rectangle (for the tests).
  const sent = { frames: 0, pixels: 0, last: null };

  function screen() {
    return document.getElementById('screen');
  }
  function values() {
    return HEAPU8.subarray(shown.at, shown.at + W * H);
  }
  // Rows [top, bottom), columns [left, right) of the picture in its colours,
  // into `rgba` (a 640x480 canvas's bytes, seen as 32-bit words).
  function colourIn(rgba, left, top, right, bottom) {
    const c = shown.colours, v = values();
    // Canvas bytes are R, G, B, A: as a little-endian word, 0xAABBGGRR.
    const word = new Uint32Array(4);
    for (let p = 0; p < 4; p++) word[p] = 0xff000000 | ((c[p] & 0xff) << 16) | (c[p] & 0xff00) | ((c[p] >> 16) & 0xff);
    for (let y = top; y < bottom; y++) {
      for (let i = y * W + left, end = y * W + right; i < end; i++) rgba[i] = word[v[i] & 3];
    }
  }

  // ---- WebGL -------------------------------------------------------------------
  const VERTEX = 'attribute vec2 corner; varying vec2 at;' +
    'void main() { at = vec2(corner.x + 1.0, 1.0 - corner.y) * 0.5; gl_Position = vec4(corner, 0.0, 1.0); }';
  // Each device pixel takes the page value of the picture's pixel it lies in
  // (nearest, at a whole scale), and shows it in its colour. The page
  // values come up as bytes 0 to 3, read back as v / 255.
  const FRAGMENT = '#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\nprecision mediump float;\n#endif\n' +
    'uniform sampler2D page; uniform vec3 colours[4]; varying vec2 at;' +
    'void main() { float v = floor(texture2D(page, at).r * 255.0 + 0.5);' +
    '  gl_FragColor = vec4(v < 0.5 ? colours[0] : v < 1.5 ? colours[1] : v < 2.5 ? colours[2] : colours[3], 1.0); }';

  // Whether WebGL is drawn by a graphics card. Some browsers give it without
  // one (SwiftShader, llvmpipe), where it costs far more than the 2D way,
  // and do not count that as a "major performance caveat". Asked of a
  // canvas of its own: the shown one can have only one kind of context.
  function webglOnGraphicsCard(options) {
    let gl = null;
    try {
      gl = document.createElement('canvas').getContext('webgl', options);
    } catch (e) { /* none */ }
    if (!gl) return false;
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    const renderer = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : '';
    const lose = gl.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();
    return !/swiftshader|llvmpipe|softpipe|software|basic render/i.test(renderer);
  }

  function webglDrawer(canvas, forced) {
    // Only where a graphics card draws (a software WebGL costs far more than
    // the 2D way), unless the page's address asks for it (?draw=webgl).
    const options = { alpha: false, antialias: false, depth: false, stencil: false, premultipliedAlpha: false,
      preserveDrawingBuffer: false, failIfMajorPerformanceCaveat: !forced };
    if (!forced && !webglOnGraphicsCard(options)) return null;
    let gl = null;
    try {
      gl = canvas.getContext('webgl', options);
    } catch (e) { /* none */ }
    if (!gl) return null;
    let ready = false, colourPlace = null;
    function compile(type, text) {
      const s = gl.createShader(type);
      gl.shaderSource(s, text);
      gl.compileShader(s);
      return s;
    }
    // (Again after the context was lost and given back.)
    function setUp() {
      const program = gl.createProgram();
      gl.attachShader(program, compile(gl.VERTEX_SHADER, VERTEX));
      gl.attachShader(program, compile(gl.FRAGMENT_SHADER, FRAGMENT));
      gl.linkProgram(program);
      if (!gl.getProgramParameter(program, gl.LINK_STATUS)) return false;
      gl.useProgram(program);
      gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
      gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
      const corner = gl.getAttribLocation(program, 'corner');
      gl.enableVertexAttribArray(corner);
      gl.vertexAttribPointer(corner, 2, gl.FLOAT, false, 0, 0);
      gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
      gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.LUMINANCE, W, H, 0, gl.LUMINANCE, gl.UNSIGNED_BYTE, null);
      gl.uniform1i(gl.getUniformLocation(program, 'page'), 0);
      colourPlace = gl.getUniformLocation(program, 'colours');
      return true;
    }
    function draw() {
      gl.viewport(0, 0, canvas.width, canvas.height);
      gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    }
    function send(top, bottom) {
      const c = [];
      for (let p = 0; p < 4; p++) {
        const rgb = shown.colours[p];
        c.push(((rgb >> 16) & 0xff) / 255, ((rgb >> 8) & 0xff) / 255, (rgb & 0xff) / 255);
      }
      gl.uniform3fv(colourPlace, c);
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, top, W, bottom - top, gl.LUMINANCE, gl.UNSIGNED_BYTE,
        values().subarray(top * W, bottom * W));
    }
    ready = setUp();
    if (!ready) return null;
    canvas.addEventListener('webglcontextlost', function (e) {
      e.preventDefault();  // it may come back
      ready = false;
    });
    canvas.addEventListener('webglcontextrestored', function () {
      ready = setUp();
      if (ready && shown.at) {
        send(0, H);
        draw();
      }
    });
    return {
      kind: 'webgl',
      // The rows of the rectangle go up (a texture's rows are sent whole).
      present: function (left, top, right, bottom) {
        if (!ready) return;
        send(top, bottom);
        draw();
      },
      redraw: function () {
        if (ready && shown.at) draw();
      },
    };
  }

  // ---- 2D -------------------------------------------------------------------
  function canvasDrawer(canvas, source) {
    // Drawn straight to the screen, not through the page's next frame: far
    // less work for the page's thread (a hint; browsers may ignore it).
    const context = function () {
      return canvas.getContext('2d', { alpha: false, desynchronized: true });
    };
    context();
    return {
      kind: '2d',
      present: function (left, top, right, bottom) {
        source.update(left, top, right, bottom);
        const k = canvas.width / W;
        const ctx = context();
        ctx.imageSmoothingEnabled = false;
        ctx.drawImage(source.canvas, left, top, right - left, bottom - top,
          left * k, top * k, (right - left) * k, (bottom - top) * k);
      },
      redraw: function () {
        const ctx = context();
        ctx.imageSmoothingEnabled = false;
        ctx.drawImage(source.canvas, 0, 0, canvas.width, canvas.height);
      },
    };
  }

  // The picture in its colours on a 640x480 canvas: kept up to date by the
  // 2D drawing, brought up to date when asked for otherwise.
  function sourceCanvas() {
    const canvas = document.createElement('canvas');
    canvas.width = W;
    canvas.height = H;
    const ctx = canvas.getContext('2d', { alpha: false });
    const image = ctx.createImageData(W, H);
    const words = new Uint32Array(image.data.buffer);
    let version = -1;
    return {
      canvas: canvas,
      update: function (left, top, right, bottom) {
        colourIn(words, left, top, right, bottom);
        ctx.putImageData(image, 0, 0, left, top, right - left, bottom - top);
        version = shown.version;
      },
      current: function () {
        if (version !== shown.version && shown.at) this.update(0, 0, W, H);
        return canvas;
      },
    };
  }

  const source = sourceCanvas();
  let drawer = null;
  function theDrawer() {
    if (!drawer && screen()) {
      const forced = new URLSearchParams(window.location.search).get('draw');
      drawer = (forced !== '2d' && webglDrawer(screen(), forced === 'webgl')) || canvasDrawer(screen(), source);
    }
    return drawer;
  }
  // Chosen now, while the program's data and folder are still on their way,
  // rather than at its first frame (making a WebGL context takes a while).
  theDrawer();

  Module.picture = {
    // How the picture is drawn: 'webgl' or '2d' (with ?draw=2d in the
    // page's address always '2d').
    kind: function () {
      return theDrawer() ? theDrawer().kind : null;
    },
    // The program's picture changed in columns [left, right) of rows [top,
    // bottom): page values at `at` in its memory, shown in `colours`.
    present: function (at, colours, left, top, right, bottom) {
      shown.at = at;
      shown.colours.set(colours);
      shown.version++;
      sent.frames++;
      sent.pixels += (right - left) * (bottom - top);
      sent.last = { left: left, top: top, right: right, bottom: bottom };
      const d = theDrawer();
      if (d) d.present(left, top, right, bottom);
    },
    // The canvas changed size (its contents are gone): all of it again.
    redraw: function () {
      const d = theDrawer();
      if (!d || !shown.at) return;
      if (d.kind === '2d') source.current();
      d.redraw();
    },
    // Pictures handed over so far, their pixels and the last rectangle.
    sent: function () {
      return { frames: sent.frames, pixels: sent.pixels, last: sent.last };
    },
    // The picture in its colours on a 640x480 canvas.
    canvas: function () {
      return source.current();
    },
    // The picture's pixels as the program made them (RGBA, 640x480).
    pixels: function () {
      const rgba = new Uint8ClampedArray(W * H * 4);
      if (shown.at) colourIn(new Uint32Array(rgba.buffer), 0, 0, W, H);
      return rgba;
    },
  };
})();
