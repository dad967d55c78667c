'use strict';
// The command line.

const path = require('path');
const { parseSprt } = require('./sprt');

const USAGE = `usage: node tools/match/match.js --engine1 PATH --engine2 PATH [options]

Engines
  --engine1 PATH, --engine2 PATH   the engines; the first is the one under test
  --engine1-arg ARG, --engine2-arg ARG
                                   an argument for the engine (repeatable)
  --engine1-protocol P, --engine2-protocol P
                                   xboard (default) or uci
  --engine1-option NAME=VALUE, --engine2-option NAME=VALUE
                                   an engine option (repeatable): UCI "setoption name
                                   NAME value VALUE" (a bare NAME presses a button),
                                   xboard "option NAME=VALUE"
  --engine1-name NAME, --engine2-name NAME
                                   names for the table and the PGN (default: the
                                   engine's own "myname", else the file name)
  --engine1-dir DIR, --engine2-dir DIR
                                   working directory of the engine
Games
  --variants LIST                  comma-separated: normal,spartan,seirawan,berolina,fischerandom
                                   (default normal)
  --games N                        games per variant, each opening played twice with
                                   colours reversed (default 2)
  --tc [MOVES/]BASE[+INC]          time control, BASE in seconds or M:SS (default 10+0.1)
  --base S, --inc S                the same as --tc BASE+INC
  --st S                           fixed time per move instead of a clock
  --seed N                         seed for the random openings (default 1)
  --random-plies N                 random opening plies (default 4)
  --openings FILE                  start positions from FILE (one FEN a line, ";" starts
                                   a comment) instead of random plies; one variant only
  --openings-dir DIR               the same from DIR/VARIANT.epd for each variant
  --shuffle                        take the positions in an order drawn from --seed
                                   (default: as they stand in the file)
  --sprt ELO0,ELO1[,ALPHA,BETA]    play game pairs until the sequential test accepts
                                   H0 (ELO0) or H1 (ELO1); alpha and beta default to 0.05;
                                   --games is then ignored
  --max-games N                    the most games an --sprt run plays (default 20000)
  --sprt-min-pairs N               pairs an --sprt run plays before it may stop (default 10)
  --resume FILE                    with --sprt: write each finished pair to FILE at once; a
                                   run started again with the same FILE (and the same
                                   settings) takes its pairs into the test and plays only
                                   the pairs it lacks, appending to --pgn
  --max-plies N                    a game reaching N plies is a draw (default 300)
Referee and protocol
  --tolerance-ms N                 time an engine may overstep its clock (default 200)
  --handshake-timeout S            wait for "feature done=1" (default 5; the engine is
                                   then taken as it is) or "uciok" (default 15; without
                                   it the game is lost)
  --ping-timeout S                 wait for "pong" or "readyok" (default 10)
  --memory MB                      hash size sent with "memory" or as the UCI option
                                   Hash (default 32, 0: none)
Output
  --pgn FILE                       write the games to FILE
  --log FILE                       write every line to and from the engines to FILE
  --concurrency N                  games played at once (default 1)
  --help`;

// How long the handshake may take: an xboard engine is taken as it is after it, so the
// wait is short; a UCI engine without "uciok" loses the game, and the wasm build of
// Fairy-Stockfish alone needs some seconds to get there on a busy machine.
function handshakeTimeout(options, protocol) {
  if (options.handshakeTimeoutMs !== null && options.handshakeTimeoutMs !== undefined) return options.handshakeTimeoutMs;
  return protocol === 'uci' ? 15000 : 5000;
}

function parseTimeControl(text) {
  const m = /^(?:(\d+)\/)?(\d+(?:\.\d+)?|\d+:\d{1,2}(?:\.\d+)?)(?:\+(\d+(?:\.\d+)?))?$/.exec(String(text).trim());
  if (!m) throw new Error(`bad time control "${text}" (expected [MOVES/]BASE[+INC], e.g. 40/10+0.1)`);
  let base;
  if (m[2].includes(':')) {
    const [min, sec] = m[2].split(':');
    base = Number(min) * 60 + Number(sec);
  } else base = Number(m[2]);
  const tc = { moves: m[1] ? Number(m[1]) : 0, base, inc: m[3] ? Number(m[3]) : 0 };
  if (tc.base <= 0) throw new Error('the base time must be positive');
  return tc;
}

function formatTimeControl(tc) {
  if (tc.st) return `${tc.st}/move`;
  return `${tc.moves ? `${tc.moves}/` : ''}${tc.base}${tc.inc ? `+${tc.inc}` : ''}`;
}

function parseArgs(argv) {
  const o = {
    engine1: null,
    engine2: null,
    engine1Args: [],
    engine2Args: [],
    engine1Name: null,
    engine2Name: null,
    engine1Dir: null,
    engine2Dir: null,
    engine1Protocol: 'xboard',
    engine2Protocol: 'xboard',
    engine1Options: [],
    engine2Options: [],
    variants: ['normal'],
    games: 2,
    tc: { moves: 0, base: 10, inc: 0.1 },
    seed: 1,
    randomPlies: 4,
    maxPlies: 300,
    toleranceMs: 200,
    handshakeTimeoutMs: null, // see handshakeTimeout()
    pingTimeoutMs: 10000,
    quitGraceMs: 1000,
    memoryMb: 32,
    pgn: null,
    log: null,
    concurrency: 1,
    openings: null,
    openingsDir: null,
    shuffle: false,
    sprt: null,
    maxGames: 20000,
    sprtMinPairs: 10,
    resume: null,
    help: false,
  };
  let base = null, inc = null;
  const number = (name, v, { integer = false, min = 0 } = {}) => {
    const n = Number(v);
    if (v === undefined || v === '' || Number.isNaN(n) || (integer && !Number.isInteger(n)) || n < min)
      throw new Error(`${name} needs ${integer ? 'an integer' : 'a number'}${min ? ` of at least ${min}` : ''}, not "${v}"`);
    return n;
  };
  const protocol = (name, v) => {
    if (v !== 'xboard' && v !== 'uci') throw new Error(`${name} takes xboard or uci, not "${v}"`);
    return v;
  };
  const engineOption = (name, v) => {
    if (!/^[^=\s][^=]*(=.*)?$/.test(v)) throw new Error(`${name} takes NAME=VALUE (or a bare NAME), not "${v}"`);
    return v;
  };
  for (let i = 0; i < argv.length; i++) {
    let arg = argv[i];
    let value;
    const eq = arg.indexOf('=');
    if (arg.startsWith('--') && eq > 0) {
      value = arg.slice(eq + 1);
      arg = arg.slice(0, eq);
    }
    const next = () => {
      if (value !== undefined) return value;
      if (i + 1 >= argv.length) throw new Error(`${arg} needs a value`);
      return argv[++i];
    };
    switch (arg) {
      case '--engine1': o.engine1 = next(); break;
      case '--engine2': o.engine2 = next(); break;
      case '--engine1-arg': o.engine1Args.push(next()); break;
      case '--engine2-arg': o.engine2Args.push(next()); break;
      case '--engine1-name': o.engine1Name = next(); break;
      case '--engine2-name': o.engine2Name = next(); break;
      case '--engine1-dir': o.engine1Dir = next(); break;
      case '--engine2-dir': o.engine2Dir = next(); break;
      case '--engine1-protocol': o.engine1Protocol = protocol(arg, next()); break;
      case '--engine2-protocol': o.engine2Protocol = protocol(arg, next()); break;
      case '--engine1-option': o.engine1Options.push(engineOption(arg, next())); break;
      case '--engine2-option': o.engine2Options.push(engineOption(arg, next())); break;
      case '--variants': o.variants = next().split(',').map((v) => v.trim()).filter(Boolean); break;
      case '--games': o.games = number(arg, next(), { integer: true, min: 1 }); break;
      case '--tc': o.tc = parseTimeControl(next()); break;
      case '--base': base = number(arg, next()); break;
      case '--inc': inc = number(arg, next()); break;
      case '--st': o.tc = { st: number(arg, next()) }; break;
      case '--seed': o.seed = number(arg, next(), { integer: true }); break;
      case '--random-plies': o.randomPlies = number(arg, next(), { integer: true }); break;
      case '--max-plies': o.maxPlies = number(arg, next(), { integer: true, min: 1 }); break;
      case '--tolerance-ms': o.toleranceMs = number(arg, next()); break;
      case '--handshake-timeout': o.handshakeTimeoutMs = number(arg, next()) * 1000; break;
      case '--ping-timeout': o.pingTimeoutMs = number(arg, next()) * 1000; break;
      case '--memory': o.memoryMb = number(arg, next(), { integer: true }); break;
      case '--pgn': o.pgn = next(); break;
      case '--log': o.log = next(); break;
      case '--concurrency': o.concurrency = number(arg, next(), { integer: true, min: 1 }); break;
      case '--openings': o.openings = next(); break;
      case '--openings-dir': o.openingsDir = next(); break;
      case '--shuffle': o.shuffle = true; break;
      case '--sprt': o.sprt = parseSprt(next()); break;
      case '--max-games': o.maxGames = number(arg, next(), { integer: true, min: 2 }); break;
      case '--sprt-min-pairs': o.sprtMinPairs = number(arg, next(), { integer: true, min: 1 }); break;
      case '--resume': o.resume = next(); break;
      case '--help': case '-h': o.help = true; break;
      default: throw new Error(`unknown option ${arg}`);
    }
  }
  if (base !== null || inc !== null) {
    if (o.tc.st) throw new Error('--st and --base/--inc exclude each other');
    o.tc = { moves: o.tc.moves || 0, base: base !== null ? base : o.tc.base, inc: inc !== null ? inc : o.tc.inc };
    if (o.tc.base <= 0) throw new Error('the base time must be positive');
  }
  if (o.openings && o.openingsDir) throw new Error('--openings and --openings-dir exclude each other');
  if (o.openings && o.variants.length !== 1) throw new Error('--openings takes one variant; use --openings-dir for several');
  if (!o.help && (!o.engine1 || !o.engine2)) throw new Error('--engine1 and --engine2 are required');
  if (o.resume !== null) {
    if (!o.sprt) throw new Error('--resume needs --sprt: it records and resumes the game pairs of a sequential test');
    if (o.resume === '') throw new Error('--resume needs a file name');
    for (const [flag, file] of [['--pgn', o.pgn], ['--log', o.log]])
      if (file && path.resolve(file) === path.resolve(o.resume)) throw new Error(`--resume and ${flag} name the same file`);
  }
  return o;
}

module.exports = { parseArgs, parseTimeControl, formatTimeControl, handshakeTimeout, USAGE };
