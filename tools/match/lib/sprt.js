'use strict';
// The sequential probability ratio test on game pairs.
//
// Games are played in pairs from one opening with colours reversed; a pair scores 0, 1/2,
// 1, 3/2 or 2 points for the first engine, so the results are counted in five cells
// (pentanomial) n[0..4]. A pair's score as a fraction is x_i = i/4.
//
// The test is the generalised SPRT with a normal approximation, in logistic Elo:
//
//   N      = n[0] + ... + n[4]                   (pairs)
//   mu     = sum n[i] x_i / N                    (mean pair score, 0..1)
//   var    = sum n[i] (x_i - mu)^2 / N           (variance of one pair's score)
//   s(E)   = 1 / (1 + 10^(-E/400))               (expected score at E Elo)
//   LLR    = N/2 * ((mu - s(elo0))^2 - (mu - s(elo1))^2) / var
//          = N * (s1 - s0) * (2 mu - s0 - s1) / (2 var)
//
// Empty cells are given 1e-3 of a pair before mu and var are taken, so that a run of
// identical pairs does not divide by zero. The test stops when the LLR falls to
// log(beta / (1 - alpha)) (H0, elo0, accepted) or rises to log((1 - beta) / alpha) (H1,
// elo1, accepted). The Elo estimate is s^-1(mu) and its 95% error half the width of
// s^-1(mu +/- 1.96 sqrt(var / N)).

const EPSILON = 1e-3;
const Z95 = 1.959964;

function scoreFromElo(elo) {
  return 1 / (1 + 10 ** (-elo / 400));
}

function eloFromScore(p) {
  if (p <= 0) return -Infinity;
  if (p >= 1) return Infinity;
  return -400 * Math.log10(1 / p - 1) + 0; // + 0: no negative zero
}

function bounds(alpha, beta) {
  return { lower: Math.log(beta / (1 - alpha)), upper: Math.log((1 - beta) / alpha) };
}

// Mean and variance of the pair score, with the regularised cells.
function pairMoments(penta) {
  const cells = penta.map((c) => (c === 0 ? EPSILON : c));
  const n = cells.reduce((a, b) => a + b, 0);
  const mu = cells.reduce((a, c, i) => a + c * (i / 4), 0) / n;
  const variance = cells.reduce((a, c, i) => a + c * (i / 4 - mu) ** 2, 0) / n;
  return { mu, variance };
}

// penta: counts of pairs scoring 0, 1/2, 1, 3/2, 2 points.
function llr(penta, elo0, elo1) {
  const pairs = penta.reduce((a, b) => a + b, 0);
  if (pairs === 0) return 0;
  const { mu, variance } = pairMoments(penta);
  const s0 = scoreFromElo(elo0), s1 = scoreFromElo(elo1);
  return (pairs * (s1 - s0) * (2 * mu - s0 - s1)) / (2 * variance);
}

// Elo estimate and the half-width of its 95% interval from the pairs.
function eloEstimate(penta) {
  const pairs = penta.reduce((a, b) => a + b, 0);
  if (pairs === 0) return { elo: NaN, error: NaN };
  const { mu, variance } = pairMoments(penta);
  const sd = Math.sqrt(variance / pairs);
  const hi = eloFromScore(mu + Z95 * sd), lo = eloFromScore(mu - Z95 * sd);
  return { elo: eloFromScore(mu), error: (hi - lo) / 2 };
}

// Pairs played before a verdict may be given: over a handful of pairs the variance is tiny
// and the ratio swings past a bound on a single result.
const DEFAULT_MIN_PAIRS = 10;

// The running test. add(points1, points2) takes the first engine's points (0, 0.5, 1) in the
// two games of a pair and returns the state after it.
class Sprt {
  constructor({ elo0, elo1, alpha = 0.05, beta = 0.05, minPairs = DEFAULT_MIN_PAIRS }) {
    if (!(elo1 > elo0)) throw new Error(`elo1 (${elo1}) must be greater than elo0 (${elo0})`);
    for (const [k, v] of Object.entries({ alpha, beta }))
      if (!(v > 0 && v < 0.5)) throw new Error(`${k} must lie between 0 and 0.5, not ${v}`);
    Object.assign(this, { elo0, elo1, alpha, beta, minPairs });
    this.penta = [0, 0, 0, 0, 0];
    this.wdl = { wins: 0, draws: 0, losses: 0 };
    this.verdict = null; // 'H0' or 'H1' once a bound is crossed
  }

  add(points1, points2) {
    for (const p of [points1, points2]) {
      if (p === 1) this.wdl.wins++;
      else if (p === 0.5) this.wdl.draws++;
      else if (p === 0) this.wdl.losses++;
      else throw new Error(`a game scores 0, 0.5 or 1, not ${p}`);
    }
    this.penta[Math.round(2 * (points1 + points2))]++;
    return this.state();
  }

  pairs() {
    return this.penta.reduce((a, b) => a + b, 0);
  }

  state() {
    const b = bounds(this.alpha, this.beta);
    const value = llr(this.penta, this.elo0, this.elo1);
    if (!this.verdict && this.pairs() >= this.minPairs) {
      if (value <= b.lower) this.verdict = 'H0';
      else if (value >= b.upper) this.verdict = 'H1';
    }
    return { llr: value, ...b, verdict: this.verdict, pairs: this.pairs(), ...eloEstimate(this.penta) };
  }
}

// "--sprt elo0,elo1[,alpha,beta]"
function parseSprt(text) {
  const parts = String(text).split(',').map((s) => s.trim());
  const nums = parts.map(Number);
  if (!(parts.length === 2 || parts.length === 4) || parts.some((p) => p === '') || nums.some((n) => Number.isNaN(n)))
    throw new Error(`bad --sprt "${text}" (expected elo0,elo1[,alpha,beta], e.g. 0,5 or 0,5,0.05,0.05)`);
  const [elo0, elo1, alpha = 0.05, beta = 0.05] = nums;
  new Sprt({ elo0, elo1, alpha, beta }); // checks the values
  return { elo0, elo1, alpha, beta };
}

const VERDICT_TEXT = { H0: 'H0 accepted', H1: 'H1 accepted' };

function verdictText(verdict) {
  return VERDICT_TEXT[verdict] || 'inconclusive';
}

module.exports = { Sprt, DEFAULT_MIN_PAIRS, llr, eloEstimate, bounds, scoreFromElo, parseSprt, verdictText };
