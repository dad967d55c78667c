#!/usr/bin/env node
// How an engine spent its clock in the games of a match runner PGN:
//
//   node tools/match/clock-report.js GAMES.pgn [ENGINE-NAME]
//
// The runner writes each move's thinking time into its comment ("{+0.12/9 0.34s}") and the
// control into the TimeControl tag; the clock is replayed from those. For the named
// engine (default: the White player of the first game) it prints, per time control, the
// think time per move (mean and largest), the mean clock left after its moves 20, 40 and
// 60 (counted as the game counts them, opening included), and the least clock left after
// any of its moves in any game. Games of a fixed time per move show the think times only.
'use strict';

const fs = require('fs');

function parseTimeControl(text) {
  const st = /^([\d.]+)\/move$/.exec(text);
  if (st) return { st: Number(st[1]) };
  const m = /^(?:(\d+)\/)?([\d.]+)(?:\+([\d.]+))?$/.exec(text);
  if (!m) return null;
  return { moves: m[1] ? Number(m[1]) : 0, base: Number(m[2]), inc: m[3] ? Number(m[3]) : 0 };
}

function parseGames(text) {
  const games = [];
  for (const chunk of text.split(/\n(?=\[Event )/)) {
    const tags = {};
    for (const m of chunk.matchAll(/^\[(\w+) "((?:[^"\\]|\\.)*)"\]$/gm)) tags[m[1]] = m[2];
    if (!tags.White) continue;
    const body = chunk.replace(/^\[.*\]$/gm, '');
    // Move numbers and the thinking times of the moves, in order.
    const fen = tags.FEN ? tags.FEN.split(/\s+/) : null;
    let moveNumber = fen ? Number(fen[5]) || 1 : 1;
    let colour = fen && fen[1] === 'b' ? 'b' : 'w';
    const moves = [];
    // Every move has its comment: "opening" for the opening's moves, else the score and
    // the time. The game's closing comment is neither.
    for (const m of body.matchAll(/\{([^}]*)\}/g)) {
      const timed = /([\d.]+)s$/.exec(m[1]);
      if (!timed && m[1] !== 'opening') continue;
      if (timed) moves.push({ colour, moveNumber, seconds: Number(timed[1]) });
      if (colour === 'b') moveNumber++;
      colour = colour === 'w' ? 'b' : 'w';
    }
    games.push({ tags, moves });
  }
  return games;
}

// The clock of one side after each of its moves, in seconds.
function replayClock(tc, moves, colour) {
  let clock = tc.base;
  const after = [];
  for (const move of moves) {
    if (move.colour !== colour) continue;
    clock -= move.seconds;
    clock += tc.inc;
    if (tc.moves && move.moveNumber % tc.moves === 0) clock += tc.base;
    after.push({ moveNumber: move.moveNumber, clock, seconds: move.seconds });
  }
  return after;
}

function report(games, name) {
  const byControl = new Map();
  for (const game of games) {
    const colour = game.tags.White === name ? 'w' : game.tags.Black === name ? 'b' : null;
    if (!colour) continue;
    const key = game.tags.TimeControl;
    const tc = parseTimeControl(key || '');
    if (!tc) continue;
    if (!byControl.has(key)) byControl.set(key, { tc, games: 0, thinks: [], at: { 20: [], 40: [], 60: [] }, least: null });
    const entry = byControl.get(key);
    entry.games++;
    const replay = tc.st
      ? game.moves.filter((m) => m.colour === colour).map((m) => ({ moveNumber: m.moveNumber, seconds: m.seconds }))
      : replayClock(tc, game.moves, colour);
    for (const r of replay) {
      entry.thinks.push(r.seconds);
      if (tc.st) continue;
      if (entry.at[r.moveNumber]) entry.at[r.moveNumber].push(r.clock);
      if (!entry.least || r.clock < entry.least.clock) entry.least = { clock: r.clock, round: game.tags.Round, move: r.moveNumber };
    }
  }
  const mean = (a) => (a.length ? a.reduce((x, y) => x + y, 0) / a.length : NaN);
  const lines = [];
  for (const [key, e] of byControl) {
    lines.push(`${name} at ${key}: ${e.games} games, ${e.thinks.length} moves`);
    lines.push(`  think time per move: mean ${mean(e.thinks).toFixed(3)} s, largest ${Math.max(...e.thinks).toFixed(3)} s`);
    if (e.tc.st) continue;
    for (const n of [20, 40, 60]) {
      const a = e.at[n];
      lines.push(`  clock left after move ${n}: ${a.length ? `mean ${mean(a).toFixed(2)} s, least ${Math.min(...a).toFixed(2)} s (${a.length} games)` : 'no game reached it'}`);
    }
    if (e.least) lines.push(`  least clock left in any game: ${e.least.clock.toFixed(3)} s (game ${e.least.round}, after move ${e.least.move})`);
  }
  return lines.join('\n');
}

if (require.main === module) {
  const [file, name] = process.argv.slice(2);
  if (!file) {
    process.stderr.write('usage: node tools/match/clock-report.js GAMES.pgn [ENGINE-NAME]\n');
    process.exit(2);
  }
  const games = parseGames(fs.readFileSync(file, 'utf8'));
  if (!games.length) {
    process.stderr.write(`clock-report: no games in ${file}\n`);
    process.exit(1);
  }
  process.stdout.write(`${report(games, name || games[0].tags.White)}\n`);
}

module.exports = { parseTimeControl, parseGames, replayClock, report };
