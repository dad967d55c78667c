'use strict';
// The match: which games to play, playing them (a few at a time), the PGN, the progress
// lines, the table and the verdict on the first engine.

const fs = require('fs');
const os = require('os');
const path = require('path');
const { XboardEngine } = require('./engine');
const { loadRules, variantInfo } = require('./referee');
const { randomOpening } = require('./openings');
const { playGame } = require('./game');
const { gameToPgn } = require('./pgn');
const { newTally, addGame, formatTable, mergeTallies, FAULTS } = require('./summary');
const { formatTimeControl } = require('./options');

function resolveCommand(command) {
  // A path with a slash is taken from the current directory; a bare name from PATH.
  return command.includes('/') ? path.resolve(command) : command;
}

// Starts an engine once to learn its name and its variants.
async function probe(entrant, options) {
  const engine = new XboardEngine({ ...entrant, name: `probe ${entrant.id}` }, options.logLine);
  engine.start();
  const hs = await engine.handshake(options.handshakeTimeoutMs);
  const features = { ...engine.features };
  const exitStatus = engine.exitStatus;
  const startError = engine.startError;
  await engine.stop(options.quitGraceMs);
  if (startError) throw new Error(`cannot start ${entrant.command}: ${startError.message}`);
  if (!hs.ok && hs.reason === 'crash') throw new Error(`${entrant.command} exits during the handshake (${exitStatus})`);
  return { features, handshakeOk: hs.ok };
}

async function runMatch(options, out = process.stdout) {
  const print = (line) => out.write(`${line}\n`);
  let logStream = null;
  if (options.log) logStream = fs.createWriteStream(options.log, { flags: 'w' });
  const t0 = Date.now();
  options.logLine = logStream ? (text) => logStream.write(`${((Date.now() - t0) / 1000).toFixed(3)} ${text}\n`) : null;

  for (const v of options.variants) variantInfo(v); // unknown names fail here
  const lib = await loadRules();

  const entrants = {};
  for (const id of ['engine1', 'engine2']) {
    entrants[id] = {
      id,
      command: resolveCommand(options[id]),
      args: options[`${id}Args`],
      cwd: options[`${id}Dir`] || undefined,
    };
  }
  const failures = [];
  const probes = await Promise.all(['engine1', 'engine2'].map((id) => probe(entrants[id], options)));
  for (const [i, id] of ['engine1', 'engine2'].entries()) {
    const p = probes[i];
    entrants[id].features = p.features;
    entrants[id].name = options[`${id}Name`] || p.features.myname || path.basename(entrants[id].command);
    if (!p.handshakeOk) print(`note: ${entrants[id].name} never sends "feature done=1"; taken as it is after ${options.handshakeTimeoutMs} ms`);
  }
  if (entrants.engine1.name === entrants.engine2.name) entrants.engine2.name += ' (2)';
  const names = { engine1: entrants.engine1.name, engine2: entrants.engine2.name };

  const supports = (entrant, variant) => {
    if (variant === 'normal') return true;
    const list = entrant.features.variants;
    return typeof list === 'string' && list.split(',').map((s) => s.trim()).includes(variant);
  };
  const variants = [];
  for (const v of options.variants) {
    const missing = ['engine1', 'engine2'].filter((id) => !supports(entrants[id], v));
    if (missing.length === 0) {
      variants.push(v);
      continue;
    }
    for (const id of missing) {
      const offered = String(entrants[id].features.variants || '');
      const list = offered.length > 60 ? `${offered.slice(0, 60)}...` : offered;
      const text = `${entrants[id].name} does not offer the variant "${v}" (feature variants="${list}")`;
      print(`skipping ${v}: ${text}`);
      if (id === 'engine1') failures.push(text);
    }
  }

  // The schedule: per variant, opening k is played in games 2k (engine1 White) and 2k+1.
  const schedule = [];
  for (const variant of variants) {
    for (let i = 0; i < options.games; i++) {
      schedule.push({ variant, openingIndex: Math.floor(i / 2), engine1White: i % 2 === 0 });
    }
  }
  const openings = new Map();
  const openingFor = (variant, index) => {
    const key = `${variant}:${index}`;
    if (!openings.has(key)) openings.set(key, randomOpening(lib, variant, options.seed, index, options.randomPlies));
    return openings.get(key);
  };

  const tallies = new Map(variants.map((v) => [v, newTally()]));
  const notes = { engine1: [], engine2: [] };
  const results = new Array(schedule.length);
  let pgnStream = null;
  if (options.pgn) pgnStream = fs.createWriteStream(options.pgn, { flags: 'w' });
  let nextToWrite = 0;
  const date = new Date();
  const site = os.hostname();

  print(`${names.engine1} vs ${names.engine2}: ${schedule.length} game${schedule.length === 1 ? '' : 's'} (${variants.join(', ') || 'none'}), ` +
    `tc ${formatTimeControl(options.tc)}, seed ${options.seed}, ${options.randomPlies} random plies, concurrency ${options.concurrency}`);

  let next = 0;
  const worker = async () => {
    while (next < schedule.length) {
      const index = next++;
      const g = schedule[index];
      const opening = openingFor(g.variant, g.openingIndex);
      const white = g.engine1White ? entrants.engine1 : entrants.engine2;
      const black = g.engine1White ? entrants.engine2 : entrants.engine1;
      const game = await playGame({
        lib,
        variant: g.variant,
        opening,
        white,
        black,
        tc: options.tc,
        options,
        log: options.logLine,
        gameNumber: index + 1,
      });
      results[index] = { game, g };
      addGame(tallies.get(g.variant), game, g.engine1White);
      for (const id of ['engine1', 'engine2']) notes[id].push(...game.faults[id].notes);
      print(`game ${String(index + 1).padStart(String(schedule.length).length)}/${schedule.length} ${g.variant.padEnd(8)} ` +
        `${white.name} - ${black.name}: ${game.result} {${game.reason}} ${game.plies} plies [${opening.join(' ')}]`);
      // The PGN keeps the schedule's order whatever order the games finish in.
      while (nextToWrite < results.length && results[nextToWrite]) {
        const { game: done } = results[nextToWrite];
        if (pgnStream)
          pgnStream.write(gameToPgn(done, {
            event: `${names.engine1} vs ${names.engine2}`,
            site,
            date,
            round: nextToWrite + 1,
            white: done.white.name,
            black: done.black.name,
            timeControl: formatTimeControl(options.tc),
          }));
        nextToWrite++;
      }
    }
  };
  await Promise.all(Array.from({ length: Math.min(options.concurrency, schedule.length || 1) }, worker));
  if (pgnStream) await new Promise((r) => pgnStream.end(r));

  const rows = variants.map((v) => ({ label: v, tally: tallies.get(v) }));
  if (rows.length > 1) rows.push({ label: 'all', tally: mergeTallies(rows.map((r) => r.tally)) });
  print('');
  print(`Results of ${names.engine1} against ${names.engine2} (W/D/L from ${names.engine1}'s side; Elo +/- is the 95% margin)`);
  print(formatTable(rows, names));

  for (const id of ['engine1', 'engine2']) {
    if (notes[id].length === 0) continue;
    print('');
    print(`${names[id]}:`);
    // Faults one by one; the same remark from many games once, with its count.
    const remarks = new Map();
    for (const n of notes[id]) {
      if (!n.startsWith('note:')) {
        print(`  ${n}`);
        continue;
      }
      const key = n.replace(/^note: game \d+ \([^)]*\): /, '');
      remarks.set(key, (remarks.get(key) || 0) + 1);
    }
    for (const [text, count] of remarks) print(`  note: ${text}${count > 1 ? ` (${count} games)` : ''}`);
  }

  if (schedule.length === 0) failures.push('no game was played');
  const total = mergeTallies(rows.filter((r) => r.label !== 'all').map((r) => r.tally));
  for (const k of FAULTS) {
    const n = total.faults.engine1[k];
    if (n > 0) failures.push(`${names.engine1} has ${n} ${{ illegal: 'illegal move(s)', protocol: 'protocol error(s)', crash: 'crash(es)', time: 'time forfeit(s)' }[k]}`);
  }
  if (pgnStream) print(`\nPGN: ${options.pgn}`);
  if (logStream) await new Promise((r) => logStream.end(r));
  return { failures, tallies, results };
}

module.exports = { runMatch };
