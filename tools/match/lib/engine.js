'use strict';
// An engine process and the xboard protocol spoken to it: start-up and handshake, lines
// in and out, ping/pong, and shutting it down.
//
// Lines from the engine are queued; the game loop takes them one at a time with
// readLine(), which also reports the engine's exit and a deadline passing, so the
// loop itself reads like a conversation. The protocol's side (set-up, a turn, what a
// line means) is in XboardEngine here and UciEngine in uci-engine.js, which offer the
// game loop the same methods.

const { spawn } = require('child_process');
const { performance } = require('perf_hooks');
const { classify, isEssential, readLines } = require('./protocol');
const { VARIANTS } = require('./referee');

// Parses the body of a "feature" line: name=value pairs, values plain or in quotes.
function parseFeatures(text) {
  const features = {};
  const re = /([A-Za-z_]+)=("([^"]*)"|\S+)/g;
  let m;
  while ((m = re.exec(text)) !== null) {
    const value = m[3] !== undefined ? m[3] : m[2];
    features[m[1]] = /^-?\d+$/.test(value) ? Number(value) : value;
  }
  return features;
}

// The "level" command for a time control: level MOVES MIN:SS INC.
function levelCommand(tc) {
  const base = Math.floor(tc.base);
  const minutes = Math.floor(base / 60);
  const seconds = base % 60;
  return `level ${tc.moves || 0} ${minutes}:${String(seconds).padStart(2, '0')} ${Number(tc.inc.toFixed(3))}`;
}

// An option an xboard engine offers, from the text of its feature option="...":
// { name, type, min, max } (min and max for a spin), or null.
function parseOptionFeature(text) {
  const m = /^(.*?)\s+-(\w+)(?:\s+(.*))?$/.exec(text.trim());
  if (!m) return null;
  const option = { name: m[1], type: m[2] };
  if (option.type === 'spin' || option.type === 'slider') {
    const [, min, max] = (m[3] || '').trim().split(/\s+/).map(Number);
    option.min = min;
    option.max = max;
  }
  return option;
}

// "NAME=VALUE" (or a bare NAME, for a button) as given on the command line.
function splitOption(text) {
  const eq = text.indexOf('=');
  return eq < 0 ? { name: text.trim(), value: null } : { name: text.slice(0, eq).trim(), value: text.slice(eq + 1).trim() };
}

class EngineProcess {
  // entrant: { command, args, cwd, name, options }; log: function(text) or null.
  constructor(entrant, log) {
    this.entrant = entrant;
    this.log = log || (() => {});
    this.name = entrant.name || entrant.command.split('/').pop();
    this.queue = [];
    this.waiter = null;
    this.exited = false;
    this.exitStatus = null;
    this.exitWaiters = []; // stop() waits here until the exit is recorded
    this.stderr = []; // its last lines on standard error, for a message when it fails
    this.startError = null;
  }

  start() {
    const { command, args = [], cwd } = this.entrant;
    this.proc = spawn(command, args, { cwd: cwd || undefined, stdio: ['pipe', 'pipe', 'pipe'] });
    this.pid = this.proc.pid;
    this.proc.on('error', (err) => {
      this.startError = err;
      this.markExit(`cannot run: ${err.message}`);
    });
    // 'close' comes once the output is read to the end; 'exit' alone when something
    // else (a child of the engine) still holds the pipe.
    const status = (code, signal) => (signal ? `killed by ${signal}` : `exit status ${code}`);
    this.proc.on('close', (code, signal) => this.markExit(status(code, signal)));
    this.proc.on('exit', (code, signal) => setTimeout(() => this.markExit(status(code, signal)), 200));
    this.proc.stdin.on('error', () => {}); // a dead engine's closed pipe shows as its exit
    readLines(this.proc.stdout, (line) => this.receive(line));
    this.proc.stderr.setEncoding('utf8');
    this.proc.stderr.on('data', (chunk) => {
      for (const line of chunk.split('\n')) {
        if (!line) continue;
        this.log(`${this.name} !! ${line}`);
        this.stderr.push(line);
        if (this.stderr.length > 5) this.stderr.shift();
      }
    });
  }

  markExit(status) {
    if (this.exited) return;
    this.exited = true;
    this.exitStatus = status;
    this.log(`${this.name} -- ${status}`);
    this.wake();
    for (const w of this.exitWaiters.splice(0)) w();
  }

  receive(line) {
    this.log(`${this.name} >> ${line}`);
    this.queue.push({ line, at: performance.now() });
    this.wake();
  }

  wake() {
    if (this.waiter) {
      const w = this.waiter;
      this.waiter = null;
      w();
    }
  }

  send(line) {
    if (this.exited) return;
    this.log(`${this.name} << ${line}`);
    try {
      this.proc.stdin.write(line + '\n');
    } catch {
      // the exit event reports it
    }
  }

  // The next line as { line, at }, or { exit: true } once the engine has gone and its
  // output is read, or { timeout: true } when `deadline` (performance.now() time) passes.
  async readLine(deadline) {
    for (;;) {
      if (this.queue.length) return this.queue.shift();
      if (this.exited) return { exit: true };
      const wait = deadline - performance.now();
      if (wait <= 0) return { timeout: true };
      await new Promise((resolve) => {
        const timer = setTimeout(() => {
          this.waiter = null;
          resolve();
        }, Math.min(wait, 2 ** 31 - 1));
        this.waiter = () => {
          clearTimeout(timer);
          resolve();
        };
      });
    }
  }

  // Lines already received, without waiting.
  takeWaiting() {
    const lines = this.queue;
    this.queue = [];
    return lines;
  }

  // "quit", then the process is ended if it does not leave by itself.
  async stop(graceMs = 1000) {
    if (!this.proc) return;
    if (!this.exited) this.send('quit');
    // The process's 'exit' event comes before its status is recorded (see start()), so
    // the wait is for the record: once stop() returns, `exited` and `exitStatus` hold.
    const waitExit = (ms) =>
      new Promise((resolve) => {
        if (this.exited) return resolve(true);
        const done = () => {
          clearTimeout(timer);
          resolve(true);
        };
        const timer = setTimeout(() => {
          this.exitWaiters = this.exitWaiters.filter((w) => w !== done);
          resolve(this.exited);
        }, ms);
        this.exitWaiters.push(done);
      });
    if (await waitExit(graceMs)) return;
    this.proc.kill('SIGTERM');
    if (await waitExit(500)) return;
    this.proc.kill('SIGKILL');
    await waitExit(500);
  }
}

class XboardEngine extends EngineProcess {
  constructor(entrant, log) {
    super(entrant, log);
    this.protocol = 'xboard';
    this.features = {};
    this.offered = new Map(); // lower-case name -> the option as parseOptionFeature gives it
    this.pingCounter = 0;
    this.going = false; // "go" sent: from then on it moves for its side by itself
  }

  // The handshake. Resolves to { ok, reason, lines, tolerated } where lines are the
  // other lines seen meanwhile. Without "feature done=1" the engine is taken as it is
  // after `timeoutMs`, as the interface does (tolerated); "done=0" asks for more time
  // (up to `longMs`).
  async handshake(timeoutMs, longMs = 60000) {
    this.send('xboard');
    this.send('protover 2');
    let deadline = performance.now() + timeoutMs;
    const other = [];
    for (;;) {
      const r = await this.readLine(deadline);
      if (r.exit) return { ok: false, reason: 'crash', lines: other };
      if (r.timeout) return { ok: false, reason: 'timeout', lines: other, tolerated: true, waitedFor: '"feature done=1"' };
      const m = /^\s*feature\s+(.*)$/.exec(r.line);
      if (!m) {
        other.push(r.line);
        continue;
      }
      const f = parseFeatures(m[1]);
      for (const o of m[1].matchAll(/\boption="([^"]*)"/g)) {
        const option = parseOptionFeature(o[1]);
        if (option) this.offered.set(option.name.toLowerCase(), option);
      }
      for (const [key, value] of Object.entries(f)) {
        if (key === 'done') continue;
        this.features[key] = value;
        // Every feature is answered. Moves go out in coordinates only, so SAN is refused;
        // the rest is either used or harmless.
        this.send(`${key === 'san' ? 'rejected' : 'accepted'} ${key}`);
      }
      if (f.myname) this.features.myname = f.myname;
      if (f.done === 0) deadline = performance.now() + longMs;
      if (f.done === 1) {
        this.send('accepted done');
        return { ok: true, lines: other };
      }
    }
  }

  // The engine's own name, once the handshake has it.
  get idName() {
    return this.features.myname || null;
  }

  supportsVariant(variant) {
    if (variant === 'normal') return true;
    const list = this.features.variants;
    if (typeof list !== 'string') return false;
    return list.split(',').map((v) => v.trim()).includes(variant);
  }

  // What the runner needs to know before the games: its name, the games it plays (and
  // how it says so, for the message when one is missing), set-up from a FEN, options.
  capabilities() {
    const supports = {};
    for (const v of Object.keys(VARIANTS)) supports[v] = this.supportsVariant(v);
    const offered = String(this.features.variants || '');
    return {
      name: this.idName,
      supports,
      offered: `feature variants="${offered.length > 60 ? `${offered.slice(0, 60)}...` : offered}"`,
      setboard: this.features.setboard === 1,
      optionNames: [...this.offered.values()].map((o) => o.name),
      // The options asked for on the command line that the engine does not offer, or with
      // a value it cannot take (a check takes 0, 1, true or false; a spin a whole number
      // in its range).
      unknownOptions: () => (this.entrant.options || []).map(splitOption).filter(({ name, value }) => {
        const o = this.offered.get(name.toLowerCase());
        if (!o) return true;
        if (o.type === 'check') return !/^(0|1|true|false)$/i.test(value || '');
        if (o.type === 'spin' || o.type === 'slider') {
          const n = Number(value);
          return !/^-?\d+$/.test(value || '') || (Number.isFinite(o.min) && n < o.min) || (Number.isFinite(o.max) && n > o.max);
        }
        return false;
      }).map(({ name, value }) => (this.offered.has(name.toLowerCase()) ? `${name}=${value}` : name)),
    };
  }

  // A new game: everything up to the opening, in force mode. The options given on the
  // command line go out as "option NAME=VALUE", a check's true or false as 1 or 0.
  setUp({ variant, tc, startFen, memoryMb, openingMoves = [] }) {
    if (this.features.memory === 1 && memoryMb > 0) this.send(`memory ${memoryMb}`);
    this.send('new');
    if (variant !== 'normal') this.send(`variant ${variant}`);
    this.send(tc.st ? `st ${tc.st}` : levelCommand(tc));
    for (const o of this.entrant.options || []) {
      const { name, value } = splitOption(o);
      const check = (this.offered.get(name.toLowerCase()) || {}).type === 'check';
      const text = check && /^(true|false)$/i.test(value || '') ? (/^true$/i.test(value) ? '1' : '0') : value;
      this.send(value === null ? `option ${name}` : `option ${name}=${text}`);
    }
    this.send('post');
    this.send('easy');
    this.send('force');
    if (startFen) this.send(`setboard ${startFen}`);
    for (const m of openingMoves) this.sendMove(m);
    this.going = false;
  }

  // Sends "ping N" and reads up to "pong N"; resolves to { ok, lines, exit, timeout }.
  async ping(timeoutMs) {
    const n = ++this.pingCounter;
    this.send(`ping ${n}`);
    const deadline = performance.now() + timeoutMs;
    const lines = [];
    for (;;) {
      const r = await this.readLine(deadline);
      if (r.exit) return { ok: false, exit: true, lines };
      if (r.timeout) return { ok: false, timeout: true, lines, waitedFor: `"pong ${n}"` };
      if (new RegExp(`^\\s*pong\\s+${n}\\s*$`).test(r.line)) return { ok: true, lines };
      lines.push(r);
    }
  }

  // Sends a move as this engine expects it.
  sendMove(text) {
    this.send(this.features.usermove === 1 ? `usermove ${text}` : text);
  }

  // Its turn: the clocks (ms), the opponent's last move (or null) and, the first time,
  // "go". Once going, the clocks come before the move, which sets it thinking.
  startTurn({ move, myMs, oppMs, tc }) {
    const clocks = () => {
      if (this.features.time === 0 || tc.st) return;
      this.send(`time ${Math.max(0, Math.round(myMs / 10))}`);
      this.send(`otim ${Math.max(0, Math.round(oppMs / 10))}`);
    };
    if (this.going) {
      clocks();
      if (move) this.sendMove(move);
    } else {
      if (move) this.sendMove(move);
      clocks();
      this.send('go');
      this.going = true;
    }
  }

  // Its own move, accepted by the referee: an xboard engine has it on its board already.
  played() {}

  classify(line) {
    return classify(line);
  }

  isEssential(commandText) {
    return isEssential(commandText);
  }

  // The referee's move for the text in "move TEXT", or null. Castling may be written in
  // any of the ways engines write it (see referee.js).
  readMove(referee, text) {
    return referee.fromEngineText(text);
  }

  explainIllegal() {
    return '';
  }

  endGame(result, short) {
    this.send(`result ${result} {${short}}`);
  }
}

module.exports = { EngineProcess, XboardEngine, parseFeatures, parseOptionFeature, levelCommand, splitOption };
