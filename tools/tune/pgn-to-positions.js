#!/usr/bin/env node
'use strict';
// Positions for the evaluation tuner from the match runner's PGN files:
//
//   node tools/tune/pgn-to-positions.js --variant VARIANT [--skip N] FILE.pgn... > positions.txt
//
// Each game of the variant with a decided result, ended by the rules, is replayed by the rules library (the
// match runner's referee) and every position after the opening is written as one line
// "FEN|RESULT", RESULT being the game's result from White's side (1-0, 0-1, 1/2-1/2)
// whoever is to move. Left out: the moves the runner marked {opening}, then N more
// plies (default 8), positions with the side to move in check, and positions where the
// mover's search had already seen a mate.

const fs = require('fs');
const path = require('path');

const { loadRules, Referee, VARIANTS } = require(path.join(__dirname, '..', 'match', 'lib', 'referee'));

const RESULTS = new Set(['1-0', '0-1', '1/2-1/2']);
const MATE_PAWNS = 900; // engine scores at or beyond this many pawns are mates

function usage(message) {
  if (message) process.stderr.write(`pgn-to-positions: ${message}\n`);
  process.stderr.write('usage: node tools/tune/pgn-to-positions.js --variant VARIANT [--skip N] FILE.pgn...\n');
  process.exit(2);
}

function parseArgs(argv) {
  const options = { variant: null, skip: 8, files: [] };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--variant') options.variant = argv[++i];
    else if (a === '--skip') options.skip = Number(argv[++i]);
    else if (a === '--help') usage();
    else if (a.startsWith('--')) usage(`unknown option ${a}`);
    else options.files.push(a);
  }
  if (!options.variant || !VARIANTS[options.variant]) usage('--variant normal|spartan|seirawan|berolina');
  if (!Number.isInteger(options.skip) || options.skip < 0) usage('--skip takes a count of plies');
  return options;
}

// The games of a PGN text: { tags, moves: [{ san, comment }] }.
function splitGames(text) {
  const games = [];
  let game = null;
  let body = '';
  const finish = () => {
    if (game) {
      game.moves = parseMovetext(body);
      games.push(game);
    }
  };
  for (const line of text.split(/\r?\n/)) {
    const tag = /^\[(\w+)\s+"((?:[^"\\]|\\.)*)"\]\s*$/.exec(line);
    if (tag) {
      if (game === null || body.trim()) {
        finish();
        game = { tags: {}, moves: [] };
        body = '';
      }
      game.tags[tag[1]] = tag[2].replace(/\\(.)/g, '$1');
    } else if (game) {
      body += `${line}\n`;
    }
  }
  finish();
  return games;
}

function parseMovetext(body) {
  const moves = [];
  const re = /\{([^}]*)\}|(\d+\.(?:\.\.)?)|(1-0|0-1|1\/2-1\/2|\*)|([^\s{}]+)/g;
  let m;
  while ((m = re.exec(body))) {
    if (m[1] !== undefined) {
      if (moves.length && moves[moves.length - 1].comment === undefined) moves[moves.length - 1].comment = m[1];
    } else if (m[4] !== undefined) {
      moves.push({ san: m[4], comment: undefined });
    }
  }
  return moves;
}

function isMateComment(comment) {
  const score = /^([+-]?\d+(?:\.\d+)?)\//.exec(comment || '');
  return score !== null && Math.abs(Number(score[1])) >= MATE_PAWNS;
}

function variantOfTag(tag) {
  for (const [name, info] of Object.entries(VARIANTS)) if ((tag || 'Standard').toLowerCase() === info.pgn.toLowerCase()) return name;
  return null;
}

// The lines of one game, or an empty list when it is of another variant or undecided.
function gamePositions(lib, game, variant, skip) {
  const result = game.tags.Result;
  if (!RESULTS.has(result) || variantOfTag(game.tags.Variant) !== variant) return [];
  // A game lost on time or stopped by the runner says little about its positions.
  if (game.tags.Termination && game.tags.Termination !== 'normal') return [];
  const referee = new Referee(lib, variant, game.tags.FEN || undefined);
  const lines = [];
  try {
    let opening = 0;
    while (opening < game.moves.length && game.moves[opening].comment === 'opening') opening++;
    for (let ply = 0; ply < game.moves.length; ply++) {
      const { san, comment } = game.moves[ply];
      if (ply >= opening + skip && !referee.board.isCheck() && !isMateComment(comment)) lines.push(`${referee.fen()}|${result}`);
      const move = referee.legalMoves().find((m) => referee.board.sanMove(m) === san);
      if (!move) throw new Error(`no legal move "${san}" at ply ${ply + 1} in ${referee.fen()}`);
      referee.push(move);
    }
  } finally {
    referee.close();
  }
  return lines;
}

async function main() {
  const options = parseArgs(process.argv.slice(2));
  const lib = await loadRules();
  let games = 0;
  let positions = 0;
  for (const file of options.files) {
    for (const game of splitGames(fs.readFileSync(file, 'utf8'))) {
      const lines = gamePositions(lib, game, options.variant, options.skip);
      if (lines.length) games++;
      positions += lines.length;
      if (lines.length) process.stdout.write(`${lines.join('\n')}\n`);
    }
  }
  process.stderr.write(`pgn-to-positions: ${positions} positions from ${games} ${options.variant} games\n`);
}

if (require.main === module) {
  main().catch((err) => {
    process.stderr.write(`pgn-to-positions: ${err.message}\n`);
    process.exit(1);
  });
}

module.exports = { splitGames, parseMovetext, gamePositions, isMateComment };
