#!/usr/bin/env node
// Reference move path counts for Chess960, counted with the rules library: every start
// position at depths 1 and 2, every tenth to depth 4, and a few positions whose castlings
// pass through or into check, with the king or rook already on its destination. Writes
// the table the engine's perft test reads (tests/data/perft/chess960.epd) to stdout.
'use strict';

const { loadRules } = require('./lib/referee');

const KNIGHT_PAIRS = [[0, 1], [0, 2], [0, 3], [0, 4], [1, 2], [1, 3], [1, 4], [2, 3], [2, 4], [3, 4]];

// White's back rank of start position n, a1 to h1.
function backRank(n) {
  const rank = Array(8).fill(null);
  const empty = () => rank.map((p, i) => (p ? -1 : i)).filter((i) => i >= 0);
  rank[2 * (n % 4) + 1] = 'B';
  n = Math.floor(n / 4);
  rank[2 * (n % 4)] = 'B';
  n = Math.floor(n / 4);
  rank[empty()[n % 6]] = 'Q';
  n = Math.floor(n / 6);
  const free = empty();
  for (const k of KNIGHT_PAIRS[n]) rank[free[k]] = 'N';
  const rest = empty();
  rank[rest[0]] = 'R';
  rank[rest[1]] = 'K';
  rank[rest[2]] = 'R';
  return rank.join('');
}

function startFen(n) {
  const white = backRank(n);
  return `${white.toLowerCase()}/pppppppp/8/8/8/8/PPPPPPPP/${white} w KQkq - 0 1`;
}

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
  for (let n = 0; n < 960; n++) out.push(line(lib, startFen(n), n % 10 === 0 ? 4 : 2));
  for (const fen of SPECIAL) out.push(line(lib, fen, 4));
  process.stdout.write(out.join('\n') + '\n');
});
