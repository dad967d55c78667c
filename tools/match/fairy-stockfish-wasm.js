#!/usr/bin/env node
'use strict';
// Fairy-Stockfish's WebAssembly build (the npm package fairy-stockfish-nnue.wasm) as an
// ordinary UCI engine process: commands in on standard input, one a line, and the
// engine's lines out on standard output. It plays all four games (UCI_Variant chess,
// spartan, seirawan, berolina).
//
//   node tools/match/fairy-stockfish-wasm.js
//
// The package carries no NNUE network; without one the engine evaluates classically.

// Under Node 18 and later the loader finds the built-in fetch, takes itself for a
// browser and tries to fetch its .wasm file over the network; without fetch it reads
// the file beside it from disk.
delete globalThis.fetch;

const readline = require('readline');

let Stockfish;
try {
  Stockfish = require('fairy-stockfish-nnue.wasm/stockfish.js');
} catch (err) {
  process.stderr.write(`cannot load fairy-stockfish-nnue.wasm (run "npm ci --prefix tools/match"): ${err.message.split('\n')[0]}\n`);
  process.exit(2);
}

// Commands that come before the engine is loaded wait for it.
const waiting = [];
let engine = null;
let leaving = false;

// The engine's threads keep the process alive after "quit"; it is ended here, once the
// engine has had a moment to finish what it was writing.
function leave(status) {
  if (leaving) return;
  leaving = true;
  if (engine) engine.postMessage('quit');
  setTimeout(() => process.exit(status), 100);
}

const input = readline.createInterface({ input: process.stdin });
input.on('line', (raw) => {
  const line = raw.trim();
  if (leaving) return;
  if (!engine) waiting.push(line);
  else engine.postMessage(line);
  if (line === 'quit') leave(0);
});
input.on('close', () => leave(0));

process.stdout.on('error', () => leave(0)); // the reader has gone

Stockfish()
  .then((sf) => {
    engine = sf;
    sf.addMessageListener((line) => process.stdout.write(`${line}\n`));
    for (const line of waiting.splice(0)) sf.postMessage(line);
  })
  .catch((err) => {
    process.stderr.write(`fairy-stockfish-nnue.wasm does not start: ${err && err.message ? err.message : err}\n`);
    process.exit(2);
  });
