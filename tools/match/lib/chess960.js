'use strict';
// Chess960's start positions by their standard numbers (0 to 959; 518 is the orthodox
// one): the number picks the light bishop's file, the dark bishop's, the queen's empty
// square and the knights' pair of empty squares; rook, king, rook fill the rest.

const KNIGHT_PAIRS = [[0, 1], [0, 2], [0, 3], [0, 4], [1, 2], [1, 3], [1, 4], [2, 3], [2, 4], [3, 4]];

// White's back rank of start position n, a1 to h1 ("RNBQKBNR" for 518).
function chess960BackRank(n) {
  if (!Number.isInteger(n) || n < 0 || n > 959) throw new Error(`no Chess960 start position ${n}`);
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
  const [a, b, c] = empty();
  rank[a] = 'R';
  rank[b] = 'K';
  rank[c] = 'R';
  return rank.join('');
}

// The FEN of start position n, castling written KQkq.
function chess960Fen(n) {
  const white = chess960BackRank(n);
  return `${white.toLowerCase()}/pppppppp/8/8/8/8/PPPPPPPP/${white} w KQkq - 0 1`;
}

module.exports = { chess960BackRank, chess960Fen };
