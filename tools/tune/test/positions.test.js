'use strict';
// PGN to tuner positions: which positions are kept, and the result each line carries.

const test = require('node:test');
const assert = require('node:assert');
const path = require('path');

const { loadRules } = require(path.join(__dirname, '..', '..', 'match', 'lib', 'referee'));
const { splitGames, gamePositions } = require(path.join(__dirname, '..', 'pgn-to-positions'));

const PGN = `[Event "a"]
[Result "1-0"]
[Variant "Standard"]

1. e4 {opening} f5 {opening} 2. Qh5+ {+0.30/5 0.10s} g6 {-0.30/5 0.10s} 3. Qe2
{+0.20/5 0.10s} fxe4 {-0.20/5 0.10s} 4. Qxe4 {+0.40/5 0.10s} Nf6 {-1000.03/5 0.10s}
{White wins} 1-0

[Event "b"]
[Result "*"]
[Variant "Standard"]

1. e4 {opening} e5 {opening} 2. Nf3 {+0.1/5 0.1s} *

[Event "c"]
[Result "0-1"]
[Variant "berolina"]
[SetUp "1"]
[FEN "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"]

1. Nf3 {opening} Nf6 {+0.1/5 0.1s} 0-1
`;

test('positions after the opening, not in check nor with a mate seen, keep White\'s result', async () => {
  const lib = await loadRules();
  const games = splitGames(PGN);
  assert.strictEqual(games.length, 3);
  const lines = gamePositions(lib, games[0], 'normal', 0);
  // Kept: before 2. Qh5+, 3. Qe2 and 4. Qxe4 (White to move) and before fxe4 (Black).
  // Left out: the opening, Black in check after Qh5+, and where Black saw a mate.
  assert.deepStrictEqual(
    lines.map((l) => l.split(' ').slice(0, 2).join(' ')),
    ['rnbqkbnr/ppppp1pp/8/5p2/4P3/8/PPPP1PPP/RNBQKBNR w', 'rnbqkbnr/ppppp2p/6p1/5p1Q/4P3/8/PPPP1PPP/RNB1KBNR w', 'rnbqkbnr/ppppp2p/6p1/5p2/4P3/8/PPPPQPPP/RNB1KBNR b',
      'rnbqkbnr/ppppp2p/6p1/8/4p3/8/PPPPQPPP/RNB1KBNR w'],
  );
  for (const line of lines) assert.match(line, /\|1-0$/);
  // --skip counts plies after the opening.
  assert.strictEqual(gamePositions(lib, games[0], 'normal', 2).length, 3);
});

test('undecided games and games of another variant give no positions', async () => {
  const lib = await loadRules();
  const games = splitGames(PGN);
  assert.deepStrictEqual(gamePositions(lib, games[1], 'normal', 0), []);
  assert.deepStrictEqual(gamePositions(lib, games[2], 'normal', 0), []);
  const berolina = gamePositions(lib, games[2], 'berolina', 0);
  assert.strictEqual(berolina.length, 1);
  assert.match(berolina[0], / b KQkq - 1 1\|0-1$/);
});
