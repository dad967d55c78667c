#!/usr/bin/env node
'use strict';
// Writes start positions for matches: random short lines from each game's start position,
// played by the referee from a seeded generator, kept only when a shallow search by the
// engine finds them about level. One FEN a line in DIR/VARIANT.epd, for --openings-dir.
//
//   node tools/match/make-openings.js --engine build/release/tolvaren
//
// The engine gets, for each candidate: new, variant V (not for normal chess), force,
// setboard FEN, st, sd DEPTH, post, go; the score of its last thinking line is taken
// from the side to move's view, in centipawns.

const fs = require('fs');
const path = require('path');
const { performance } = require('perf_hooks');
const { loadRules, Referee, variantInfo } = require('./lib/referee');
const { makeRandom, hashString } = require('./lib/openings');
const { XboardEngine } = require('./lib/engine');
const { classify } = require('./lib/protocol');

const USAGE = `usage: node tools/match/make-openings.js --engine PATH [options]

  --engine PATH          the engine that judges the positions
  --variants LIST        comma-separated (default normal,spartan,seirawan,berolina)
  --count N              positions per variant (default 200)
  --min-plies N          shortest random line (default 6)
  --max-plies N          longest random line (default 10)
  --max-score CP         keep positions whose score is within +/- CP (default 50)
  --depth N              search depth, sent with "sd" (default 4)
  --seed N               seed of the random lines (default 1)
  --out-dir DIR          where VARIANT.epd goes (default tools/match/openings)
  --help`;

function parseArgs(argv) {
  const o = {
    engine: null,
    variants: ['normal', 'spartan', 'seirawan', 'berolina'],
    count: 200,
    minPlies: 6,
    maxPlies: 10,
    maxScore: 50,
    depth: 4,
    seed: 1,
    outDir: path.join(__dirname, 'openings'),
    help: false,
  };
  const int = (name, v) => {
    const n = Number(v);
    if (!Number.isInteger(n) || n < 0) throw new Error(`${name} needs a whole number, not "${v}"`);
    return n;
  };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    const next = () => {
      if (i + 1 >= argv.length) throw new Error(`${arg} needs a value`);
      return argv[++i];
    };
    switch (arg) {
      case '--engine': o.engine = next(); break;
      case '--variants': o.variants = next().split(',').map((s) => s.trim()).filter(Boolean); break;
      case '--count': o.count = int(arg, next()); break;
      case '--min-plies': o.minPlies = int(arg, next()); break;
      case '--max-plies': o.maxPlies = int(arg, next()); break;
      case '--max-score': o.maxScore = int(arg, next()); break;
      case '--depth': o.depth = int(arg, next()); break;
      case '--seed': o.seed = int(arg, next()); break;
      case '--out-dir': o.outDir = next(); break;
      case '--help': case '-h': o.help = true; break;
      default: throw new Error(`unknown option ${arg}`);
    }
  }
  if (o.minPlies > o.maxPlies) throw new Error('--min-plies is greater than --max-plies');
  if (!o.help && !o.engine) throw new Error('--engine is required');
  for (const v of o.variants) variantInfo(v);
  return o;
}

// Whether the referee takes `fen` back as it is: the runner starts games from it.
function readsBack(lib, variant, fen) {
  if (lib.validateFen(fen, variantInfo(variant).library) !== 1) return false;
  const referee = new Referee(lib, variant, fen);
  try {
    return referee.fen() === fen && !referee.outcome();
  } finally {
    referee.close();
  }
}

// A random line of minPlies..maxPlies moves that does not end the game; its FEN or null.
function randomPosition(lib, variant, random, o) {
  const plies = o.minPlies + Math.floor(random() * (o.maxPlies - o.minPlies + 1));
  const referee = new Referee(lib, variant);
  try {
    for (let i = 0; i < plies; i++) {
      const legal = referee.legalMoves();
      if (legal.length === 0) return null;
      referee.push(legal[Math.floor(random() * legal.length)]);
      if (referee.outcome()) return null;
    }
    return referee.fen();
  } finally {
    referee.close();
  }
}

// The engine's score of `fen` for the side to move, or null when it gives none.
async function score(engine, variant, fen, depth) {
  engine.send('new');
  if (variant !== 'normal') engine.send(`variant ${variant}`);
  engine.send('force');
  engine.send(`setboard ${fen}`);
  engine.send('st 30');
  engine.send(`sd ${depth}`);
  engine.send('post');
  engine.send('go');
  const deadline = performance.now() + 60000;
  let last = null;
  for (;;) {
    const r = await engine.readLine(deadline);
    if (r.exit) throw new Error(`the engine exited (${engine.exitStatus}) on ${fen}`);
    if (r.timeout) throw new Error(`no move within a minute on ${fen}`);
    if (/^\s*tellusererror|Illegal position/i.test(r.line)) throw new Error(`the engine refuses ${fen}: ${r.line}`);
    const c = classify(r.line);
    if (c.type === 'thinking') last = c.score;
    else if (c.type === 'error') throw new Error(`the engine answers "${r.line}" on ${fen}`);
    else if (c.type === 'move' || c.type === 'resign' || c.type === 'result') return last;
  }
}

async function makeVariant(lib, o, variant) {
  const engine = new XboardEngine({ command: path.resolve(o.engine), name: 'judge' }, null);
  engine.start();
  const hs = await engine.handshake(5000);
  if (!hs.ok && hs.reason === 'crash') throw new Error(`${o.engine} exits during the handshake`);
  const random = makeRandom(hashString(`${o.seed}:${variant}:openings`));
  const seen = new Set();
  const kept = [];
  let tried = 0;
  try {
    for (let attempt = 0; kept.length < o.count && attempt < o.count * 50; attempt++) {
      const fen = randomPosition(lib, variant, random, o);
      if (!fen || !readsBack(lib, variant, fen)) continue;
      const key = fen.split(' ').slice(0, 4).join(' '); // the move counters do not make a new position
      if (seen.has(key)) continue;
      seen.add(key);
      tried++;
      const s = await score(engine, variant, fen, o.depth);
      if (s !== null && Math.abs(s) <= o.maxScore) kept.push({ fen, score: s });
    }
  } finally {
    engine.send('quit');
    await engine.stop(1000);
  }
  return { kept, tried };
}

async function main() {
  let o;
  try {
    o = parseArgs(process.argv.slice(2));
  } catch (err) {
    process.stderr.write(`make-openings: ${err.message}\n\n${USAGE}\n`);
    return 2;
  }
  if (o.help) {
    process.stdout.write(`${USAGE}\n`);
    return 0;
  }
  const lib = await loadRules();
  fs.mkdirSync(o.outDir, { recursive: true });
  for (const variant of o.variants) {
    const { kept, tried } = await makeVariant(lib, o, variant);
    const file = path.join(o.outDir, `${variant}.epd`);
    const head = [
      `; ${variant}: ${kept.length} start positions, random lines of ${o.minPlies}-${o.maxPlies} plies (seed ${o.seed})`,
      `; kept when the engine's depth-${o.depth} score for the side to move is within +/-${o.maxScore} centipawns`,
      '; made by tools/match/make-openings.js; the comment after each FEN is that score',
    ];
    const body = kept.map(({ fen, score: s }) => `${fen} ; ${s >= 0 ? '+' : ''}${s}`);
    fs.writeFileSync(file, `${[...head, ...body].join('\n')}\n`);
    process.stdout.write(`${variant}: ${kept.length} of ${tried} positions kept -> ${file}${kept.length < o.count ? ' (fewer than asked)' : ''}\n`);
  }
  return 0;
}

main().then(
  (code) => {
    process.exitCode = code;
  },
  (err) => {
    process.stderr.write(`make-openings: ${err.message}\n`);
    process.exitCode = 1;
  },
);
