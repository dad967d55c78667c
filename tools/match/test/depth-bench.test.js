'use strict';
// tools/depth-bench.js against the make-believe engine of fake-depth-engine.js: which of a
// depth's lines gives its figures, the sums and the geometric mean in the table, and
// engines that die, hang, stop short or never start, marked without stopping the run.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');

const BENCH = path.join(__dirname, '..', '..', 'depth-bench.js');
const FAKE = path.join(__dirname, 'fake-depth-engine.js');

// Move numbers 1 (a FEN without the counters), 4 and 9: the scaled engine's nodes are
// those of the plain one times 1, 4 and 9, whose geometric mean is 36^(1/3) = 3.302.
const POSITIONS = `# three middlegames
r2q1rk1/pp1nbppp/2p1pn2/3p1b2/2PP4/1QN1PN2/PP2BPPP/R1B2RK1 w - -

r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 4
2r2rk1/1bqnbppp/p2ppn2/1p6/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 0 9
`;

function bench(engines, extra = [], positions = POSITIONS) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'depth-bench-'));
  const file = path.join(dir, 'positions.txt');
  fs.writeFileSync(file, positions);
  const args = [BENCH, '--positions', file, '--depths', '2,3', ...extra];
  for (const [name, ...words] of engines) args.push('--engine', `${name}=${process.execPath} ${FAKE} ${words.join(' ')}`);
  const r = spawnSync(process.execPath, args, { encoding: 'utf8', timeout: 60000 });
  fs.rmSync(dir, { recursive: true, force: true });
  return r;
}

// The cells of the row whose first cell is `label`, past the label.
function row(out, label) {
  const line = out.split('\n').find((l) => l.startsWith(`| ${label} |`));
  assert.ok(line, `no row "${label}" in\n${out}`);
  return line.split('|').slice(2, -1).map((c) => c.trim());
}

// Each engine's nodes in the table of the positions, at a position and depth.
const nodes = (out, position, depth) => row(out, `${position} | ${depth}`).slice(1).filter((_, i) => i % 2 === 0);

test("a depth's figures are those of its last complete line, summed and compared over the positions", () => {
  const r = bench([['Ours', 'fair', 'scaled'], ['Theirs', 'fair']]);
  assert.equal(r.status, 0, r.stderr);
  // Depth 3 is 300 nodes in 6 ms a position for Theirs; the other lines of the depth (a
  // fail-high, the counts while searching, a second PV, an early PV) carry other counts.
  assert.deepEqual(row(r.stdout, 'nodes to depth 2'), ['2,800', '600']);
  assert.deepEqual(row(r.stdout, 'nodes to depth 3'), ['4,200', '900']);
  assert.deepEqual(row(r.stdout, 'time to depth 3, ms'), ['18', '18']);
  assert.deepEqual(row(r.stdout, 'nps at depth 3'), ['233,333', '50,000']);
  assert.deepEqual(row(r.stdout, "Ours nodes ÷ engine's at depth 3, geometric mean"), ['—', '3.302']);
  assert.deepEqual(nodes(r.stdout, 3, 3), ['2,700', '300']);
  assert.match(r.stdout, /^1\. `r2q1rk1\/\S+ w - - 0 1`$/m);
  assert.doesNotMatch(r.stdout, /Missing/);
});

test('an engine that dies, hangs, stops short or never starts is marked, and the run goes on to its end', () => {
  const r = bench(
    [['Ours', 'fair', 'scaled'], ['Dies', 'crash:4'], ['Hangs', 'silent:9'], ['Short', 'shallow:1'], ['Mute', 'nouciok']],
    ['--timeout', '2'],
  );
  assert.equal(r.signal, null, 'the run hung');
  assert.equal(r.status, 1, r.stderr);
  const out = r.stdout;
  // The depth each missed is left out of its sums, and its geometric mean keeps the rest.
  assert.deepEqual(row(out, 'nodes to depth 2'), ['2,800', '600', '600', '600', 'none']);
  assert.deepEqual(row(out, 'nodes to depth 3'), ['4,200', '600 (2 of 3)', '600 (2 of 3)', '600 (2 of 3)', 'none']);
  assert.deepEqual(row(out, 'wall, go to bestmove, ms').map((c) => c.replace(/^\d+/, 'T')),
    ['T', 'T (2 of 3)', 'T (2 of 3)', 'T (2 of 3)', 'none']);
  assert.deepEqual(row(out, "Ours nodes ÷ engine's at depth 3, geometric mean"),
    ['—', '3.000 (2 of 3)', '2.000 (2 of 3)', '6.000 (2 of 3)', 'none']);
  // Started again after dying, and after being killed for hanging.
  assert.deepEqual(nodes(out, 2, 3), ['1,200', '**missing**', '300', '300', '**missing**']);
  assert.deepEqual(nodes(out, 3, 3), ['2,700', '300', '**missing**', '300', '**missing**']);
  const missing = out.slice(out.indexOf('Missing:')).split('\n').filter((l) => l.startsWith('- '));
  assert.deepEqual(missing, [
    '- Dies, position 2, depth 3: exit status 3, after depth 2',
    '- Hangs, position 3, depth 3: no bestmove in 2 s, after depth 2',
    '- Short, position 1, depth 3: bestmove after depth 2',
    '- Mute: did not start: no "uciok" in 2 s, on every position',
  ]);
});

test('a bad position or option stops the run before any engine starts', () => {
  for (const [extra, positions, message] of [
    [[], 'r2q1rk1/pp1nbppp/8 w - - 0 1\n', /positions\.txt:1: not a FEN/],
    [[], '# nothing\n\n', /no positions/],
    [['--ours', 'Nobody'], POSITIONS, /--ours Nobody: no engine of that name/],
    [['--depths', '0,3'], POSITIONS, /--depths starts at 1/],
    [['--threads', '0'], POSITIONS, /--threads wants a positive number/],
    [['--threads', '1.5'], POSITIONS, /--threads wants a whole number/],
    [['--threads', '3', '--cpus', '0,1'], POSITIONS, /--threads 3 wants as many cores in --cpus/],
  ]) {
    const r = bench([['Ours', 'nouciok']], extra, positions);
    assert.equal(r.status, 2, `${extra.join(' ')}: ${r.stderr}`);
    assert.match(r.stderr, message);
    assert.equal(r.stdout, '');
  }
});

test('with --threads each engine is told its threads and has as many cores', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'depth-bench-log-'));
  const log = path.join(dir, 'log.txt');
  const r = bench([['Ours', 'fair'], ['Theirs', 'fair']], ['--threads', '2', '--cpus', '0,1,0,1', '--log', log]);
  const sent = fs.readFileSync(log, 'utf8');
  fs.rmSync(dir, { recursive: true, force: true });
  assert.equal(r.status, 0, r.stderr);
  assert.equal(sent.match(/setoption name Threads value 2/g).length, 2);
  assert.doesNotMatch(sent, /Threads value 1/);
  assert.match(r.stdout, /Threads 2;/);
  assert.match(r.stderr, /Ours: on CPUs 0,1/);
});
