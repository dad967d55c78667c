#!/usr/bin/env node
'use strict';
// A make-believe xboard engine for the runner's tests. It plays random legal moves at once
// (it borrows the referee's rules) and misbehaves on purpose as its first argument says:
//   random      plays fair
//   castle-text announces castling as O-O / O-O-O (and prefers castling when it can)
//   illegal     announces a move that is not legal on its first turn
//   crash       exits on its first turn
//   slow        never moves on its first turn
//   noping      never answers ping
//   nodone      never finishes the handshake (no "feature done=1")
//   reject      answers the first move it is sent with "Illegal move"
//   falseclaim  claims a draw on its first turn
//   resign      resigns on its first turn
//   moody       resigns on its first turn in about a third of the positions (as the position
//               and its second argument, the seed, say), else plays fair: mixed results that
//               are the same in every run
//   nosetboard  plays fair but does not offer setboard
//   quitcrash   plays fair, then crashes on "quit" while a child of its own still holds its
//               output open (so the pipe closes well after the process has gone)

const readline = require('readline');
const { loadRules, Referee } = require('../lib/referee');
const { makeRandom, hashString } = require('../lib/openings');

const mode = process.argv[2] || 'random';
const seed = Number(process.argv[3] || 7);
const random = makeRandom(seed);
const out = (line) => process.stdout.write(`${line}\n`);

// The rules take a moment to load: the handshake is answered at once, everything else
// waits for them.
const waiting = [];
let handle = null;
const rl = readline.createInterface({ input: process.stdin });
rl.on('line', (raw) => {
  const line = raw.trim();
  if (line === 'quit' && mode === 'quitcrash') {
    require('child_process').spawn('sleep', ['2'], { stdio: ['ignore', 'inherit', 'ignore'] }).unref();
    process.abort();
  }
  if (line === 'quit') process.exit(0);
  if (line.startsWith('protover')) {
    out(`feature myname="Fake" ping=1 setboard=${mode === 'nosetboard' ? 0 : 1} usermove=0 time=1 variants="normal,spartan,seirawan,berolina"`);
    out('feature option="Style -check 0" option="Depth Limit -spin 0 0 99"');
    if (mode !== 'nodone') out('feature done=1');
  } else if (handle) handle(line);
  else waiting.push(line);
});
rl.on('close', () => process.exit(0));

loadRules().then((lib) => {
  let variant = 'normal';
  let referee = new Referee(lib, variant);
  let force = false;
  let myColour = 'b';
  let firstTurnDone = false;
  let rejected = false;

  const castlingText = (move) => {
    const king = referee.kingSquare();
    if (!move.startsWith(king) || move.length !== 4) return null;
    if (move[2] === 'g' && referee.fromEngineText('O-O') === move) return 'O-O';
    if (move[2] === 'c' && referee.fromEngineText('O-O-O') === move) return 'O-O-O';
    return null;
  };

  const think = () => {
    if (force || referee.turn() !== myColour || referee.outcome()) return;
    const first = !firstTurnDone;
    firstTurnDone = true;
    if (first && mode === 'illegal') return out('move a1a1');
    if (first && mode === 'crash') process.exit(3);
    if (first && mode === 'slow') return;
    if (first && mode === 'falseclaim') return out('1/2-1/2 {Draw by repetition}');
    if (first && mode === 'resign') return out('resign');
    if (first && mode === 'moody' && hashString(`${seed}:${referee.fen()}`) % 3 === 0) return out('resign');
    const legal = referee.legalMoves();
    let move = legal[Math.floor(random() * legal.length)];
    if (mode === 'castle-text') {
      const castle = legal.find((m) => castlingText(m));
      if (castle) move = castle;
    }
    const text = (mode === 'castle-text' && castlingText(move)) || move;
    referee.push(move);
    out(`1 0 0 1 ${move}`);
    out(`move ${text} `);
  };

  handle = (line) => {
    const [word, ...rest] = line.split(/\s+/);
    switch (word) {
      case 'xboard':
      case 'accepted':
      case 'rejected':
      case 'post':
      case 'easy':
      case 'memory':
      case 'level':
      case 'st':
      case 'time':
      case 'otim':
        break;
      case 'new':
        variant = 'normal';
        referee.close();
        referee = new Referee(lib, variant);
        force = false;
        myColour = 'b';
        break;
      case 'variant':
        variant = rest[0];
        referee.close();
        referee = new Referee(lib, variant);
        break;
      case 'force':
        force = true;
        break;
      case 'setboard':
        referee.close();
        referee = new Referee(lib, variant, rest.join(' '));
        break;
      case 'go':
        force = false;
        myColour = referee.turn();
        think();
        break;
      case 'ping':
        if (mode !== 'noping') out(`pong ${rest.join(' ')}`);
        break;
      case 'result':
        force = true;
        break;
      case 'quit':
        process.exit(0);
        break;
      default: {
        if (mode === 'reject' && !rejected) {
          rejected = true;
          out(`Illegal move: ${line}`);
          break;
        }
        const move = referee.fromEngineText(line);
        if (!move) {
          out(`Illegal move: ${line}`);
          break;
        }
        referee.push(move);
        think();
      }
    }
  };
  for (const line of waiting.splice(0)) handle(line);
});
