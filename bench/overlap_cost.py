#!/usr/bin/env python3
"""What the overlap check costs disc-count: whole runs with the check and without it.

disc-count checks whether any two discs share a point before it counts; the environment
variable DISC_COUNT_SKIP_OVERLAP_CHECK (set to anything) switches that check off, so the same
binary runs both ways. For each input, rounds alternate the two (on then off, then off then
on, so that neither always runs second), each run pinned to the caller's CPU. The cost is the
median over rounds of (on - off) within a round, as a share of the median run with the check;
the medians of each side are printed too. Every pair of runs must print the same report, and
the run with the check nothing on standard error (the inputs are valid).

Targets: the share at most 5 % (must) and 2 % (aim) on every shape of the benchmark. Also
timed and printed, with no target: "crowd", an input that the check's linear filter leaves to
its O(M log M) sweep (half the discs packed into a block the size of one cell of its grid).

run.py calls measure() on the inputs it has generated. Alone:

    python3 bench/overlap_cost.py --build build/bench [--rounds 40] [--shapes grid,row]
"""

import argparse
import filecmp
import os
import random
import shutil
import statistics
import sys
import tempfile

SKIP = "DISC_COUNT_SKIP_OVERLAP_CHECK"
MUST_SHARE = 0.05
AIM_SHARE = 0.02
CROWD = "crowd"


def _run(runner, binary, directory, tag, check_on):
    """One run of binary in directory, its report in directory/out-TAG; the run object."""
    if check_on:
        os.environ.pop(SKIP, None)
    else:
        os.environ[SKIP] = "1"
    try:
        return runner.run(binary, directory, os.path.join(directory, f"out-{tag}"))
    finally:
        os.environ.pop(SKIP, None)


def measure(runner, binary, inputs, rounds, checks=None):
    """Times binary with and without the check on each (name, directory) of inputs, rounds
    pairs each, and prints a table. With checks (run.py's Checks), adds a must and an aim
    line per input except the crowd. Returns {name: (on_ms, off_ms, share)}."""
    results = {}
    for name, directory in inputs:
        on_runs, off_runs, diffs = [], [], []
        for r in range(rounds):
            order = (True, False) if r % 2 == 0 else (False, True)
            pair = {}
            for check_on in order:
                run = _run(runner, binary, directory, "on" if check_on else "off", check_on)
                if run.exit != 0:
                    raise RuntimeError(f"disc-count failed on {name}: {run.stderr}")
                pair[check_on] = run
            if r == 0:
                same = filecmp.cmp(os.path.join(directory, "out-on"),
                                   os.path.join(directory, "out-off"), shallow=False)
                if checks is not None:
                    checks.add("must", same and pair[True].stderr == "",
                               f"{name}: the report with the overlap check equals the one "
                               "without, and nothing on standard error")
            on_runs.append(pair[True].wall_ms)
            off_runs.append(pair[False].wall_ms)
            diffs.append(pair[True].wall_ms - pair[False].wall_ms)
        on, off = statistics.median(on_runs), statistics.median(off_runs)
        share = statistics.median(diffs) / on
        results[name] = (on, off, share)
        if checks is not None and name != CROWD:
            for level, limit in (("must", MUST_SHARE), ("aim", AIM_SHARE)):
                checks.add(level, share <= limit,
                           f"{name}: the overlap check costs {100 * share:.1f} % of the run "
                           f"<= {100 * limit:.0f} %")
    print(f"\noverlap check (median over {rounds} rounds of each; cost: median of the "
          "difference within a round)")
    print(f"{'input':<10} {'with':>8} {'without':>8} {'cost ms':>8} {'cost %':>7}")
    print("-" * 45)
    for name, (on, off, share) in results.items():
        print(f"{name:<10} {on:>8.2f} {off:>8.2f} {share * on:>8.3f} {100 * share:>7.1f}")
    return results


def write_crowd(directory, points=200_000, discs=100_000, seed=20261231):
    """A valid input that the check's filter gives up on: half the discs (radius 1, centres 3
    apart) in a block near the origin, the rest (radius up to 1000) on a lattice 40,000 apart
    over the field outside it, and uniform points."""
    rng = random.Random(seed)
    os.makedirs(directory, exist_ok=True)
    lines = []
    crowd = discs // 2
    side = int(crowd ** 0.5) + 1
    for i in range(crowd):
        lines.append(f"{3 * (i % side)} {3 * (i // side)} 1")
    spread = discs - crowd
    per_row = 50_000
    k = 0
    while len(lines) < discs:
        gx, gy = k % per_row, k // per_row
        k += 1
        x, y = -999_990_000 + 40_000 * gx, -999_990_000 + 40_000 * gy
        if abs(x) < 2_000_000 and abs(y) < 2_000_000:
            continue
        lines.append(f"{x} {y} {rng.randint(1, 1000)}")
    assert len(lines) == discs and spread > 0
    pts = [f"{rng.randint(-10**9, 10**9)} {rng.randint(-10**9, 10**9)}" for _ in range(points)]
    with open(os.path.join(directory, "file.in"), "w") as f:
        f.write(f"{points} {discs}\n")
        f.write("\n".join(pts + lines))
        f.write("\n")


def with_crowd(base, shapes):
    """The (name, directory) of each shape's input under base, then the crowd's, written
    there."""
    write_crowd(os.path.join(base, CROWD))
    return [(shape, os.path.join(base, shape)) for shape in shapes] + [
        (CROWD, os.path.join(base, CROWD))]


def main():
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import run as bench  # the shared pieces: binaries, generator, runner, pinning

    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build/bench", help="CMake build folder")
    parser.add_argument("--rounds", type=int, default=40, help="pairs of runs per input")
    parser.add_argument("--shapes", default=None, help="comma-separated generator shapes")
    args = parser.parse_args()
    binary = bench.find_binary(args.build, "disc-count")
    gen = bench.find_binary(args.build, "disc-count-gen")
    if not binary or not gen:
        print(f"overlap_cost.py: disc-count or disc-count-gen not built in {args.build}",
              file=sys.stderr)
        return 2
    runner = bench.Runner(bench.find_binary(args.build, "measure"))
    shapes = args.shapes.split(",") if args.shapes else bench.subprocess.run(
        [gen, "--list"], capture_output=True, text=True, check=True).stdout.split()
    bench.pin_to_one_cpu()
    base = tempfile.mkdtemp(prefix="disc-count-overlap-")
    checks = bench.Checks()
    try:
        for shape in shapes:
            bench.generate(gen, shape, bench.SEED, bench.MAX_POINTS, bench.MAX_DISCS,
                           os.path.join(base, shape))
        measure(runner, binary, with_crowd(base, shapes), args.rounds, checks)
    finally:
        shutil.rmtree(base, ignore_errors=True)
    print()
    for line in checks.lines:
        print(line)
    return 1 if checks.must_failed else 0


if __name__ == "__main__":
    sys.exit(main())
