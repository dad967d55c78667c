#!/usr/bin/env node
// Reference move path counts for Chess960, counted with the rules library: every start
// position at depths 1 and 2, every tenth to depth 4, and a few positions whose castlings
// pass through or into check, with the king or rook already on its destination. Writes
// the table the engine's perft test reads (tests/data/perft/chess960.epd) to stdout.
'use strict';

const { loadRules } = require('./lib/referee');
const { chess960Fen } = require('./lib/chess960');


const SPECIAL = [
  '4k3/8/8/8/8/8/8/qRK4R w BH - 0 1',
  '4r1k1/8/8/8/8/8/8/R5KR w AH - 0 1',
  'rk5r/8/8/8/8/8/8/2RK3R w CHah - 0 1',
  'rk5r/8/8/8/8/8/8/2RK3R b CHah - 0 1',
  '4k3/8/8/8/8/8/8/4K1RR w G - 0 1',
  '4k3/8/8/8/8/b7/8/RK6 w A - 0 1',
  '4r1k1/8/8/8/8/8/8/1K5R w H - 0 1',
  '1r4kr/8/8/8/8/8/8/1R4KR b BHbh - 0 1',
  'rkr5/8/8/8/8/8/8/5RKR w FHac - 0 1',
  '1rk2r2/pppppppp/8/8/8/8/PPPPPPPP/1RK2R2 w KQkq - 0 1',
  'nrbk1rqb/pppppppp/8/8/8/8/PPPPPPPP/NRBK1RQB w BFbf - 0 1',
  'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1',
];

function perft(board, depth) {
  if (depth === 1) return board.numberLegalMoves();
  let nodes = 0;
  for (const move of board.legalMoves().split(' ').filter(Boolean)) {
    board.push(move);
    nodes += perft(board, depth - 1);
    board.pop();
  }
  return nodes;
}

function line(lib, fen, depth) {
  const board = new lib.Board('chess', fen, true);
  let text = fen;
  for (let d = 1; d <= depth; d++) text += ` ;D${d} ${perft(board, d)}`;
  board.delete();
  return text;
}

loadRules().then((lib) => {
  const out = [
    '# Perft reference counts, Chess960: FEN, then ;Dn count for each depth n. Start positions by number',
    '# (every one to depth 2, every tenth to depth 4), then positions whose castlings cross or reach',
    '# attacked squares, with king or rook on their destinations. Counted with an independent rules',
    '# library (npm package ffish 0.7.10) by tools/match/chess960-perft.js.',
  ];
  for (let n = 0; n < 960; n++) out.push(line(lib, chess960Fen(n), n % 10 === 0 ? 4 : 2));
  for (const fen of SPECIAL) out.push(line(lib, fen, 4));
  process.stdout.write(out.join('\n') + '\n');
});
