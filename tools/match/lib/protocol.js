'use strict';
// What a line from an engine means to the game loop.

// Commands a game cannot do without; an engine answering one of them with an error is
// at fault. Other commands (post, easy, accepted, ...) are courtesies an engine may
// decline.
const ESSENTIAL_COMMANDS = new Set(['xboard', 'protover', 'new', 'variant', 'level', 'st', 'time', 'otim', 'force', 'go', 'ping', 'result', 'quit', 'usermove', 'setboard']);

const RESULT_LINE = /^\s*(1-0|0-1|1\/2-1\/2|\*)(?:\s*\{([^}]*)\}?)?\s*$/;
const THINKING_LINE = /^\s*(\d+)[.\s]+(-?\d+)\s+(\d+)\s+(\d+)(?:\s+(.*))?$/;
const MOVE_LINE = /^\s*move\s+(\S+)\s*$/;
const ILLEGAL_LINE = /^\s*Illegal move\s*(?:\(([^)]*)\))?\s*:?\s*(.*?)\s*$/i;
const ERROR_LINE = /^\s*Error\s*(?:\(([^)]*)\))?\s*:?\s*(.*?)\s*$/;

// Calls onLine with each whole line the stream gives, without its line ending.
function readLines(stream, onLine) {
  let pending = '';
  stream.setEncoding('utf8');
  stream.on('data', (chunk) => {
    pending += chunk;
    let nl;
    while ((nl = pending.indexOf('\n')) >= 0) {
      const line = pending.slice(0, nl).replace(/\r$/, '');
      pending = pending.slice(nl + 1);
      onLine(line);
    }
  });
}

function classify(line) {
  let m;
  if ((m = MOVE_LINE.exec(line))) return { type: 'move', text: m[1] };
  if ((m = THINKING_LINE.exec(line)))
    return { type: 'thinking', depth: Number(m[1]), score: Number(m[2]), centiseconds: Number(m[3]), nodes: Number(m[4]), pv: m[5] || '' };
  if ((m = ILLEGAL_LINE.exec(line))) return { type: 'illegal', reason: m[1] || '', text: m[2] };
  if ((m = ERROR_LINE.exec(line))) return { type: 'error', reason: m[1] || '', text: m[2] };
  if ((m = RESULT_LINE.exec(line))) return { type: 'result', result: m[1], comment: (m[2] || '').trim() };
  if (/^\s*resign\s*$/.test(line)) return { type: 'resign' };
  if (/^\s*offer\s+draw\s*$/.test(line)) return { type: 'draw-offer' };
  if (/^\s*pong\b/.test(line)) return { type: 'pong' };
  if (/^\s*feature\b/.test(line)) return { type: 'feature' };
  if (/^\s*(telluser|tellusererror|tellopponent|tellothers|tellall|tellics|tellicsnoalias|askuser|setup|hint:|#)/i.test(line))
    return { type: 'info' };
  return { type: 'other' };
}

// The first word of a command text, without a "usermove " prefix.
function commandWord(text) {
  return (text || '').trim().split(/\s+/)[0] || '';
}

function isEssential(commandText) {
  return ESSENTIAL_COMMANDS.has(commandWord(commandText));
}

// The move text inside a complaint ("Illegal move: e2e5", "Error (...): usermove e2e5").
function complainedMove(text) {
  const words = (text || '').trim().split(/\s+/);
  return words[0] === 'usermove' ? words[1] || '' : words[0] || '';
}

module.exports = { classify, isEssential, complainedMove, commandWord, readLines };
