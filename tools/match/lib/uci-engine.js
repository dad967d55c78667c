'use strict';
// An engine spoken to in UCI, with the same methods towards the game loop as the xboard
// engine (engine.js): the handshake ("uci" ... "uciok", with the options it lists),
// "isready"/"readyok" for ping/pong, the game chosen with the option UCI_Variant, and
// each turn a "position" with every move from the start and a "go" with both clocks,
// answered by "bestmove".
//
// Moves go out as the referee writes them, which is the notation the UCI engines of the
// variant world read: e2e4, e7e8q, Seirawan gating g1f3h, gated castling e1g1h / h1e1h,
// Spartan king promotion d2c1k, castling as the king's move e1g1. A bestmove must be
// one of those texts exactly.

const { performance } = require('perf_hooks');
const { EngineProcess, splitOption } = require('./engine');
const { VARIANTS } = require('./referee');

// The runner's names of the games and the values of UCI_Variant for them.
// Chess960 is chess with the option UCI_Chess960.
const UCI_VARIANT = { normal: 'chess', spartan: 'spartan', seirawan: 'seirawan', berolina: 'berolina', fischerandom: 'chess' };

// Commands a game cannot do without: an engine that does not know one is at fault.
const ESSENTIAL_COMMANDS = new Set(['uci', 'isready', 'ucinewgame', 'position', 'go', 'stop', 'quit']);

// An answer to "uci" that says the engine does not know it ("Error (unknown command):
// uci", "Unknown command: uci"), also behind a prompt.
const REFUSAL = /\b(?:Error|Unknown command|Illegal move)\b[^:]*:\s*'?uci'?(?:\W|$)/i;

// "option name NAME type TYPE [default D] [min N] [max N] [var V]...": the name and the
// default may hold spaces; every "var" adds a value of a combo.
function parseOption(line) {
  const m = /^\s*option\s+name\s+(.*?)\s+type\s+(\S+)(.*)$/.exec(line);
  if (!m) return null;
  const option = { name: m[1], type: m[2].toLowerCase(), default: null, min: null, max: null, vars: [] };
  const parts = m[3].split(/(?:^|\s+)(default|min|max|var)(?=\s|$)/);
  for (let i = 1; i + 1 < parts.length; i += 2) {
    const value = parts[i + 1].trim();
    if (parts[i] === 'var') option.vars.push(value);
    else if (parts[i] === 'default') option.default = value;
    else option[parts[i]] = Number(value);
  }
  return option;
}

// An "info" line: the search's depth, score (centipawns, or mate in N moves, negative
// when the engine is being mated), nodes, time and principal variation. Lines without a
// score, of a second PV, and "info string" are { type: 'info' }.
function parseInfo(line) {
  const words = line.trim().split(/\s+/).slice(1);
  if (words[0] === 'string') return { type: 'info', text: words.slice(1).join(' ') };
  const info = { type: 'thinking', depth: null, score: null, mate: null, nodes: null, centiseconds: null, pv: '' };
  let multipv = 1;
  for (let i = 0; i < words.length; i++) {
    const w = words[i];
    const next = () => Number(words[++i]);
    if (w === 'depth') info.depth = next();
    else if (w === 'nodes') info.nodes = next();
    else if (w === 'time') info.centiseconds = Math.round(next() / 10);
    else if (w === 'multipv') multipv = next();
    else if (w === 'score') {
      const kind = words[++i];
      const value = next();
      if (kind === 'cp') info.score = value;
      else if (kind === 'mate') info.mate = value;
    } else if (w === 'pv') {
      info.pv = words.slice(i + 1).join(' ');
      break;
    } else if (w === 'string') break;
  }
  if ((info.score === null || Number.isNaN(info.score)) && (info.mate === null || Number.isNaN(info.mate))) return { type: 'info' };
  if (multipv !== 1) return { type: 'info' };
  return info;
}

// What a line from a UCI engine means to the game loop; the types are those of
// protocol.js.
function classifyUci(line) {
  let m;
  if ((m = /^\s*bestmove(?:\s+(\S+))?(?:\s+ponder\s+(\S+))?/.exec(line))) return { type: 'move', text: m[1] || '', ponder: m[2] || null };
  if (/^\s*info\b/.test(line)) return parseInfo(line);
  if (/^\s*readyok\s*$/.test(line)) return { type: 'pong' };
  if ((m = /^\s*Unknown command:?\s*'?(.*?)'?\.?(?:\s+Type help.*)?\s*$/i.exec(line))) return { type: 'error', reason: 'unknown command', text: m[1] };
  return { type: 'other' };
}

class UciEngine extends EngineProcess {
  constructor(entrant, log) {
    super(entrant, log);
    this.protocol = 'uci';
    this.id = {};
    this.options = new Map(); // by lower-case name, as UCI names are matched
    this.startFen = null;
    this.moves = []; // every move of the game so far, sent again with each "position"
    this.tc = null;
    this.thinking = false;
  }

  receive(line) {
    if (/^\s*bestmove\b/.test(line)) this.thinking = false;
    super.receive(line);
  }

  // "uci", then the "id" and "option" lines up to "uciok". Resolves to { ok, reason,
  // lines }: without "uciok" by `timeoutMs` nothing is known of the engine, and the game
  // cannot go on (not tolerated, unlike an xboard engine without "feature done=1"). An
  // engine that answers "uci" with an error (an xboard engine, say) is not waited for:
  // reason 'refused', with its line.
  async handshake(timeoutMs) {
    this.send('uci');
    const deadline = performance.now() + timeoutMs;
    const other = [];
    for (;;) {
      const r = await this.readLine(deadline);
      if (r.exit) return { ok: false, reason: 'crash', lines: other };
      if (r.timeout) return { ok: false, reason: 'timeout', lines: other, tolerated: false, waitedFor: '"uciok"' };
      let m;
      if (/^\s*uciok\s*$/.test(r.line)) return { ok: true, lines: other };
      if (REFUSAL.test(r.line)) return { ok: false, reason: 'refused', lines: other, tolerated: false, waitedFor: '"uciok"', refusal: r.line.trim() };
      if ((m = /^\s*id\s+(name|author)\s+(.*?)\s*$/.exec(r.line))) this.id[m[1]] = m[2];
      else if (/^\s*option\b/.test(r.line)) {
        const o = parseOption(r.line);
        if (o) this.options.set(o.name.toLowerCase(), o);
        else other.push(r.line);
      } else other.push(r.line);
    }
  }

  get idName() {
    return this.id.name || null;
  }

  // The values of its UCI_Variant combo, or null when it has no such option (and plays
  // only chess).
  variantNames() {
    const o = this.options.get('uci_variant');
    return o && o.type === 'combo' ? o.vars : null;
  }

  supportsVariant(variant) {
    if (VARIANTS[variant] && VARIANTS[variant].chess960 && !this.options.has('uci_chess960')) return false;
    const list = this.variantNames();
    if (!list) return variant === 'normal' || variant === 'fischerandom';
    return list.includes(UCI_VARIANT[variant]);
  }

  capabilities() {
    const supports = {};
    for (const v of Object.keys(VARIANTS)) supports[v] = this.supportsVariant(v);
    const list = this.variantNames();
    let offered = 'no option UCI_Variant';
    if (list) {
      const text = list.join(' ');
      offered = `option UCI_Variant: ${text.length > 60 ? `${text.slice(0, 60)}...` : text}`;
    }
    return {
      name: this.idName,
      supports,
      offered,
      setboard: true,
      optionNames: [...this.options.values()].map((o) => o.name),
      // The options asked for on the command line that the engine does not list.
      unknownOptions: () => (this.entrant.options || []).map((o) => splitOption(o).name).filter((n) => !this.options.has(n.toLowerCase())),
    };
  }

  // A new game: the options, the game (UCI_Variant), "ucinewgame". The hash size goes
  // out as the option Hash unless the command line sets it.
  setUp({ variant, tc, startFen, memoryMb, openingMoves = [] }) {
    const given = (this.entrant.options || []).map(splitOption);
    if (this.options.has('uci_variant')) this.send(`setoption name UCI_Variant value ${UCI_VARIANT[variant]}`);
    // UCI_Chess960 goes out for a Chess960 game, and off again for the next game of another.
    const chess960 = Boolean(VARIANTS[variant].chess960);
    if (chess960 || this.chess960) this.send(`setoption name UCI_Chess960 value ${chess960}`);
    this.chess960 = chess960;
    if (memoryMb > 0 && this.options.has('hash') && !given.some((o) => o.name.toLowerCase() === 'hash'))
      this.send(`setoption name Hash value ${memoryMb}`);
    for (const { name, value } of given) this.send(value === null ? `setoption name ${name}` : `setoption name ${name} value ${value}`);
    this.send('ucinewgame');
    this.startFen = startFen || null;
    this.moves = [...openingMoves];
    this.tc = tc;
  }

  // "isready" up to "readyok"; resolves to { ok, lines, exit, timeout } as ping() does.
  async ping(timeoutMs) {
    this.send('isready');
    const deadline = performance.now() + timeoutMs;
    const lines = [];
    for (;;) {
      const r = await this.readLine(deadline);
      if (r.exit) return { ok: false, exit: true, lines };
      if (r.timeout) return { ok: false, timeout: true, lines, waitedFor: '"readyok"' };
      if (/^\s*readyok\s*$/.test(r.line)) return { ok: true, lines };
      lines.push(r);
    }
  }

  // A move of the game; it goes out with the next "position".
  sendMove(text) {
    this.moves.push(text);
  }

  // Its own move, accepted by the referee: part of the game for the next "position".
  played(text) {
    this.moves.push(text);
  }

  positionCommand() {
    const start = this.startFen ? `fen ${this.startFen}` : 'startpos';
    return `position ${start}${this.moves.length ? ` moves ${this.moves.join(' ')}` : ''}`;
  }

  // Its turn: the position with the opponent's last move, then "go" with both clocks in
  // milliseconds (and the moves left in the session under a moves-per-session control).
  startTurn({ move, myMs, oppMs, colour, tc, movesToGo }) {
    if (move) this.sendMove(move);
    this.send(this.positionCommand());
    if (tc.st) {
      this.send(`go movetime ${Math.round(tc.st * 1000)}`);
    } else {
      const ms = (t) => Math.max(0, Math.round(t));
      const [w, b] = colour === 'w' ? [myMs, oppMs] : [oppMs, myMs];
      const inc = Math.round(tc.inc * 1000);
      this.send(`go wtime ${ms(w)} btime ${ms(b)} winc ${inc} binc ${inc}${tc.moves ? ` movestogo ${movesToGo}` : ''}`);
    }
    this.thinking = true;
  }

  classify(line) {
    return classifyUci(line);
  }

  isEssential(commandText) {
    return ESSENTIAL_COMMANDS.has((commandText || '').trim().split(/\s+/)[0]);
  }

  readMove(referee, text) {
    return referee.isLegal(text) ? text : null;
  }

  // Why a bestmove the referee does not have is wrong, when more can be said.
  explainIllegal(referee, text) {
    if (text === '(none)' || text === '0000') return ` (bestmove ${text} with legal moves on the board)`;
    if (text === '') return ' (bestmove without a move)';
    const meant = referee.fromEngineText(text);
    return meant ? ` (written the xboard way; UCI writes it ${meant})` : '';
  }

  // The end of a game: UCI has no result command; a search still running is stopped.
  endGame() {
    if (this.thinking) this.send('stop');
  }
}

module.exports = { UciEngine, parseOption, parseInfo, classifyUci, UCI_VARIANT };
