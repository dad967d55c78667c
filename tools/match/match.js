#!/usr/bin/env node
'use strict';
// Plays a match between two xboard engines under an independent referee and judges the
// first engine: exit status 0 only when it made no illegal move, no protocol error, did
// not crash and did not lose on time. See --help.

const { parseArgs, USAGE } = require('./lib/options');
const { runMatch } = require('./lib/runner');

// Output piped into a program that stops reading (| head) ends the run quietly.
process.stdout.on('error', (err) => {
  if (err.code === 'EPIPE') process.exit(process.exitCode || 0);
  throw err;
});

async function main() {
  let options;
  try {
    options = parseArgs(process.argv.slice(2));
  } catch (err) {
    process.stderr.write(`match: ${err.message}\n\n${USAGE}\n`);
    return 2;
  }
  if (options.help) {
    process.stdout.write(`${USAGE}\n`);
    return 0;
  }
  let outcome;
  try {
    outcome = await runMatch(options);
  } catch (err) {
    process.stderr.write(`match: ${err.message}\n`);
    return 2;
  }
  if (outcome.failures.length) {
    process.stdout.write(`\nFAIL:\n${outcome.failures.map((f) => `  ${f}`).join('\n')}\n`);
    return 1;
  }
  process.stdout.write('\nOK: no illegal moves, protocol errors, crashes or time forfeits by the first engine\n');
  return 0;
}

main().then((code) => {
  process.exitCode = code;
});
