'use strict';
// The clock replay behind clock-report.js: the control's periods, the increment, games
// that start from a position late in the game, and fixed time per move.

const test = require('node:test');
const assert = require('node:assert/strict');
const { parseTimeControl, parseGames, replayClock, report } = require('../clock-report');

const GAME = (tc, fen, moves) => `[Event "e"]
[Round "1"]
[White "A"]
[Black "B"]
[TimeControl "${tc}"]
${fen ? `[SetUp "1"]\n[FEN "${fen}"]\n` : ''}
${moves} 1-0
`;

test('time controls are read as the runner writes them', () => {
  assert.deepEqual(parseTimeControl('40/60'), { moves: 40, base: 60, inc: 0 });
  assert.deepEqual(parseTimeControl('1+0.01'), { moves: 0, base: 1, inc: 0.01 });
  assert.deepEqual(parseTimeControl('1/move'), { st: 1 });
  assert.equal(parseTimeControl('x'), null);
});

test('moves are numbered from the start position, also when Black moves first', () => {
  const [game] = parseGames(GAME('10', '8/8/8/8/8/8/8/K6k b - - 0 39', '39... Kg2 {+0.00/5 1.50s} 40. Kb2 {+0.10/4 2.00s}'));
  assert.deepEqual(game.moves, [
    { colour: 'b', moveNumber: 39, seconds: 1.5 },
    { colour: 'w', moveNumber: 40, seconds: 2 },
  ]);
});

test('the opening\'s moves count, and the closing comment is not a move', () => {
  const [game] = parseGames(GAME('40/60', '', '1. e4 {opening} e5 {opening} 2. Nf3 {+0.10/9 1.25s} Nc6 {-0.10/9 2.5s} {White mates (0.5s)}'));
  assert.deepEqual(game.moves, [
    { colour: 'w', moveNumber: 2, seconds: 1.25 },
    { colour: 'b', moveNumber: 2, seconds: 2.5 },
  ]);
});

test('the clock refills at the end of each period and gains the increment', () => {
  const moves = [39, 40, 41].map((moveNumber) => ({ colour: 'w', moveNumber, seconds: 1 }));
  const periods = replayClock({ moves: 40, base: 60, inc: 0 }, moves, 'w');
  assert.deepEqual(periods.map((m) => m.clock), [59, 118, 117]);
  const increment = replayClock({ moves: 0, base: 10, inc: 0.5 }, moves, 'w');
  assert.deepEqual(increment.map((m) => m.clock), [9.5, 9, 8.5]);
});

test('the report gives the clock at move 20 and the least clock of the named engine', () => {
  const moves = [];
  for (let n = 1; n <= 21; n++) moves.push(`${n}. a3 {+0.00/5 0.40s} a6 {+0.00/5 0.10s}`);
  const text = report(parseGames(GAME('10', '', moves.join(' '))), 'A');
  assert.match(text, /A at 10: 1 games, 21 moves/);
  assert.match(text, /clock left after move 20: mean 2\.00 s/);
  assert.match(text, /least clock left in any game: 1\.600 s \(game 1, after move 21\)/);
  assert.match(report(parseGames(GAME('10', '', moves.join(' '))), 'B'), /after move 20: mean 8\.00 s/);
});
