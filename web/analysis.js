// Beside the picture: the truth table and the timing diagram of the circuit
// as Voltarix holds it now, computed by the program's own analyses (the same
// as vtxtool table and vtxtool trace --png), with the files vtxtool writes
// for them (CSV, PNG, SVG, WaveDrom), and the picture as vtxtool render's
// SVG, made by the program's own code too. They are computed when asked,
// and again whenever the circuit becomes another one (an edit, a load, an
// insert) while they are shown, so what is shown is never out of date; the
// clocks running do not count, and the circuit keeps running undisturbed.
/* global Module */
'use strict';

(function () {
  const $ = function (id) { return document.getElementById(id); };
  const EXPECTED_NAME = /\.csv$/i;
  const DIAGRAM_SCALE = 2;  // as vtxtool trace --png draws it
  const TICKS_MAX = 10000;
  // A diagram of more ticks than this is not drawn again on each edit (a
  // 500-row circuit takes about a quarter second for 10000), but cleared.
  const TICKS_LIVE = 1000;
  // The ticks the diagram's PNG shows, and its SVG and the WaveDrom file.
  const PICTURE_TICKS = 512, VECTOR_TICKS = 2048;

  const page = window.voltarixPage;
  const program = page.program;
  // The circuit's name for the files offered, without its extension.
  function stem(v) {
    return (v.circuitName() || 'circuit').replace(/\.[^.]*$/, '');
  }

  // ---- The truth table ------------------------------------------------------
  const expectedChoice = $('table-expected');

  // The expected tables in the folder (.csv files) to choose from.
  function listExpected(files) {
    const chosen = expectedChoice.value;
    expectedChoice.textContent = '';
    const none = document.createElement('option');
    none.value = '';
    none.textContent = 'nothing';
    expectedChoice.append(none);
    for (const f of files) {
      if (!EXPECTED_NAME.test(f.name)) continue;
      const o = document.createElement('option');
      o.value = f.name;
      o.textContent = f.name;
      expectedChoice.append(o);
    }
    expectedChoice.value = chosen;
    if (expectedChoice.value !== chosen) expectedChoice.value = '';
  }
  window.addEventListener('voltarix:files', function (e) { listExpected(e.detail); });

  function cell(tag, text, className) {
    const c = document.createElement(tag);
    c.textContent = text;
    if (className) c.className = className;
    return c;
  }

  // The circuit's version each answer was computed for (null: none shown).
  const shownFor = { table: null, diagram: null };

  function showTable() {
    const v = program();
    if (!v) return;
    shownFor.table = v.circuitVersion();
    const table = $('truth-table'), note = $('table-note');
    let expected = null;
    if (expectedChoice.value) {
      try {
        expected = { name: expectedChoice.value, text: new TextDecoder().decode(Module.folder.read(expectedChoice.value)) };
      } catch (e) {
        expected = null;
      }
    }
    const answer = v.truthTable(expected);
    table.textContent = '';
    table.hidden = !!answer.message;
    $('table-csv').hidden = !!answer.message;
    if (answer.message) {
      note.textContent = 'No truth table: ' + answer.message + '.';
      return;
    }
    const comparing = expected && answer.differing;
    const head = document.createElement('thead'), headRow = document.createElement('tr');
    answer.columns.forEach(function (name, i) {
      const th = cell('th', name, i === answer.inputs && i > 0 ? 'outputs' : '');
      th.scope = 'col';
      headRow.append(th);
    });
    if (comparing) headRow.append(cell('th', 'Expected', 'mark'));
    head.append(headRow);
    const body = document.createElement('tbody');
    const differing = new Set(comparing ? answer.differing : []);
    answer.rows.forEach(function (bits, r) {
      const tr = document.createElement('tr');
      for (let i = 0; i < bits.length; i++) tr.append(cell('td', bits[i], i === answer.inputs && i > 0 ? 'outputs' : ''));
      if (comparing) {
        tr.append(cell('td', differing.has(r) ? 'differs' : '', 'mark'));
        if (differing.has(r)) tr.className = 'differs';
      }
      body.append(tr);
    });
    table.append(head, body);
    const csv = $('table-csv');
    if (csv.href) URL.revokeObjectURL(csv.href);
    csv.href = URL.createObjectURL(new Blob([answer.csv], { type: 'text/csv' }));
    csv.download = stem(v) + '.csv';

    let text = answer.rows.length + ' rows, inputs first, as the buttons were placed.';
    if (expected && answer.expectedProblem) {
      text += ' Cannot compare with ' + expected.name + ': ' + answer.expectedProblem;
    } else if (comparing) {
      text += answer.differing.length === 0 ? ' Every row agrees with ' + expected.name + '.'
        : ' ' + answer.differing.length + (answer.differing.length === 1 ? ' row differs' : ' rows differ') +
          ' from ' + expected.name + ' (marked).';
    }
    note.textContent = text;
  }
  $('table-show').addEventListener('click', showTable);
  expectedChoice.addEventListener('change', function () {
    if (!$('truth-table').hidden || $('table-note').textContent) showTable();
  });

  // ---- The timing diagram ---------------------------------------------------
  let diagramName = '';  // the shown diagram's files, without their extension
  function showDiagram() {
    const v = program();
    if (!v) return;
    const input = $('diagram-ticks');
    const ticks = Math.trunc(Number(input.value));
    if (!input.value || !(ticks >= 0 && ticks <= TICKS_MAX)) {
      clearDiagram();
      $('diagram-note').textContent = 'The number of ticks is a whole number from 0 to ' + TICKS_MAX + '.';
      return;
    }
    shownFor.diagram = v.circuitVersion();
    const answer = v.timingDiagram(ticks, DIAGRAM_SCALE);
    const name = diagramName = stem(v) + '-' + ticks + '-ticks';
    const csv = $('diagram-csv');
    if (csv.href) URL.revokeObjectURL(csv.href);
    csv.href = URL.createObjectURL(new Blob([answer.csv], { type: 'text/csv' }));
    csv.download = name + '.csv';
    answer.canvas.toBlob(function (blob) {
      if (!blob) {
        $('diagram-note').textContent = 'The browser could not make a picture of the diagram.';
        return;
      }
      const png = $('diagram-png'), img = $('diagram');
      if (png.href) URL.revokeObjectURL(png.href);
      png.href = URL.createObjectURL(blob);
      png.download = name + '.png';
      img.src = png.href;
      img.width = answer.width / DIAGRAM_SCALE;
      img.height = answer.height / DIAGRAM_SCALE;
      img.alt = 'Timing diagram of ' + (v.circuitName() || 'the circuit') + ' over ' + ticks + ' ticks';
      img.hidden = false;
      $('diagram-links').hidden = false;
      $('diagram-note').textContent = diagramNote(ticks);
    }, 'image/png');
  }
  // How much of a long trace each file holds (as vtxtool trace's).
  function diagramNote(ticks) {
    if (ticks > VECTOR_TICKS) {
      return 'The diagram shows the first ' + PICTURE_TICKS + ' ticks, its SVG and the WaveDrom file the first ' +
        VECTOR_TICKS + '; the CSV has all ' + ticks + '.';
    }
    if (ticks > PICTURE_TICKS) {
      return 'The diagram shows the first ' + PICTURE_TICKS + ' ticks; its SVG, the CSV and the WaveDrom file have all ' +
        ticks + '.';
    }
    return '';
  }
  // The diagram's other files, made by the program when asked, from the
  // trace of the diagram shown.
  function offerDiagramFile(id, kind, type, extension) {
    $(id).addEventListener('click', function (e) {
      e.preventDefault();
      const v = program();
      if (!v || shownFor.diagram === null) return;
      page.download(new Blob([v.diagramFile(kind, DIAGRAM_SCALE)], { type: type }), diagramName + extension);
    });
  }
  offerDiagramFile('diagram-svg', 'svg', 'image/svg+xml', '.svg');
  offerDiagramFile('diagram-wavedrom', 'wavedrom', 'application/json', '.json');
  $('diagram-show').addEventListener('click', showDiagram);
  $('diagram-ticks').addEventListener('keydown', function (e) {
    if (e.key === 'Enter') showDiagram();
  });

  // ---- The picture -------------------------------------------------------------
  $('picture-svg').addEventListener('click', function () {
    const v = program();
    if (!v) {
      $('picture-note').textContent = 'Voltarix is not running: start it again for a picture.';
      return;
    }
    $('picture-note').textContent = '';
    page.download(new Blob([v.pictureSvg($('picture-area').value)], { type: 'image/svg+xml' }), stem(v) + '.svg');
  });

  // ---- Never out of date ------------------------------------------------------
  function clearTable() {
    shownFor.table = null;
    $('truth-table').textContent = '';
    $('truth-table').hidden = true;
    $('table-csv').hidden = true;
    $('table-note').textContent = '';
  }
  function clearDiagram() {
    shownFor.diagram = null;
    $('diagram').hidden = true;
    $('diagram').removeAttribute('src');
    $('diagram-links').hidden = true;
    $('diagram-note').textContent = '';
  }
  window.addEventListener('voltarix:circuit', function (e) {
    const version = e.detail.version;
    if (shownFor.table !== null && shownFor.table !== version) showTable();
    if (shownFor.diagram === null || shownFor.diagram === version) return;
    if (Number($('diagram-ticks').value) <= TICKS_LIVE) {
      showDiagram();
    } else {
      clearDiagram();
      $('diagram-note').textContent = 'The circuit has changed: draw the diagram again (Timing diagram).';
    }
  });
  // The program has ended: its circuit is gone.
  window.addEventListener('voltarix:ended', function () {
    clearTable();
    clearDiagram();
  });
})();
