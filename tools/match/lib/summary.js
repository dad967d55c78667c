'use strict';
// Tallies and the table: results from the first engine's point of view, the Elo
// difference with its 95% margin, and each engine's faults.

const FAULTS = ['illegal', 'protocol', 'crash', 'time'];

function newTally() {
  return { games: 0, wins: 0, draws: 0, losses: 0, faults: { engine1: zeroFaults(), engine2: zeroFaults() } };
}

function zeroFaults() {
  return { illegal: 0, protocol: 0, crash: 0, time: 0 };
}

// Adds one game's outcome; `engine1White` tells which colour the first engine had.
function addGame(tally, game, engine1White) {
  if (game.result === '1/2-1/2') tally.draws++;
  else if (game.result === '1-0') tally[engine1White ? 'wins' : 'losses']++;
  else if (game.result === '0-1') tally[engine1White ? 'losses' : 'wins']++;
  if (['1-0', '0-1', '1/2-1/2'].includes(game.result)) tally.games++; // an unfinished game does not count
  for (const id of ['engine1', 'engine2']) {
    const f = game.faults[id];
    if (!f) continue;
    for (const k of FAULTS) tally.faults[id][k] += f[k];
  }
}

function eloFromScore(p) {
  if (p <= 0) return -Infinity;
  if (p >= 1) return Infinity;
  return -400 * Math.log10(1 / p - 1) + 0; // + 0: no negative zero
}

// Score, Elo difference and the half-width of its 95% interval, from the spread of the
// per-game scores (win 1, draw 1/2, loss 0).
function eloStats({ wins, draws, losses }) {
  const n = wins + draws + losses;
  if (n === 0) return { n, score: NaN, elo: NaN, margin: NaN };
  const score = (wins + draws / 2) / n;
  const variance = (wins * (1 - score) ** 2 + draws * (0.5 - score) ** 2 + losses * score ** 2) / n;
  const stdev = Math.sqrt(variance / n);
  const z = 1.959964;
  const hi = eloFromScore(score + z * stdev);
  const lo = eloFromScore(score - z * stdev);
  return { n, score, elo: eloFromScore(score), margin: (hi - lo) / 2 };
}

function formatElo(value) {
  if (Number.isNaN(value)) return '-';
  if (value === Infinity) return '+inf';
  if (value === -Infinity) return '-inf';
  return `${value >= 0 ? '+' : ''}${value.toFixed(0)}`;
}

function formatMargin(value) {
  if (!Number.isFinite(value)) return Number.isNaN(value) ? '-' : 'inf';
  return value.toFixed(0);
}

function pad(text, width, right) {
  const s = String(text);
  return right ? s.padStart(width) : s.padEnd(width);
}

// rows: [{ label, tally }]; names: { engine1, engine2 }.
function formatTable(rows, names) {
  const header = ['variant', 'games', 'W', 'D', 'L', 'score', 'Elo', '+/-', `${names.engine1}: ill/prot/crash/time`, `${names.engine2}: ill/prot/crash/time`];
  const lines = rows.map(({ label, tally }) => {
    const s = eloStats(tally);
    const f1 = tally.faults.engine1, f2 = tally.faults.engine2;
    return [
      label,
      tally.games,
      tally.wins,
      tally.draws,
      tally.losses,
      Number.isNaN(s.score) ? '-' : `${(100 * s.score).toFixed(1)}%`,
      formatElo(s.elo),
      formatMargin(s.margin),
      FAULTS.map((k) => f1[k]).join('/'),
      FAULTS.map((k) => f2[k]).join('/'),
    ];
  });
  const widths = header.map((h, i) => Math.max(h.length, ...lines.map((l) => String(l[i]).length)));
  const fmt = (cells) => cells.map((c, i) => pad(c, widths[i], i > 0 && i < 8)).join('  ').trimEnd();
  return [fmt(header), widths.map((w) => '-'.repeat(w)).join('  '), ...lines.map(fmt)].join('\n');
}

function mergeTallies(tallies) {
  const total = newTally();
  for (const t of tallies) {
    total.games += t.games;
    total.wins += t.wins;
    total.draws += t.draws;
    total.losses += t.losses;
    for (const id of ['engine1', 'engine2']) for (const k of FAULTS) total.faults[id][k] += t.faults[id][k];
  }
  return total;
}

module.exports = { newTally, addGame, eloStats, eloFromScore, formatTable, mergeTallies, formatElo, formatMargin, FAULTS };
