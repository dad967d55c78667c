'use strict';
// The runner end to end against the make-believe engine: each kind of misbehaviour is
// caught, charged to the right engine, and decides the exit status.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');

const MATCH = path.join(__dirname, '..', 'match.js');
const FAKE = path.join(__dirname, 'fake-engine.js');

function match(mode1, mode2, extra = [], games = 2) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'match-test-'));
  const pgn = path.join(dir, 'games.pgn');
  const args = [
    MATCH,
    '--engine1', process.execPath, '--engine1-arg', FAKE, '--engine1-arg', mode1, '--engine1-name', 'First',
    '--engine2', process.execPath, '--engine2-arg', FAKE, '--engine2-arg', mode2, '--engine2-name', 'Second',
    '--games', String(games), '--base', '2', '--inc', '0', '--max-plies', '24', '--handshake-timeout', '10', '--ping-timeout', '10',
    '--pgn', pgn, ...extra,
  ];
  const r = spawnSync(process.execPath, args, { encoding: 'utf8', timeout: 120000 });
  const text = fs.existsSync(pgn) ? fs.readFileSync(pgn, 'utf8') : '';
  fs.rmSync(dir, { recursive: true, force: true });
  return { status: r.status, out: r.stdout + r.stderr, pgn: text };
}

// The row of the table for a variant: [games, W, D, L, ..., faults1, faults2].
function row(out, variant) {
  const line = out.split('\n').find((l) => l.startsWith(`${variant} `));
  assert.ok(line, out);
  return line.trim().split(/\s+/);
}

test('fair play: every game reaches the referee\'s end, exit status 0', () => {
  const r = match('castle-text', 'random', ['--variants', 'normal,seirawan']);
  assert.equal(r.status, 0, r.out);
  assert.match(r.out, /OK: no illegal moves/);
  for (const v of ['normal', 'seirawan']) {
    const cells = row(r.out, v);
    assert.equal(cells[1], '2');
    assert.equal(cells[8], '0/0/0/0');
    assert.equal(cells[9], '0/0/0/0');
  }
  assert.equal((r.pgn.match(/\[Variant "seirawan"\]/g) || []).length, 2);
  assert.equal((r.pgn.match(/\[Variant "Standard"\]/g) || []).length, 2);
  assert.match(r.pgn, /\[Termination "adjudication"\]/);
  assert.match(r.pgn, /\{Draw by move cap \(24 plies\)\} 1\/2-1\/2/);
});

test('an illegal move forfeits and fails the run', () => {
  const r = match('illegal', 'random');
  assert.equal(r.status, 1);
  assert.deepEqual(row(r.out, 'normal').slice(1, 5), ['2', '0', '0', '2']);
  assert.equal(row(r.out, 'normal')[8], '2/0/0/0');
  assert.match(r.out, /plays the illegal move "a1a1"/);
  assert.match(r.out, /FAIL:\n {2}First has 2 illegal move\(s\)/);
});

test('the opponent\'s faults are counted but do not fail the run', () => {
  const r = match('random', 'reject', [], 1);
  assert.equal(r.status, 0, r.out);
  assert.deepEqual(row(r.out, 'normal').slice(1, 5), ['1', '1', '0', '0']);
  assert.equal(row(r.out, 'normal')[9], '1/0/0/0');
  assert.match(r.out, /rejects the legal move/);
});

test('crashes, time forfeits and false claims', () => {
  let r = match('crash', 'random', [], 1);
  assert.equal(r.status, 1);
  assert.equal(row(r.out, 'normal')[8], '0/0/1/0');
  assert.match(r.out, /First has 1 crash/);
  r = match('slow', 'random', [], 1);
  assert.equal(r.status, 1);
  assert.equal(row(r.out, 'normal')[8], '0/0/0/1');
  assert.match(r.pgn, /\[Termination "time forfeit"\]/);
  r = match('falseclaim', 'random', [], 1);
  assert.equal(r.status, 1);
  assert.equal(row(r.out, 'normal')[8], '0/1/0/0');
  assert.match(r.out, /makes a false claim/);
  // The process is gone at once, its output pipe only later: the crash still counts.
  r = match('quitcrash', 'random', [], 1);
  assert.equal(r.status, 1, r.out);
  assert.equal(row(r.out, 'normal')[8], '0/0/1/0');
  assert.match(r.out, /First crashed on leaving \(killed by SIGABRT\)/);
});

test('silence on ping is a protocol error; a resignation is not', () => {
  let r = match('noping', 'random', ['--ping-timeout', '6'], 1);
  assert.equal(r.status, 1);
  assert.equal(row(r.out, 'normal')[8], '0/1/0/0');
  r = match('resign', 'random', [], 1);
  assert.equal(r.status, 0, r.out);
  assert.deepEqual(row(r.out, 'normal').slice(1, 5), ['1', '0', '0', '1']);
  assert.match(r.pgn, /\{White resigns\} 0-1/);
});

test('--sprt plays pairs until a bound is crossed and reports the verdict', () => {
  // The second engine resigns every game: two pairs of 2 points settle it.
  let r = match('random', 'resign', ['--sprt', '0,5', '--max-games', '40', '--sprt-min-pairs', '2']);
  assert.equal(r.status, 0, r.out);
  assert.match(r.out, /pair 1 normal: 2\/2, W-D-L 2-0-0, LLR /);
  assert.match(r.out, /pair 2 normal: 2\/2, W-D-L 4-0-0, LLR [\d.]+ \(-2\.94, 2\.94\), Elo \+\d+ .*: H1 accepted/);
  assert.doesNotMatch(r.out, /pair 3/);
  assert.match(r.out, /LLR [\d.]+ \(bounds -2\.94, 2\.94\): H1 accepted/);
  assert.match(r.out, /games 4, W-D-L 4-0-0, pairs 2 \(0\/0\.5\/1\/1\.5\/2 points: 0 0 0 0 2\)/);
  assert.equal((r.pgn.match(/\[Result/g) || []).length, 4);

  r = match('resign', 'random', ['--sprt', '-5,5,0.1,0.1', '--sprt-min-pairs', '1']);
  assert.equal(r.status, 0, r.out);
  assert.match(r.out, /pair 1 normal: 0\/2, W-D-L 0-0-2, .*H0 accepted/);
  assert.match(r.out, /\(bounds -2\.20, 2\.20\): H0 accepted/);

  // Undecided at --max-games (rounded down to whole pairs); the pairs take the variants in turn.
  r = match('random', 'random', ['--sprt', '0,5', '--max-games', '5', '--variants', 'normal,berolina']);
  assert.equal(r.status, 0, r.out);
  assert.match(r.out, /pair 1 normal: 1\/2/);
  assert.match(r.out, /pair 2 berolina: 1\/2/);
  assert.match(r.out, /: inconclusive\n/);
  assert.match(r.out, /games 4, W-D-L 0-4-0, pairs 2 \(0\/0\.5\/1\/1\.5\/2 points: 0 0 2 0 0\)/);
});

test('openings from a file: each position twice with colours reversed, set up with setboard', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'openings-test-'));
  const fens = [
    'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR[HEhe] b KQBCDFGkqbcdfg - 0 1',
    'r1bqkbnr/pppppppp/2n5/8/8/5N2/PPPPPPPP/RNBQKB1R[EHeh] w KQBCDFkqcdfg - 2 2',
  ];
  fs.writeFileSync(path.join(dir, 'seirawan.epd'), `; two test positions\n${fens[0]} ; after e4\n\n${fens[1]}\n`);
  fs.writeFileSync(path.join(dir, 'bad.epd'), `${fens[0]}\nrnbqkbnr/pppppppp w - - 0 1\n`);
  try {
    let r = match('random', 'random', ['--variants', 'seirawan', '--openings-dir', dir], 6);
    assert.equal(r.status, 0, r.out);
    // Three pairs: the file's two positions, then the first again.
    for (const [fen, times] of [[fens[0], 4], [fens[1], 2]]) {
      assert.equal(r.out.split(`[${fen}]`).length - 1, times, r.out);
      assert.equal(r.pgn.split(`[FEN "${fen}"]`).length - 1, times);
    }
    assert.equal((r.pgn.match(/\[SetUp "1"\]/g) || []).length, 6);
    assert.match(r.pgn, /\n1\.\.\. \S+ \{/); // Black moves first from the first position
    assert.equal(row(r.out, 'seirawan')[8], '0/0/0/0');

    r = match('random', 'random', ['--variants', 'seirawan', '--openings', path.join(dir, 'bad.epd')], 2);
    assert.equal(r.status, 2);
    assert.match(r.out, /bad\.epd:2: not a seirawan position/);
    r = match('random', 'nosetboard', ['--variants', 'seirawan', '--openings', path.join(dir, 'seirawan.epd')], 2);
    assert.equal(r.status, 2);
    assert.match(r.out, /does not accept setboard/);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('xboard options: a check takes true or false as 1 or 0; an option not offered, or a value out of its range, stops the run before any game', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'match-test-'));
  const log = path.join(dir, 'log.txt');
  let r = match('random', 'random', ['--engine1-option', 'style=true', '--engine1-option', 'Depth Limit=7', '--log', log]);
  assert.equal(r.status, 0, r.out);
  const sent = fs.readFileSync(log, 'utf8');
  assert.match(sent, /engine1 << option style=1\n/);
  assert.match(sent, /engine1 << option Depth Limit=7\n/);
  fs.rmSync(dir, { recursive: true, force: true });
  for (const [option, message] of [
    ['Stlye=1', /First has no option "Stlye" \(.* lists: Style, Depth Limit\)/],
    ['Style=maybe', /First cannot take the option "Style=maybe"/],
    ['Depth Limit=100', /First cannot take the option "Depth Limit=100"/],
    ['Depth Limit=x', /First cannot take the option "Depth Limit=x"/],
  ]) {
    r = match('random', 'random', ['--engine1-option', option]);
    assert.equal(r.status, 2, `${option}: ${r.out}`);
    assert.match(r.out, message, option);
    assert.equal(r.pgn, '', option);
  }
});

