'use strict';
// The referee: the rules library's board for one game, the translation between the
// move texts engines write and the library's move strings, and the end of the game.
//
// The library names moves in coordinates that happen to match what the interface
// sends for almost everything: e2e4, e7e8q, Seirawan gating g1f3h, gated castling
// e1g1h (piece onto the king's square) and h1e1h / a1e1h (piece onto the rook's
// square), Spartan promotion d2c1k. What differs is what engines may announce:
// castling as O-O / O-O-O (with or without a gate, "O-O/He1"), 0-0, the king taking
// its own rook (e1h1), upper-case piece letters. fromEngineText() maps all of these
// onto the referee's move and toEngineText() gives the text sent to an engine.

const path = require('path');

// The xboard name of each game and the library's name for it.
const VARIANTS = {
  normal: { library: 'chess', pgn: 'Standard' },
  spartan: { library: 'spartan', pgn: 'spartan' },
  seirawan: { library: 'seirawan', pgn: 'seirawan' },
  berolina: { library: 'berolina', pgn: 'berolina' },
  // Orthodox chess from a shuffled back rank; the library writes its castling as the king
  // taking its own rook (e1h1), as UCI_Chess960 engines do.
  fischerandom: { library: 'chess', pgn: 'Chess960', chess960: true },
};

let loaded = null;

// The library's loader takes Node's built-in fetch for a browser and tries to fetch
// its .wasm file over the network; without fetch it reads the file from disk.
function loadRules() {
  if (loaded) return loaded;
  loaded = new Promise((resolve, reject) => {
    delete globalThis.fetch;
    // The library's Node glue installs process-wide handlers that turn any uncaught
    // error or unhandled rejection into a dump of its own source; they are removed.
    const before = {
      uncaughtException: process.listeners('uncaughtException'),
      unhandledRejection: process.listeners('unhandledRejection'),
    };
    let lib;
    try {
      lib = require('ffish');
      for (const [event, kept] of Object.entries(before))
        for (const listener of process.listeners(event)) if (!kept.includes(listener)) process.removeListener(event, listener);
    } catch (err) {
      reject(new Error(`cannot load the rules library (run "npm ci --prefix ${path.relative(process.cwd(), path.join(__dirname, '..')) || '.'}"): ${err.message}`));
      return;
    }
    if (typeof lib.Board === 'function' && lib.calledRun) {
      resolve(lib);
      return;
    }
    lib.onRuntimeInitialized = () => resolve(lib);
  });
  return loaded;
}

function variantInfo(name) {
  const info = VARIANTS[name];
  if (!info) throw new Error(`unknown variant "${name}" (known: ${Object.keys(VARIANTS).join(', ')})`);
  return info;
}

const CASTLING_TEXT = /^([O0o])-\1(-\1)?(?:\/?([A-Za-z])([a-z]\d+)?)?$/;
const COORDINATE_TEXT = /^([a-z])(\d+)([a-z])(\d+)([A-Za-z]?)$/;

// The library keeps some of a game's rules in state shared by all its boards, set when a
// board is made: a board made for another game changes how an older board of its own game
// generates moves. Before a referee uses its board, a board of its game is made (and let
// go) whenever the last board made was of another game.
let activeLibraryVariant = null;
function activateVariant(lib, library) {
  if (activeLibraryVariant === library) return;
  new lib.Board(library).delete();
  activeLibraryVariant = library;
}

class Referee {
  // lib: the loaded rules library; variant: the xboard name.
  constructor(lib, variant, fen) {
    this.lib = lib;
    this.variant = variant;
    this.info = variantInfo(variant);
    if (this.info.chess960) this.ownBoard = new lib.Board(this.info.library, fen || lib.startingFen(this.info.library), true);
    else this.ownBoard = fen ? new lib.Board(this.info.library, fen) : new lib.Board(this.info.library);
    activeLibraryVariant = this.info.library;
    this.startFen = this.board.fen();
    this.moves = []; // referee move strings in order
    this.sans = [];
  }

  // The board, with the library's shared state set for its game.
  get board() {
    if (this.ownBoard) activateVariant(this.lib, this.info.library);
    return this.ownBoard;
  }

  close() {
    if (this.ownBoard) this.ownBoard.delete();
    this.ownBoard = null;
  }

  fen() {
    return this.board.fen();
  }

  // 'w' or 'b'
  turn() {
    return this.board.turn() ? 'w' : 'b';
  }

  legalMoves() {
    const text = this.board.legalMoves().trim();
    return text ? text.split(/\s+/) : [];
  }

  isLegal(move) {
    return this.legalMoves().includes(move);
  }

  push(move) {
    const san = this.board.sanMove(move);
    if (!this.board.push(move)) throw new Error(`referee refused ${move} in ${this.fen()}`);
    this.moves.push(move);
    this.sans.push(san);
    return san;
  }

  plies() {
    return this.moves.length;
  }

  // The square of the side to move's king (the first one found), e.g. "e1".
  kingSquare() {
    const [placement] = this.fen().split(' ');
    const king = this.turn() === 'w' ? 'K' : 'k';
    const rows = placement.replace(/\[.*$/, '').split('/');
    for (let r = 0; r < rows.length; r++) {
      let file = 0;
      for (const ch of rows[r].replace(/~/g, '')) {
        if (/\d/.test(ch)) {
          file += Number(ch);
        } else {
          if (ch === king) return String.fromCharCode(97 + file) + (rows.length - r);
          if (ch !== '+') file++;
        }
      }
    }
    return null;
  }

  // The referee's move for a text an engine announced, or null when no legal move
  // answers to it.
  fromEngineText(text) {
    const legal = this.legalMoves();
    const t = text.trim();
    if (legal.includes(t)) return t;

    const castle = CASTLING_TEXT.exec(t);
    if (castle) return this.castlingMove(legal, !castle[2], castle[3], castle[4]);

    const m = COORDINATE_TEXT.exec(t);
    if (!m) return null;
    const from = m[1] + m[2], to = m[3] + m[4], letter = m[5].toLowerCase();
    const plain = from + to + letter;
    if (legal.includes(plain)) return plain;
    // The king taking its own rook: castling towards that rook.
    const ownRook = this.turn() === 'w' ? 'R' : 'r';
    if (!this.info.chess960 && from === this.kingSquare() && from[1] === to[1] && this.pieceOn(to) === ownRook) {
      const dest = (to[0] > from[0] ? 'g' : 'c') + from.slice(1);
      if (legal.includes(from + dest + letter)) return from + dest + letter;
    }
    return null;
  }

  castlingMove(legal, kingSide, letter, gateSquare) {
    const king = this.kingSquare();
    if (!king) return null;
    const rank = king.slice(1);
    if (this.info.chess960) {
      // The king takes its own rook on the side named.
      const ownRook = this.turn() === 'w' ? 'R' : 'r';
      const found = legal.find((m) => m.length === 4 && m.startsWith(king) && m[3] === rank && (m[2] > king[0]) === kingSide && this.pieceOn(m.slice(2)) === ownRook);
      return !letter && found ? found : null;
    }
    const dest = (kingSide ? 'g' : 'c') + rank;
    if (!letter) return legal.includes(king + dest) ? king + dest : null;
    const piece = letter.toLowerCase();
    const corner = (kingSide ? 'h' : 'a') + rank;
    const candidate = !gateSquare || gateSquare === king ? king + dest + piece : gateSquare === corner ? corner + king + piece : null;
    return candidate && legal.includes(candidate) ? candidate : null;
  }

  pieceOn(square) {
    const [placement] = this.fen().split(' ');
    const rows = placement.replace(/\[.*$/, '').split('/');
    const r = rows.length - Number(square.slice(1));
    const target = square.charCodeAt(0) - 97;
    let file = 0;
    for (const ch of (rows[r] || '').replace(/~/g, '')) {
      if (/\d/.test(ch)) file += Number(ch);
      else if (ch !== '+') {
        if (file === target) return ch;
        file++;
      }
    }
    return null;
  }

  // The text sent to an engine for a referee move. The texts coincide with the
  // library's strings; the function exists so that the one place to change is here.
  toEngineText(move) {
    return move;
  }

  // null while the game goes on, otherwise { result, reason }.
  // Draws that need a claim in over-the-board play (threefold repetition, fifty moves)
  // are applied at once, as an arbiter would.
  outcome() {
    const b = this.board;
    if (!b.isGameOver(true)) return null;
    const result = b.result(true);
    const legal = this.legalMoves();
    const mover = this.turn() === 'w' ? 'White' : 'Black';
    const other = mover === 'White' ? 'Black' : 'White';
    if (legal.length === 0) {
      if (result === '1/2-1/2') return { result, reason: 'Stalemate', termination: 'normal' };
      return { result, reason: `${other} mates`, termination: 'normal' };
    }
    if (b.isInsufficientMaterial()) return { result, reason: 'Draw by insufficient material', termination: 'normal' };
    if (b.halfmoveClock() >= 100) return { result, reason: 'Draw by fifty-move rule', termination: 'normal' };
    if (result === '1/2-1/2') return { result, reason: 'Draw by repetition', termination: 'normal' };
    return { result, reason: 'Game ends by the rules of the variant', termination: 'normal' };
  }

  // Whether `colour` ('w'/'b') could still mate: when not, losing on time is a draw.
  canMate(colour) {
    return !this.board.hasInsufficientMaterial(colour === 'w');
  }

  // Movetext with move numbers, e.g. "1. e4 e5 2. Nf3".
  movetext(comments = []) {
    const parts = [];
    const black = this.startFen.split(' ')[1] === 'b';
    let number = Number(this.startFen.split(' ')[5]) || 1;
    for (let i = 0; i < this.sans.length; i++) {
      const whiteToMove = (i % 2 === 0) !== black;
      if (whiteToMove) parts.push(`${number}.`);
      else if (i === 0) parts.push(`${number}...`);
      parts.push(this.sans[i]);
      if (comments[i]) parts.push(`{${comments[i]}}`);
      if (!whiteToMove) number++;
    }
    return parts.join(' ');
  }
}

module.exports = { loadRules, Referee, VARIANTS, variantInfo };
