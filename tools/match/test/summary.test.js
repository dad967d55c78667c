'use strict';
// Elo arithmetic, tallies, time controls, openings and line classification.

const test = require('node:test');
const assert = require('node:assert/strict');
const { eloStats, eloFromScore, newTally, addGame, formatTable } = require('../lib/summary');
const { parseArgs, parseTimeControl } = require('../lib/options');
const { makeRandom } = require('../lib/openings');
const { classify } = require('../lib/protocol');
const { levelCommand } = require('../lib/game');
const { parseFeatures } = require('../lib/engine');

test('Elo from a score', () => {
  assert.equal(eloFromScore(0.5), 0);
  assert.ok(Math.abs(eloFromScore(0.75) - 190.85) < 0.01);
  assert.equal(eloFromScore(1), Infinity);
  assert.equal(eloFromScore(0), -Infinity);
});

test('Elo margin from the spread of game scores', () => {
  const s = eloStats({ wins: 30, draws: 20, losses: 10 });
  assert.ok(Math.abs(s.score - 2 / 3) < 1e-12);
  assert.ok(Math.abs(s.elo - 120.4) < 0.1);
  // stdev of the mean: sqrt(((30*(1/3)^2 + 20*(1/6)^2 + 10*(2/3)^2) / 60) / 60)
  const sd = Math.sqrt(((30 * (1 / 3) ** 2 + 20 * (1 / 6) ** 2 + 10 * (2 / 3) ** 2) / 60) / 60);
  const expected = (eloFromScore(2 / 3 + 1.959964 * sd) - eloFromScore(2 / 3 - 1.959964 * sd)) / 2;
  assert.ok(Math.abs(s.margin - expected) < 1e-9);
  assert.ok(s.margin > 70 && s.margin < 90, String(s.margin));
  assert.ok(Number.isNaN(eloStats({ wins: 0, draws: 0, losses: 0 }).elo));
});

test('tallies count from the first engine\'s side', () => {
  const t = newTally();
  const faults = { engine1: { illegal: 0, protocol: 1, crash: 0, time: 0 }, engine2: { illegal: 1, protocol: 0, crash: 0, time: 2 } };
  addGame(t, { result: '1-0', faults }, true);
  addGame(t, { result: '1-0', faults }, false);
  addGame(t, { result: '1/2-1/2', faults }, false);
  addGame(t, { result: '*', faults }, false);
  assert.deepEqual([t.games, t.wins, t.draws, t.losses], [3, 1, 1, 1]);
  assert.deepEqual(t.faults.engine1, { illegal: 0, protocol: 4, crash: 0, time: 0 });
  assert.deepEqual(t.faults.engine2, { illegal: 4, protocol: 0, crash: 0, time: 8 });
  const table = formatTable([{ label: 'normal', tally: t }], { engine1: 'A', engine2: 'B' });
  assert.match(table, /normal\s+3\s+1\s+1\s+1\s+50\.0%\s+\+0/);
  assert.match(table, /0\/4\/0\/0\s+4\/0\/0\/8$/);
});

test('time controls', () => {
  assert.deepEqual(parseTimeControl('40/10+0.1'), { moves: 40, base: 10, inc: 0.1 });
  assert.deepEqual(parseTimeControl('10+0.1'), { moves: 0, base: 10, inc: 0.1 });
  assert.deepEqual(parseTimeControl('1:30'), { moves: 0, base: 90, inc: 0 });
  assert.throws(() => parseTimeControl('fast'));
  assert.equal(levelCommand({ moves: 40, base: 10, inc: 0.1 }), 'level 40 0:10 0.1');
  assert.equal(levelCommand({ moves: 0, base: 90, inc: 0 }), 'level 0 1:30 0');
  const o = parseArgs(['--engine1', 'a', '--engine2', 'b', '--base', '5', '--inc', '0.05', '--variants', 'normal,seirawan']);
  assert.deepEqual(o.tc, { moves: 0, base: 5, inc: 0.05 });
  assert.deepEqual(o.variants, ['normal', 'seirawan']);
  assert.deepEqual(parseArgs(['--engine1=a', '--engine2=b', '--st', '1']).tc, { st: 1 });
  assert.throws(() => parseArgs(['--engine1', 'a']));
  assert.throws(() => parseArgs(['--engine1', 'a', '--engine2', 'b', '--games', 'x']));
});

test('the opening generator is deterministic', () => {
  const a = makeRandom(42), b = makeRandom(42), c = makeRandom(43);
  const sa = Array.from({ length: 5 }, a), sb = Array.from({ length: 5 }, b), sc = Array.from({ length: 5 }, c);
  assert.deepEqual(sa, sb);
  assert.notDeepEqual(sa, sc);
  for (const x of sa) assert.ok(x >= 0 && x < 1);
});

test('engine lines', () => {
  assert.deepEqual(classify('move e2e4 '), { type: 'move', text: 'e2e4' });
  assert.deepEqual(classify('move O-O'), { type: 'move', text: 'O-O' });
  assert.equal(classify('  9   -1    21    128089    1. Nf3   Nc6').type, 'thinking');
  assert.equal(classify(' 7    -79       17     289525 b1c3 a8c6').score, -79);
  assert.equal(classify('1 151 0 28 1 7000 0\t e2e3').depth, 1);
  assert.deepEqual(classify('Illegal move: e2e5'), { type: 'illegal', reason: '', text: 'e2e5' });
  assert.deepEqual(classify('Illegal move (no such piece): e2e5'), { type: 'illegal', reason: 'no such piece', text: 'e2e5' });
  assert.deepEqual(classify('Error (unknown command): post'), { type: 'error', reason: 'unknown command', text: 'post' });
  assert.deepEqual(classify('1-0 {White mates}'), { type: 'result', result: '1-0', comment: 'White mates' });
  assert.deepEqual(classify('1/2-1/2 {Draw by repetition rule}'), { type: 'result', result: '1/2-1/2', comment: 'Draw by repetition rule' });
  assert.equal(classify('resign').type, 'resign');
  assert.equal(classify('telluser hello').type, 'info');
  assert.equal(classify('#[-]>').type, 'info');
  assert.equal(classify('feature done=1').type, 'feature');
});

test('feature lines', () => {
  assert.deepEqual(parseFeatures('setboard=1 myname="Tolvaren 83" variants="normal,spartan" done=0'), {
    setboard: 1,
    myname: 'Tolvaren 83',
    variants: 'normal,spartan',
    done: 0,
  });
});

test('options of the sequential test and the openings files', () => {
  const base = ['--engine1', 'a', '--engine2', 'b'];
  const o = parseArgs([...base, '--sprt', '0,5', '--max-games', '100', '--openings-dir', 'dir', '--shuffle']);
  assert.deepEqual(o.sprt, { elo0: 0, elo1: 5, alpha: 0.05, beta: 0.05 });
  assert.deepEqual([o.maxGames, o.openingsDir, o.shuffle, o.openings], [100, 'dir', true, null]);
  assert.equal(parseArgs(base).sprt, null);
  for (const [args, message] of [
    [['--sprt', '5,0'], /elo1/],
    [['--max-games', '1'], /at least 2/],
    [['--openings', 'f.epd', '--openings-dir', 'd'], /exclude each other/],
    [['--openings', 'f.epd', '--variants', 'normal,spartan'], /one variant/],
  ])
    assert.throws(() => parseArgs([...base, ...args]), message);
});
