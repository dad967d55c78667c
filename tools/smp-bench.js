#!/usr/bin/env node
// Time to depth on several threads against one: four orthodox middlegames, each searched
// to a fixed depth from a fresh process (UCI, Hash 64, a new game) once per thread count
// and run, the thread counts taken in turn. Lazy SMP is not deterministic, so each count
// is searched several times and the medians are compared. A benchmark, not a test.
//
//   node tools/smp-bench.js [--engine PATH] [--depth N] [--runs N] [--threads 1,2]
//
// Prints, per position and thread count, the median time to the depth and the nodes, then
// the ratio of the summed medians of each count to those of the first.

'use strict';

const { spawn } = require('child_process');
const path = require('path');

const POSITIONS = [
  'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 9',
  'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1',
  'r2q1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 4 10',
  'r1bq1rk1/pppn1pbp/3p1np1/4p3/2PPP3/2N2N2/PP2BPPP/R1BQ1RK1 w - - 2 8',
];

function options(argv) {
  const o = {
    engine: path.join(__dirname, '..', 'build', 'release', 'tolvaren'),
    depth: 15,
    runs: 3,
    threads: [1, 2],
  };
  for (let n = 2; n < argv.length; n += 2) {
    const [flag, value] = [argv[n], argv[n + 1]];
    if (flag === '--engine') o.engine = value;
    else if (flag === '--depth') o.depth = Number(value);
    else if (flag === '--runs') o.runs = Number(value);
    else if (flag === '--threads') o.threads = value.split(',').map(Number);
    else {
      console.error(`smp-bench: unknown option ${flag}`);
      process.exit(2);
    }
  }
  return o;
}

// One search: the engine's own time and node count on its last line of the depth.
function search(engine, threads, fen, depth) {
  return new Promise((resolve, reject) => {
    const child = spawn(engine, [], { stdio: ['pipe', 'pipe', 'inherit'] });
    let buffered = '';
    let last = null;
    child.stdout.on('data', (chunk) => {
      buffered += chunk;
      let end;
      while ((end = buffered.indexOf('\n')) >= 0) {
        const line = buffered.slice(0, end);
        buffered = buffered.slice(end + 1);
        const info = line.match(/^info depth (\d+) .*\bnodes (\d+) .*\btime (\d+)/);
        if (info && Number(info[1]) === depth) last = { nodes: Number(info[2]), ms: Number(info[3]) };
        if (line.startsWith('bestmove')) {
          child.stdin.end('quit\n');
          if (last) resolve(last);
          else reject(new Error(`no line of depth ${depth}: ${fen}`));
        }
      }
    });
    child.on('error', reject);
    child.stdin.write(
      `uci\nsetoption name Threads value ${threads}\nsetoption name Hash value 64\n` +
        `ucinewgame\nisready\nposition fen ${fen}\ngo depth ${depth}\n`,
    );
  });
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

async function main() {
  const o = options(process.argv);
  const results = o.threads.map(() => POSITIONS.map(() => []));
  for (let run = 0; run < o.runs; run++)
    for (let p = 0; p < POSITIONS.length; p++)
      for (let t = 0; t < o.threads.length; t++)
        results[t][p].push(await search(o.engine, o.threads[t], POSITIONS[p], o.depth));
  console.log(`time to depth ${o.depth}, median of ${o.runs} runs (ms, nodes)`);
  const sums = o.threads.map(() => 0);
  for (let p = 0; p < POSITIONS.length; p++) {
    const cells = o.threads.map((threads, t) => {
      const ms = median(results[t][p].map((r) => r.ms));
      const nodes = median(results[t][p].map((r) => r.nodes));
      sums[t] += ms;
      return `${threads} thread${threads > 1 ? 's' : ''}: ${ms} ms ${nodes} nodes`;
    });
    console.log(`position ${p + 1}  ${cells.join('  |  ')}`);
  }
  o.threads.forEach((threads, t) =>
    console.log(`${threads} thread${threads > 1 ? 's' : ''}: ${sums[t]} ms in all, ` +
      `${(sums[t] / sums[0]).toFixed(3)} of ${o.threads[0]} thread${o.threads[0] > 1 ? 's' : ''}`),
  );
}

main().catch((error) => {
  console.error(`smp-bench: ${error.message}`);
  process.exit(1);
});
