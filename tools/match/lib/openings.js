'use strict';
// Openings: a few random plies drawn by the referee from a seeded generator, so that the
// same seed gives the same openings on every machine, or start positions read from a file.

const fs = require('fs');
const { Referee, variantInfo } = require('./referee');

// FNV-1a over a string: turns (seed, variant, index) into a 32-bit seed.
function hashString(text) {
  let h = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, 0x01000193) >>> 0;
  }
  return h >>> 0;
}

// mulberry32: small, fast and good enough to pick moves.
function makeRandom(seed) {
  let a = seed >>> 0;
  return function next() {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// The referee moves of opening number `index` for `variant`: `plies` random legal moves
// that do not end the game.
function randomOpening(lib, variant, seed, index, plies) {
  const random = makeRandom(hashString(`${seed}:${variant}:${index}`));
  for (let attempt = 0; attempt < 100; attempt++) {
    const referee = new Referee(lib, variant);
    try {
      const moves = [];
      for (let i = 0; i < plies; i++) {
        const legal = referee.legalMoves();
        if (legal.length === 0) break;
        const move = legal[Math.floor(random() * legal.length)];
        referee.push(move);
        moves.push(move);
        if (referee.outcome()) break;
      }
      if (moves.length === plies && !referee.outcome()) return moves;
    } finally {
      referee.close();
    }
  }
  throw new Error(`no opening of ${plies} plies found for ${variant}`);
}

// The Chess960 start position (by number) of opening `index`: drawn from the seed, so
// that each pair of games starts from another shuffled back rank.
function chess960Start(seed, index) {
  return Math.floor(makeRandom(hashString(`${seed}:fischerandom:${index}`))() * 960);
}

// The positions of an openings file: one FEN a line; ";" starts a comment, blank lines are
// skipped. Each FEN is checked by the referee for `variant`; a bad one is an error naming
// its line. With a seed, the order is shuffled (Fisher-Yates) from it.
function readOpenings(lib, file, variant, seed = null) {
  let text;
  try {
    text = fs.readFileSync(file, 'utf8');
  } catch (err) {
    throw new Error(`cannot read the openings file ${file}: ${err.message}`);
  }
  const fens = parseOpenings(lib, text, variant, file);
  if (fens.length === 0) throw new Error(`no positions in ${file}`);
  if (seed !== null) {
    const random = makeRandom(hashString(`${seed}:${variant}:shuffle`));
    for (let i = fens.length - 1; i > 0; i--) {
      const j = Math.floor(random() * (i + 1));
      [fens[i], fens[j]] = [fens[j], fens[i]];
    }
  }
  return fens;
}

function parseOpenings(lib, text, variant, name = 'openings') {
  const library = variantInfo(variant).library;
  // The library knows a variant's pieces only once a board of it has been made.
  new Referee(lib, variant).close();
  const fens = [];
  text.split(/\r?\n/).forEach((raw, i) => {
    const fen = raw.replace(/;.*$/, '').trim().replace(/\s+/g, ' ');
    if (!fen) return;
    if (lib.validateFen(fen, library) !== 1) throw new Error(`${name}:${i + 1}: not a ${variant} position: "${fen}"`);
    fens.push(fen);
  });
  return fens;
}

module.exports = { randomOpening, readOpenings, parseOpenings, chess960Start, makeRandom, hashString };
