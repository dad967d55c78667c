'use strict';
// The sequential test on game pairs against values worked out by hand (and checked in a
// separate calculation): LLR = N/2 ((mu - s0)^2 - (mu - s1)^2) / var over the pair scores.

const test = require('node:test');
const assert = require('node:assert/strict');
const { Sprt, llr, eloEstimate, bounds, parseSprt, verdictText } = require('../lib/sprt');

const near = (actual, expected, tol, what) =>
  assert.ok(Math.abs(actual - expected) <= tol, `${what}: ${actual}, expected ${expected}`);

test('bounds for alpha = beta = 0.05 are -/+ log(19)', () => {
  const b = bounds(0.05, 0.05);
  near(b.lower, -2.944439, 1e-6, 'lower');
  near(b.upper, 2.944439, 1e-6, 'upper');
  const c = bounds(0.05, 0.1);
  near(c.lower, Math.log(0.1 / 0.95), 1e-12, 'lower');
  near(c.upper, Math.log(0.9 / 0.05), 1e-12, 'upper');
});

test('log-likelihood ratio of pentanomial records', () => {
  // [pairs scoring 0, 1/2, 1, 3/2, 2 points], elo0, elo1, LLR
  const cases = [
    { name: 'all draws, hypotheses either side of 0', penta: [0, 0, 10, 0, 0], elo: [-5, 5], llr: 0 },
    { name: 'balanced record, symmetric hypotheses', penta: [10, 25, 30, 25, 10], elo: [-5, 5], llr: 0 },
    { name: 'balanced record against [0, 5]: slightly for H0', penta: [5, 20, 50, 20, 5], elo: [0, 5], llr: -0.051769 },
    { name: 'all draws against [0, 5]: no spread, strongly for H0', penta: [0, 0, 10, 0, 0], elo: [0, 5], llr: -4.143193 },
    { name: 'winning record crosses the upper bound', penta: [0, 5, 20, 40, 35], elo: [0, 5], llr: 3.986743 },
    { name: 'losing record crosses the lower bound', penta: [35, 40, 20, 5, 0], elo: [0, 5], llr: -4.097540 },
    { name: 'good but not yet decided', penta: [3, 12, 40, 25, 20], elo: [0, 10], llr: 2.375080 },
    { name: 'nothing played', penta: [0, 0, 0, 0, 0], elo: [0, 5], llr: 0 },
  ];
  for (const c of cases) near(llr(c.penta, ...c.elo), c.llr, 1e-5, c.name);
});

test('Elo estimate and its 95% error from pairs', () => {
  // mu = 0.63, var = 0.0581: Elo = -400 log10(1/0.63 - 1) = 92.46, error from mu +/- 1.96 * 0.0241
  let e = eloEstimate([2, 10, 40, 30, 18]);
  near(e.elo, 92.4555, 1e-3, 'elo');
  near(e.error, 35.3540, 1e-3, 'error');
  e = eloEstimate([5, 20, 50, 20, 5]);
  near(e.elo, 0, 1e-9, 'elo');
  near(e.error, 30.5319, 1e-3, 'error');
  assert.ok(Number.isNaN(eloEstimate([0, 0, 0, 0, 0]).elo));
});

test('the running test counts games and pairs and stops at the first crossing', () => {
  const s = new Sprt({ elo0: 0, elo1: 5 });
  const pairs = [[1, 0], [0.5, 0.5], [1, 0.5], [0, 0.5], [1, 1], [0, 0]];
  for (const [a, b] of pairs) s.add(a, b);
  assert.deepEqual(s.penta, [1, 1, 2, 1, 1]);
  assert.deepEqual(s.wdl, { wins: 4, draws: 4, losses: 4 });
  assert.equal(s.state().verdict, null);
  assert.equal(verdictText(s.state().verdict), 'inconclusive');

  // A long winning streak: pairs of 1.5 and 2 points until H1 is accepted.
  let state;
  for (let i = 0; i < 1000 && !(state && state.verdict); i++) state = i % 2 ? s.add(1, 1) : s.add(1, 0.5);
  assert.equal(state.verdict, 'H1');
  assert.ok(state.llr >= state.upper);
  assert.equal(verdictText(state.verdict), 'H1 accepted');
  // Once decided, the verdict stays what it was even if the ratio wanders back.
  for (let i = 0; i < 50; i++) state = s.add(0, 0);
  assert.equal(state.verdict, 'H1');

  // One lost pair says nothing yet, however the ratio swings.
  const early = new Sprt({ elo0: -5, elo1: 5 });
  assert.ok(early.add(0, 0).llr < bounds(0.05, 0.05).lower);
  assert.equal(early.state().verdict, null);
  const hasty = new Sprt({ elo0: -5, elo1: 5, minPairs: 1 });
  assert.equal(hasty.add(0, 0).verdict, 'H0');

  const losing = new Sprt({ elo0: 0, elo1: 5 });
  for (let i = 0; i < 1000 && !losing.verdict; i++) (i % 2 ? losing.add(0, 0) : losing.add(0, 0.5));
  assert.equal(losing.state().verdict, 'H0');
  assert.throws(() => losing.add(0.25, 0), /0, 0.5 or 1/);
});

test('--sprt values', () => {
  assert.deepEqual(parseSprt('0,5'), { elo0: 0, elo1: 5, alpha: 0.05, beta: 0.05 });
  assert.deepEqual(parseSprt('-3, 1.5, 0.1, 0.02'), { elo0: -3, elo1: 1.5, alpha: 0.1, beta: 0.02 });
  for (const bad of ['5', '0,5,0.05', '0,x', '5,0', '0,5,0,0.05', '0,5,0.05,0.7', '0,,'])
    assert.throws(() => parseSprt(bad), Error, bad);
});
