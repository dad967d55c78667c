'use strict';
// The match: which games to play, playing them (a few at a time), the PGN, the progress
// lines, the table, the sequential test when asked for (with its pair log, --resume), and the
// verdict on the first engine.

const fs = require('fs');
const os = require('os');
const path = require('path');
const { loadRules, variantInfo } = require('./referee');
const { randomOpening, readOpenings, chess960Start } = require('./openings');
const { chess960Fen } = require('./chess960');
const { Sprt, verdictText } = require('./sprt');
const { playGame, createEngine } = require('./game');
const { gameToPgn } = require('./pgn');
const { newTally, addGame, formatTable, mergeTallies, formatElo, formatMargin, FAULTS } = require('./summary');
const { formatTimeControl, handshakeTimeout } = require('./options');
const { readPairLog, openPairLog, appendLine, pairRecord, recordedGame, experimentSettings } = require('./resume');

function resolveCommand(command) {
  // A path with a slash is taken from the current directory; a bare name from PATH.
  return command.includes('/') ? path.resolve(command) : command;
}

// Starts an engine once to learn its name, its variants and (UCI) its options.
async function probe(entrant, options) {
  const engine = createEngine({ ...entrant, name: `probe ${entrant.id}` }, options.logLine);
  engine.start();
  const hs = await engine.handshake(handshakeTimeout(options, entrant.protocol));
  const caps = engine.capabilities();
  const unknownOptions = caps.unknownOptions();
  const exitStatus = engine.exitStatus;
  const startError = engine.startError;
  const said = engine.stderr.length ? `: ${engine.stderr.join(' / ')}` : '';
  await engine.stop(options.quitGraceMs);
  if (startError) throw new Error(`cannot start ${entrant.command}: ${startError.message}`);
  if (!hs.ok && hs.reason === 'crash') throw new Error(`${entrant.command} exits during the handshake (${exitStatus})${said}`);
  if (!hs.ok && hs.reason === 'refused') throw new Error(`${entrant.command} does not speak ${entrant.protocol === 'uci' ? 'UCI' : 'xboard'}: it answers with "${hs.refusal}"`);
  return { caps, handshake: hs, unknownOptions };
}

// A resumed run's PGN keeps the games of the pairs in its log, once each: a pair's games
// written before the run stopped, and the pair not yet logged, are played again.
function dropUnloggedGames(fd, donePairs) {
  const seen = new Set();
  const kept = fs.readFileSync(fd, 'utf8').split(/(?=^\[Event ")/m).filter((text) => {
    const round = /^\[Round "(\d+)"\]$/m.exec(text);
    if (!round || !/\n\n[^\n]*\S[\s\S]*\n\n$/.test(text)) return false; // no game, or one cut off
    const index = Number(round[1]) - 1;
    if (seen.has(index) || !donePairs.has(Math.floor(index / 2))) return false;
    seen.add(index);
    return true;
  });
  fs.ftruncateSync(fd, 0);
  fs.writeSync(fd, kept.join(''));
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
      protocol: options[`${id}Protocol`],
      options: options[`${id}Options`],
    };
  }
  const failures = [];
  const probes = await Promise.all(['engine1', 'engine2'].map((id) => probe(entrants[id], options)));
  for (const [i, id] of ['engine1', 'engine2'].entries()) {
    const p = probes[i];
    const entrant = entrants[id];
    entrant.caps = p.caps;
    entrant.name = options[`${id}Name`] || p.caps.name || path.basename(entrant.command);
    if (!p.handshake.ok) {
      if (p.handshake.tolerated) {
        print(`note: ${entrant.name} never sends ${p.handshake.waitedFor}; taken as it is after ${handshakeTimeout(options, entrant.protocol)} ms`);
      } else {
        // Nothing is known of it; its games are played, and each charges it the silence.
        print(`note: ${entrant.name} does not answer with ${p.handshake.waitedFor} within ${handshakeTimeout(options, entrant.protocol)} ms; its variants are unknown`);
        for (const v of Object.keys(p.caps.supports)) p.caps.supports[v] = true;
      }
    } else if (p.unknownOptions.length) {
      // An option it lacks, or a value its option cannot take ("NAME=VALUE").
      const quoted = (list) => list.map((n) => `"${n}"`).join(', ');
      const lists = `(${entrant.command} lists: ${(p.caps.optionNames || []).join(', ')})`;
      const unknown = p.unknownOptions.filter((n) => !n.includes('='));
      if (unknown.length) throw new Error(`${entrant.name} has no option ${quoted(unknown)} ${lists}`);
      throw new Error(`${entrant.name} cannot take the option ${quoted(p.unknownOptions)} ${lists}`);
    }
  }
  if (entrants.engine1.name === entrants.engine2.name) entrants.engine2.name += ' (2)';
  const names = { engine1: entrants.engine1.name, engine2: entrants.engine2.name };

  // A game one of the engines does not offer is not played; the message says what the
  // engine offers instead.
  const variants = [];
  for (const v of options.variants) {
    const missing = ['engine1', 'engine2'].filter((id) => !entrants[id].caps.supports[v]);
    if (missing.length === 0) {
      variants.push(v);
      continue;
    }
    for (const id of missing) {
      const text = `${entrants[id].name} does not offer the variant "${v}" (${entrants[id].caps.offered})`;
      print(`skipping ${v}: ${text}`);
      if (id === 'engine1') failures.push(text);
    }
  }

  // Start positions from files, when asked for; the engines then need "setboard".
  const fenLists = new Map();
  const openingFiles = new Map();
  if (options.openings || options.openingsDir) {
    for (const id of ['engine1', 'engine2'])
      if (!entrants[id].caps.setboard) throw new Error(`${entrants[id].name} does not accept setboard (feature setboard=1), which openings from a file need`);
    for (const v of variants) {
      const file = options.openings || path.join(options.openingsDir, `${v}.epd`);
      fenLists.set(v, readOpenings(lib, file, v, options.shuffle ? options.seed : null));
      openingFiles.set(v, file);
    }
  }

  // The schedule: opening k of a variant is played twice, engine1 White first. Without
  // --sprt, variant by variant, --games each; with it, pair p is of variants[p % count] and
  // the games go on until the test decides or --max-games is reached.
  const sprt = options.sprt ? new Sprt({ ...options.sprt, minPairs: options.sprtMinPairs }) : null;
  const planned = sprt ? Math.floor(options.maxGames / 2) * 2 : variants.length * options.games;
  const gameAt = (i) => {
    if (sprt) {
      const pair = Math.floor(i / 2);
      return { variant: variants[pair % variants.length], openingIndex: Math.floor(pair / variants.length), engine1White: i % 2 === 0, pair };
    }
    const v = Math.floor(i / options.games), j = i % options.games;
    return { variant: variants[v], openingIndex: Math.floor(j / 2), engine1White: j % 2 === 0, pair: null };
  };
  const openings = new Map();
  const openingFor = (variant, index) => {
    const key = `${variant}:${index}`;
    if (!openings.has(key)) {
      const fens = fenLists.get(variant);
      // Chess960 without a file: a shuffled start drawn from the seed, no random plies.
      openings.set(key, fens
        ? { fen: fens[index % fens.length], moves: [] }
        : variantInfo(variant).chess960
          ? { fen: chess960Fen(chess960Start(options.seed, index)), moves: [] }
          : { fen: null, moves: randomOpening(lib, variant, options.seed, index, options.randomPlies) });
    }
    return openings.get(key);
  };
  const describeOpening = (o) => (o.fen ? o.fen : o.moves.join(' '));

  const tallies = new Map(variants.map((v) => [v, newTally()]));
  const notes = { engine1: [], engine2: [] };
  const results = [];

  // --resume: the pairs already in the log are not played again.
  let pairLog = null;
  if (options.resume) {
    const settings = experimentSettings(options, entrants, variants, openingFiles);
    pairLog = readPairLog(options.resume, settings);
    for (const r of pairLog.records) {
      const expected = gameAt(2 * r.pair).variant;
      if (r.variant !== expected)
        throw new Error(`${options.resume}:${r.line}: pair ${r.pair + 1} is of ${r.variant}, where the schedule has ${expected}; the log is damaged`);
    }
    // The openings are drawn from the settings in the header; the last pair's shows that the
    // same ones come out of them now (the same rules library, the same files).
    const last = pairLog.records[pairLog.records.length - 1];
    if (last) {
      const now = describeOpening(openingFor(last.variant, gameAt(2 * last.pair).openingIndex));
      if (now !== last.opening)
        throw new Error(`${options.resume}:${last.line}: pair ${last.pair + 1} was played from [${last.opening}], ` +
          `which is [${now}] now: the openings are not drawn as they were; give --resume another file`);
    }
    pairLog.fd = openPairLog(pairLog, settings, { names, started: new Date().toISOString() });
  }
  const donePairs = new Set(pairLog ? pairLog.records.map((r) => r.pair) : []);

  // The PGN: in the schedule's order as the games finish; with --resume, a pair's games when
  // the pair is written to the log (so that a pair played again is not in it twice), appended
  // to the PGN of the run resumed.
  let pgnStream = null, pgnFd = null;
  if (options.pgn && pairLog) {
    try {
      pgnFd = fs.openSync(options.pgn, pairLog.resumed ? 'a+' : 'w');
    } catch (err) {
      throw new Error(`cannot write the PGN ${options.pgn}: ${err.message}`);
    }
  } else if (options.pgn) pgnStream = fs.createWriteStream(options.pgn, { flags: 'w' });
  let nextToWrite = 0;
  const pgnWritten = new Set();
  const date = new Date();
  const site = os.hostname();

  const openingText = fenLists.size ? `openings from ${options.openings || options.openingsDir}${options.shuffle ? ' (shuffled)' : ''}` : `${options.randomPlies} random plies${variants.includes('fischerandom') ? ' (fischerandom: a shuffled start a pair)' : ''}`;
  const amount = sprt
    ? `SPRT elo0 ${sprt.elo0}, elo1 ${sprt.elo1}, alpha ${sprt.alpha}, beta ${sprt.beta}, at most ${planned} games`
    : `${planned} game${planned === 1 ? '' : 's'}`;
  print(`${names.engine1} vs ${names.engine2}: ${amount} (${variants.join(', ') || 'none'}), ` +
    `tc ${formatTimeControl(options.tc)}, seed ${options.seed}, ${openingText}, concurrency ${options.concurrency}`);
  const pgnText = (game, index) => gameToPgn(game, {
    event: `${names.engine1} vs ${names.engine2}`,
    site,
    date,
    round: index + 1,
    white: game.white.name,
    black: game.black.name,
    timeControl: formatTimeControl(options.tc),
  });
  const writePgn = (index) => {
    if (pgnFd === null || pgnWritten.has(index) || !results[index]) return;
    fs.writeSync(pgnFd, pgnText(results[index].game, index));
    pgnWritten.add(index);
  };

  // The first engine's points in a game, null when it did not finish.
  const pointsOf = (game, engine1White) => {
    if (game.result === '1/2-1/2') return 0.5;
    if (game.result === '1-0') return engine1White ? 1 : 0;
    if (game.result === '0-1') return engine1White ? 0 : 1;
    return null;
  };
  const pairGames = new Map();
  let stopped = false;
  let lateGames = 0;
  const sprtLine = (st) =>
    `LLR ${st.llr.toFixed(2)} (${st.lower.toFixed(2)}, ${st.upper.toFixed(2)}), Elo ${formatElo(st.elo)} +/- ${formatMargin(st.error)}`;
  const wdlText = (w) => `${w.wins}-${w.draws}-${w.losses}`;

  // The pairs of the log, in the order they were written: into the tallies, and (those that
  // finished before the verdict, both games finished) into the test.
  let resumedPairs = 0;
  if (pairLog) {
    if (pairLog.dropped !== null)
      print(`note: ${options.resume}:${pairLog.dropped} was cut off (the run was stopped while writing it) and is dropped`);
    for (const r of pairLog.records) {
      r.games.forEach((gr, k) => {
        const game = recordedGame(gr);
        addGame(tallies.get(r.variant), game, k === 0);
        for (const id of ['engine1', 'engine2']) notes[id].push(...game.faults[id].notes);
      });
      resumedPairs++;
      if (r.late || stopped) lateGames += 2;
      else if (r.points[0] !== null && r.points[1] !== null && sprt.add(r.points[0], r.points[1]).verdict) stopped = true;
    }
    if (pairLog.resumed && pgnFd !== null && !stopped) dropUnloggedGames(pgnFd, donePairs);
    if (pairLog.resumed) {
      const st = sprt.state();
      print(`resumed ${resumedPairs} pair${resumedPairs === 1 ? '' : 's'} from ${options.resume}: W-D-L ${wdlText(sprt.wdl)}, ${sprtLine(st)}` +
        `${st.verdict ? `: ${verdictText(st.verdict)}, nothing left to play` : ''}`);
    } else print(`recording the pairs in ${options.resume}`);
  }

  const afterGame = (g, game, gameIndex) => {
    if (!sprt) return;
    const late = stopped;
    if (late) lateGames++;
    const games = pairGames.get(g.pair) || [];
    games[gameIndex % 2] = game;
    pairGames.set(g.pair, games);
    if (!games[0] || !games[1]) return;
    pairGames.delete(g.pair);
    const pts = games.map((one, k) => pointsOf(one, k === 0));
    if (pairLog) {
      // The games first: a run stopped between the two has the pair's games in the PGN and
      // not the pair in the log, and the resumed run drops them before it plays the pair again.
      writePgn(2 * g.pair);
      writePgn(2 * g.pair + 1);
      appendLine(pairLog.fd, pairRecord({ pair: g.pair, variant: g.variant, opening: describeOpening(openingFor(g.variant, g.openingIndex)), games, points: pts, late }));
    }
    if (late) return;
    if (pts[0] === null || pts[1] === null) {
      print(`pair ${g.pair + 1}: a game did not finish; the pair is left out of the test`);
      return;
    }
    const st = sprt.add(pts[0], pts[1]);
    print(`pair ${g.pair + 1} ${g.variant}: ${pts[0] + pts[1]}/2, W-D-L ${wdlText(sprt.wdl)}, ${sprtLine(st)}` +
      `${st.verdict ? `: ${verdictText(st.verdict)}` : ''}`);
    if (st.verdict) stopped = true;
  };

  let next = 0;
  const worker = async () => {
    while (!stopped && next < planned) {
      const index = next++;
      const g = gameAt(index);
      if (sprt && donePairs.has(g.pair)) continue;
      const opening = openingFor(g.variant, g.openingIndex);
      const white = g.engine1White ? entrants.engine1 : entrants.engine2;
      const black = g.engine1White ? entrants.engine2 : entrants.engine1;
      const game = await playGame({
        lib,
        variant: g.variant,
        startFen: opening.fen,
        opening: opening.moves,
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
      print(`game ${String(index + 1).padStart(String(planned).length)}/${planned} ${g.variant.padEnd(8)} ` +
        `${white.name} - ${black.name}: ${game.result} {${game.reason}} ${game.plies} plies [${describeOpening(opening)}]`);
      afterGame(g, game, index);
      // The PGN keeps the schedule's order whatever order the games finish in.
      while (pgnStream && results[nextToWrite]) {
        pgnStream.write(pgnText(results[nextToWrite].game, nextToWrite));
        nextToWrite++;
      }
    }
  };
  await Promise.all(Array.from({ length: Math.min(options.concurrency, planned || 1) }, worker));
  if (pgnStream) await new Promise((r) => pgnStream.end(r));
  if (pgnFd !== null) {
    // Games of no pair in the log: one of a pair that was in play at the verdict.
    results.forEach((r, index) => writePgn(index));
    fs.closeSync(pgnFd);
  }
  if (pairLog) fs.closeSync(pairLog.fd);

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

  if (sprt) {
    const st = sprt.state();
    print('');
    print(`SPRT (pentanomial, logistic Elo): elo0 ${sprt.elo0}, elo1 ${sprt.elo1}, alpha ${sprt.alpha}, beta ${sprt.beta}`);
    print(`LLR ${st.llr.toFixed(2)} (bounds ${st.lower.toFixed(2)}, ${st.upper.toFixed(2)}): ${verdictText(st.verdict)}`);
    print(`Elo ${formatElo(st.elo)} +/- ${formatMargin(st.error)} (95%)`);
    print(`games ${2 * st.pairs}, W-D-L ${wdlText(sprt.wdl)}, pairs ${st.pairs} (0/0.5/1/1.5/2 points: ${sprt.penta.join(' ')})` +
      `${lateGames ? `; ${lateGames} game(s) finished after the verdict and are not in the test` : ''}`);
  }

  if (results.length === 0 && resumedPairs === 0) failures.push('no game was played');
  const total = mergeTallies(rows.filter((r) => r.label !== 'all').map((r) => r.tally));
  for (const k of FAULTS) {
    const n = total.faults.engine1[k];
    if (n > 0) failures.push(`${names.engine1} has ${n} ${{ illegal: 'illegal move(s)', protocol: 'protocol error(s)', crash: 'crash(es)', time: 'time forfeit(s)' }[k]}`);
  }
  if (pgnStream || pgnFd !== null) print(`\nPGN: ${options.pgn}`);
  if (logStream) await new Promise((r) => logStream.end(r));
  return { failures, tallies, results, resumed: resumedPairs, sprt: sprt ? { ...sprt.state(), penta: sprt.penta, wdl: sprt.wdl } : null };
}

module.exports = { runMatch };
