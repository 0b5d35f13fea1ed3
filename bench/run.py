#!/usr/bin/env python3
"""Whole-process benchmark of disc-count against its yardstick and the parsing floor.

For every generator shape it writes a maximum-size input (200,000 points, 100,000 discs, fixed
seeds) into a temporary directory, checks that disc-count and the yardstick print the same
report, then times disc-count, the yardstick and the floor in alternating rounds, each run in
the input's directory. It prints a table of medians and peak RSS, a scaling series of
disc-count on the grid shape (1/10, 1 and 10 times the maximum input) and one PASS/FAIL line
per target. The exit status is 1 when a "must" target fails (unless --no-fail), 2 when the
benchmark itself cannot run.

Each run goes through the `measure` helper (bench/measure.cpp), which forks, execs and wait4s
the program: a program exec'd straight from this interpreter would report the interpreter's
own peak RSS as part of its ru_maxrss. Without the helper the runs fall back to os.wait4 here
and the RSS figures carry that inflation (a warning says so).

Targets, per shape: disc-count's median wall time at most 1/6 of the yardstick's (must) and
1/10 (aim); its peak RSS at most 10 MiB (must) and 8 MiB (aim), MiB being 2^20 bytes since
ru_maxrss counts KiB. On the scaling series: wall ns per input integer at 10x at most 1.2
times that at 1x (must). Every report must equal the yardstick's (must).

Every program runs on one CPU (the highest-numbered one this process may use), which its
children inherit, unless --no-pin. Why: on a shared virtual machine the scheduler starts each
short run on whichever CPU is idle, and the wake-up of that CPU and its cold per-CPU caches of
free memory (a fresh large page there can be one the host has taken back) move a run of a few
milliseconds by up to twice its time; the same CPU for every program of every round takes that
noise out for all three alike (here the floor's medians fell by about 0.6 ms, the yardstick's
little, disc-count's slowest tenth of runs by a quarter or more).

Usage: python3 bench/run.py --build build/bench [--rounds 15] [--quick] [--no-fail]
                            [--shapes grid,row] [--baseline OTHER/disc-count]
                            [--json results.json] [--keep] [--no-pin]
"""

import argparse
import filecmp
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

MAX_POINTS = 200_000
MAX_DISCS = 100_000
# One fixed seed per input, so every run of the benchmark times the same files.
SEED = 20261220
SCALING_SHAPE = "grid"
SCALES = [(0.1, "1/10"), (1.0, "1"), (10.0, "10")]

# Targets: disc-count's median wall time as a fraction of the yardstick's, and its peak RSS.
MUST_TIME_FRACTION = 1 / 6
AIM_TIME_FRACTION = 1 / 10
MUST_RSS_MIB = 10
AIM_RSS_MIB = 8
MUST_SCALING_RATIO = 1.2

PROGRAMS = ["disc-count", "yardstick", "floor"]
# With --baseline, another disc-count build timed in the same rounds, for before/after.
BASELINE = "baseline"


class BenchError(Exception):
    """The benchmark cannot go on (a missing binary, a generator failure)."""


def find_binary(build, name):
    """The built executable `name` under the build folder (CMake puts the bench and tool
    targets in their own subfolders)."""
    for sub in ("", "bench", "tools"):
        path = os.path.join(build, sub, name)
        if os.path.isfile(path) and os.access(path, os.X_OK):
            return os.path.abspath(path)
    for root, dirs, files in os.walk(build):
        dirs[:] = [d for d in dirs if d != "CMakeFiles"]
        if name in files and os.access(os.path.join(root, name), os.X_OK):
            return os.path.abspath(os.path.join(root, name))
    return None


def integer_count(points, discs):
    return 2 + 2 * points + 3 * discs


class Run:
    __slots__ = ("exit", "wall_ms", "cpu_ms", "rss_kib", "stderr")

    def __init__(self, exit_code, wall_ms, cpu_ms, rss_kib, stderr):
        self.exit = exit_code
        self.wall_ms = wall_ms
        self.cpu_ms = cpu_ms  # user + system
        self.rss_kib = rss_kib
        self.stderr = stderr


class Runner:
    """Starts one program in a directory with stdout to a file and measures it."""

    def __init__(self, measure):
        self.measure = measure

    def run(self, binary, cwd, out_path):
        err_path = out_path + ".err"
        with open(out_path, "wb") as out, open(err_path, "wb") as err:
            if self.measure:
                result_path = out_path + ".measure"
                proc = subprocess.Popen([self.measure, result_path, binary], cwd=cwd,
                                        stdin=subprocess.DEVNULL, stdout=out, stderr=err)
                _, status, _ = os.wait4(proc.pid, 0)
                proc.returncode = os.waitstatus_to_exitcode(status)
                if proc.returncode != 0:
                    raise BenchError(f"measure failed on {binary}: {read_text(err_path)}")
                with open(result_path) as f:
                    fields = f.read().split()
                exit_code, wall_ns, rss_kib = int(fields[0]), int(fields[1]), int(fields[2])
                cpu_us = int(fields[3]) + int(fields[4])
            else:
                start = time.perf_counter_ns()
                proc = subprocess.Popen([binary], cwd=cwd, stdin=subprocess.DEVNULL,
                                        stdout=out, stderr=err)
                _, status, usage = os.wait4(proc.pid, 0)
                wall_ns = time.perf_counter_ns() - start
                proc.returncode = os.waitstatus_to_exitcode(status)
                exit_code, rss_kib = proc.returncode, usage.ru_maxrss
                cpu_us = (usage.ru_utime + usage.ru_stime) * 1e6
        return Run(exit_code, wall_ns / 1e6, cpu_us / 1e3, rss_kib, read_text(err_path))


def read_text(path):
    with open(path, "rb") as f:
        return f.read().decode(errors="replace").strip()


def generate(gen, shape, seed, points, discs, directory):
    os.makedirs(directory, exist_ok=True)
    path = os.path.join(directory, "file.in")
    with open(path, "wb") as out:
        proc = subprocess.run([gen, shape, str(seed), str(points), str(discs)], stdout=out,
                              stderr=subprocess.PIPE)
    if proc.returncode != 0:
        raise BenchError(f"disc-count-gen {shape} {seed} {points} {discs} failed "
                         f"({proc.returncode}): {proc.stderr.decode(errors='replace').strip()}")
    return path


def first_difference(path_a, path_b):
    """A short description of where two reports first differ."""
    with open(path_a, "rb") as fa, open(path_b, "rb") as fb:
        lines_a = fa.read().split(b"\n")
        lines_b = fb.read().split(b"\n")
    for i, (a, b) in enumerate(zip(lines_a, lines_b)):
        if a != b:
            return f"line {i + 1}: {a.decode(errors='replace')!r} vs {b.decode(errors='replace')!r}"
    return f"lengths differ: {len(lines_a)} vs {len(lines_b)} lines"


class Checks:
    """The PASS/FAIL lines and whether a must target failed."""

    def __init__(self):
        self.lines = []
        self.must_failed = False

    def add(self, level, ok, text):
        self.lines.append(f"{'PASS' if ok else 'FAIL'}  {level:<4}  {text}")
        if level == "must" and not ok:
            self.must_failed = True

    def note(self, text):
        self.lines.append(f"SKIP  {'':<4}  {text}")


def validate(runner, binaries, directory, expected_integers, checks, label):
    """One untimed run of each program: disc-count must exit 0 and print the yardstick's
    report, and the floor must see every integer. Returns the reference report's path, or
    None when disc-count is wrong (its timings would mean nothing)."""
    ref = os.path.join(directory, "yardstick.out")
    yard = runner.run(binaries["yardstick"], directory, ref)
    if yard.exit != 0:
        raise BenchError(f"{label}: the yardstick exited {yard.exit}: {yard.stderr}")
    out = os.path.join(directory, "disc-count.out")
    run = runner.run(binaries["disc-count"], directory, out)
    if run.exit != 0:
        checks.add("must", False, f"{label}: disc-count exited {run.exit}: {run.stderr}")
        return None
    if not filecmp.cmp(out, ref, shallow=False):
        checks.add("must", False, f"{label}: disc-count's report differs from the yardstick's "
                                  f"({first_difference(out, ref)})")
        return None
    checks.add("must", True, f"{label}: disc-count's report equals the yardstick's")
    floor_out = os.path.join(directory, "floor.out")
    floor = runner.run(binaries["floor"], directory, floor_out)
    seen = read_text(floor_out).split()
    if floor.exit != 0 or not seen or int(seen[0]) != expected_integers:
        raise BenchError(f"{label}: the floor read {seen[:1]} integers, expected "
                         f"{expected_integers} (exit {floor.exit}: {floor.stderr})")
    if BASELINE in binaries:
        base_out = os.path.join(directory, "baseline.out")
        base = runner.run(binaries[BASELINE], directory, base_out)
        if base.exit != 0 or not filecmp.cmp(base_out, ref, shallow=False):
            raise BenchError(f"{label}: the baseline's report differs from the yardstick's "
                             f"(exit {base.exit}: {base.stderr})")
    return ref


def timed_rounds(runner, binaries, directory, ref, rounds, label):
    """`rounds` rounds of one run per program, the order rotating each round so that no
    program always runs first or last. Every run's output is checked again."""
    programs = list(binaries)
    runs = {name: [] for name in programs}
    floor_out = os.path.join(directory, "floor.out")
    floor_expected = read_text(floor_out)
    for r in range(rounds):
        order = programs[r % len(programs):] + programs[:r % len(programs)]
        for name in order:
            out = os.path.join(directory, f"{name}.timed.out")
            run = runner.run(binaries[name], directory, out)
            if run.exit != 0:
                raise BenchError(f"{label}: {name} exited {run.exit} in round {r + 1}: "
                                 f"{run.stderr}")
            same = (read_text(out) == floor_expected if name == "floor"
                    else filecmp.cmp(out, ref, shallow=False))
            if not same:
                raise BenchError(f"{label}: {name}'s output changed in round {r + 1}")
            runs[name].append(run)
    return runs


def median_ms(runs):
    return statistics.median(run.wall_ms for run in runs)


def median_cpu_ms(runs):
    return statistics.median(run.cpu_ms for run in runs)


def peak_mib(runs):
    return max(run.rss_kib for run in runs) / 1024


def spread_pct(runs):
    walls = sorted(run.wall_ms for run in runs)
    mid = statistics.median(walls)
    return 100 * (walls[-1] - walls[0]) / mid if mid > 0 else 0.0


def paired_range(runs, a, b):
    """The lowest and highest ratio of a's to b's wall time within one round."""
    ratios = [x.wall_ms / y.wall_ms for x, y in zip(runs[a], runs[b])]
    return min(ratios), max(ratios)


def print_table(results):
    header = (f"{'shape':<10} {'disc-count':>10} {'yardstick':>10} {'floor':>8} "
              f"{'dc/yard':>8} {'per round':>11} {'dc/floor':>8} {'dc cpu':>7} {'yard cpu':>8} "
              f"{'dc MiB':>7} {'yard MiB':>8} {'floor MiB':>9} {'dc spread':>9}")
    print("median wall ms over the rounds (cpu: median user + system ms); per round: lowest and")
    print("highest dc/yard within one round; peak RSS (max over the rounds) in MiB; spread =")
    print("(slowest - fastest) / median of disc-count's wall times")
    print(header)
    print("-" * len(header))
    for shape, runs in results:
        dc, yard, floor = runs["disc-count"], runs["yardstick"], runs["floor"]
        lo, hi = paired_range(runs, "disc-count", "yardstick")
        print(f"{shape:<10} {median_ms(dc):>10.2f} {median_ms(yard):>10.2f} "
              f"{median_ms(floor):>8.2f} {median_ms(dc) / median_ms(yard):>8.3f} "
              f"{f'{lo:.2f}-{hi:.2f}':>11} "
              f"{median_ms(dc) / median_ms(floor):>8.2f} {median_cpu_ms(dc):>7.1f} "
              f"{median_cpu_ms(yard):>8.1f} {peak_mib(dc):>7.2f} "
              f"{peak_mib(yard):>8.2f} {peak_mib(floor):>9.2f} {spread_pct(dc):>8.0f}%")
    if results and BASELINE in results[0][1]:
        print("\ndisc-count against the baseline build, timed in the same rounds")
        header = (f"{'shape':<10} {'disc-count':>10} {'baseline':>10} {'dc/base':>8} "
                  f"{'dc cpu':>7} {'base cpu':>8} {'dc MiB':>7} {'base MiB':>8}")
        print(header)
        print("-" * len(header))
        for shape, runs in results:
            dc, base = runs["disc-count"], runs[BASELINE]
            print(f"{shape:<10} {median_ms(dc):>10.2f} {median_ms(base):>10.2f} "
                  f"{median_ms(dc) / median_ms(base):>8.3f} {median_cpu_ms(dc):>7.1f} "
                  f"{median_cpu_ms(base):>8.1f} {peak_mib(dc):>7.2f} {peak_mib(base):>8.2f}")


def check_shape(checks, shape, runs):
    dc, yard = median_ms(runs["disc-count"]), median_ms(runs["yardstick"])
    ratio = dc / yard
    for level, fraction, denom in (("must", MUST_TIME_FRACTION, 6),
                                   ("aim", AIM_TIME_FRACTION, 10)):
        checks.add(level, ratio <= fraction,
                   f"{shape}: disc-count {dc:.2f} ms <= yardstick/{denom} = "
                   f"{yard * fraction:.2f} ms (ratio 1/{1 / ratio:.1f})")
    rss = peak_mib(runs["disc-count"])
    for level, limit in (("must", MUST_RSS_MIB), ("aim", AIM_RSS_MIB)):
        checks.add(level, rss <= limit, f"{shape}: disc-count peak RSS {rss:.2f} MiB <= {limit} MiB")


def scaling(runner, binaries, gen, base, rounds, quick, checks):
    """disc-count alone on the scaling shape at each size, the sizes alternating per round."""
    scales = [s for s in SCALES if not (quick and s[0] > 1)]
    sizes = []
    for factor, name in scales:
        points, discs = int(MAX_POINTS * factor), int(MAX_DISCS * factor)
        directory = os.path.join(base, f"scale-{points}")
        generate(gen, SCALING_SHAPE, SEED, points, discs, directory)
        label = f"{SCALING_SHAPE} x{name} ({points}/{discs})"
        ref = validate(runner, binaries, directory, integer_count(points, discs), checks, label)
        sizes.append((name, points, discs, directory, ref))
    if any(ref is None for *_, ref in sizes):
        checks.note(f"scaling: skipped, disc-count is wrong on a {SCALING_SHAPE} input")
        return {}
    walls = {name: [] for name, *_ in sizes}
    cpus = {name: [] for name, *_ in sizes}
    rss = {name: 0 for name, *_ in sizes}
    for r in range(rounds):
        for name, points, discs, directory, ref in sizes[r % len(sizes):] + sizes[:r % len(sizes)]:
            out = os.path.join(directory, "disc-count.timed.out")
            run = runner.run(binaries["disc-count"], directory, out)
            if run.exit != 0 or not filecmp.cmp(out, ref, shallow=False):
                raise BenchError(f"scaling x{name}: disc-count failed in round {r + 1}")
            walls[name].append(run.wall_ms)
            cpus[name].append(run.cpu_ms)
            rss[name] = max(rss[name], run.rss_kib)

    print(f"\nscaling of disc-count on {SCALING_SHAPE} (median over {rounds} rounds)")
    print("ns/integer: median wall time per input integer; cpu ns/int: the same for user +"
          " system time")
    header = (f"{'size':>5} {'points':>9} {'discs':>9} {'integers':>10} {'wall ms':>9} "
              f"{'ns/integer':>10} {'cpu ns/int':>10} {'peak MiB':>9}")
    print(header)
    print("-" * len(header))
    per_int = {}
    cpu_per_int = {}
    for name, points, discs, *_ in sizes:
        wall = statistics.median(walls[name])
        per_int[name] = wall * 1e6 / integer_count(points, discs)
        cpu_per_int[name] = statistics.median(cpus[name]) * 1e6 / integer_count(points, discs)
        print(f"{'x' + name:>5} {points:>9} {discs:>9} {integer_count(points, discs):>10} "
              f"{wall:>9.2f} {per_int[name]:>10.2f} {cpu_per_int[name]:>10.2f} "
              f"{rss[name] / 1024:>9.2f}")
    if "10" in per_int:
        ratio = per_int["10"] / per_int["1"]
        print(f"ns/integer ratio x10/x1 = {ratio:.3f} (cpu {cpu_per_int['10'] / cpu_per_int['1']:.3f});"
              f" x1/x(1/10) = {per_int['1'] / per_int['1/10']:.3f}")
        checks.add("must", ratio <= MUST_SCALING_RATIO,
                   f"scaling: ns per integer at x10 / at x1 = {ratio:.3f} <= {MUST_SCALING_RATIO}")
    else:
        print(f"ns/integer ratio x1/x(1/10) = {per_int['1'] / per_int['1/10']:.3f}")
        checks.note("scaling: the x10 size is skipped with --quick")
    return {name: {"points": points, "discs": discs, "wall_ms": walls[name],
                   "cpu_ms": cpus[name], "ns_per_integer": per_int[name],
                   "cpu_ns_per_integer": cpu_per_int[name], "peak_kib": rss[name]}
            for name, points, discs, *_ in sizes}


def write_json(path, rounds, pinned, results, scaled, checks):
    data = {
        "seed": SEED, "rounds": rounds, "pinned_cpu": pinned,
        "points": MAX_POINTS, "discs": MAX_DISCS,
        "shapes": {shape: {name: [{"wall_ms": run.wall_ms, "cpu_ms": run.cpu_ms,
                                   "rss_kib": run.rss_kib} for run in runs[name]]
                           for name in runs}
                   for shape, runs in results},
        "scaling": {"shape": SCALING_SHAPE, "sizes": scaled},
        "targets": checks.lines,
        "must_failed": checks.must_failed,
    }
    with open(path, "w") as f:
        json.dump(data, f, indent=1)


def pin_to_one_cpu():
    """Pins this process, and so every program it starts, to the highest-numbered CPU it may
    use; returns that CPU, or None where the platform cannot pin."""
    if not hasattr(os, "sched_setaffinity"):
        return None
    try:
        cpu = max(os.sched_getaffinity(0))
        os.sched_setaffinity(0, {cpu})
    except OSError as e:  # a container may forbid it: the runs then go unpinned
        print(f"run.py: warning: cannot pin the runs to one CPU ({e})", file=sys.stderr)
        return None
    return cpu


def describe_machine(pinned):
    load = os.getloadavg() if hasattr(os, "getloadavg") else (0, 0, 0)
    where = f"all runs on cpu {pinned}" if pinned is not None else "runs not pinned"
    print(f"machine: {os.cpu_count()} cpus, load average {load[0]:.2f} {load[1]:.2f} "
          f"{load[2]:.2f}; {where}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build/bench", help="CMake build folder")
    parser.add_argument("--rounds", type=int, default=None,
                        help="timed rounds per input (default 15, 3 with --quick)")
    parser.add_argument("--quick", action="store_true",
                        help="fewer rounds and no 10x scaling input")
    parser.add_argument("--no-fail", action="store_true",
                        help="report failed targets but exit 0")
    parser.add_argument("--shapes", default=None,
                        help="comma-separated subset of the generator's shapes")
    parser.add_argument("--baseline", metavar="BINARY",
                        help="another disc-count build to time in the same rounds")
    parser.add_argument("--json", metavar="PATH",
                        help="also write every measured run and the target lines as JSON")
    parser.add_argument("--keep", action="store_true",
                        help="keep the temporary directory with the inputs and outputs")
    parser.add_argument("--no-pin", action="store_true",
                        help="let the scheduler place each run instead of one CPU for all")
    args = parser.parse_args()
    # 15 by default: a run of disc-count lasts a few milliseconds, and on a shared machine a
    # few slow runs among 7 move the median a long way (the scaling series' 1x medians went
    # from 7.8 to 11.5 ms between benchmark runs ten minutes apart); twice as many rounds
    # still take well under a minute.
    rounds = args.rounds if args.rounds is not None else (3 if args.quick else 15)
    if rounds < 1:
        parser.error("--rounds must be at least 1")
    if rounds < 7 and not args.quick:
        print(f"run.py: note: {rounds} rounds; 7 or more make the medians worth comparing",
              file=sys.stderr)

    binaries = {name: find_binary(args.build, name) for name in PROGRAMS}
    if args.baseline:
        if not (os.path.isfile(args.baseline) and os.access(args.baseline, os.X_OK)):
            print(f"run.py: --baseline {args.baseline} is not an executable", file=sys.stderr)
            return 2
        binaries[BASELINE] = os.path.abspath(args.baseline)
    gen = find_binary(args.build, "disc-count-gen")
    measure = find_binary(args.build, "measure")
    missing = [n for n, p in list(binaries.items()) + [("disc-count-gen", gen)] if not p]
    if missing:
        print(f"run.py: not built in {args.build}: {', '.join(missing)}", file=sys.stderr)
        return 2
    if not measure:
        print("run.py: warning: the measure helper is not built; peak RSS figures include "
              "this interpreter's", file=sys.stderr)
    runner = Runner(measure)

    listed = subprocess.run([gen, "--list"], capture_output=True, text=True)
    if listed.returncode != 0:
        print(f"run.py: disc-count-gen --list failed: {listed.stderr.strip()}", file=sys.stderr)
        return 2
    shapes = listed.stdout.split()
    if args.shapes:
        wanted = args.shapes.split(",")
        unknown = [s for s in wanted if s not in shapes]
        if unknown:
            print(f"run.py: unknown shapes {unknown}; the generator has {shapes}",
                  file=sys.stderr)
            return 2
        shapes = wanted

    base = tempfile.mkdtemp(prefix="disc-count-bench-")
    checks = Checks()
    try:
        pinned = None if args.no_pin else pin_to_one_cpu()
        describe_machine(pinned)
        print(f"inputs: {MAX_POINTS} points, {MAX_DISCS} discs, seed {SEED}, "
              f"{rounds} alternating rounds; in {base}\n")
        results = []
        expected = integer_count(MAX_POINTS, MAX_DISCS)
        for shape in shapes:
            directory = os.path.join(base, shape)
            generate(gen, shape, SEED, MAX_POINTS, MAX_DISCS, directory)
            ref = validate(runner, binaries, directory, expected, checks, shape)
            if ref is None:
                continue
            runs = timed_rounds(runner, binaries, directory, ref, rounds, shape)
            results.append((shape, runs))
            check_shape(checks, shape, runs)
        print_table(results)
        scaled = scaling(runner, binaries, gen, base, rounds, args.quick, checks)
        # The grid input in other layouts of the format (bench/layouts.py).
        import layouts
        layouts.run_layouts(args.build, runner, base, rounds, checks)
        load = os.getloadavg()
        print(f"\nload average at the end: {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}")
        print("\ntargets")
        for line in checks.lines:
            print(line)
        if args.json:
            write_json(args.json, rounds, pinned, results, scaled, checks)
    except BenchError as e:
        print(f"run.py: {e}", file=sys.stderr)
        return 2
    finally:
        if args.keep:
            print(f"kept {base}")
        else:
            shutil.rmtree(base, ignore_errors=True)
    if checks.must_failed:
        print("a must target failed" + (" (--no-fail: exit 0)" if args.no_fail else ""))
        return 0 if args.no_fail else 1
    print("all must targets pass")
    return 0


if __name__ == "__main__":
    sys.exit(main())
