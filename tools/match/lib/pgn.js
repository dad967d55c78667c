'use strict';
// One game as PGN: the seven standard tags, the variant, the time control, the
// termination, and the moves in SAN with each move's score/depth and time.

const { variantInfo } = require('./referee');

function escapeTag(value) {
  return String(value).replace(/\\/g, '\\\\').replace(/"/g, '\\"');
}

function pgnDate(date) {
  const d = date || new Date();
  return `${d.getFullYear()}.${String(d.getMonth() + 1).padStart(2, '0')}.${String(d.getDate()).padStart(2, '0')}`;
}

// Wraps movetext at 80 columns without breaking inside a comment.
function wrap(text, width = 80) {
  const tokens = text.match(/\{[^}]*\}|\S+/g) || [];
  const lines = [];
  let line = '';
  for (const t of tokens) {
    if (line && line.length + 1 + t.length > width) {
      lines.push(line);
      line = t;
    } else line = line ? `${line} ${t}` : t;
  }
  if (line) lines.push(line);
  return lines.join('\n');
}

// game: what playGame returns; meta: { event, site, round, date, timeControl, white, black }
function gameToPgn(game, meta) {
  const tags = [
    ['Event', meta.event],
    ['Site', meta.site],
    ['Date', pgnDate(meta.date)],
    ['Round', meta.round],
    ['White', meta.white],
    ['Black', meta.black],
    ['Result', game.result],
    ['Variant', variantInfo(game.variant).pgn],
    ['TimeControl', meta.timeControl],
    ['PlyCount', game.plies],
    ['Termination', game.termination],
  ];
  if (game.startFen) tags.push(['SetUp', '1'], ['FEN', game.startFen]);
  const head = tags.map(([k, v]) => `[${k} "${escapeTag(v)}"]`).join('\n');
  const body = wrap(`${game.movetext}${game.movetext ? ' ' : ''}{${game.reason.replace(/[{}]/g, '')}} ${game.result}`);
  return `${head}\n\n${body}\n\n`;
}

module.exports = { gameToPgn, wrap };
