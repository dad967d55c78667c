'use strict';
// The referee's move texts and the mapping from what engines announce.

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadRules, Referee } = require('../lib/referee');

let lib;
test.before(async () => {
  lib = await loadRules();
});

function withBoard(variant, fen, fn) {
  const referee = new Referee(lib, variant, fen);
  try {
    fn(referee);
  } finally {
    referee.close();
  }
}

const GATED_CASTLING_WHITE = 'r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R[EHeh] w KQkq - 0 1';
const GATED_CASTLING_BLACK = 'r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R[EHeh] b KQkq - 0 1';

test('seirawan: the referee writes gated castling as the interface does', () => {
  withBoard('seirawan', GATED_CASTLING_WHITE, (r) => {
    const legal = r.legalMoves();
    for (const m of ['e1g1', 'e1c1', 'e1g1h', 'e1g1e', 'e1c1h', 'e1c1e', 'h1e1h', 'h1e1e', 'a1e1h', 'a1e1e', 'g2g4', 'h1g1h'])
      assert.ok(legal.includes(m), `${m} in ${legal.join(' ')}`);
    for (const m of legal) assert.equal(r.toEngineText(m), m);
  });
  withBoard('seirawan', GATED_CASTLING_BLACK, (r) => {
    const legal = r.legalMoves();
    for (const m of ['e8g8', 'e8c8', 'e8g8h', 'h8e8e', 'a8e8h', 'e8c8e']) assert.ok(legal.includes(m), m);
  });
});

test('castling texts map onto the referee move', () => {
  const cases = {
    'O-O': 'e1g1',
    'O-O-O': 'e1c1',
    '0-0': 'e1g1',
    '0-0-0': 'e1c1',
    'e1g1': 'e1g1',
    'e1h1': 'e1g1',
    'e1a1': 'e1c1',
    'O-O/He1': 'e1g1h',
    'O-O/Hh1': 'h1e1h',
    'O-O/E': 'e1g1e',
    'O-O-O/Ea1': 'a1e1e',
    'O-O-O/He1': 'e1c1h',
    'e1g1H': 'e1g1h',
    'h1e1h': 'h1e1h',
    'a1e1e': 'a1e1e',
  };
  withBoard('seirawan', GATED_CASTLING_WHITE, (r) => {
    for (const [text, move] of Object.entries(cases)) assert.equal(r.fromEngineText(text), move, text);
    for (const text of ['O-O/Hd1', 'e1e1', 'e2e5', 'O-O-O-O', 'move', 'h1e1q', 'e1g1q']) assert.equal(r.fromEngineText(text), null, text);
  });
  withBoard('seirawan', GATED_CASTLING_BLACK, (r) => {
    assert.equal(r.fromEngineText('O-O'), 'e8g8');
    assert.equal(r.fromEngineText('O-O-O/Ha8'), 'a8e8h');
    assert.equal(r.fromEngineText('e8h8'), 'e8g8');
  });
  withBoard('normal', 'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1', (r) => {
    assert.equal(r.fromEngineText('O-O'), 'e1g1');
    assert.equal(r.fromEngineText('O-O-O'), 'e1c1');
    assert.equal(r.fromEngineText('O-O/He1'), null); // no gating in orthodox chess
  });
  withBoard('normal', 'r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1', (r) => {
    assert.equal(r.fromEngineText('O-O'), null);
    assert.equal(r.fromEngineText('e1h1'), null);
  });
});

test('promotions: piece letters in either case; the Spartan king', () => {
  withBoard('normal', '8/4P3/8/8/8/8/8/k1K5 w - - 0 1', (r) => {
    assert.equal(r.fromEngineText('e7e8q'), 'e7e8q');
    assert.equal(r.fromEngineText('e7e8N'), 'e7e8n');
    assert.equal(r.fromEngineText('e7e8'), null);
    assert.equal(r.fromEngineText('e7e8k'), null);
  });
  // One Spartan king: a hoplite may become a second one.
  withBoard('spartan', 'k7/8/8/8/8/8/3h4/K7 b - - 0 1', (r) => {
    const legal = r.legalMoves();
    for (const m of ['d2c1k', 'd2e1k', 'd2c1w', 'd2c1g', 'd2c1c', 'd2c1l']) assert.ok(legal.includes(m), m);
    assert.equal(r.fromEngineText('d2c1K'), 'd2c1k');
  });
  // Two kings already: no third.
  withBoard('spartan', 'k7/8/8/8/8/8/3h4/4K2k b - - 0 1', (r) => {
    assert.equal(r.fromEngineText('d2c1k'), null);
    assert.equal(r.fromEngineText('d2c1w'), 'd2c1w');
  });
});

test('berolina pawns move diagonally and capture straight ahead', () => {
  withBoard('berolina', undefined, (r) => {
    assert.equal(r.fromEngineText('e2c4'), 'e2c4');
    assert.equal(r.fromEngineText('e2e4'), null);
  });
});

test('seirawan gating after a piece leaves its square', () => {
  withBoard('seirawan', undefined, (r) => {
    assert.equal(r.fromEngineText('g1f3h'), 'g1f3h');
    assert.equal(r.fromEngineText('g1f3E'), 'g1f3e');
    assert.equal(r.fromEngineText('e2e4h'), null); // only back-rank pieces open a gate
    r.push('g1f3h');
    assert.match(r.fen(), /^rnbqkbnr\/pppppppp\/8\/8\/8\/5N2\/PPPPPPPP\/RNBQKBHR\[Eeh\] b /);
  });
});

test('the referee ends games', () => {
  withBoard('normal', '7k/6Q1/6K1/8/8/8/8/8 b - - 0 1', (r) => {
    assert.deepEqual(r.outcome(), { result: '1-0', reason: 'White mates', termination: 'normal' });
  });
  withBoard('normal', '7k/5Q2/6K1/8/8/8/8/8 b - - 0 1', (r) => {
    assert.equal(r.outcome().reason, 'Stalemate');
    assert.equal(r.outcome().result, '1/2-1/2');
  });
  withBoard('normal', '4k3/8/8/8/8/8/8/4KB2 w - - 0 1', (r) => {
    assert.equal(r.outcome().reason, 'Draw by insufficient material');
  });
  withBoard('normal', '4k3/8/8/8/8/8/R7/4K3 w - - 99 80', (r) => {
    assert.equal(r.outcome(), null);
    r.push('a2a3');
    assert.equal(r.outcome().reason, 'Draw by fifty-move rule');
  });
  withBoard('normal', undefined, (r) => {
    const cycle = ['g1f3', 'g8f6', 'f3g1', 'f6g8'];
    for (let i = 0; i < 7; i++) {
      r.push(cycle[i % 4]);
      assert.equal(r.outcome(), null, `ply ${i + 1}`);
    }
    r.push(cycle[3]);
    assert.equal(r.outcome().reason, 'Draw by repetition');
  });
  withBoard('normal', '4k3/8/8/8/8/8/8/4KB2 b - - 0 1', (r) => {
    assert.equal(r.canMate('w'), false);
    assert.equal(r.canMate('b'), false);
  });
  withBoard('normal', '4k3/8/8/8/8/8/8/R3K3 b - - 0 1', (r) => {
    assert.equal(r.canMate('w'), true);
    assert.equal(r.canMate('b'), false);
  });
});

test('movetext numbers the moves', () => {
  withBoard('normal', undefined, (r) => {
    for (const m of ['e2e4', 'e7e5', 'g1f3']) r.push(m);
    assert.equal(r.movetext(), '1. e4 e5 2. Nf3');
    assert.equal(r.movetext(['a', '', 'b']), '1. e4 {a} e5 2. Nf3 {b}');
  });
});

// Games played side by side share the library; a board made for one game must not change
// the moves of another game's board made before it.
test('referees of different games side by side keep their own rules', () => {
  const spartan = new Referee(lib, 'spartan', '5k2/R4c2/4l3/3h4/4R3/7P/5P2/7K b - - 9 56');
  const berolina = new Referee(lib, 'berolina', '8/8/3p1kp1/K2b4/3q4/8/8/5Rb1 b - - 7 63');
  const normal = new Referee(lib, 'normal');
  try {
    for (let round = 0; round < 2; round++) {
      assert.ok(spartan.isLegal('f7f6'), spartan.legalMoves().join(' '));
      assert.equal(spartan.legalMoves().length, 18);
      assert.ok(berolina.isLegal('g6f5'), berolina.legalMoves().join(' '));
      assert.ok(normal.isLegal('e2e4'));
    }
    spartan.push('f7f6');
    berolina.push('g6f5');
    assert.equal(spartan.turn(), 'w');
    assert.equal(berolina.fen().split(' ')[0], '8/8/3p1k2/K2b1p2/3q4/8/8/5Rb1');
  } finally {
    for (const r of [spartan, berolina, normal]) r.close();
  }
});

test('fischerandom: castling as the king taking its rook, O-O and O-O-O, the rook on its square', () => {
  // King d1 with rooks c1 and h1: long castling swaps king and rook.
  withBoard('fischerandom', 'rk5r/8/8/8/8/8/8/R1K4R b KQkq - 0 1', (r) => {
    assert.equal(r.fromEngineText('O-O-O'), 'b8a8');
    assert.equal(r.fromEngineText('O-O'), 'b8h8');
    assert.equal(r.fromEngineText('b8a8'), 'b8a8');
    assert.equal(r.fromEngineText('b8c8'), 'b8c8'); // the king's step, no castling
  });
  withBoard('fischerandom', '4k3/8/8/8/8/8/8/4K1RR w G - 0 1', (r) => {
    assert.equal(r.fromEngineText('O-O'), 'e1g1');
    assert.equal(r.fromEngineText('O-O-O'), null);
    r.push('e1g1');
    assert.equal(r.fen().split(' ')[0], '4k3/8/8/8/8/8/8/5RKR');
  });
  // The orthodox start in Chess960: castling is e1h1, never e1g1.
  withBoard('fischerandom', null, (r) => {
    assert.equal(r.fen().split(' ')[0], 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR');
    for (const m of ['e2e4', 'e7e5', 'g1f3', 'b8c6', 'f1c4', 'g8f6']) r.push(m);
    assert.equal(r.fromEngineText('O-O'), 'e1h1');
    assert.equal(r.fromEngineText('e1g1'), null);
  });
});
