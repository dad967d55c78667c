'use strict';
// The UCI driver: reading what a UCI engine writes, and whole matches against the
// make-believe UCI engine (test/fake-uci-engine.js) through match.js: what it is sent,
// each kind of misbehaviour charged as a fault without hanging, and games it does not
// offer left out before they start.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { parseOption, classifyUci } = require('../lib/uci-engine');
const { parseArgs } = require('../lib/options');

const MATCH = path.join(__dirname, '..', 'match.js');
const FAKE_UCI = path.join(__dirname, 'fake-uci-engine.js');
const FAKE_XBOARD = path.join(__dirname, 'fake-engine.js');

// match.js with the make-believe UCI engine first (in `mode`) and the make-believe xboard
// engine second; the output, the PGN and the log of every line.
function match(mode, extra = [], games = 1) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'uci-test-'));
  const pgn = path.join(dir, 'games.pgn');
  const log = path.join(dir, 'engines.log');
  const args = [
    MATCH,
    '--engine1', process.execPath, '--engine1-arg', FAKE_UCI, '--engine1-arg', mode, '--engine1-protocol', 'uci',
    '--engine2', process.execPath, '--engine2-arg', FAKE_XBOARD, '--engine2-arg', 'random', '--engine2-name', 'Xboard',
    '--games', String(games), '--base', '2', '--inc', '0', '--max-plies', '24', '--handshake-timeout', '10', '--ping-timeout', '10',
    '--pgn', pgn, '--log', log, ...extra,
  ];
  const r = spawnSync(process.execPath, args, { encoding: 'utf8', timeout: 120000 });
  const read = (f) => (fs.existsSync(f) ? fs.readFileSync(f, 'utf8') : '');
  const result = { status: r.status, out: r.stdout + r.stderr, pgn: read(pgn), log: read(log) };
  fs.rmSync(dir, { recursive: true, force: true });
  return result;
}

// The row of the table for a variant: [variant, games, W, D, L, ..., faults1, faults2].
function row(out, variant) {
  const line = out.split('\n').find((l) => l.startsWith(`${variant} `));
  assert.ok(line, out);
  return line.trim().split(/\s+/);
}

// What the runner sent to the first engine in game `n`, in order.
function sentTo(log, n) {
  return log
    .split('\n')
    .map((l) => new RegExp(`^[\\d.]+ \\[${n}\\] engine1 << (.*)$`).exec(l))
    .filter(Boolean)
    .map((m) => m[1]);
}

test('UCI lines: options, search output, bestmove', () => {
  assert.deepEqual(parseOption('option name UCI_Variant type combo default chess var chess var 3check var seirawan'), {
    name: 'UCI_Variant', type: 'combo', default: 'chess', min: null, max: null, vars: ['chess', '3check', 'seirawan'],
  });
  assert.deepEqual(parseOption('option name Move Overhead type spin default 10 min 0 max 5000'), {
    name: 'Move Overhead', type: 'spin', default: '10', min: 0, max: 5000, vars: [],
  });
  assert.equal(parseOption('option name Debug Log File type string default ').default, '');
  assert.equal(parseOption('option name Clear Hash type button').name, 'Clear Hash');

  for (const [line, expected] of [
    ['bestmove e2e4 ponder e7e5', { type: 'move', text: 'e2e4', ponder: 'e7e5' }],
    ['bestmove g1f3h', { type: 'move', text: 'g1f3h', ponder: null }],
    ['bestmove (none)', { type: 'move', text: '(none)', ponder: null }],
    ['bestmove', { type: 'move', text: '', ponder: null }],
    ['info depth 12 seldepth 18 multipv 1 score cp -35 nodes 91234 nps 400000 time 228 pv e7e5 g1f3',
      { type: 'thinking', depth: 12, score: -35, mate: null, nodes: 91234, centiseconds: 23, pv: 'e7e5 g1f3' }],
    ['info depth 9 score mate -2 nodes 10 time 1 pv h7h6 d1h5',
      { type: 'thinking', depth: 9, score: null, mate: -2, nodes: 10, centiseconds: 0, pv: 'h7h6 d1h5' }],
    ['info depth 7 score cp 30 lowerbound nodes 500 pv d2d4',
      { type: 'thinking', depth: 7, score: 30, mate: null, nodes: 500, centiseconds: null, pv: 'd2d4' }],
    ['info depth 7 multipv 2 score cp 10 pv c2c4', { type: 'info' }],
    ['info depth 7 currmove e2e4 currmovenumber 1', { type: 'info' }],
    ['info string score cp 500 is not a score', { type: 'info', text: 'score cp 500 is not a score' }],
    ['readyok', { type: 'pong' }],
    ['Unknown command: ucinewgame', { type: 'error', reason: 'unknown command', text: 'ucinewgame' }],
    ["Unknown command: 'go ponder'. Type help for more information.", { type: 'error', reason: 'unknown command', text: 'go ponder' }],
    ['id name Something', { type: 'other' }],
  ])
    assert.deepEqual(classifyUci(line), expected, line);
});

test('the command line: protocols and engine options', () => {
  const base = ['--engine1', 'a', '--engine2', 'b'];
  const o = parseArgs([...base, '--engine2-protocol', 'uci', '--engine2-option', 'Hash=64', '--engine2-option=Skill Level=5', '--engine1-option', 'Clear Hash']);
  assert.deepEqual([o.engine1Protocol, o.engine2Protocol], ['xboard', 'uci']);
  assert.deepEqual(o.engine2Options, ['Hash=64', 'Skill Level=5']);
  assert.deepEqual(o.engine1Options, ['Clear Hash']);
  assert.throws(() => parseArgs([...base, '--engine1-protocol', 'usi']), /xboard or uci/);
  assert.throws(() => parseArgs([...base, '--engine1-option', '=5']), /NAME=VALUE/);
});

test('a UCI engine plays fair: what it is sent, its scores in the PGN', () => {
  // From the start with random plies, at 3 moves in 2 seconds, with options.
  let r = match('random', ['--variants', 'normal', '--tc', '3/2', '--memory', '48', '--engine1-option', 'Move Overhead=50', '--engine1-option', 'Clear Hash'], 2);
  assert.equal(r.status, 0, r.out);
  assert.deepEqual(row(r.out, 'normal').slice(1, 2).concat(row(r.out, 'normal').slice(8)), ['2', '0/0/0/0', '0/0/0/0']);
  const first = sentTo(r.log, 1);
  assert.deepEqual(first.slice(0, 7), [
    'uci',
    'setoption name UCI_Variant value chess',
    'setoption name Hash value 48',
    'setoption name Move Overhead value 50',
    'setoption name Clear Hash',
    'ucinewgame',
    'isready',
  ]);
  assert.match(first[7], /^position startpos moves g1f3 h7h6 e2e3 a7a5$/);
  // White has made 2 moves of the opening: 1 to go in the session, then 3 each time.
  const gos = first.filter((l) => l.startsWith('go '));
  assert.match(gos[0], /^go wtime 2000 btime 2000 winc 0 binc 0 movestogo 1$/);
  assert.deepEqual(gos.slice(0, 7).map((g) => Number(/movestogo (\d+)/.exec(g)[1])), [1, 3, 2, 1, 3, 2, 1]);
  // After the session's last move the clock has the base time again.
  assert.ok(Number(/wtime (\d+)/.exec(gos[1])[1]) > 2000, gos[1]);
  // Each position is the one before with the two moves since.
  const positions = first.filter((l) => l.startsWith('position '));
  for (let i = 1; i < positions.length; i++) {
    assert.ok(positions[i].startsWith(`${positions[i - 1]} `), positions[i]);
    assert.equal(positions[i].split(' ').length, positions[i - 1].split(' ').length + 2);
  }
  assert.equal(first.at(-1), 'quit');
  // Black in game 2: its first position has White's reply in it.
  assert.match(sentTo(r.log, 2).find((l) => l.startsWith('position ')), /^position startpos moves g1f3 h7h6 e2e3 a7a5 \S+$/);
  // The last scored line before each bestmove: cp 17 after odd moves, mate -3 after even.
  const timed = [...r.pgn.split('[Round "2"]')[0].matchAll(/\{([^}]*)\}/g)].map((m) => m[1]).filter((c) => /s$/.test(c));
  const scores = timed.filter((c, i) => i % 2 === 0).map((c) => c.split(' ')[0]);
  assert.deepEqual(scores.slice(0, 4), ['+0.17/2', '-M3/2', '+0.17/2', '-M3/2']);

  // From a Seirawan position with the hand in brackets and gating rights in the castling field.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'uci-openings-'));
  const fen = 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR[HEhe] b KQBCDFGkqbcdfg - 0 1';
  fs.writeFileSync(path.join(dir, 'seirawan.epd'), `${fen}\n`);
  try {
    r = match('random', ['--variants', 'seirawan', '--openings', path.join(dir, 'seirawan.epd')], 2);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
  assert.equal(r.status, 0, r.out);
  assert.equal(row(r.out, 'seirawan')[8], '0/0/0/0');
  const black = sentTo(r.log, 1);
  assert.ok(black.includes('setoption name UCI_Variant value seirawan'));
  // The first engine is White in game 1, so Black has moved first.
  assert.match(black.find((l) => l.startsWith('position ')), new RegExp(`^position fen ${fen.replace(/[[\]]/g, '\\$&')} moves \\S+$`));
  assert.ok(sentTo(r.log, 2).includes(`position fen ${fen}`));
});

test('faults of a UCI engine forfeit the game and fail the run, without hanging', () => {
  for (const { mode, cell, text, extra = [] } of [
    { mode: 'none', cell: '1/0/0/0', text: /plays the illegal move "\(none\)" \(bestmove \(none\) with legal moves on the board\)/ },
    { mode: 'illegal', cell: '1/0/0/0', text: /plays the illegal move "a1a1" in rnbqkbnr/ },
    { mode: 'silent', cell: '0/0/0/1', text: /forfeits on time \(no move after 2\.00 s/ },
    { mode: 'crash', cell: '0/0/1/0', text: /has crashed while thinking \(exit status 3\)/ },
    { mode: 'noreadyok', cell: '0/1/0/0', text: /does not answer with "readyok" within 3000 ms/, extra: ['--ping-timeout', '3'] },
    { mode: 'nouciok', cell: '0/1/0/0', text: /does not answer with "uciok" within 3000 ms/, extra: ['--handshake-timeout', '3'] },
  ]) {
    const r = match(mode, extra);
    assert.equal(r.status, 1, `${mode}: ${r.out}`);
    assert.deepEqual(row(r.out, 'normal').slice(1, 5), ['1', '0', '0', '1'], `${mode}: ${r.out}`);
    assert.equal(row(r.out, 'normal')[8], cell, `${mode}: ${r.out}`);
    assert.match(r.out, text, mode);
    if (mode === 'silent') assert.ok(sentTo(r.log, 1).includes('stop'), 'a search still running at the end is stopped');
  }
});

test('before the games: a game missing from UCI_Variant, an unknown option, no UCI at all', () => {
  // The opponent lacks it: skipped with what it offers, not a fault of the first engine.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'uci-variants-'));
  const pgn = path.join(dir, 'games.pgn');
  let r = spawnSync(process.execPath, [
    MATCH,
    '--engine1', process.execPath, '--engine1-arg', FAKE_XBOARD, '--engine1-arg', 'random',
    '--engine2', process.execPath, '--engine2-arg', FAKE_UCI, '--engine2-arg', 'twogames', '--engine2-protocol', 'uci',
    '--variants', 'normal,spartan,seirawan', '--games', '1', '--base', '2', '--max-plies', '10', '--pgn', pgn,
  ], { encoding: 'utf8', timeout: 120000 });
  const games = fs.existsSync(pgn) ? fs.readFileSync(pgn, 'utf8') : '';
  fs.rmSync(dir, { recursive: true, force: true });
  assert.equal(r.status, 0, r.stdout + r.stderr);
  assert.match(r.stdout, /skipping spartan: Fake UCI does not offer the variant "spartan" \(option UCI_Variant: chess seirawan\)/);
  assert.match(r.stdout, /: 2 games \(normal, seirawan\)/);
  assert.doesNotMatch(games, /spartan/);

  // The first engine lacks it: the run fails. Without UCI_Variant an engine plays chess only.
  r = match('chessonly', ['--variants', 'seirawan,normal']);
  assert.equal(r.status, 1, r.out);
  assert.match(r.out, /skipping seirawan: Fake UCI does not offer the variant "seirawan" \(no option UCI_Variant\)/);
  assert.match(r.out, /FAIL:\n {2}Fake UCI does not offer the variant "seirawan"/);
  assert.equal(row(r.out, 'normal')[1], '1');
  assert.doesNotMatch(r.log, /UCI_Variant value/);

  // An option it does not have stops the run before any game.
  r = match('random', ['--engine1-option', 'Hsah=64']);
  assert.equal(r.status, 2, r.out);
  assert.match(r.out, /Fake UCI has no option "Hsah" \(.* lists: Hash, Clear Hash, Move Overhead, UCI_Variant\)/);

  // An xboard engine taken for a UCI one answers "uci" with an error: no waiting for uciok.
  r = spawnSync(process.execPath, [
    MATCH, '--engine1', process.execPath, '--engine1-arg', FAKE_XBOARD, '--engine1-protocol', 'uci',
    '--engine2', process.execPath, '--engine2-arg', FAKE_XBOARD, '--handshake-timeout', '60',
  ], { encoding: 'utf8', timeout: 30000 });
  assert.equal(r.status, 2, r.stdout + r.stderr);
  assert.match(r.stderr, /node does not speak UCI: it answers with "Illegal move: uci"/);
});
