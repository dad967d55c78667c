'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { parseArgs, planChunks, tallyPgn, chunkDone } = require('../strength-table');

test('rows, in the order given, are cut into chunks of distinct seeds that cover their games', () => {
  const o = parseArgs(['--dir', '/tmp/x', '--rows', 'fairy-stockfish,phalanx', '--games', '50', '--chunk', '20']);
  const chunks = planChunks(o);
  assert.deepStrictEqual(
    chunks.map((c) => [c.stem, c.games, c.seed]),
    [
      ['fairy-stockfish-normal-1', 20, 7], ['fairy-stockfish-normal-2', 20, 8], ['fairy-stockfish-normal-3', 10, 9],
      ['fairy-stockfish-seirawan-1', 20, 7], ['fairy-stockfish-seirawan-2', 20, 8], ['fairy-stockfish-seirawan-3', 10, 9],
      ['phalanx-normal-1', 20, 7], ['phalanx-normal-2', 20, 8], ['phalanx-normal-3', 10, 9],
    ],
  );
});

test('--variants keeps each chosen row to the games it names', () => {
  const o = parseArgs(['--dir', '/tmp/x', '--rows', 'fairy-stockfish-wasm,phalanx,sjaakii', '--variants', 'berolina,seirawan', '--games', '20']);
  assert.deepStrictEqual(
    planChunks(o).map((c) => [c.stem, c.seed]),
    [['fairy-stockfish-wasm-berolina-1', 7], ['sjaakii-seirawan-1', 7], ['sjaakii-berolina-1', 7]],
  );
});

test('bad options are refused', () => {
  for (const argv of [[], ['--dir', 'd', '--rows', 'nobody'], ['--dir', 'd', '--variants', 'chess960'], ['--dir', 'd', '--chunk', '3'], ['--dir', 'd', '--games', '0'], ['--dir']])
    assert.throws(() => parseArgs(argv), undefined, argv.join(' '));
});

test('only a chunk whose match gave its verdict counts as played', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'table-'));
  const chunk = { stem: 'phalanx-normal-1' };
  assert.strictEqual(chunkDone(dir, chunk), false);
  fs.writeFileSync(path.join(dir, 'phalanx-normal-1.log'), 'game 1/20 normal ...\n');
  assert.strictEqual(chunkDone(dir, chunk), false, 'a match stopped halfway');
  fs.appendFileSync(path.join(dir, 'phalanx-normal-1.log'), '\nPGN: x\n\nOK: no illegal moves\n');
  assert.strictEqual(chunkDone(dir, chunk), true);
  fs.rmSync(dir, { recursive: true });
});

test('results are counted from our side whichever colour we had, faults by who lost', () => {
  const game = (white, black, result, termination = 'normal') =>
    `[Event "m"]\n[White "${white}"]\n[Black "${black}"]\n[Result "${result}"]\n[Termination "${termination}"]\n\n1. e4 ${result}\n`;
  const pgn = [
    game('Tolvaren 83', 'Phalanx XXV', '1-0'),
    game('Phalanx XXV', 'Tolvaren 83', '1-0'),
    game('Phalanx XXV', 'Tolvaren 83', '0-1', 'time forfeit'),
    game('Tolvaren 83', 'Phalanx XXV', '1/2-1/2'),
    game('Tolvaren 83', 'Phalanx XXV', '0-1', 'rules infraction'),
    game('Tolvaren 83', 'Phalanx XXV', '*', 'unterminated'),
  ].join('\n');
  assert.deepStrictEqual(tallyPgn(pgn), { wins: 2, draws: 1, losses: 2, ourFaults: 1, theirFaults: 1 });
});
