'use strict';
// Real games over UCI: Fairy-Stockfish (the Debian package, and the WebAssembly build
// started by fairy-stockfish-wasm.js) against the engine over xboard, one short game in
// each game they both play. Neither side may be charged a fault: the engine's faults
// would be its own, Fairy-Stockfish's would be the UCI driver's.
//
// Needs build/release/tolvaren (or $TOLVAREN_ENGINE); the Debian package's games are
// skipped when /usr/games/fairy-stockfish is not installed.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { UciEngine } = require('../lib/uci-engine');

const ROOT = path.resolve(__dirname, '../../..');
const ENGINE = process.env.TOLVAREN_ENGINE || path.join(ROOT, 'build/release/tolvaren');
const MATCH = path.join(__dirname, '..', 'match.js');
const WASM = path.join(__dirname, '..', 'fairy-stockfish-wasm.js');
const OPENINGS = path.join(__dirname, '..', 'openings');
const DEBIAN = '/usr/games/fairy-stockfish';
const noEngine = !fs.existsSync(ENGINE) && `no engine at ${ENGINE}`;

// The engine (xboard) against a UCI engine, one game per variant at 2 s + 0.02 s.
function match(opponent, variants, extra = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'uci-games-'));
  const log = path.join(dir, 'engines.log');
  const r = spawnSync(process.execPath, [
    MATCH,
    '--engine1', ENGINE,
    ...opponent, '--engine2-protocol', 'uci', '--engine2-name', 'FSF',
    '--variants', variants.join(','), '--games', '1', '--base', '2', '--inc', '0.02', '--max-plies', '60',
    '--tolerance-ms', '500', '--handshake-timeout', '30', '--log', log, ...extra,
  ], { encoding: 'utf8', timeout: 600000 });
  const text = fs.existsSync(log) ? fs.readFileSync(log, 'utf8') : '';
  fs.rmSync(dir, { recursive: true, force: true });
  return { status: r.status, out: r.stdout + r.stderr, log: text };
}

// Every played variant's row: both engines without faults.
function assertClean(t, r, variants) {
  assert.equal(r.status, 0, r.out);
  for (const v of variants) {
    const line = r.out.split('\n').find((l) => l.startsWith(`${v} `));
    assert.ok(line, `${v}: ${r.out}`);
    const cells = line.trim().split(/\s+/);
    assert.equal(cells[1], '1', line);
    assert.deepEqual(cells.slice(-2), ['0/0/0/0', '0/0/0/0'], r.out);
  }
  for (const line of r.out.split('\n').filter((l) => l.startsWith('game '))) t.diagnostic(line);
}

test('the wasm Fairy-Stockfish starts as a UCI engine and lists its games', async (t) => {
  const engine = new UciEngine({ command: process.execPath, args: [WASM], name: 'wasm' }, null);
  engine.start();
  try {
    const hs = await engine.handshake(30000);
    assert.ok(hs.ok, `no uciok (${engine.exitStatus || 'still running'})`);
    assert.match(engine.idName, /Fairy-Stockfish/);
    const ping = await engine.ping(5000);
    assert.ok(ping.ok, 'no readyok within 5 s of uciok');
    const list = engine.variantNames();
    assert.ok(list && list.includes('chess'), String(list));
    for (const v of ['spartan', 'seirawan', 'berolina']) t.diagnostic(`UCI_Variant ${v}: ${list.includes(v) ? 'yes' : 'no'}`);
  } finally {
    await engine.stop(2000);
  }
  assert.ok(engine.exited);
});

test('Fairy-Stockfish (Debian, UCI) against the engine: chess and Seirawan', { skip: noEngine || (!fs.existsSync(DEBIAN) && `no ${DEBIAN}`) }, (t) => {
  const variants = ['normal', 'seirawan'];
  const r = match(['--engine2', DEBIAN], variants);
  assertClean(t, r, variants);
  assert.match(r.log, /engine2 << setoption name UCI_Variant value seirawan/);
});

// Chess960 from shuffled starts: Fairy-Stockfish with UCI_Chess960, the engine once over
// xboard (variant fischerandom, castling as O-O) and once over UCI (the king takes its rook).
test('Fairy-Stockfish (Debian, UCI) against the engine in Chess960, over both protocols', { skip: noEngine || (!fs.existsSync(DEBIAN) && `no ${DEBIAN}`) }, (t) => {
  for (const protocol of ['xboard', 'uci']) {
    const r = match(['--engine2', DEBIAN], ['fischerandom'], ['--engine1-protocol', protocol, '--seed', '3']);
    assertClean(t, r, ['fischerandom']);
    assert.match(r.log, /engine2 << setoption name UCI_Chess960 value true/);
    assert.match(r.log, /engine2 << position fen [nbrqk]{8}\/pppppppp\/8\/8\/8\/8\/PPPPPPPP\/[NBRQK]{8} w KQkq - 0 1/);
    if (protocol === 'uci') assert.match(r.log, /engine1 << setoption name UCI_Chess960 value true/);
    else assert.match(r.log, /engine1 << variant fischerandom/);
  }
});

test('the wasm Fairy-Stockfish against the engine in each game it plays, from the openings files', { skip: noEngine }, (t) => {
  const all = ['normal', 'spartan', 'seirawan', 'berolina'];
  const r = match(['--engine2', process.execPath, '--engine2-arg', WASM], all, ['--openings-dir', OPENINGS]);
  // A game it does not offer is skipped by the runner, which says so.
  const skipped = all.filter((v) => new RegExp(`^skipping ${v}: FSF does not offer`, 'm').test(r.out));
  for (const v of skipped) t.diagnostic(`the wasm Fairy-Stockfish does not play ${v}: skipped`);
  assertClean(t, r, all.filter((v) => !skipped.includes(v)));
  assert.match(r.log, /engine2 << position fen \S+ [wb] /);
});

// The engine over UCI against itself over xboard: the same search behind both front ends,
// so any fault is a front end's.
test('the engine over UCI against itself over xboard, in each game', { skip: noEngine }, (t) => {
  const all = ['normal', 'spartan', 'seirawan', 'berolina'];
  const r = match(['--engine2', ENGINE], all, ['--openings-dir', OPENINGS]);
  assertClean(t, r, all);
  assert.match(r.log, /engine2 << go wtime \d+ btime \d+ winc 20 binc 20/);
  assert.match(r.log, /engine2 >> bestmove \S+/);
});
