'use strict';
// --resume: an --sprt run stopped partway (at a small --max-games, or killed outright) and
// started again with its pair log ends exactly where the same run played in one go ends; a
// log of another experiment, or not a pair log at all, is refused and left as it is.
//
// Both engines are the make-believe engine in its "moody" mode: results that are mixed but
// the same in every run, so that the two ways of getting there can be compared line by line.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn, spawnSync } = require('child_process');

const MATCH = path.join(__dirname, '..', 'match.js');
const FAKE = path.join(__dirname, 'fake-engine.js');

function tempDir(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'resume-test-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  return dir;
}

// The command line of one experiment; `extra` comes last (and so wins over what is before).
function matchArgs(dir, extra = [], engines = {}) {
  const engine = (id, [program, ...args]) => [`--${id}`, program, ...args.flatMap((a) => [`--${id}-arg`, a])];
  return [
    MATCH,
    ...engine('engine1', engines.engine1 || [process.execPath, FAKE, 'moody', '1']), '--engine1-name', 'First',
    ...engine('engine2', engines.engine2 || [process.execPath, FAKE, 'moody', '2']), '--engine2-name', 'Second',
    '--variants', 'normal,berolina', '--base', '2', '--inc', '0', '--max-plies', '24', '--seed', '3',
    '--handshake-timeout', '10', '--ping-timeout', '10', '--sprt', '-20,20', '--max-games', '16',
    '--resume', path.join(dir, 'pairs.log'), '--pgn', path.join(dir, 'games.pgn'), ...extra,
  ];
}

function run(argv) {
  const r = spawnSync(process.execPath, argv, { encoding: 'utf8', timeout: 120000 });
  return { status: r.status, out: r.stdout + r.stderr };
}

// The table and the SPRT block at the end of a run.
function summary(out) {
  const from = out.indexOf('\nResults of');
  assert.ok(from >= 0, out);
  return out.slice(from, out.indexOf('\nPGN:'));
}

function readLog(dir) {
  return fs.readFileSync(path.join(dir, 'pairs.log'), 'utf8');
}

// The pair lines of a log, by pair index.
function pairLines(dir) {
  const lines = readLog(dir).trimEnd().split('\n').slice(1);
  return lines.sort((a, b) => JSON.parse(a).pair - JSON.parse(b).pair);
}

// Round and result of each game of the PGN, in round order.
function pgnGames(dir) {
  const text = fs.readFileSync(path.join(dir, 'games.pgn'), 'utf8');
  const games = [...text.matchAll(/\[Round "(\d+)"\][\s\S]*?\[Result "([^"]+)"\]/g)].map((m) => [Number(m[1]), m[2]]);
  return games.sort((a, b) => a[0] - b[0]);
}

// The same run played in one go, for the others to compare with.
let whole = null;
function wholeRun(t) {
  if (whole) return whole;
  const dir = tempDir(t);
  const r = run(matchArgs(dir));
  assert.equal(r.status, 0, r.out);
  assert.match(r.out, new RegExp(`recording the pairs in ${path.join(dir, 'pairs.log')}`));
  whole = { summary: summary(r.out), pairs: pairLines(dir), pgn: pgnGames(dir) };
  assert.equal(whole.pairs.length, 8);
  assert.deepEqual(whole.pgn.map((g) => g[0]), [...Array(16).keys()].map((i) => i + 1));
  // The pairs are not all alike, or the comparisons below would prove little.
  assert.ok(new Set(whole.pairs.map((l) => JSON.stringify(JSON.parse(l).points))).size >= 3, whole.pairs.join('\n'));
  return whole;
}

test('a run stopped at a small --max-games goes on from its pair log to the end of the run played in one go', (t) => {
  const expected = wholeRun(t);
  const dir = tempDir(t);
  let r = run(matchArgs(dir, ['--max-games', '6']));
  assert.equal(r.status, 0, r.out);
  r = run(matchArgs(dir));
  assert.equal(r.status, 0, r.out);
  assert.match(r.out, /^resumed 3 pairs from .*pairs\.log: W-D-L \d+-\d+-\d+, LLR -?[\d.]+ \(-2\.94, 2\.94\), Elo /m);
  // Only the pairs not in the log are played, and the openings go on where they were.
  assert.doesNotMatch(r.out, /^game {2}[1-6]\/16 /m);
  assert.match(r.out, /^game {2}7\/16 /m);
  assert.doesNotMatch(r.out, /^pair [1-3] /m);
  assert.equal(summary(r.out), expected.summary);
  assert.deepEqual(pairLines(dir), expected.pairs);
  assert.deepEqual(pgnGames(dir), expected.pgn); // the PGN was appended to, not written anew
});

test('a run killed in the middle, its last line cut off, is resumed and ends as the run played in one go', async (t) => {
  const expected = wholeRun(t);
  const dir = tempDir(t);
  const log = path.join(dir, 'pairs.log');
  const argv = matchArgs(dir, ['--concurrency', '2']);
  // SIGKILL once three pairs are in the log: the games in play are lost with the process.
  await new Promise((resolve, reject) => {
    const child = spawn(process.execPath, argv, { stdio: 'ignore' });
    const timer = setInterval(() => {
      if (fs.existsSync(log) && readLog(dir).split('\n').length > 4) child.kill('SIGKILL');
    }, 20);
    child.on('error', reject);
    child.on('close', (code, signal) => {
      clearInterval(timer);
      if (signal === 'SIGKILL') resolve();
      else reject(new Error(`the run ended by itself (${code}) before it could be killed`));
    });
  });
  const kept = pairLines(dir).length;
  assert.ok(kept >= 3 && kept < 8, `${kept} pairs in the log`);
  // As if it had been killed while writing a line.
  fs.appendFileSync(log, '{"pair":7,"variant":"berolina","opening":"g1h3 c7');
  // And with the next pair's games in the PGN, the second cut off: written before the pair
  // was logged, they are played again and must not be there twice.
  fs.appendFileSync(path.join(dir, 'games.pgn'),
    `[Event "a vs b"]\n[Round "${2 * kept + 1}"]\n[Result "1-0"]\n\n1. e4 1-0\n\n[Event "a vs b"]\n[Round "${2 * kept + 2}"]\n[Res`);
  const r = run(argv);
  assert.equal(r.status, 0, r.out);
  assert.match(r.out, new RegExp(`^note: ${log}:${kept + 2} was cut off .* and is dropped$`, 'm'));
  assert.match(r.out, new RegExp(`^resumed ${kept} pairs from `, 'm'));
  assert.equal(summary(r.out), expected.summary);
  assert.deepEqual(pairLines(dir), expected.pairs);
  assert.deepEqual(pgnGames(dir), expected.pgn);
});

test('a log that already holds the verdict is reported and nothing is played', (t) => {
  const dir = tempDir(t);
  // The second engine resigns every game: two pairs of 2 points settle it.
  const argv = matchArgs(dir, ['--sprt', '0,5', '--sprt-min-pairs', '2', '--variants', 'normal'],
    { engine1: [process.execPath, FAKE, 'random'], engine2: [process.execPath, FAKE, 'resign'] });
  const first = run(argv);
  assert.equal(first.status, 0, first.out);
  assert.match(first.out, /^pair 2 normal: 2\/2, .*: H1 accepted$/m);
  const log = readLog(dir);
  const again = run(argv);
  assert.equal(again.status, 0, again.out);
  assert.match(again.out, /^resumed 2 pairs from .*: W-D-L 4-0-0, LLR [\d.]+ \(-2\.94, 2\.94\), Elo \S+ \+\/- \S+: H1 accepted, nothing left to play$/m);
  assert.doesNotMatch(again.out, /^(game|pair) /m);
  assert.equal(summary(again.out), summary(first.out));
  assert.equal(readLog(dir), log);
  assert.equal(pgnGames(dir).length, 4);
});

test('a log of another experiment, or no pair log at all, is refused and left as it is', (t) => {
  const dir = tempDir(t);
  const log = path.join(dir, 'pairs.log');
  // The second engine through a script of its own, so that it can be "rebuilt".
  const script = path.join(dir, 'engine2.sh');
  fs.writeFileSync(script, `#!/bin/sh\nexec "${process.execPath}" "${FAKE}" moody 2\n`, { mode: 0o755 });
  const made = run(matchArgs(dir, ['--max-games', '2'], { engine2: [script] }));
  assert.equal(made.status, 0, made.out);
  const original = readLog(dir);

  const cases = [
    { name: 'another seed', extra: ['--seed', '4'], error: /seed: 3 there, 4 here/ },
    { name: 'other bounds', extra: ['--sprt', '-10,10'], error: /sprt: -20,20,0\.05,0\.05 there, -10,10,0\.05,0\.05 here/ },
    { name: 'other variants', extra: ['--variants', 'berolina,normal'], error: /variants: normal,berolina there, berolina,normal here/ },
    { name: 'another time control', extra: ['--inc', '0.5'], error: /tc: 2 there, 2\+0\.5 here/ },
    { name: 'an engine with another argument', extra: ['--engine1-arg', 'x'], error: /engine1: ".*fake-engine\.js moody 1" \(xboard\) there, ".*fake-engine\.js moody 1 x" \(xboard\) here/ },
    { name: 'a file that is not a pair log', file: path.join(dir, 'notes.txt'), content: 'games to play\n', error: /notes\.txt is not a pair log of the match runner/ },
    {
      name: 'a damaged line before the last',
      file: path.join(dir, 'damaged.log'),
      content: `${original.split('\n')[0]}\nnot a record\n${original.split('\n')[1]}\n`,
      error: /damaged\.log:2: not a pair record; the log is damaged/,
    },
    { name: 'no --sprt', drop: '--sprt', error: /--resume needs --sprt/ },
    // Last: the log's engine is then another one for good.
    { name: 'another build of the same engine', before: () => fs.appendFileSync(script, '# rebuilt\n'), error: /engine2: ".*engine2\.sh" \(xboard\) is not the program it was/ },
  ];
  for (const c of cases) {
    if (c.before) c.before();
    const file = c.file || log;
    if (c.content) fs.writeFileSync(file, c.content);
    const before = fs.readFileSync(file, 'utf8');
    let argv = matchArgs(dir, [...(c.extra || []), ...(c.file ? ['--resume', file] : [])], { engine2: [script] });
    if (c.drop) argv = argv.filter((a, i) => a !== c.drop && argv[i - 1] !== c.drop);
    const r = run(argv);
    assert.equal(r.status, 2, `${c.name}: ${r.out}`);
    assert.match(r.out, c.error, c.name);
    assert.doesNotMatch(r.out, /^game /m, c.name);
    assert.equal(fs.readFileSync(file, 'utf8'), before, `${c.name}: the file was changed`);
  }
});
