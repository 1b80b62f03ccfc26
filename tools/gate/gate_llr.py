#!/usr/bin/env python3
"""The sequential test of a network gate over several match runs.

A gate that does not decide within one sitting is carried on in further
runs (a new opening seed each), and each run's own test starts again from
zero. This script counts the whole game pairs of all the runs together,
from their PGN files (a pair is the two games of one "Round", the
engine once with each colour), and works out the test on them: the
pentanomial counts, the score and Elo with its 95 % interval, and the
log-likelihood ratio of the generalized sequential test with the
normalized-Elo model (elo0 and elo1 in normalized Elo, as fastchess's
and fishtest's tests take them), each hypothesis's pair distribution the
most likely one with its t-value fixed.

    python3 tools/gate/gate_llr.py --engine g14l3 run1/games.pgn run2/games.pgn

Standard library only. The verdict is printed ("H1 accepted", "H0
accepted" or "continue") with exit status 0; files without a whole pair of
the engine, or pairs that all scored alike, end with a message and status 1.
"""

import argparse
import math
import re

PAIR_SCORES = (0.0, 0.25, 0.5, 0.75, 1.0)
RESULTS = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5}
NELO_PER_T = 800 / math.log(10)


def pentanomial(pgn_texts, engine):
    """Counts of the engine's pair scores 0, 1/2, 1, 3/2, 2 over whole pairs;
    unfinished games ("*") and pairs missing a game are left out."""
    counts = [0] * 5
    for text in pgn_texts:
        rounds = {}
        for game in text.split("[Event ")[1:]:
            tags = dict(re.findall(r'\[(\w+) "([^"]*)"\]', game))
            score = RESULTS.get(tags.get("Result"))
            if score is None or "Round" not in tags or engine not in (tags.get("White"), tags.get("Black")):
                continue
            if tags.get("White") != engine:
                score = 1 - score
            rounds.setdefault(tags["Round"], []).append(score)
        for scores in rounds.values():
            if len(scores) == 2:
                counts[round(sum(scores) * 2)] += 1
    return counts


def _stats(q):
    mu = sum(qi * a for qi, a in zip(q, PAIR_SCORES))
    return mu, sum(qi * (a - mu) ** 2 for qi, a in zip(q, PAIR_SCORES))


def _most_likely(p, t):
    """The distribution on the pair scores nearest p in likelihood whose
    t-value (mean - 1/2) / standard deviation is t: q_i = p_i / (1 + x h_i),
    h from the constraint's gradient at q, x the root of sum p_i h_i / (1 + x h_i)
    (decreasing in x between the poles), iterated to a fixed point."""
    q = [0.2] * 5
    for _ in range(500):
        mu, var = _stats(q)
        sigma = math.sqrt(var)
        h = [a - 0.5 - t * sigma * (1 + ((mu - a) / sigma) ** 2) / 2 for a in PAIR_SCORES]
        if not min(h) < 0 < max(h):
            raise ValueError("no distribution of pair scores has that t-value")
        lo, hi = -1 / max(h), -1 / min(h)
        for _ in range(200):
            x = (lo + hi) / 2
            if sum(pi * hi_ / (1 + x * hi_) for pi, hi_ in zip(p, h)) > 0:
                lo = x
            else:
                hi = x
        new = [pi / (1 + x * hi_) for pi, hi_ in zip(p, h)]
        if max(abs(a - b) for a, b in zip(q, new)) < 1e-13:
            return new
        q = new
    return q


def llr(counts, nelo0, nelo1):
    """Log-likelihood ratio of H1 (normalized Elo nelo1) against H0 (nelo0).
    A score no pair had counts as a thousandth of a pair (as fishtest does):
    without it a few pairs that never lost would put H0's most likely
    distribution on one point and the ratio at infinity."""
    counts = [c if c > 0 else 1e-3 for c in counts]
    n = sum(counts)
    p = [c / n for c in counts]
    # The t-value of a pair is sqrt(2) times that of a game.
    t0, t1 = (e / NELO_PER_T * math.sqrt(2) for e in (nelo0, nelo1))
    q0, q1 = _most_likely(p, t0), _most_likely(p, t1)
    return n * sum(pi * math.log(b / a) for pi, a, b in zip(p, q0, q1))


def summary(counts, nelo0, nelo1, alpha, beta):
    n = sum(counts)
    p = [c / n for c in counts]
    mu, var = _stats(p)
    if var == 0:
        raise ValueError("every pair scored the same: no test yet")
    half = 1.96 * math.sqrt(var / n)
    elo = lambda s: -400 * math.log10(1 / min(max(s, 1e-9), 1 - 1e-9) - 1)
    ratio = llr(counts, nelo0, nelo1)
    upper, lower = math.log((1 - beta) / alpha), math.log(beta / (1 - alpha))
    verdict = "H1 accepted" if ratio >= upper else "H0 accepted" if ratio <= lower else "continue"
    return {
        "pairs": n, "pentanomial": counts, "score": mu,
        "elo": elo(mu), "elo_interval": (elo(mu - half), elo(mu + half)),
        "nelo": (mu - 0.5) / math.sqrt(2 * var) * NELO_PER_T,
        "llr": ratio, "bounds": (lower, upper), "verdict": verdict,
    }


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--engine", required=True, help="the candidate's name in the PGN tags")
    ap.add_argument("--elo0", type=float, default=0.0)
    ap.add_argument("--elo1", type=float, default=10.0)
    ap.add_argument("--alpha", type=float, default=0.05)
    ap.add_argument("--beta", type=float, default=0.05)
    ap.add_argument("pgn", nargs="+")
    a = ap.parse_args()
    texts = []
    for path in a.pgn:
        with open(path, encoding="utf-8", errors="replace") as f:
            texts.append(f.read())
    counts = pentanomial(texts, a.engine)
    if not sum(counts):
        raise SystemExit("no whole game pairs of %s in the files" % a.engine)
    try:
        s = summary(counts, a.elo0, a.elo1, a.alpha, a.beta)
    except ValueError as e:
        raise SystemExit("pentanomial %s: %s" % (" / ".join(map(str, counts)), e))
    print("pairs %d  pentanomial %s  score %.4f  Elo %+.1f [%+.1f, %+.1f]  normalized Elo %+.1f"
          % (s["pairs"], " / ".join(map(str, counts)), s["score"], s["elo"], *s["elo_interval"], s["nelo"]))
    print("LLR %.2f  (%.2f, %.2f)  elo0 %g elo1 %g  %s"
          % (s["llr"], *s["bounds"], a.elo0, a.elo1, s["verdict"]))


if __name__ == "__main__":
    main()
