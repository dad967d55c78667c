#!/usr/bin/env node
// Nodes and time to depth, Tolvaren beside other UCI engines, in one run. Each engine is
// pinned to a core of its own (taskset -c, where there is one; with --threads N, to N cores
// of its own) with Hash 64 and Threads 1 (or N),
// and searches a list of positions in turn, each after "ucinewgame" and "isready" so that
// it starts from an empty table, with "go depth D" for the deepest depth asked for. The
// shallower depths are read from the same search. Engines run side by side, one a core;
// with fewer cores than engines, the rest wait for a core to come free. A benchmark, not
// a test.
//
//   node tools/depth-bench.js --engine NAME=COMMAND [--engine ...] [--depths 14,16]
//     [--positions FILE] [--hash 64] [--threads 1] [--cpus 2,3,4] [--timeout 600] [--ours NAME]
//     [--log FILE]
//
// For each engine, position and depth: the nodes and the engine's own time on its last
// complete line of the depth ("info depth D ... score ... nodes ... time ..."; not a
// lowerbound or upperbound line, not the counts an engine prints while an iteration is
// still going, not a second PV), and the wall time from "go" to that line and to
// "bestmove". Tables in Markdown go to standard output, progress to standard error. An
// engine that exits, or gives no bestmove within --timeout seconds, is stopped, started
// again for the next position, and its missing figures are marked in the tables; the exit
// status is then 1.

'use strict';

const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { readLines } = require('./match/lib/protocol');

// Orthodox middlegames from mainline openings and a well-known test position.
const POSITIONS = [
  'r2q1rk1/pp1nbppp/2p1pn2/3p1b2/2PP4/1QN1PN2/PP2BPPP/R1B2RK1 w - - 0 9',
  'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 8',
  'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1',
  '2r2rk1/1bqnbppp/p2ppn2/1p6/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 0 14',
];

const STOP_MS = 3000; // "quit" to the exit, before the process is killed

const USAGE = `usage: node tools/depth-bench.js --engine NAME=COMMAND [--engine ...] [--depths 14,16]
  [--positions FILE] [--hash 64] [--threads 1] [--cpus 2,3,4] [--timeout 600] [--ours NAME]
  [--log FILE]

  --engine NAME=COMMAND  a UCI engine (COMMAND may hold arguments, split at spaces);
                         repeatable; without one, Tolvaren=build/release/tolvaren
  --depths LIST          depths to report, searched as one "go depth" to the deepest (14,16)
  --positions FILE       FENs, one a line (blank lines and # comments skipped); default the
                         four orthodox middlegames built in
  --hash MB              the option Hash (64)
  --threads N            the option Threads (1); each engine then takes N cores of the list
  --cpus LIST            cores to pin the engines to, one engine a core (N cores) at a time
                         (0,1,... one per engine); fewer cores than engines run the rest later
  --timeout SECONDS      longest wait for "uciok", "readyok" or a bestmove (600); then the
                         engine is stopped
  --ours NAME            the engine whose nodes are divided by the others' (the first)
  --log FILE             every line sent to and read from the engines`;

class UsageError extends Error {}

const FLAGS = ['--engine', '--depths', '--positions', '--hash', '--threads', '--cpus', '--timeout', '--ours', '--log'];

function parseArgs(argv) {
  const o = { engines: [], depths: [14, 16], positionsFile: null, hash: 64, threads: 1, cpus: null, timeout: 600, ours: null, log: null };
  const list = (flag, value) => {
    const values = String(value).split(',').map((v) => Number(v.trim()));
    if (values.some((v) => !Number.isInteger(v) || v < 0)) throw new UsageError(`${flag} wants whole numbers: ${value}`);
    return values;
  };
  const positive = (flag, value) => {
    const v = Number(value);
    if (!(v > 0)) throw new UsageError(`${flag} wants a positive number: ${value}`);
    return v;
  };
  for (let i = 0; i < argv.length; i++) {
    const flag = argv[i];
    if (flag === '--help' || flag === '-h') throw new UsageError('');
    if (!FLAGS.includes(flag)) throw new UsageError(`unknown option ${flag}`);
    const value = argv[++i];
    if (value === undefined) throw new UsageError(`${flag} wants a value`);
    if (flag === '--engine') {
      const eq = value.indexOf('=');
      const command = (eq < 0 ? value : value.slice(eq + 1)).trim().split(/\s+/).filter(Boolean);
      if (command.length === 0) throw new UsageError(`--engine ${value}: no command`);
      const name = eq < 0 ? path.basename(command[0]) : value.slice(0, eq).trim();
      if (!name) throw new UsageError(`--engine ${value}: no name`);
      if (o.engines.some((e) => e.name === name)) throw new UsageError(`two engines named ${name}`);
      o.engines.push({ name, command: command[0], args: command.slice(1) });
    } else if (flag === '--depths') {
      o.depths = [...new Set(list(flag, value))].sort((a, b) => a - b);
      if (o.depths[0] < 1) throw new UsageError('--depths starts at 1');
    } else if (flag === '--positions') o.positionsFile = value;
    else if (flag === '--hash') o.hash = positive(flag, value);
    else if (flag === '--threads') {
      o.threads = positive(flag, value);
      if (!Number.isInteger(o.threads)) throw new UsageError(`--threads wants a whole number: ${value}`);
    } else if (flag === '--cpus') o.cpus = [...new Set(list(flag, value))];
    else if (flag === '--timeout') o.timeout = positive(flag, value);
    else if (flag === '--ours') o.ours = value;
    else o.log = value;
  }
  if (o.engines.length === 0)
    o.engines.push({ name: 'Tolvaren', command: path.join(__dirname, '..', 'build', 'release', 'tolvaren'), args: [] });
  if (o.ours === null) o.ours = o.engines[0].name;
  if (!o.engines.some((e) => e.name === o.ours)) throw new UsageError(`--ours ${o.ours}: no engine of that name`);
  if (o.cpus === null) {
    const wanted = o.engines.length * o.threads;
    o.cpus = [...Array(wanted).keys()].map((i) => i % os.cpus().length).filter((c, i, a) => a.indexOf(c) === i);
  }
  if (o.cpus.length < o.threads) throw new UsageError(`--threads ${o.threads} wants as many cores in --cpus`);
  // The cores in sets of --threads, one set an engine at a time.
  o.cpuSets = [];
  for (let k = 0; k + o.threads <= o.cpus.length; k += o.threads) o.cpuSets.push(o.cpus.slice(k, k + o.threads).join(','));
  return o;
}

// A FEN a line; a FEN without the move counters gets "0 1".
function readPositions(text, source) {
  const positions = [];
  text.split(/\r?\n/).forEach((raw, n) => {
    const line = raw.trim();
    if (!line || line.startsWith('#')) return;
    const fields = line.split(/\s+/);
    if (fields.length === 4) fields.push('0', '1');
    if (fields.length !== 6 || fields[0].split('/').length !== 8 || !/^[wb]$/.test(fields[1]))
      throw new UsageError(`${source}:${n + 1}: not a FEN: ${line}`);
    positions.push(fields.join(' '));
  });
  if (positions.length === 0) throw new UsageError(`${source}: no positions`);
  return positions;
}

// What a line of the engine's search says, or null when it is no "info" line: the depth,
// nodes and time, and whether it is a complete line of its depth, the one a finished
// iteration (or its latest PV) ends with. The fields come in any order (Ethereal writes
// "time" before "nodes"); "pv" and "string" take the rest of the line.
function parseInfo(line) {
  const words = line.trim().split(/\s+/);
  if (words[0] !== 'info') return null;
  const info = { depth: null, nodes: null, time: null, multipv: 1, score: false, bound: false };
  for (let i = 1; i < words.length; i++) {
    const w = words[i];
    const number = () => Number(words[++i]);
    if (w === 'depth') info.depth = number();
    else if (w === 'nodes') info.nodes = number();
    else if (w === 'time') info.time = number();
    else if (w === 'multipv') info.multipv = number();
    else if (w === 'score') {
      info.score = true;
      i += 2; // cp N, mate N
      if (words[i + 1] === 'lowerbound' || words[i + 1] === 'upperbound') info.bound = words[++i];
    } else if (w === 'wdl') i += 3;
    else if (w === 'pv' || w === 'string') break;
  }
  info.complete =
    Number.isInteger(info.depth) && Number.isFinite(info.nodes) && info.score && !info.bound && info.multipv === 1;
  return info;
}

// One engine process, spoken to line by line.
class Engine {
  constructor(entrant, cpu, log) {
    this.entrant = entrant;
    this.cpu = cpu;
    this.log = log;
    this.listeners = new Set();
    this.exited = null; // how it ended, once it has
    this.stderr = [];
  }

  start() {
    const { command, args } = this.entrant;
    const pinned = this.cpu !== null && Engine.taskset();
    this.proc = pinned
      ? spawn('taskset', ['-c', String(this.cpu), command, ...args], { stdio: ['pipe', 'pipe', 'pipe'] })
      : spawn(command, args, { stdio: ['pipe', 'pipe', 'pipe'] });
    this.pinned = pinned;
    const ended = (how) => {
      if (this.exited) return;
      this.exited = how;
      this.log(`${this.entrant.name} -- ${how}`);
      for (const listener of [...this.listeners]) listener(null);
    };
    this.proc.on('error', (error) => ended(`cannot run ${command}: ${error.message}`));
    const status = (code, signal) => (signal ? `killed by ${signal}` : `exit status ${code}`);
    this.proc.on('close', (code, signal) => ended(status(code, signal)));
    // 'close' waits for the pipes, which a child of the engine may still hold.
    this.proc.on('exit', (code, signal) => setTimeout(() => ended(status(code, signal)), 200));
    this.proc.stdin.on('error', () => {}); // a closed pipe shows as the exit
    readLines(this.proc.stdout, (line) => {
      this.log(`${this.entrant.name} >> ${line}`);
      for (const listener of [...this.listeners]) listener(line);
    });
    this.proc.stderr.setEncoding('utf8');
    this.proc.stderr.on('data', (chunk) => {
      for (const line of chunk.split('\n').filter(Boolean)) {
        this.log(`${this.entrant.name} !! ${line}`);
        this.stderr = [...this.stderr, line].slice(-3);
      }
    });
  }

  static taskset() {
    if (Engine.hasTaskset === undefined)
      Engine.hasTaskset = spawnSync('taskset', ['--version'], { stdio: 'ignore' }).status === 0;
    return Engine.hasTaskset;
  }

  send(line) {
    if (this.exited) return;
    this.log(`${this.entrant.name} << ${line}`);
    this.proc.stdin.write(`${line}\n`);
  }

  // Every line read, while `listener` is on; null when the engine has ended.
  listen(listener) {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  // The first line that `wanted` accepts, within `ms`; fails when the engine ends first.
  expect(wanted, ms, what) {
    return new Promise((resolve, reject) => {
      const fail = (message) => {
        clearTimeout(timer);
        off();
        reject(new Error(message));
      };
      const timer = setTimeout(() => fail(`no ${what} in ${ms / 1000} s`), ms);
      const off = this.listen((line) => {
        if (line === null) return fail(`${this.exited}${this.stderr.length ? ` (${this.stderr.join(' | ')})` : ''}`);
        if (!wanted(line)) return;
        clearTimeout(timer);
        off();
        resolve(line);
      });
      if (this.exited) fail(this.exited);
    });
  }

  // "uci" to "uciok", then the options; the engine's name and what it could not be set to.
  async handshake(hash, threads, ms) {
    const options = new Set();
    let id = null;
    const off = this.listen((line) => {
      if (line === null) return;
      const option = /^option\s+name\s+(.*?)\s+type\s/.exec(line);
      if (option) options.add(option[1].toLowerCase());
      const name = /^id\s+name\s+(.*)$/.exec(line);
      if (name) id = name[1].trim();
    });
    this.send('uci');
    try {
      await this.expect((line) => line.trim() === 'uciok', ms, '"uciok"');
    } finally {
      off();
    }
    const notes = [];
    if (options.has('hash')) this.send(`setoption name Hash value ${hash}`);
    else notes.push('has no option Hash');
    if (options.has('threads')) this.send(`setoption name Threads value ${threads}`);
    else if (threads > 1) notes.push('has no option Threads');
    return { id, notes };
  }

  // "quit", then the kill when it does not leave.
  async stop() {
    if (!this.proc || this.exited) return;
    this.send('quit');
    this.proc.stdin.end();
    const left = await new Promise((resolve) => {
      const timer = setTimeout(() => resolve(false), STOP_MS);
      this.listen((line) => {
        if (line === null) {
          clearTimeout(timer);
          resolve(true);
        }
      });
    });
    if (!left) this.proc.kill('SIGKILL');
  }
}

// One position to the deepest depth: for each depth asked for, { nodes, time, wall } from
// its last complete line, or the reason it has none.
async function search(engine, fen, depths, timeoutMs) {
  engine.send('ucinewgame');
  engine.send('isready');
  await engine.expect((line) => line.trim() === 'readyok', timeoutMs, '"readyok"');
  engine.send(`position fen ${fen}`);
  const deepest = depths[depths.length - 1];
  const lines = new Map();
  let reached = 0;
  const start = process.hrtime.bigint();
  const since = () => Number(process.hrtime.bigint() - start) / 1e6;
  const off = engine.listen((line) => {
    const info = line === null ? null : parseInfo(line);
    if (!info || !info.complete) return;
    reached = Math.max(reached, info.depth);
    if (depths.includes(info.depth)) lines.set(info.depth, { nodes: info.nodes, time: info.time, wall: since() });
  });
  engine.send(`go depth ${deepest}`);
  let failure = null;
  let bestmove = null;
  try {
    await engine.expect((line) => /^bestmove\b/.test(line.trim()), timeoutMs, 'bestmove');
    bestmove = since();
  } catch (error) {
    failure = error.message;
  } finally {
    off();
  }
  const after = reached ? `after depth ${reached}` : 'before depth 1';
  const result = { bestmove, failure, depths: {} };
  for (const depth of depths)
    result.depths[depth] = lines.get(depth) || { missing: failure ? `${failure}, ${after}` : `bestmove ${after}` };
  return result;
}

// A position with no figures, all for one reason.
const lost = (depths, missing) => ({ bestmove: null, failure: missing, depths: Object.fromEntries(depths.map((d) => [d, { missing }])) });

// Every position on one engine, on one core: results[p] as search() gives them.
async function benchEngine(entrant, cpu, o, positions, say, log) {
  const run = { name: entrant.name, entrant, cpu, id: null, notes: [], pinned: false, results: [] };
  let engine = null;
  for (let p = 0; p < positions.length; p++) {
    if (!engine) {
      engine = new Engine(entrant, cpu, log);
      engine.start();
      run.pinned = engine.pinned;
      try {
        const { id, notes } = await engine.handshake(o.hash, o.threads, o.timeout * 1000);
        run.id = run.id || id;
        for (const note of notes) if (!run.notes.includes(note)) run.notes.push(note);
      } catch (error) {
        // An engine that cannot be started is not tried again on the rest.
        const missing = `did not start: ${error.message}`;
        say(`${entrant.name}: ${missing}`);
        await engine.stop();
        for (; p < positions.length; p++) run.results.push(lost(o.depths, missing));
        return run;
      }
    }
    let result;
    try {
      result = await search(engine, positions[p], o.depths, o.timeout * 1000);
    } catch (error) {
      result = lost(o.depths, error.message); // no "readyok"
    }
    run.results.push(result);
    const deepest = o.depths[o.depths.length - 1];
    const last = result.depths[deepest];
    say(`${entrant.name}: position ${p + 1} of ${positions.length}: ` +
      (last.missing ? `no depth ${deepest}: ${last.missing}` : `${thousands(last.nodes)} nodes, ${thousands(last.time)} ms`));
    if (result.failure) {
      // Dead, or stuck in its search: a new process for the next position.
      await engine.stop();
      engine = null;
    }
  }
  if (engine) await engine.stop();
  return run;
}

// Each engine on a core of the list; a core takes the next engine when its engine is done.
async function benchAll(o, positions, say, log) {
  const runs = new Array(o.engines.length);
  let next = 0;
  const cores = o.cpuSets.slice(0, o.engines.length);
  await Promise.all(
    cores.map(async (cpu) => {
      while (next < o.engines.length) {
        const e = next++;
        say(`${o.engines[e].name}: on CPU${o.threads > 1 ? "s" : ""} ${cpu}`);
        runs[e] = await benchEngine(o.engines[e], cpu, o, positions, say, log);
      }
    }),
  );
  return runs;
}

// Tables ---------------------------------------------------------------------------------

const thousands = (n) => (n === null || n === undefined ? '—' : String(Math.round(n)).replace(/\B(?=(\d{3})+(?!\d))/g, ','));

// A sum over the positions, "(3 of 4)" beside it when some are missing.
function summed(runs, positions, pick) {
  return runs.map((run) => {
    const values = run.results.map(pick).filter((v) => v !== null && v !== undefined);
    if (values.length === 0) return 'none';
    const sum = thousands(values.reduce((a, b) => a + b, 0));
    return values.length < positions.length ? `${sum} (${values.length} of ${positions.length})` : sum;
  });
}

// Why an engine's figures are missing: one line for an engine that missed them all for
// one reason, else one a position.
function missingLines(run, depths) {
  const reasons = run.results.map((r) => depths.map((d) => r.depths[d].missing));
  const all = reasons.flat();
  if (all.every((m) => m && m === all[0])) return [`${run.name}: ${all[0]}, on every position`];
  const lines = [];
  reasons.forEach((why, p) => {
    const gone = depths.filter((_, i) => why[i]);
    for (const reason of new Set(why.filter(Boolean))) {
      const these = gone.filter((d) => why[depths.indexOf(d)] === reason);
      lines.push(`${run.name}, position ${p + 1}, depth${these.length > 1 ? 's' : ''} ${these.join(', ')}: ${reason}`);
    }
  });
  return lines;
}

function tables(o, positions, runs, title) {
  const out = [];
  const row = (cells) => out.push(`| ${cells.join(' | ')} |`);
  const names = runs.map((run) => run.name);
  const ours = runs.find((run) => run.name === o.ours);
  const deepest = o.depths[o.depths.length - 1];
  const at = (depth, field) => (result) => (result.depths[depth].missing ? null : result.depths[depth][field]);

  out.push(`${positions.length} position${positions.length > 1 ? 's' : ''} (${title}); Hash ${o.hash} MB, Threads ${o.threads}; one "go depth ${deepest}" ` +
    `a position after "ucinewgame"${o.depths.length > 1 ? `, depth${o.depths.length > 2 ? 's' : ''} ${o.depths.slice(0, -1).join(', ')} read from the same search` : ''}.`);
  out.push('');
  for (const run of runs)
    out.push(`- ${run.name}: \`${[run.entrant.command, ...run.entrant.args].join(' ')}\`${run.id ? ` (${run.id})` : ''}, ` +
      `${run.pinned ? `pinned to CPU ${run.cpu}` : 'not pinned'}${run.notes.length ? `; ${run.notes.join('; ')}` : ''}`);
  out.push('');
  row(['', ...names]);
  row(['---', ...names.map(() => '---:')]);
  for (const depth of o.depths) {
    row([`nodes to depth ${depth}`, ...summed(runs, positions, at(depth, 'nodes'))]);
    row([`time to depth ${depth}, ms`, ...summed(runs, positions, at(depth, 'time'))]);
    row([`wall to depth ${depth}, ms`, ...summed(runs, positions, at(depth, 'wall'))]);
  }
  row(['wall, go to bestmove, ms', ...summed(runs, positions, (r) => (r.depths[deepest].missing ? null : r.bestmove))]);
  // Nodes a second, over the positions that reached the deepest depth with a time.
  row([`nps at depth ${deepest}`, ...runs.map((run) => {
    const lines = run.results.map((r) => r.depths[deepest]).filter((l) => !l.missing && Number.isFinite(l.time));
    const ms = lines.reduce((a, l) => a + l.time, 0);
    return ms > 0 ? thousands((lines.reduce((a, l) => a + l.nodes, 0) * 1000) / ms) : '—';
  })]);
  // The geometric mean over the positions both reached of ours ÷ theirs.
  for (const depth of o.depths)
    row([`${o.ours} nodes ÷ engine's at depth ${depth}, geometric mean`, ...runs.map((run) => {
      if (run === ours) return '—';
      const logs = [];
      positions.forEach((_, p) => {
        const a = ours.results[p].depths[depth];
        const b = run.results[p].depths[depth];
        if (!a.missing && !b.missing && a.nodes > 0 && b.nodes > 0) logs.push(Math.log(a.nodes / b.nodes));
      });
      if (logs.length === 0) return 'none';
      const mean = Math.exp(logs.reduce((s, v) => s + v, 0) / logs.length).toFixed(3);
      return logs.length < positions.length ? `${mean} (${logs.length} of ${positions.length})` : mean;
    })]);
  out.push('');
  out.push('Per position: nodes, and the engine\'s time in ms (wall time from "go" in brackets).');
  out.push('');
  row(['position', 'depth', ...names.flatMap((name) => [`${name} nodes`, `${name} ms`])]);
  row(['---', '---:', ...names.flatMap(() => ['---:', '---:'])]);
  positions.forEach((fen, p) => {
    for (const depth of o.depths)
      row([String(p + 1), String(depth), ...runs.flatMap((run) => {
        const line = run.results[p].depths[depth];
        if (line.missing) return ['**missing**', '—'];
        return [thousands(line.nodes), `${thousands(line.time)} (${thousands(line.wall)})`];
      })]);
  });
  out.push('');
  positions.forEach((fen, p) => out.push(`${p + 1}. \`${fen}\``));
  const missing = runs.flatMap((run) => missingLines(run, o.depths));
  if (missing.length) {
    out.push('');
    out.push('Missing:');
    out.push('');
    for (const m of missing) out.push(`- ${m}`);
  }
  return out.join('\n');
}

async function main() {
  let o;
  let positions;
  try {
    o = parseArgs(process.argv.slice(2));
    positions = o.positionsFile ? readPositions(fs.readFileSync(o.positionsFile, 'utf8'), o.positionsFile) : POSITIONS;
  } catch (error) {
    if (!(error instanceof UsageError) && error.code !== 'ENOENT') throw error;
    if (!error.message) console.log(USAGE);
    else console.error(`depth-bench: ${error.message}\n${USAGE}`);
    process.exit(error.message ? 2 : 0);
  }
  const logFile = o.log ? fs.openSync(o.log, 'w') : null;
  const begun = Date.now();
  const log = logFile ? (text) => fs.writeSync(logFile, `${((Date.now() - begun) / 1000).toFixed(3)} ${text}\n`) : () => {};
  const say = (text) => process.stderr.write(`depth-bench: ${text}\n`);
  const ncpu = os.cpus().length;
  for (const cpu of o.cpus) if (cpu >= ncpu) say(`warning: CPU ${cpu} is not among this machine's ${ncpu}`);
  if (!Engine.taskset()) say('warning: no taskset here, the engines are not pinned');
  const runs = await benchAll(o, positions, say, log);
  const title = o.positionsFile ? `from ${o.positionsFile}` : 'the orthodox middlegames built in';
  process.stdout.write(`${tables(o, positions, runs, title)}\n`);
  if (logFile) fs.closeSync(logFile);
  const missing = runs.flatMap((run) => run.results.flatMap((r) => o.depths.filter((d) => r.depths[d].missing))).length;
  if (missing) say(`${missing} figure${missing > 1 ? 's' : ''} missing (see "Missing" below the tables)`);
  // Out at once, even should a killed engine have left a child holding a pipe.
  process.stdout.write('', () => process.exit(missing ? 1 : 0));
}

if (require.main === module)
  main().catch((error) => {
    console.error(`depth-bench: ${error.stack || error.message}`);
    process.exit(1);
  });

module.exports = { parseArgs, readPositions, parseInfo, search, benchAll, tables, POSITIONS, UsageError };
