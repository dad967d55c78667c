'use strict';
// The pair log of an --sprt run (--resume FILE). Its first line holds the settings that make
// the experiment; after it comes one line per finished pair, written and synced to disk the
// moment the pair ends, so that a run stopped at any point loses only the pairs in play. A
// run started again with the same file takes the pairs in it into the test and the tallies
// and plays only the pairs the file lacks. Every line is a JSON object:
//
//   {"format":"tolvaren-match pairs 1","settings":{...},"names":{...},"started":"..."}
//   {"pair":0,"variant":"normal","opening":"g1f3 h7h6 e2e3 a7a5","points":[1,0.5],
//    "games":[{"game":1,"result":"1-0","reason":"...","plies":57},{"game":2,...}]}
//
// "pair" counts from 0 (the progress lines count from 1); the first game of a pair is the
// one the first engine plays White, and "points" are the first engine's in the two games
// (null for a game that did not finish). A game's "faults" ({"engine1":{"time":1}}) and
// "notes" ({"engine1":["time: game 3 (normal): ..."]}) are there when it has any; "late"
// marks a pair that finished after the verdict, which is tabled but not in the test.

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const { FAULTS } = require('./summary');
const { formatTimeControl } = require('./options');

const FORMAT = 'tolvaren-match pairs 1';

// The file a command starts: a path as it is, a bare name from PATH; null when not found.
function programFile(command) {
  if (command.includes('/')) return command;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    if (!dir) continue;
    const file = path.join(dir, command);
    try {
      if (fs.statSync(file).isFile()) return file;
    } catch {
      // not in this directory
    }
  }
  return null;
}

function fileDigest(file) {
  const hash = crypto.createHash('sha256');
  const fd = fs.openSync(file, 'r');
  try {
    const buffer = Buffer.alloc(1 << 20);
    for (let n; (n = fs.readSync(fd, buffer, 0, buffer.length, null)) > 0; ) hash.update(buffer.subarray(0, n));
  } finally {
    fs.closeSync(fd);
  }
  return hash.digest('hex');
}

function digestOrNull(file) {
  try {
    return file ? fileDigest(file) : null;
  } catch {
    return null;
  }
}

// What makes the experiment: a log written under other settings is refused. The engines
// are known by their command line and by the digest of their program, so that a rebuild at
// the same path is another engine; the openings by their files' digests or the random plies.
// --max-games is not among them (a run may be resumed with a higher limit to go on), nor
// anything that changes only the output or the pace.
function experimentSettings(options, entrants, variants, openingFiles) {
  const engine = (e) => ({
    command: e.command,
    args: e.args,
    protocol: e.protocol,
    options: e.options,
    dir: e.cwd ? path.resolve(e.cwd) : null,
    sha256: digestOrNull(programFile(e.command)),
  });
  const openings = openingFiles.size
    ? { files: Object.fromEntries([...openingFiles].map(([v, f]) => [v, { file: path.resolve(f), sha256: digestOrNull(f) }])), shuffle: options.shuffle }
    : { randomPlies: options.randomPlies };
  return {
    engine1: engine(entrants.engine1),
    engine2: engine(entrants.engine2),
    variants,
    tc: options.tc,
    seed: options.seed,
    sprt: options.sprt,
    sprtMinPairs: options.sprtMinPairs,
    openings,
    maxPlies: options.maxPlies,
    memory: options.memoryMb,
  };
}

// JSON with the keys in order, for comparing settings read back from a file.
function canonical(value) {
  if (Array.isArray(value)) return `[${value.map(canonical).join(',')}]`;
  if (value && typeof value === 'object')
    return `{${Object.keys(value).sort().map((k) => `${JSON.stringify(k)}:${canonical(value[k])}`).join(',')}}`;
  return JSON.stringify(value === undefined ? null : value);
}

function describeSetting(key, value) {
  if (value === undefined) return 'nothing';
  switch (key) {
    case 'engine1':
    case 'engine2': {
      const words = [value.command, ...(value.args || [])].join(' ');
      const extra = [value.protocol, ...(value.options || []).map((o) => `option ${o}`), value.dir ? `in ${value.dir}` : null].filter(Boolean);
      return `"${words}" (${extra.join(', ')})`;
    }
    case 'variants': return Array.isArray(value) ? value.join(',') : String(value);
    case 'tc': return formatTimeControl(value || {});
    case 'sprt': return value ? `${value.elo0},${value.elo1},${value.alpha},${value.beta}` : 'none';
    case 'openings':
      if (value.files) return `${Object.values(value.files).map((f) => f.file).join(', ')}${value.shuffle ? ' shuffled' : ''}`;
      return `${value.randomPlies} random plies`;
    default: return JSON.stringify(value);
  }
}

const SETTING_NAMES = {
  engine1: 'engine1',
  engine2: 'engine2',
  variants: 'variants',
  tc: 'tc',
  seed: 'seed',
  sprt: 'sprt',
  sprtMinPairs: 'sprt-min-pairs',
  openings: 'openings',
  maxPlies: 'max-plies',
  memory: 'memory',
};

// The settings that differ, each as "NAME: THERE there, HERE here".
function settingDifferences(there, here) {
  const differences = [];
  for (const key of new Set([...Object.keys(here), ...Object.keys(there)])) {
    if (canonical(there[key]) === canonical(here[key])) continue;
    const name = SETTING_NAMES[key] || key;
    const a = describeSetting(key, there[key]), b = describeSetting(key, here[key]);
    if (a === b && (key === 'engine1' || key === 'engine2')) differences.push(`${name}: ${b} is not the program it was (its file has changed)`);
    else if (a === b && key === 'openings') differences.push(`openings: ${b} are not the files they were (their contents have changed)`);
    else differences.push(`${name}: ${a} there, ${b} here`);
  }
  return differences;
}

const POINTS = new Set([0, 0.5, 1, null]);

// Whether a parsed line has the shape of a pair record; the runner checks it against the
// schedule.
function isPairRecord(r) {
  return r !== null && typeof r === 'object' && Number.isInteger(r.pair) && r.pair >= 0 &&
    typeof r.variant === 'string' && typeof r.opening === 'string' &&
    Array.isArray(r.points) && r.points.length === 2 && r.points.every((p) => POINTS.has(p)) &&
    Array.isArray(r.games) && r.games.length === 2 &&
    r.games.every((g) => g && typeof g === 'object' && typeof g.result === 'string');
}

function parseLine(text) {
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

// Reads FILE, if it is there, without changing it. Returns { file, resumed, header, records,
// dropped, keep }: `resumed` when the file has its header, `records` the pairs in it in the
// order they were written (each with its line number), `dropped` the line number of a last
// line that was cut off (a run stopped while writing it) and `keep` the length of what comes
// before it. A file that is not a pair log, a damaged line before the last, a repeated pair,
// or a header with other settings is an error.
function readPairLog(file, settings) {
  let text = '';
  try {
    text = fs.readFileSync(file, 'utf8');
  } catch (err) {
    if (err.code !== 'ENOENT') throw new Error(`cannot read the pair log ${file}: ${err.message}`);
  }
  const lines = text.split('\n');
  // A line is whole once its newline is written: an unfinished last one is cut off.
  const unfinished = lines.pop() !== '';
  if (unfinished) lines.push(text.slice(text.lastIndexOf('\n') + 1));
  let dropped = null, keep = null;
  let header = null;
  const records = [];
  const seen = new Map();
  for (let i = 0, at = 0; i < lines.length; at += Buffer.byteLength(lines[i], 'utf8') + 1, i++) {
    const value = parseLine(lines[i]);
    const last = i === lines.length - 1;
    const cutOff = last && unfinished;
    if (i === 0) {
      if (!cutOff && value && typeof value === 'object' && value.format === FORMAT && value.settings && typeof value.settings === 'object') {
        header = value;
        continue;
      }
      // A header cut off while it was written leaves a log with nothing in it yet.
      if (cutOff && lines[0].startsWith('{"format":')) {
        dropped = 1;
        keep = 0;
        break;
      }
      if (value && typeof value === 'object' && typeof value.format === 'string' && value.format.startsWith('tolvaren-match pairs '))
        throw new Error(`${file} is a pair log of another version of the match runner ("${value.format}"); give --resume a new file`);
      throw new Error(`${file} is not a pair log of the match runner (its first line is not one); give --resume a new file`);
    }
    if (cutOff || (last && !isPairRecord(value))) {
      dropped = i + 1;
      keep = at;
      break;
    }
    if (!isPairRecord(value)) throw new Error(`${file}:${i + 1}: not a pair record; the log is damaged`);
    if (seen.has(value.pair))
      throw new Error(`${file}:${i + 1}: pair ${value.pair + 1} again (first on line ${seen.get(value.pair)}); the log is damaged`);
    seen.set(value.pair, i + 1);
    records.push({ ...value, line: i + 1 });
  }

  if (header) {
    const differences = settingDifferences(header.settings, settings);
    if (differences.length)
      throw new Error(`the pair log ${file} comes from another run; ${differences.join('; ')}. ` +
        'Resume it with the settings it was started with, or give --resume another file');
  }

  return { file, resumed: header !== null, header, records, dropped, keep };
}

// Opens the log that readPairLog read for appending, without the line it dropped, and writes
// the header into a new one. Returns the file descriptor.
function openPairLog(log, settings, meta = {}) {
  let fd;
  try {
    if (log.dropped !== null) fs.truncateSync(log.file, log.keep);
    fd = fs.openSync(log.file, 'a');
    if (!log.resumed) appendLine(fd, { format: FORMAT, settings, ...meta });
  } catch (err) {
    throw new Error(`cannot write the pair log ${log.file}: ${err.message}`);
  }
  return fd;
}

// One line, written and synced at once: what is on disk survives a kill or a power cut.
function appendLine(fd, value) {
  fs.writeSync(fd, `${JSON.stringify(value)}\n`);
  fs.fsyncSync(fd);
}

function gameRecord(game, index) {
  const r = { game: index + 1, result: game.result, reason: game.reason, plies: game.plies };
  const faults = {}, notes = {};
  for (const id of ['engine1', 'engine2']) {
    const f = game.faults[id];
    const counted = Object.fromEntries(FAULTS.filter((k) => f[k]).map((k) => [k, f[k]]));
    if (Object.keys(counted).length) faults[id] = counted;
    if (f.notes.length) notes[id] = f.notes;
  }
  if (Object.keys(faults).length) r.faults = faults;
  if (Object.keys(notes).length) r.notes = notes;
  return r;
}

// The record of pair `pair`: games[0] is the one the first engine played White.
function pairRecord({ pair, variant, opening, games, points, late }) {
  const r = { pair, variant, opening, points, games: games.map((g, k) => gameRecord(g, 2 * pair + k)) };
  if (late) r.late = true;
  return r;
}

// A recorded game as the tallies take it (summary.addGame): its result and its faults.
function recordedGame(r) {
  const faults = {};
  for (const id of ['engine1', 'engine2']) {
    const f = (r.faults && r.faults[id]) || {};
    faults[id] = Object.fromEntries(FAULTS.map((k) => [k, Number.isInteger(f[k]) ? f[k] : 0]));
    faults[id].notes = (r.notes && Array.isArray(r.notes[id]) ? r.notes[id] : []).map(String);
  }
  return { result: r.result, faults };
}

module.exports = { readPairLog, openPairLog, appendLine, pairRecord, recordedGame, experimentSettings, settingDifferences, FORMAT };
