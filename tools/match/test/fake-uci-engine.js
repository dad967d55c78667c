#!/usr/bin/env node
'use strict';
// A make-believe UCI engine for the runner's tests. It plays random legal moves at once
// (with the referee's rules) and misbehaves on purpose as its first argument says:
//   random      plays fair, and checks what it is sent: a "position" it cannot follow, a
//               "go" without both clocks or a game it was not told of makes it leave
//               with status 4 (and a word on standard error), which shows as a crash
//   none        answers its first "go" with "bestmove (none)"
//   illegal     answers its first "go" with a move that is not legal
//   silent      never answers its first "go"
//   crash       exits on its first "go"
//   nouciok     never finishes the handshake (no "uciok")
//   noreadyok   never answers "isready"
//   twogames    offers only chess and seirawan in UCI_Variant
//   chessonly   has no option UCI_Variant at all
// Its scores: "score cp 17" after its odd moves, "score mate -3" after its even ones, each
// last on a line of depth 2 (followed by lines the runner must not take for a score).

const readline = require('readline');
const { loadRules, Referee } = require('../lib/referee');
const { makeRandom } = require('../lib/openings');

const mode = process.argv[2] || 'random';
const random = makeRandom(Number(process.argv[3] || 11));
const out = (line) => process.stdout.write(`${line}\n`);
const fail = (text) => {
  process.stderr.write(`fake-uci-engine: ${text}\n`);
  process.exit(4);
};

const GAMES = { chess: 'normal', spartan: 'spartan', seirawan: 'seirawan', berolina: 'berolina' };

function handshake() {
  out('id name Fake UCI');
  out('id author the tests');
  out('option name Hash type spin default 16 min 1 max 1024');
  out('option name Clear Hash type button');
  out('option name Move Overhead type spin default 10 min 0 max 5000');
  if (mode === 'twogames') out('option name UCI_Variant type combo default chess var chess var seirawan');
  else if (mode !== 'chessonly') out('option name UCI_Variant type combo default chess var chess var seirawan var spartan var berolina var xiangqi');
  if (mode !== 'nouciok') out('uciok');
}

// The rules take a moment to load: "uci" is answered at once, everything else waits.
const waiting = [];
let handle = null;
const rl = readline.createInterface({ input: process.stdin });
rl.on('line', (raw) => {
  const line = raw.trim();
  if (line === 'quit') process.exit(0);
  if (line === 'uci') handshake();
  else if (handle) handle(line);
  else waiting.push(line);
});
rl.on('close', () => process.exit(0));

loadRules().then((lib) => {
  let variant = 'normal';
  let newGame = false;
  let referee = null;
  let turns = 0;

  const position = (words) => {
    let i = 1;
    let fen = null;
    if (words[i] === 'startpos') i++;
    else if (words[i] === 'fen') {
      const end = words.indexOf('moves');
      fen = words.slice(i + 1, end < 0 ? words.length : end).join(' ');
      i = end < 0 ? words.length : end;
    } else fail(`position without startpos or fen: ${words.join(' ')}`);
    if (referee) referee.close();
    try {
      referee = new Referee(lib, variant, fen);
    } catch (err) {
      fail(`cannot read the FEN "${fen}" as ${variant}: ${err.message}`);
    }
    if (words[i] === 'moves') i++;
    else if (i < words.length) fail(`unexpected "${words[i]}" in position`);
    for (const m of words.slice(i)) {
      if (!referee.isLegal(m)) fail(`the move ${m} is not legal in ${referee.fen()} (${variant})`);
      referee.push(m);
    }
  };

  const go = (words) => {
    if (!referee) fail('go without a position');
    const has = (w) => words.includes(w);
    if (!has('movetime') && !(has('wtime') && has('btime') && has('winc') && has('binc'))) fail(`go without both clocks: ${words.join(' ')}`);
    turns++;
    const first = turns === 1;
    if (first && mode === 'none') return out('bestmove (none)');
    if (first && mode === 'illegal') return out('bestmove a1a1');
    if (first && mode === 'silent') return;
    if (first && mode === 'crash') process.exit(3);
    const legal = referee.legalMoves();
    if (legal.length === 0) return out('bestmove (none)');
    const move = legal[Math.floor(random() * legal.length)];
    out(`info depth 1 seldepth 1 multipv 1 score cp 5 nodes 1 nps 1 time 0 pv ${move}`);
    out(turns % 2 ? `info depth 2 score cp 17 nodes 20 time 1 pv ${move}` : `info depth 2 seldepth 3 score mate -3 nodes 20 time 1 pv ${move}`);
    out(`info depth 3 currmove ${move} currmovenumber 1`);
    out('info string no score here');
    out(`bestmove ${move}${legal.length > 1 ? ` ponder ${legal[0]}` : ''}`);
  };

  handle = (line) => {
    const words = line.split(/\s+/);
    switch (words[0]) {
      case 'setoption': {
        const m = /^setoption name (.*?)(?: value (.*))?$/.exec(line);
        if (!m) fail(`bad setoption: ${line}`);
        if (m[1] === 'UCI_Variant') {
          if (!GAMES[m[2]]) fail(`unknown UCI_Variant ${m[2]}`);
          variant = GAMES[m[2]];
        }
        break;
      }
      case 'ucinewgame':
        newGame = true;
        turns = 0;
        break;
      case 'isready':
        if (mode !== 'noreadyok') out('readyok');
        break;
      case 'position':
        if (!newGame) fail('position before ucinewgame');
        position(words);
        break;
      case 'go':
        go(words);
        break;
      case 'stop':
        break;
      default:
        out(`Unknown command: ${line}`);
    }
  };
  for (const line of waiting.splice(0)) handle(line);
});
