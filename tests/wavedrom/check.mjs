// Renders a WaveDrom file with WaveDrom's own command-line tool and reads the
// waves back from the picture it draws: each lane's name, and each tick's
// level (every wave character is drawn as two bricks; the second one's name
// starts with the level the tick settles at). They must equal the trace.
//
//   node check.mjs WAVEDROM_CLI FILE.json TRACE.csv
//
// TRACE.csv is what vtxtool trace --format csv printed for the same run.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';

const [cli, jsonPath, csvPath] = process.argv.slice(2);
const svgPath = `${jsonPath}.svg`;
execFileSync(cli, ['-i', jsonPath, '-s', svgPath], { stdio: ['ignore', 'ignore', 'inherit'] });
const svg = fs.readFileSync(svgPath, 'utf8');

const unescape = (s) =>
  s.replace(/&quot;/g, '"').replace(/&#39;/g, "'").replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&amp;/g, '&');

// The lanes in order: from each lane's start to the next one's.
const starts = [...svg.matchAll(/id="wavelane_\d+_\d+"/g)].map((m) => m.index);
const drawn = starts.map((start, i) => {
  const part = svg.slice(start, i + 1 < starts.length ? starts[i + 1] : undefined);
  const name = unescape((part.match(/<tspan>([^<]*)<\/tspan>/) || [, ''])[1]);
  const bricks = [...part.matchAll(/xlink:href="#([^"]*)"/g)].map((m) => m[1]);
  const levels = bricks.filter((_, k) => k % 2 === 1).map((b) => b[0]).join('');
  return { name, levels };
});

// The trace: CSV as vtxtool writes it (a field is quoted when it must be).
function fields(line) {
  const out = [];
  let field = '', quoted = false;
  for (let i = 0; i < line.length; ++i) {
    const c = line[i];
    if (quoted) {
      if (c === '"' && line[i + 1] === '"') field += c, ++i;
      else if (c === '"') quoted = false;
      else field += c;
    } else if (c === '"') quoted = true;
    else if (c === ',') out.push(field), (field = '');
    else field += c;
  }
  out.push(field);
  return out;
}
const rows = fs.readFileSync(csvPath, 'utf8').trimEnd().split('\n').map(fields);
const names = rows[0].slice(1);
const expected = names.map((name, s) => ({ name, levels: rows.slice(1).map((r) => r[s + 1]).join('') }));

let failures = 0;
if (drawn.length !== expected.length) {
  console.error(`FAIL: ${jsonPath}: WaveDrom drew ${drawn.length} lanes, the trace has ${expected.length} signals`);
  failures++;
}
expected.forEach((want, s) => {
  const got = drawn[s] || { name: '(none)', levels: '' };
  if (got.name !== want.name || got.levels !== want.levels) {
    console.error(`FAIL: ${jsonPath}: lane ${s} is ${got.name} ${got.levels}, the trace says ${want.name} ${want.levels}`);
    failures++;
  }
});
process.exit(failures ? 1 : 0);
