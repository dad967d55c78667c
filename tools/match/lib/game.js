'use strict';
// One game between two engines under the referee.
//
// Both engines are started afresh, set up and given the opening (xboard: in force mode;
// UCI: kept for the first "position"). Then the side to move gets its clock, the
// opponent's last move and the word to think (xboard: "time"/"otim", the move, the first
// time "go"; UCI: "position ... moves ...", "go wtime ... btime ..."); its answer is
// checked against the referee's legal moves and timed against the runner's own clock.
// The referee ends the game; faults forfeit it. What differs between the protocols is in
// the engine objects (engine.js, uci-engine.js); the loop here is the same for both.

const { performance } = require('perf_hooks');
const { XboardEngine, levelCommand } = require('./engine');
const { UciEngine } = require('./uci-engine');
const { Referee } = require('./referee');
const { complainedMove, commandWord } = require('./protocol');
const { handshakeTimeout } = require('./options');

const COLOUR_NAME = { w: 'White', b: 'Black' };
const other = (c) => (c === 'w' ? 'b' : 'w');

function emptyFaults() {
  return { illegal: 0, protocol: 0, crash: 0, time: 0, notes: [] };
}

// The driver for an entrant's protocol ("xboard", the default, or "uci").
function createEngine(entrant, log) {
  return entrant.protocol === 'uci' ? new UciEngine(entrant, log) : new XboardEngine(entrant, log);
}

// A move's score for its comment: "+0.25/12" in pawns, "+M3/20" for mate in 3 moves,
// "-M2/18" when being mated.
function scoreText(thinking) {
  if (!thinking) return '';
  const depth = thinking.depth === null || thinking.depth === undefined ? '' : `/${thinking.depth}`;
  if (thinking.mate !== null && thinking.mate !== undefined) return `${thinking.mate > 0 ? '+' : '-'}M${Math.abs(thinking.mate)}${depth}`;
  return `${thinking.score >= 0 ? '+' : ''}${(thinking.score / 100).toFixed(2)}${depth}`;
}

// ctx: { lib, variant, startFen (null: the usual start), opening (referee moves from there),
//        white, black (the engines, each with its .id), tc { moves, base, inc } or { st },
//        options, log, gameNumber }
async function playGame(ctx) {
  const { lib, variant, opening, options } = ctx;
  const startFen = ctx.startFen || null;
  const referee = new Referee(lib, variant, startFen);
  const comments = [];
  const log = ctx.log || (() => {});
  const sides = {};
  for (const c of ['w', 'b']) {
    const entrant = c === 'w' ? ctx.white : ctx.black;
    const prefix = `[${ctx.gameNumber}] ${entrant.id}`;
    sides[c] = {
      colour: c,
      id: entrant.id,
      entrant,
      engine: createEngine({ ...entrant, name: prefix }, log),
      faults: emptyFaults(),
      pending: null, // the opponent's last move, not yet sent
      sentMoves: [], // every move text sent, to recognise a complaint about one
      sentFens: {}, // the position each was sent in
      fenBefore: null,
      clock: ctx.tc.st ? 0 : ctx.tc.base * 1000, // milliseconds
      crashCounted: false,
    };
  }
  const KIND_LABEL = { illegal: 'illegal move', protocol: 'protocol error', crash: 'crash', time: 'time forfeit' };
  const note = (side, kind, text) => {
    if (kind) side.faults[kind]++;
    side.faults.notes.push(`${kind ? KIND_LABEL[kind] : 'note'}: game ${ctx.gameNumber} (${variant}): ${text}`);
  };

  // The reason goes into the notes and the PGN; `short`, a few plain words, goes to the
  // engines with "result".
  let ending = null;
  const finish = (result, reason, termination, short = reason) => {
    if (!ending) ending = { result, reason, termination, short };
  };
  const forfeit = (side, kind, reason, termination, short) => {
    const result = side.colour === 'w' ? '0-1' : '1-0';
    if (kind === 'crash') side.crashCounted = true;
    note(side, kind, reason);
    finish(result, reason, termination, `${COLOUR_NAME[side.colour]} ${short}`);
  };
  // Out of time: lost, or drawn when the opponent has no mating material left.
  const flagFall = (side, text) => {
    const opponent = COLOUR_NAME[other(side.colour)];
    if (referee.canMate(other(side.colour))) {
      forfeit(side, 'time', text, 'time forfeit', 'forfeits on time');
      return;
    }
    note(side, 'time', text);
    finish('1/2-1/2', `${text}; ${opponent} cannot mate`, 'time forfeit', `${COLOUR_NAME[side.colour]} out of time, ${opponent} cannot mate`);
  };

  // A complaint ("Illegal move: X", "Error (...): X") about a legal move this runner sent,
  // or about a command. True when it ends the game.
  const complaint = (side, c, line) => {
    const word = complainedMove(c.text);
    if (word && side.sentMoves.includes(word)) {
      const who = `${side.entrant.name} (${COLOUR_NAME[side.colour]})`;
      forfeit(side, 'illegal', `${who} rejects the legal move ${word}: "${line.trim()}" in ${side.sentFens[word]}`, 'rules infraction', 'rejects a legal move');
      return true;
    }
    const command = commandWord(c.text);
    if (c.type === 'error' && !c.text) {
      note(side, 'protocol', `error line "${line.trim()}"`);
    } else if (side.engine.isEssential(c.text)) {
      note(side, 'protocol', `refuses the command "${c.text}": "${line.trim()}"`);
    } else {
      note(side, null, `${side.entrant.name} does not know "${command}" ("${line.trim()}")`);
    }
    return false;
  };

  // Lines that arrive outside the engine's turn: complaints, claims, stray moves.
  const aside = (side, r) => {
    const c = side.engine.classify(r.line);
    if (c.type === 'illegal' || c.type === 'error') return complaint(side, c, r.line);
    if (c.type === 'move') {
      forfeit(side, 'protocol', `${side.entrant.name} moves out of turn: "${r.line.trim()}" in ${referee.fen()}`, 'rules infraction', 'moves out of turn');
      return true;
    }
    if (c.type === 'resign' || c.type === 'result') return claim(side, c, r.line);
    return false;
  };

  // A result line or "resign". Giving up is always accepted; any other claim is checked
  // against the referee, which has already ended the game when a claim is right. True
  // when it ends the game.
  const claim = (side, c, line) => {
    const loss = side.colour === 'w' ? '0-1' : '1-0';
    const name = COLOUR_NAME[side.colour];
    if (c.type === 'resign' || c.result === loss) {
      finish(loss, `${name} resigns${c.comment ? ` (${c.comment})` : ''}`, 'normal', `${name} resigns`);
      return true;
    }
    if (c.result === '*') {
      note(side, null, `${side.entrant.name} sends "${line.trim()}"`);
      return false;
    }
    forfeit(side, 'protocol', `${side.entrant.name} (${name}) makes a false claim "${line.trim()}" in ${referee.fen()}`, 'rules infraction', 'makes a false claim');
    return true;
  };

  // The moves `colour` has made so far, counted from the start of the game, opening
  // included, as the engine counts them.
  const firstMover = referee.turn();
  const movesMade = (colour) => {
    const p = referee.plies();
    return colour === firstMover ? Math.ceil(p / 2) : Math.floor(p / 2);
  };

  try {
    // Opening moves are the referee's and legal by construction.
    const fens = [];
    for (const m of opening) {
      fens.push(referee.fen());
      referee.push(m);
      comments.push('opening');
    }

    for (const c of ['w', 'b']) sides[c].engine.start();
    const waits = { w: handshakeTimeout(options, sides.w.entrant.protocol), b: handshakeTimeout(options, sides.b.entrant.protocol) };
    const hs = await Promise.all(['w', 'b'].map((c) => sides[c].engine.handshake(waits[c])));
    for (const c of ['w', 'b']) {
      const s = sides[c];
      const h = hs[c === 'w' ? 0 : 1];
      if (!h.ok) {
        if (h.reason === 'crash') {
          forfeit(s, 'crash', `${s.entrant.name} exits during the handshake (${s.engine.exitStatus})`, 'abandoned', 'crashed');
        } else if (h.tolerated) {
          note(s, null, `${s.entrant.name} never sends ${h.waitedFor}; going on after ${waits[c]} ms`);
        } else if (h.reason === 'refused') {
          forfeit(s, 'protocol', `${s.entrant.name} refuses the handshake: "${h.refusal}"`, 'abandoned', 'does not respond');
        } else {
          forfeit(s, 'protocol', `${s.entrant.name} does not answer with ${h.waitedFor} within ${waits[c]} ms`, 'abandoned', 'does not respond');
        }
      }
    }

    if (!ending) {
      // Set-up: the same for both, then a ping to know both are ready.
      const openingTexts = opening.map((m) => referee.toEngineText(m));
      for (const c of ['w', 'b']) {
        const s = sides[c];
        s.engine.setUp({ variant, tc: ctx.tc, startFen, memoryMb: options.memoryMb, openingMoves: openingTexts });
        openingTexts.forEach((text, i) => {
          s.sentMoves.push(text);
          s.sentFens[text] = fens[i];
        });
      }
      const pings = await Promise.all(['w', 'b'].map((c) => sides[c].engine.ping(options.pingTimeoutMs)));
      for (const c of ['w', 'b']) {
        const s = sides[c];
        const p = pings[c === 'w' ? 0 : 1];
        for (const r of p.lines) if (aside(s, r)) break;
        if (ending) break;
        if (p.exit) forfeit(s, 'crash', `${s.entrant.name} exits during the set-up (${s.engine.exitStatus})`, 'abandoned', 'crashed');
        else if (p.timeout) forfeit(s, 'protocol', `${s.entrant.name} does not answer with ${p.waitedFor} within ${options.pingTimeoutMs} ms`, 'abandoned', 'does not respond');
        if (ending) break;
      }
    }

    // The moves.
    while (!ending) {
      const out = referee.outcome();
      if (out) {
        finish(out.result, out.reason, out.termination);
        break;
      }
      if (referee.plies() >= options.maxPlies) {
        finish('1/2-1/2', `Draw by move cap (${options.maxPlies} plies)`, 'adjudication', 'Draw by move cap');
        break;
      }
      const colour = referee.turn();
      const me = sides[colour];
      const opp = sides[other(colour)];
      const e = me.engine;
      const who = `${me.entrant.name} (${COLOUR_NAME[colour]})`;

      for (const r of e.takeWaiting()) if (aside(me, r)) break;
      if (ending) break;
      if (e.exited) {
        forfeit(me, 'crash', `${who} has crashed (${e.exitStatus})`, 'abandoned', 'crashed');
        break;
      }

      const fenNow = referee.fen();
      const made = movesMade(colour);
      e.startTurn({
        move: me.pending,
        myMs: me.clock,
        oppMs: opp.clock,
        colour,
        tc: ctx.tc,
        movesToGo: ctx.tc.moves ? ctx.tc.moves - (made % ctx.tc.moves) : 0,
      });
      if (me.pending) {
        me.sentMoves.push(me.pending);
        me.sentFens[me.pending] = me.fenBefore;
      }
      me.pending = null;
      const start = performance.now();
      const limit = ctx.tc.st ? ctx.tc.st * 1000 : me.clock;
      const deadline = start + limit + options.toleranceMs;
      let thinking = null;

      for (;;) {
        const r = await e.readLine(deadline);
        if (r.timeout) {
          flagFall(me, `${who} forfeits on time (no move after ${(limit / 1000).toFixed(2)} s + ${options.toleranceMs} ms tolerance)`);
          break;
        }
        if (r.exit) {
          forfeit(me, 'crash', `${who} has crashed while thinking (${e.exitStatus})`, 'abandoned', 'crashed');
          break;
        }
        const c = e.classify(r.line);
        if (c.type === 'thinking') {
          thinking = c;
          continue;
        }
        if (c.type === 'illegal' || c.type === 'error') {
          if (complaint(me, c, r.line)) break;
          continue;
        }
        if (c.type === 'resign' || c.type === 'result') {
          if (claim(me, c, r.line)) break;
          continue;
        }
        if (c.type !== 'move') continue;

        const elapsed = r.at - start;
        const move = e.readMove(referee, c.text);
        if (!move) {
          forfeit(me, 'illegal', `${who} plays the illegal move "${c.text}"${e.explainIllegal(referee, c.text)} in ${fenNow} (legal: ${referee.legalMoves().join(' ')})`, 'rules infraction', 'makes an illegal move');
          break;
        }
        if (elapsed > limit + options.toleranceMs) {
          flagFall(me, `${who} forfeits on time (${(elapsed / 1000).toFixed(3)} s used, ${(limit / 1000).toFixed(3)} s left)`);
          break;
        }
        if (!ctx.tc.st) {
          me.clock -= elapsed;
          me.clock += ctx.tc.inc * 1000;
        }
        if (!ctx.tc.st && ctx.tc.moves && (made + 1) % ctx.tc.moves === 0) me.clock += ctx.tc.base * 1000;
        opp.fenBefore = fenNow;
        referee.push(move);
        e.played(referee.toEngineText(move));
        const score = scoreText(thinking);
        comments.push(`${score}${score ? ' ' : ''}${(elapsed / 1000).toFixed(2)}s`);
        opp.pending = referee.toEngineText(move);
        break;
      }
    }

    // The end: both are told the result and asked to leave.
    for (const c of ['w', 'b']) {
      const s = sides[c];
      if (s.engine.exited && !s.crashCounted) {
        note(s, 'crash', `${s.entrant.name} exited during the game (${s.engine.exitStatus})`);
        s.crashCounted = true;
      }
      s.engine.endGame(ending.result, ending.short);
    }
    await Promise.all(['w', 'b'].map((c) => sides[c].engine.stop(options.quitGraceMs)));
    for (const c of ['w', 'b']) {
      const s = sides[c];
      if (s.engine.exited && /killed by SIG(SEGV|ABRT|BUS|FPE|ILL)/.test(s.engine.exitStatus) && !s.crashCounted)
        note(s, 'crash', `${s.entrant.name} crashed on leaving (${s.engine.exitStatus})`);
    }

    return {
      variant,
      startFen,
      result: ending.result,
      reason: ending.reason,
      termination: ending.termination,
      plies: referee.plies(),
      movetext: referee.movetext(comments),
      finalFen: referee.fen(),
      white: ctx.white,
      black: ctx.black,
      faults: { [sides.w.id]: sides.w.faults, [sides.b.id]: sides.b.faults },
      names: { w: sides.w.engine.idName, b: sides.b.engine.idName },
    };
  } finally {
    for (const c of ['w', 'b']) {
      const e = sides[c].engine;
      if (e.proc && !e.exited) e.proc.kill('SIGKILL');
    }
    referee.close();
  }
}

module.exports = { playGame, createEngine, levelCommand, scoreText };
