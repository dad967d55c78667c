#!/usr/bin/env node
'use strict';
// The strength table: Tolvaren against each sparring partner, in each game it plays, at
// 10 s + 0.1 s. A row is played in chunks of a few game pairs, each chunk its own match with
// its own seed and its own PGN in the results directory, so a run that is stopped (the end of
// a working session) loses at most the chunks in play: run the same command again and it
// goes on from there. Every chunk must come from the same engine: the first run notes the
// engine's bench node count in the directory, and a later run with another engine stops.
//
//   node tools/match/strength-table.js --dir DIR [--engine BIN] [--rows fairymax,phalanx]
//        [--variants spartan,berolina] [--games 100] [--chunk 20] [--concurrency 2] [--seed 7]
//   node tools/match/strength-table.js --dir DIR --summary
//
// --concurrency is the number of chunks played at once: one core per game, so at most the
// number of cores.

const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { eloStats, formatElo, formatMargin } = require('./lib/summary');

const here = __dirname;
const polyglot = (engine) => ['/usr/games/polyglot', ['-noini', '-ec', engine], 'xboard'];

const GAMES = ['normal', 'spartan', 'seirawan', 'berolina'];

// Name, the games it is played in, and how it is started: program, arguments, protocol.
const ROWS = [
  { name: 'fairymax', variants: GAMES, run: ['/usr/games/fairymax', [], 'xboard'] },
  { name: 'sjaakii', variants: GAMES, run: ['/usr/games/sjaakii', [], 'xboard'] },
  { name: 'phalanx', variants: ['normal'], run: ['/usr/games/phalanx', [], 'xboard'] },
  { name: 'glaurung', variants: ['normal'], run: polyglot('/usr/games/glaurung') },
  { name: 'toga2', variants: ['normal'], run: polyglot('/usr/games/toga2') },
  { name: 'ethereal', variants: ['normal'], run: polyglot('/usr/games/ethereal-chess') },
  { name: 'fairy-stockfish', variants: ['normal', 'seirawan'], run: ['/usr/games/fairy-stockfish', [], 'uci'] },
  {
    name: 'fairy-stockfish-wasm',
    variants: ['spartan', 'berolina'],
    run: [process.execPath, [path.join(here, 'fairy-stockfish-wasm.js')], 'uci'],
  },
];

const USAGE = `usage: strength-table.js --dir DIR [--engine BIN] [--rows NAME,...] [--variants GAME,...] [--games N]
                         [--chunk N] [--concurrency N] [--seed N] [--tc BASE+INC] [--summary]
rows: ${ROWS.map((r) => r.name).join(', ')}
games (--variants keeps the chosen rows to these): ${GAMES.join(', ')}`;

function parseArgs(argv) {
  const o = {
    dir: null,
    engine: path.join(here, '../../build/release/tolvaren'),
    rows: ROWS.map((r) => r.name),
    variants: GAMES,
    games: 100,
    chunk: 20,
    concurrency: 1,
    seed: 7,
    tc: '10+0.1',
    summary: false,
  };
  for (let i = 0; i < argv.length; i++) {
    const flag = argv[i];
    if (flag === '--summary') {
      o.summary = true;
      continue;
    }
    const value = argv[++i];
    if (value === undefined) throw new Error(`${flag} needs a value`);
    if (flag === '--dir') o.dir = value;
    else if (flag === '--engine') o.engine = value;
    else if (flag === '--rows') o.rows = value.split(',');
    else if (flag === '--variants') o.variants = value.split(',');
    else if (flag === '--tc') o.tc = value;
    else if (['--games', '--chunk', '--concurrency', '--seed'].includes(flag)) {
      const n = Number(value);
      if (!Number.isInteger(n) || n < (flag === '--seed' ? 0 : 1)) throw new Error(`${flag}: not a count: ${value}`);
      o[flag.slice(2)] = n;
    } else throw new Error(`unknown option ${flag}`);
  }
  if (!o.dir) throw new Error('--dir is required');
  const unknown = o.rows.filter((name) => !ROWS.some((r) => r.name === name));
  if (unknown.length) throw new Error(`unknown row ${unknown.join(', ')}`);
  const strange = o.variants.filter((name) => !GAMES.includes(name));
  if (strange.length) throw new Error(`unknown game ${strange.join(', ')}`);
  if (o.chunk % 2) throw new Error('--chunk must be even: games come in pairs with colours reversed');
  return o;
}

// Every chunk of the chosen rows, in the order given: its files' stem, its seed and its games.
// A row's chunks of one game have seeds seed, seed + 1, ...: the same command always plans
// the same chunks.
function planChunks(o) {
  const chunks = [];
  for (const row of o.rows.map((name) => ROWS.find((r) => r.name === name)))
    for (const variant of row.variants.filter((v) => o.variants.includes(v)))
      for (let k = 0, played = 0; played < o.games; k++) {
        const games = Math.min(o.chunk, o.games - played);
        chunks.push({ row, variant, games, seed: o.seed + k, stem: `${row.name}-${variant}-${k + 1}` });
        played += games;
      }
  return chunks;
}

// A chunk is done when its log ends with the match's verdict (OK or FAIL).
function chunkDone(dir, chunk) {
  const log = path.join(dir, `${chunk.stem}.log`);
  return fs.existsSync(log) && /\n(OK|FAIL):/.test(fs.readFileSync(log, 'utf8'));
}

function benchNodes(engine) {
  const out = execFileSync(engine, [], { input: 'bench\nquit\n', encoding: 'utf8', timeout: 120000 });
  const m = out.match(/(\d+) nodes/g);
  if (!m) throw new Error(`${engine} gives no bench node count`);
  return Number(m[m.length - 1].split(' ')[0]);
}

function playChunk(o, chunk) {
  const [program, args, protocol] = chunk.row.run;
  const argv = [
    path.join(here, 'match.js'),
    '--engine1', o.engine,
    '--engine2', program,
    ...args.flatMap((a) => ['--engine2-arg', a]),
    '--engine2-protocol', protocol,
    '--variants', chunk.variant,
    '--games', String(chunk.games),
    '--tc', o.tc,
    '--seed', String(chunk.seed),
    '--random-plies', '4',
    '--max-plies', '300',
    '--tolerance-ms', '200',
    '--pgn', path.join(o.dir, `${chunk.stem}.pgn`),
  ];
  return new Promise((resolve) => {
    const log = fs.openSync(path.join(o.dir, `${chunk.stem}.log`), 'w');
    const child = spawn(process.execPath, argv, { stdio: ['ignore', log, log] });
    child.on('close', (code) => {
      fs.closeSync(log);
      process.stdout.write(`${chunk.stem}: ${code === 0 ? 'done' : `match exit status ${code}`}\n`);
      resolve();
    });
  });
}

// Results of one PGN from Tolvaren's side: wins, draws, losses, and the games either side
// lost by a fault (anything but a normal end: time, an illegal move, a crash).
function tallyPgn(text) {
  const t = { wins: 0, draws: 0, losses: 0, ourFaults: 0, theirFaults: 0 };
  for (const game of text.split(/\n(?=\[Event )/)) {
    const tag = (name) => (game.match(new RegExp(`\\[${name} "([^"]*)"\\]`)) || [])[1];
    const result = tag('Result');
    if (!['1-0', '0-1', '1/2-1/2'].includes(result)) continue;
    const white = /^Tolvaren/.test(tag('White') || '');
    const ours = result === '1/2-1/2' ? 0.5 : (result === '1-0') === white ? 1 : 0;
    if (ours === 1) t.wins++;
    else if (ours === 0) t.losses++;
    else t.draws++;
    const termination = tag('Termination');
    if (termination && termination !== 'normal' && ours !== 0.5) t[ours === 0 ? 'ourFaults' : 'theirFaults']++;
  }
  return t;
}

function summary(o) {
  const lines = ['| Opponent | Game | Games | W-D-L | Score | Elo | Faults (ours/theirs) | Chunks |', '|---|---|---|---|---|---|---|---|'];
  const planned = planChunks(o);
  const seen = new Set();
  for (const chunk of planned) {
    const key = `${chunk.row.name}-${chunk.variant}`;
    if (seen.has(key)) continue;
    seen.add(key);
    const mine = planned.filter((c) => c.row === chunk.row && c.variant === chunk.variant);
    const done = mine.filter((c) => chunkDone(o.dir, c));
    const t = { wins: 0, draws: 0, losses: 0, ourFaults: 0, theirFaults: 0 };
    for (const c of done) {
      const one = tallyPgn(fs.readFileSync(path.join(o.dir, `${c.stem}.pgn`), 'utf8'));
      for (const k of Object.keys(t)) t[k] += one[k];
    }
    const s = eloStats(t);
    const score = Number.isNaN(s.score) ? '-' : `${(100 * s.score).toFixed(1)}%`;
    lines.push(`| ${chunk.row.name} | ${chunk.variant} | ${s.n} | ${t.wins}-${t.draws}-${t.losses} | ${score} | ` +
      `${formatElo(s.elo)} ± ${formatMargin(s.margin)} | ${t.ourFaults}/${t.theirFaults} | ${done.length}/${mine.length} |`);
  }
  return lines.join('\n');
}

async function main() {
  let o;
  try {
    o = parseArgs(process.argv.slice(2));
  } catch (err) {
    process.stderr.write(`strength-table: ${err.message}\n\n${USAGE}\n`);
    return 2;
  }
  fs.mkdirSync(o.dir, { recursive: true });
  const noted = path.join(o.dir, 'bench');
  if (!o.summary) {
    const nodes = benchNodes(o.engine);
    if (fs.existsSync(noted) && Number(fs.readFileSync(noted, 'utf8')) !== nodes) {
      process.stderr.write(`strength-table: ${o.engine} has bench ${nodes}, the chunks in ${o.dir} were played by bench ` +
        `${fs.readFileSync(noted, 'utf8').trim()}: use another directory\n`);
      return 1;
    }
    fs.writeFileSync(noted, `${nodes}\n`);
    const todo = planChunks(o).filter((c) => !chunkDone(o.dir, c));
    process.stdout.write(`engine ${o.engine} (bench ${nodes}): ${todo.length} chunks to play\n`);
    const next = async () => {
      for (let chunk; (chunk = todo.shift()); ) await playChunk(o, chunk);
    };
    await Promise.all(Array.from({ length: o.concurrency }, next));
  }
  const bench = fs.existsSync(noted) ? fs.readFileSync(noted, 'utf8').trim() : 'unknown';
  process.stdout.write(`\nBench ${bench}, ${o.tc}, ${o.games} games per row:\n\n${summary(o)}\n`);
  return 0;
}

if (require.main === module) main().then((code) => (process.exitCode = code));

module.exports = { parseArgs, planChunks, tallyPgn, chunkDone };
