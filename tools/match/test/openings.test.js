'use strict';
// Openings files: the committed start positions are positions of their game that go on,
// each once; reading skips comments, shuffles by the seed and names a bad line.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { loadRules, Referee } = require('../lib/referee');
const { readOpenings, parseOpenings } = require('../lib/openings');

const DIR = path.join(__dirname, '..', 'openings');

test('the committed openings: valid, unfinished, different', async () => {
  const lib = await loadRules();
  for (const variant of ['normal', 'spartan', 'seirawan', 'berolina']) {
    const fens = readOpenings(lib, path.join(DIR, `${variant}.epd`), variant);
    assert.ok(fens.length >= 100, `${variant}: ${fens.length} positions`);
    const keys = new Set(fens.map((f) => f.split(' ').slice(0, 4).join(' ')));
    assert.equal(keys.size, fens.length, `${variant}: a position twice`);
    for (const fen of fens) {
      const referee = new Referee(lib, variant, fen);
      try {
        assert.equal(referee.fen(), fen, `${variant}: the referee reads ${fen} differently`);
        assert.equal(referee.outcome(), null, `${variant}: ${fen} is over`);
      } finally {
        referee.close();
      }
    }
  }
});

test('reading a file: comments, shuffling by seed, errors', async () => {
  const lib = await loadRules();
  const fens = [
    'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1',
    'rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2',
    'rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2',
    'r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3',
    'r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3',
  ];
  assert.deepEqual(parseOpenings(lib, `; head\n\n${fens[0]} ; e4\n  ${fens[1]}  \r\n;${fens[2]}\n`, 'normal'), fens.slice(0, 2));

  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'openings-'));
  try {
    const file = path.join(dir, 'normal.epd');
    fs.writeFileSync(file, fens.join('\n'));
    assert.deepEqual(readOpenings(lib, file, 'normal'), fens);
    const a = readOpenings(lib, file, 'normal', 1);
    assert.deepEqual(readOpenings(lib, file, 'normal', 1), a);
    assert.deepEqual([...a].sort(), [...fens].sort());
    const orders = new Set([1, 2, 3, 4, 5].map((seed) => readOpenings(lib, file, 'normal', seed).join('|')));
    assert.ok(orders.size > 1, 'the seed changes the order');

    fs.writeFileSync(file, '; nothing\n');
    assert.throws(() => readOpenings(lib, file, 'normal'), /no positions/);
    assert.throws(() => readOpenings(lib, path.join(dir, 'none.epd'), 'normal'), /cannot read/);
    // A Spartan position is no position of normal chess.
    assert.throws(() => parseOpenings(lib, `${fens[0]}\nlgkcckwl/hhhhhhhh/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1\n`, 'normal', 'x.epd'), /x\.epd:2: not a normal position/);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('Chess960 start positions by number, and one drawn per opening from the seed', () => {
  const { chess960BackRank, chess960Fen } = require('../lib/chess960');
  const { chess960Start } = require('../lib/openings');
  for (const [n, rank] of [[0, 'BBQNNRKR'], [1, 'BQNBNRKR'], [518, 'RNBQKBNR'], [959, 'RKRNNQBB']]) assert.equal(chess960BackRank(n), rank);
  assert.throws(() => chess960BackRank(960), /no Chess960 start position 960/);
  assert.equal(chess960Fen(518), 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1');
  const starts = Array.from({ length: 50 }, (_, i) => chess960Start(7, i));
  assert.deepEqual(starts, Array.from({ length: 50 }, (_, i) => chess960Start(7, i)));
  for (const n of starts) assert.ok(Number.isInteger(n) && n >= 0 && n < 960, String(n));
  assert.ok(new Set(starts).size > 40, starts.join(' '));
});
