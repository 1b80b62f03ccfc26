#!/usr/bin/env python3
"""Plays the strength settings of Velmora against rated peers and prints how
strong each one measured, next to its label.

Each label is a setting of the UCI strength options:

  elo:N          UCI_LimitStrength on, UCI_Elo N, Elo Type CCRL
  fide:N         the same with Elo Type FIDE (the label is N converted to CCRL)
  skill:S        Skill Level S (the label is the Elo of that skill level)
  preset:NAME    Strength Mode "Random Easy Level" with that preset (the label
                 is the middle of the Elo range in its name; the engine draws
                 a new Elo from the range for every game)
  full           no limit: the engine at full strength

For each label a peer is chosen whose rating is within about 200 Elo of the
label (Stockfish with its own UCI_Elo when the label lies in Stockfish's
range, else the nearest Debian peer); LABEL@PEER picks one by hand. The games
are played by match.py; the measured Elo is the peer's rating plus the
match's Elo difference, with the match's 95 % error bar (the peer's own
rating bar comes on top).

Example (from the repository root, tools of ../shared/tools installed):

  python3 tools/calibration/calibrate.py --engine build/velmora --games 100 -j 4 \\
      elo:1350 elo:1600 fide:2000 skill:20 preset:Expert_2000_2199 full

Results are kept as JSON in --out-dir; a label whose result is already there
with all its games is not played again (delete the file to replay it), so an
interrupted run can be continued. Python 3 standard library only.
"""

import argparse
import json
import math
import os
import re
import shlex
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# Ratings of the peers on the scale of ../shared/tools/peer_results.md, where
# Stockfish with UCI_LimitStrength is rated at its own UCI_Elo.
FIXED_PEERS = {
    "hoichess": 1559,
    "fairymax": 1611,
    "sjeng": 1708,
    "phalanx": 2052,
    "gnuchess": 2101,
    "glaurung": 2183,
    "toga2": 2230,
    "ethereal": 2520,
}
STOCKFISH_ELO_RANGE = (1350, 2850)
NEAR = 200


def read_skill_table(source):
    """The (Elo, skill) points of the engine's Elo-to-skill table."""
    text = open(source).read()
    m = re.search(r"elo_skill_table\[\w*\]\s*=\s*\{(.*?)\};", text, re.S)
    if not m:
        raise SystemExit(f"calibrate: no elo_skill_table in {source}")
    return [(int(a), int(b)) for a, b in re.findall(r"\{\s*(-?\d+)\s*,\s*(-?\d+)\s*\}", m.group(1))]


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def skill_to_elo(table, skill):
    """The engine's skill_to_elo: the segment ends at the first point whose
    skill is at least the level."""
    if skill <= table[0][1]:
        return table[0][0]
    if skill >= table[-1][1]:
        return table[-1][0]
    i = 1
    while table[i][1] < skill:
        i += 1
    (e0, s0), (e1, s1) = table[i - 1], table[i]
    return e0 + trunc_div((skill - s0) * (e1 - e0), s1 - s0)


def fide_to_ccrl(fide):
    c = int((fide - 440) * 1.1111111111111112 + 0.5)
    return max(c, 150) + 50


def parse_label(text, table):
    """(name, label Elo or None for full strength, engine options, needs cutechess)."""
    kind, _, arg = text.partition(":")
    if kind == "full":
        return "full strength", None, [], False
    if kind == "elo":
        n = min(max(int(arg), 750), 3200)
        return f'"UCI_Elo" {n} (CCRL)', n, ["Elo Type=CCRL", f"UCI_Elo={n}", "UCI_LimitStrength=true"], False
    if kind == "fide":
        n = min(max(int(arg), 750), 3200)
        return (f'"UCI_Elo" {n} (FIDE)', fide_to_ccrl(n), ["Elo Type=FIDE", f"UCI_Elo={n}", "UCI_LimitStrength=true"],
                False)
    if kind == "skill":
        s = min(max(int(arg), 0), 100)
        return f'"Skill Level" {s}', skill_to_elo(table, s), [f"Skill Level={s}"], False
    if kind == "preset":
        numbers = [int(x) for x in re.findall(r"_(\d{3,4})", arg)]
        if not numbers:
            raise SystemExit(f"calibrate: preset {arg} has no Elo range in its name")
        # fastchess splits option values at spaces, so presets go through
        # cutechess-cli.
        return (f'preset "{arg}"', (numbers[0] + numbers[-1]) // 2,
                ["Strength Mode=Random Easy Level", f"Random Easy Level={arg}"], True)
    raise SystemExit(f"calibrate: unknown label {text!r} (elo:N, fide:N, skill:S, preset:NAME, full)")


def peer_rating(name):
    m = re.fullmatch(r"sf-elo(\d+)", name)
    if m:
        return int(m.group(1))
    if name in FIXED_PEERS:
        return FIXED_PEERS[name]
    raise SystemExit(f"calibrate: no rating for peer {name!r}")


def choose_peer(label_elo, full_elo):
    """Stockfish at the label (rounded to 50) inside its range, else the
    nearest rated peer."""
    target = full_elo if label_elo is None else label_elo
    lo, hi = STOCKFISH_ELO_RANGE
    if lo - NEAR <= target <= hi + NEAR:
        return f"sf-elo{min(max(int(round(target / 50.0)) * 50, lo), hi)}"
    return min(FIXED_PEERS, key=lambda p: abs(FIXED_PEERS[p] - target))


def run_match(args, tag, options, peer, cutechess):
    out = os.path.join(args.out_dir, tag)
    result_file = out + ".json"
    if os.path.exists(result_file):
        with open(result_file) as f:
            r = json.load(f)
        if r.get("N", 0) >= r.get("games_planned", args.games) and r.get("peer") == peer:
            return r
    cmd = [sys.executable, args.match, "--engine", args.engine, "--engine-name", "velmora", "--peer", peer,
           "--games", str(args.games), "--tc", args.tc, "--hash", str(args.hash), "-j", str(args.concurrency),
           "--seed", str(args.seed), "--out-dir", out, "--json", result_file, "--quiet"]
    if args.engine_dir:
        cmd += ["--engine-dir", args.engine_dir]
    for o in options:
        cmd += ["--engine-option", o]
    if cutechess:
        cmd += ["--tm", "cutechess"]
    if args.dry_run:
        print(shlex.join(cmd))
        return None
    print(f"playing {tag} against {peer}", file=sys.stderr, flush=True)
    done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    with open(out + ".txt", "w") as f:
        f.write(done.stdout)
    if not os.path.exists(result_file):
        sys.stderr.write(done.stdout)
        raise SystemExit(f"calibrate: match.py gave no result for {tag}")
    with open(result_file) as f:
        return json.load(f)


def fmt(x):
    return "-" if x is None or math.isinf(x) or math.isnan(x) else f"{x:+.0f}"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                 formatter_class=argparse.RawDescriptionHelpFormatter, epilog=__doc__)
    ap.add_argument("labels", nargs="+", help="elo:N, fide:N, skill:S, preset:NAME or full, optionally @PEER")
    ap.add_argument("--engine", default=os.path.join(ROOT, "build", "velmora"), help="engine binary")
    ap.add_argument("--engine-dir", default=None, help="working directory of the engine (default: match.py's)")
    ap.add_argument("--match", default=os.path.join(ROOT, "..", "shared", "tools", "match.py"),
                    help="match.py (default: ../shared/tools/match.py beside the repository)")
    ap.add_argument("--games", "-n", type=int, default=100, help="games per label (default 100)")
    ap.add_argument("--concurrency", "-j", type=int, default=4, help="games at once (default 4)")
    ap.add_argument("--tc", default="10+0.1")
    ap.add_argument("--hash", type=int, default=16)
    ap.add_argument("--seed", type=int, default=1, help="opening seed")
    ap.add_argument("--full-elo", type=int, default=2330,
                    help="rating assumed for full strength when choosing its peer (default 2330)")
    ap.add_argument("--source", default=os.path.join(ROOT, "search", "strength.cpp"),
                    help="source with the Elo-to-skill table, for the skill labels")
    ap.add_argument("--out-dir", default="calibration-runs", help="results and logs (default ./calibration-runs)")
    ap.add_argument("--json", default=None, help="write the table as JSON to this file as well")
    ap.add_argument("--dry-run", action="store_true", help="print the match commands only")
    args = ap.parse_args()
    args.engine = os.path.abspath(args.engine)
    os.makedirs(args.out_dir, exist_ok=True)
    table = read_skill_table(args.source)

    rows = []
    for text in args.labels:
        label_text, _, peer = text.partition("@")
        name, label_elo, options, cutechess = parse_label(label_text, table)
        peer = peer or choose_peer(label_elo, args.full_elo)
        rating = peer_rating(peer)
        target = args.full_elo if label_elo is None else label_elo
        if abs(rating - target) > NEAR:
            print(f"calibrate: {peer} ({rating}) is more than {NEAR} from {name} ({target})", file=sys.stderr)
        tag = re.sub(r"[^A-Za-z0-9_.-]+", "_", label_text)
        r = run_match(args, tag, options, peer, cutechess)
        if r is None:
            continue
        lo, hi = r.get("elo_ci", [float("nan")] * 2)
        bar = (hi - lo) / 2 if not (math.isinf(lo) or math.isinf(hi)) else float("inf")
        diff = r.get("elo")
        measured = rating + diff if diff is not None and abs(diff) < 3000 else None
        rows.append({"label": name, "label_elo": label_elo, "peer": peer, "peer_rating": rating, "games": r["N"],
                     "W": r["W"], "D": r["D"], "L": r["L"], "score": r["score"], "elo_diff": diff, "bar": bar,
                     "measured": measured, "not_over_the_board": r.get("loss_reasons") or {}})

    if args.dry_run:
        return 0
    print("| setting | label | peer (rating) | games | W/D/L | score | Elo difference | measured |")
    print("| --- | --- | --- | --- | --- | --- | --- | --- |")
    for row in rows:
        bar = "-" if math.isinf(row["bar"]) or math.isnan(row["bar"]) else f"{row['bar']:.0f}"
        measured = "-" if row["measured"] is None else f"{row['measured']:.0f} ± {bar}"
        label = "-" if row["label_elo"] is None else str(row["label_elo"])
        print(f"| {row['label']} | {label} | {row['peer']} ({row['peer_rating']}) | {row['games']} | "
              f"{row['W']}/{row['D']}/{row['L']} | {100 * row['score']:.1f} % | {fmt(row['elo_diff'])} ± {bar} | "
              f"{measured} |")
    odd = [r for r in rows if r["not_over_the_board"]]
    for r in odd:
        print(f"losses not over the board at {r['label']}: {r['not_over_the_board']}")
    if not odd:
        print("no game lost on time, by an illegal move or by a crash")
    # Strength should not fall where the label rises; a fall within the two
    # error bars is only noted.
    ranked = sorted((r for r in rows if r["label_elo"] is not None and r["measured"] is not None),
                    key=lambda r: r["label_elo"])
    for a, b in zip(ranked, ranked[1:]):
        if b["measured"] < a["measured"] and a["label_elo"] < b["label_elo"]:
            bars = math.hypot(a["bar"], b["bar"])
            how = "within the error bars" if a["measured"] - b["measured"] <= bars else "beyond the error bars"
            print(f"not monotone ({how}): {a['label']} measured {a['measured']:.0f}, "
                  f"{b['label']} {b['measured']:.0f}")
    if args.json:
        with open(args.json, "w") as f:
            json.dump(rows, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
