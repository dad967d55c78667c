#!/usr/bin/env node
'use strict';
// A make-believe UCI engine for the tests of tools/depth-bench.js. On "go depth N" it
// writes, for each depth d up to N, the lines a real engine mixes in with the one that
// counts: a root move taken up, the counts of an iteration still going, a fail-high, a
// second PV, an early PV of the depth, and last the depth's complete line, with "time"
// before "nodes" as Ethereal writes them:
//   info depth d seldepth d multipv 1 score cp 12 time 2d nodes 100·d·K nps ... pv e2e4
// K is the FEN's move number when the second argument is "scaled", else 1; every other
// line of the depth carries other counts. The first argument picks a misbehaviour, at the
// position whose move number is M, once it has written depth 3's lines up to its second PV:
//   fair        none
//   crash:M     exits with status 3
//   silent:M    stops writing, and never sends a bestmove nor leaves
//   shallow:M   sends its bestmove
//   nouciok     never finishes the handshake

const readline = require('readline');

const [mode, when] = (process.argv[2] || 'fair').split(':');
const scaled = process.argv[3] === 'scaled';
const out = (line) => process.stdout.write(`${line}\n`);

let moveNumber = 1;
let thinking = false;

function go(depth) {
  const odd = moveNumber === Number(when);
  const k = scaled ? moveNumber : 1;
  for (let d = 1; d <= depth; d++) {
    const nodes = 100 * d * k;
    out(`info depth ${d} currmove e2e4 currmovenumber 1`);
    out(`info depth ${d} nodes ${nodes - 7} nps 1000 hashfull 0 time ${2 * d}`);
    out(`info depth ${d} seldepth ${d} multipv 1 score cp 40 lowerbound nodes ${nodes - 5} nps 1000 time ${2 * d} pv e2e4`);
    out(`info depth ${d} seldepth ${d} multipv 2 score cp 3 nodes ${nodes - 3} nps 1000 time ${2 * d} pv d2d4`);
    if (odd && d === 3) {
      // Cut short in the middle of depth 3: nothing read so far completes it.
      if (mode === 'crash') process.exit(3);
      if (mode === 'silent') {
        thinking = true;
        setInterval(() => {}, 1000); // alive with its input closed too
        return;
      }
      if (mode === 'shallow') break;
    }
    out(`info depth ${d} seldepth ${d} multipv 1 score cp 11 nodes ${nodes - 1} time ${2 * d - 1} pv d2d4`);
    out(`info depth ${d} seldepth ${d} multipv 1 score cp 12 time ${2 * d} nodes ${nodes} nps 1000 pv e2e4 e7e5`);
    out(`info string depth ${d} nodes 1`);
  }
  out('bestmove e2e4');
}

readline.createInterface({ input: process.stdin }).on('line', (raw) => {
  const words = raw.trim().split(/\s+/);
  switch (words[0]) {
    case 'uci':
      out('id name Fake Depth');
      out('option name Hash type spin default 16 min 1 max 1024');
      out('option name Threads type spin default 1 min 1 max 8');
      if (mode !== 'nouciok') out('uciok');
      break;
    case 'isready':
      if (!thinking) out('readyok');
      break;
    case 'position':
      moveNumber = Number(words[words.length - 1]);
      break;
    case 'go':
      if (!thinking) go(Number(words[words.indexOf('depth') + 1]));
      break;
    case 'quit':
      // A stuck engine does not even leave.
      if (!thinking) process.exit(0);
      break;
    default:
  }
});
