#!/usr/bin/env node
'use strict';
// Fits the win/draw/loss model the engine reports (UCI_ShowWDL) to its own games.
//
//   node tools/wdl/fit-wdl.js [--engine NAME] GAMES.pgn...
//
// The games are the match runner's PGN files: every move of the engine carries its score
// ("{+0.35/12 0.21s}", from the mover's side). Each scored move gives one sample: the
// score s in centipawns, the material m on the board before the move (pieces other than
// pawns, hoplites and kings, both sides: 14 at the start of orthodox chess) and the
// game's result for the mover. Mate scores and scores beyond 20 pawns are left out.
//
// The model: the mover wins with P(win) = 1 / (1 + exp((a - s) / b)) and loses with
// P(loss) = 1 / (1 + exp((a + s) / b)); the rest is the draw. Both a (the score at which a
// win is as likely as not) and b (how fast the chance grows) are linear in m. The fit
// maximises the games' likelihood (Nelder-Mead) and prints the four numbers for
// src/interface/wdl.cpp, with a table of expected against actual score by score band.

const fs = require('fs');
const path = require('path');
const { loadRules, VARIANTS } = require(path.join(__dirname, '..', 'match', 'lib', 'referee.js'));

function parseArgs(argv) {
  const options = { engine: 'Tolvaren', files: [] };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--engine') options.engine = argv[++i];
    else options.files.push(argv[i]);
  }
  if (options.files.length === 0) {
    console.error('usage: fit-wdl.js [--engine NAME] GAMES.pgn...');
    process.exit(2);
  }
  return options;
}

// The games of a PGN file: their tags and their movetext.
function readGames(text) {
  const games = [];
  let current = null;
  for (const line of text.split('\n')) {
    const tag = line.match(/^\[(\w+) "(.*)"\]$/);
    if (tag) {
      if (!current || current.moves) {
        current = { tags: {}, moves: '' };
        games.push(current);
      }
      current.tags[tag[1]] = tag[2];
    } else if (current) {
      current.moves += ' ' + line;
    }
  }
  return games;
}

const LIBRARY_OF_PGN = Object.fromEntries(Object.values(VARIANTS).map((v) => [v.pgn, v.library]));

// Pieces on the board other than pawns (hoplites in Spartan chess) and kings.
function material(fen, library) {
  const board = fen.split(' ')[0].replace(/\[.*\]/, '');
  const pawnLike = library === 'spartan' ? /[pPhkK1-8/]/ : /[pPkK1-8/]/;
  let count = 0;
  for (const c of board) if (!pawnLike.test(c)) count++;
  return count;
}

const RESULT = { '1-0': [1, 0], '0-1': [0, 1], '1/2-1/2': [0.5, 0.5] };

function samplesOfGame(lib, game, engine) {
  const result = RESULT[game.tags.Result];
  const library = LIBRARY_OF_PGN[game.tags.Variant] || 'chess';
  if (!result) return [];
  const ours = [game.tags.White.startsWith(engine), game.tags.Black.startsWith(engine)];
  const board = game.tags.FEN ? new lib.Board(library, game.tags.FEN) : new lib.Board(library);
  const samples = [];
  const tokens = game.moves.match(/\{[^}]*\}|[^\s{}]+/g) || [];
  let pending = null; // the move just read, waiting for its comment
  const flush = () => {
    if (!pending) return;
    const score = pending.comment && pending.comment.match(/^([+-]?\d+\.\d+)\//);
    if (score && ours[pending.side]) {
      const s = Math.round(parseFloat(score[1]) * 100);
      if (Math.abs(s) <= 2000) samples.push({ s, m: pending.m, r: result[pending.side] });
    }
    pending = null;
  };
  for (const token of tokens) {
    if (token.startsWith('{')) {
      if (pending) pending.comment = token.slice(1, -1).trim();
      continue;
    }
    if (/^\d+\.+$/.test(token) || RESULT[token] || token === '*') continue;
    flush();
    const fen = board.fen();
    const side = fen.split(' ')[1] === 'w' ? 0 : 1;
    pending = { side, m: material(fen, library) };
    if (!board.pushSan(token)) {
      pending = null;
      break;
    }
  }
  flush();
  board.delete();
  return samples;
}

const sigmoid = (x) => 1 / (1 + Math.exp(-x));

function probabilities([a0, a1, b0, b1], s, m) {
  const a = a0 + a1 * m, b = b0 + b1 * m;
  const win = sigmoid((s - a) / b), loss = sigmoid((-s - a) / b);
  return [win, Math.max(1 - win - loss, 1e-9), loss];
}

function negativeLogLikelihood(params, samples) {
  const [a0, a1, b0, b1] = params;
  for (const m of [0, 30]) if (a0 + a1 * m <= 0 || b0 + b1 * m <= 1) return Infinity;
  let total = 0;
  for (const { s, m, r } of samples) {
    const [w, d, l] = probabilities(params, s, m);
    total -= Math.log(r === 1 ? w : r === 0 ? l : d);
  }
  return total;
}

function nelderMead(f, start, steps, iterations = 4000) {
  let simplex = [start];
  for (let i = 0; i < start.length; i++) {
    const point = start.slice();
    point[i] += steps[i];
    simplex.push(point);
  }
  let values = simplex.map(f);
  for (let it = 0; it < iterations; it++) {
    const order = values.map((v, i) => i).sort((x, y) => values[x] - values[y]);
    simplex = order.map((i) => simplex[i]);
    values = order.map((i) => values[i]);
    const n = start.length;
    const centroid = start.map((_, j) => simplex.slice(0, n).reduce((sum, p) => sum + p[j], 0) / n);
    const along = (t) => centroid.map((c, j) => c + t * (simplex[n][j] - c));
    const reflected = along(-1), fr = f(reflected);
    if (fr < values[0]) {
      const expanded = along(-2), fe = f(expanded);
      [simplex[n], values[n]] = fe < fr ? [expanded, fe] : [reflected, fr];
    } else if (fr < values[n - 1]) {
      [simplex[n], values[n]] = [reflected, fr];
    } else {
      const contracted = along(0.5), fc = f(contracted);
      if (fc < values[n]) {
        [simplex[n], values[n]] = [contracted, fc];
      } else {
        for (let i = 1; i <= n; i++) {
          simplex[i] = simplex[i].map((x, j) => simplex[0][j] + 0.5 * (x - simplex[0][j]));
          values[i] = f(simplex[i]);
        }
      }
    }
  }
  return simplex[0];
}

async function main() {
  const options = parseArgs(process.argv.slice(2));
  const lib = await loadRules();
  let samples = [], games = 0;
  for (const file of options.files) {
    for (const game of readGames(fs.readFileSync(file, 'utf8'))) {
      const found = samplesOfGame(lib, game, options.engine);
      if (found.length) games++;
      samples = samples.concat(found);
    }
  }
  if (samples.length < 100) {
    console.error(`only ${samples.length} scored moves: too few to fit`);
    process.exit(1);
  }
  const fitted = nelderMead((p) => negativeLogLikelihood(p, samples), [150, 0, 80, 0], [50, 5, 30, 3]);
  const [a0, a1, b0, b1] = fitted;
  console.log(`${games} games, ${samples.length} scored moves`);
  console.log(`a(m) = ${a0.toFixed(1)} + ${a1.toFixed(2)} m, b(m) = ${b0.toFixed(1)} + ${b1.toFixed(2)} m`);
  console.log(`log-likelihood per move ${(-negativeLogLikelihood(fitted, samples) / samples.length).toFixed(4)}`);
  console.log('score band       moves  expected  actual');
  for (const [low, high] of [[-2000, -300], [-300, -150], [-150, -50], [-50, 50], [50, 150], [150, 300], [300, 2001]]) {
    const band = samples.filter(({ s }) => s >= low && s < high);
    if (!band.length) continue;
    const expected = band.reduce((sum, { s, m }) => {
      const [w, d] = probabilities(fitted, s, m);
      return sum + w + d / 2;
    }, 0) / band.length;
    const actual = band.reduce((sum, { r }) => sum + r, 0) / band.length;
    console.log(`${String(low).padStart(6)} .. ${String(high).padEnd(6)} ${String(band.length).padStart(6)}  ${expected.toFixed(3).padStart(8)}  ${actual.toFixed(3).padStart(6)}`);
  }
}

main().catch((err) => {
  console.error(err.message);
  process.exit(1);
});
