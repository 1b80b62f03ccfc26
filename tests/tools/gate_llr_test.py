"""Tests of tools/gate/gate_llr.py: the pairs it counts from match PGNs and
the sequential test it works out on them."""

import math
import unittest

import gate_llr


def game(round_, white, black, result):
    return ('[Event "Fastchess Tournament"]\n[Round "%s"]\n[White "%s"]\n[Black "%s"]\n'
            '[Result "%s"]\n\n1. e4 e5 %s\n\n' % (round_, white, black, result, result))


def approximate_llr(counts, nelo0, nelo1):
    """The usual linear approximation of the same ratio, close to it for small Elo."""
    n = sum(counts)
    mu = sum(c * a for c, a in zip(counts, gate_llr.PAIR_SCORES)) / n
    var = sum(c * (a - mu) ** 2 for c, a in zip(counts, gate_llr.PAIR_SCORES)) / n
    m0, m1 = (0.5 + e / gate_llr.NELO_PER_T * math.sqrt(2 * var) for e in (nelo0, nelo1))
    return n * (m1 - m0) * (2 * mu - m0 - m1) / (2 * var)


class Pairs(unittest.TestCase):
    def test_pair_scores_are_the_engines_with_either_colour(self):
        run = (game(1, "cand", "base", "1-0") + game(1, "base", "cand", "1/2-1/2")      # 3/2
               + game(2, "cand", "base", "0-1") + game(2, "base", "cand", "1-0")        # 0
               + game(3, "cand", "base", "1/2-1/2") + game(3, "base", "cand", "0-1"))   # 3/2
        self.assertEqual(gate_llr.pentanomial([run], "cand"), [1, 0, 0, 2, 0])
        self.assertEqual(gate_llr.pentanomial([run], "base"), [0, 2, 0, 0, 1])

    def test_broken_pairs_are_left_out_and_runs_are_counted_apart(self):
        run1 = (game(1, "cand", "base", "1-0") + game(1, "base", "cand", "0-1")         # 2
                + game(2, "cand", "base", "1-0")                                        # one game
                + game(3, "cand", "base", "*") + game(3, "base", "cand", "0-1"))        # unfinished
        # The second run numbers its rounds from 1 again: its pair is its own.
        run2 = game(1, "cand", "base", "1/2-1/2") + game(1, "base", "cand", "1/2-1/2")  # 1
        self.assertEqual(gate_llr.pentanomial([run1], "cand"), [0, 0, 0, 0, 1])
        self.assertEqual(gate_llr.pentanomial([run1, run2], "cand"), [0, 0, 1, 0, 1])
        # A name that played no game finds no pairs.
        self.assertEqual(gate_llr.pentanomial([run1, run2], "other"), [0, 0, 0, 0, 0])


class SequentialTest(unittest.TestCase):
    # Pentanomial counts of real gates at 10+0.1: ahead, level, behind.
    cases = [
        [75, 509, 1065, 538, 115],
        [54, 335, 709, 364, 78],
        [62, 391, 815, 403, 88],
        [40, 300, 700, 300, 40],
        [115, 538, 1065, 509, 75],
    ]

    def test_ratio_matches_the_linear_approximation_for_small_differences(self):
        for counts in self.cases:
            with self.subTest(counts=counts):
                exact, approx = gate_llr.llr(counts, 0, 10), approximate_llr(counts, 0, 10)
                self.assertAlmostEqual(exact, approx, delta=0.02 * abs(approx) + 0.02)

    def test_the_colours_swapped_give_the_test_of_the_other_side(self):
        # The ratio for [0, 10] of one side is the one for [-10, 0] of the other, negated.
        for counts in self.cases:
            with self.subTest(counts=counts):
                mirrored = counts[::-1]
                self.assertAlmostEqual(gate_llr.llr(counts, 0, 10), -gate_llr.llr(mirrored, -10, 0), places=6)

    def test_verdicts_at_the_bounds(self):
        ahead = gate_llr.summary([75, 509, 1065, 538, 115], 0, 10, 0.05, 0.05)
        self.assertAlmostEqual(ahead["bounds"][1], math.log(19), places=9)
        self.assertEqual(ahead["verdict"], "H1 accepted")
        self.assertEqual(gate_llr.summary([54, 335, 709, 364, 78], 0, 10, 0.05, 0.05)["verdict"], "continue")
        self.assertEqual(gate_llr.summary([78, 364, 709, 335, 54], 0, 10, 0.05, 0.05)["verdict"], "H0 accepted")

    def test_few_or_one_sided_pairs(self):
        with self.assertRaises(ValueError):
            gate_llr.summary([0, 0, 0, 0, 3], 0, 10, 0.05, 0.05)
        # All but one pair won: the interval reaches past a score of 1 and is held finite.
        s = gate_llr.summary([0, 0, 1, 0, 9], 0, 10, 0.05, 0.05)
        self.assertTrue(math.isfinite(s["elo_interval"][1]))
        self.assertGreater(s["llr"], 0)

    def test_elo_and_interval_of_an_even_match(self):
        s = gate_llr.summary([40, 300, 700, 300, 40], 0, 10, 0.05, 0.05)
        self.assertAlmostEqual(s["elo"], 0.0, places=9)
        self.assertAlmostEqual(s["elo_interval"][0], -s["elo_interval"][1], places=9)
        self.assertLess(s["llr"], 0)


if __name__ == "__main__":
    unittest.main()
