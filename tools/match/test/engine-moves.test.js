'use strict';
// Every move text the runner sends must be one the engine takes, and must mean the same
// move to the engine as to the referee. For each test position and each of the
// referee's legal moves, the engine is given the position, the move and a perft; its
// count after the move must equal the referee's. Perft 2 for castling, gating and
// promotions (where a gate or a piece letter could land wrong), perft 1 for the rest.
//
// Runs against build/release/tolvaren (or $TOLVAREN_ENGINE); skipped when it is not built.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { spawn } = require('child_process');
const { loadRules, Referee } = require('../lib/referee');

const ROOT = path.resolve(__dirname, '../../..');
const ENGINE = process.env.TOLVAREN_ENGINE || path.join(ROOT, 'build/release/tolvaren');
const PERFT_DATA = path.join(ROOT, 'tests/data/perft');
const haveEngine = fs.existsSync(ENGINE);

// Positions of our own, for the texts that matter most; the perft data adds many more.
const POSITIONS = {
  normal: [
    'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1',
    'r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1',
    'n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1',
    'n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - - 0 1',
  ],
  seirawan: [
    'r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R[EHeh] w KQkq - 0 1',
    'r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R[EHeh] b KQkq - 0 1',
    'r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R[H] w KQkq - 0 1',
    'r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R[e] b KQkq - 0 1',
    'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[EHeh] w KQBCDFGkqbcdfg - 0 1',
  ],
  spartan: [
    'lgkcckwl/hhhhhhhh/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1',
    'k7/8/8/8/8/8/3h4/K7 b - - 0 1',
    'k7/8/8/8/8/8/3h4/4K2k b - - 0 1',
    '4k3/1P6/8/8/8/8/3h4/4K3 w - - 0 1',
  ],
  berolina: ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', 'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1'],
};

const DATA_FILES = { normal: 'orthodox.epd', seirawan: 'seirawan.epd', spartan: 'spartan.epd', berolina: 'berolina.epd' };

function positionsFor(variant) {
  const list = POSITIONS[variant].map((fen) => ({ fen, d1: null }));
  const file = path.join(PERFT_DATA, DATA_FILES[variant]);
  if (fs.existsSync(file)) {
    for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
      if (!line.trim() || line.startsWith('#')) continue;
      const [fen, ...counts] = line.split(';').map((s) => s.trim());
      const d1 = counts.find((c) => c.startsWith('D1 '));
      list.push({ fen, d1: d1 ? Number(d1.slice(3)) : null });
    }
  }
  return list;
}

// Runs the engine on a script of commands; its standard output as lines.
function runEngine(lines) {
  return new Promise((resolve, reject) => {
    const child = spawn(ENGINE, [], { stdio: ['pipe', 'pipe', 'ignore'] });
    let output = '';
    child.stdout.setEncoding('utf8');
    child.stdout.on('data', (d) => (output += d));
    child.on('error', reject);
    child.on('close', () => resolve(output.split('\n')));
    child.stdin.end(`${lines.join('\n')}\nquit\n`);
  });
}

function refereePerft(referee, depth) {
  if (depth === 0) return 1;
  let n = 0;
  for (const m of referee.legalMoves()) {
    if (depth === 1) {
      n++;
      continue;
    }
    referee.board.push(m);
    n += refereePerft(referee, depth - 1);
    referee.board.pop();
  }
  return n;
}

function interesting(move, referee) {
  if (move.length > 4) return true; // gating and promotions
  const king = referee.kingSquare();
  return move.startsWith(king) && Math.abs(move.charCodeAt(2) - move.charCodeAt(0)) === 2; // castling
}

for (const variant of Object.keys(POSITIONS)) {
  test(`${variant}: the engine takes every referee move as the same move`, { skip: !haveEngine && `no engine at ${ENGINE}` }, async () => {
    const lib = await loadRules();
    const script = ['xboard', 'protover 2'];
    if (variant !== 'normal') script.push(`variant ${variant}`);
    script.push('force');
    const expected = [];
    let unreadable = 0;
    for (const { fen, d1 } of positionsFor(variant)) {
      const referee = new Referee(lib, variant, fen);
      try {
        const legal = referee.legalMoves();
        if (d1 !== null && legal.length !== d1) {
          unreadable++; // the referee reads this FEN differently: nothing to compare
          continue;
        }
        for (const move of legal) {
          const depth = interesting(move, referee) ? 2 : 1;
          referee.board.push(move);
          const count = refereePerft(referee, depth);
          referee.board.pop();
          const text = referee.toEngineText(move);
          expected.push({ fen, move, text, depth, count });
          script.push(`setboard ${fen}`, text, `perft ${depth}`, `ping ${expected.length}`);
        }
      } finally {
        referee.close();
      }
    }
    assert.ok(expected.length > 0);
    assert.ok(unreadable <= 2, `${unreadable} positions read differently by the referee`);

    const output = await runEngine(script);
    const problems = [];
    let k = 0;
    let illegal = null;
    let perft = null;
    for (const line of output) {
      let m;
      if ((m = /^Illegal move[^:]*:\s*(.*)$/.exec(line))) illegal = m[1].trim();
      else if ((m = /^perft \d+ (\d+)/.exec(line))) perft = Number(m[1]);
      else if ((m = /^pong (\d+)/.exec(line))) {
        const e = expected[k++];
        assert.equal(Number(m[1]), k);
        if (illegal !== null) problems.push(`${e.fen}: the engine refuses ${e.text} ("Illegal move: ${illegal}")`);
        else if (perft !== e.count) problems.push(`${e.fen}: after ${e.text} the engine counts perft ${e.depth} = ${perft}, the referee ${e.count}`);
        illegal = null;
        perft = null;
      }
    }
    assert.equal(k, expected.length, 'the engine answered every ping');
    assert.deepEqual(problems, [], problems.slice(0, 20).join('\n'));
  });
}
