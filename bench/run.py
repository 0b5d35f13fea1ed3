#!/usr/bin/env python3
"""Whole-process benchmark of disc-count against its yardstick and the parsing floor.

The benchmark is a list of sections (SECTIONS below), each a function that generates its
inputs with disc-count-gen into a temporary directory, checks that disc-count prints the
yardstick's report on each, times the programs and prints a table; `--sections` picks some.

- shapes: the six original generator shapes at the maximum size (200,000 points, 100,000
  discs): disc-count, the yardstick and the floor in alternating rounds; medians, peak RSS.
- curve: the crowding curve, crowd-K for each K of CURVE: K discs cross every vertical line
  of the points' range and no horizontal line is free, so no band can be cut. ns per input
  integer and disc-count / yardstick for each K.
- families: shapes aimed at one threshold of the count each (FAMILIES; `disc-count-gen
  --help` says what each one is): disc-count / yardstick, peak RSS, report equality.
- check: disc-count against disc-count-unchecked, the same build with its overlap check
  switched off, on every shape and family: what the check costs of the whole run.
- scaling: disc-count alone at 1/10, 1 and 10 times the maximum input on grid, and at 1/10,
  1, 10 and 30 times on the families that grow worst (SCALING_FAMILIES, chosen by measuring
  every family at 1x and 10x); ns per input integer against 1x.

Each run goes through the `measure` helper (bench/measure.cpp), which forks, execs and wait4s
the program: a program exec'd straight from this interpreter would report the interpreter's
own peak RSS as part of its ru_maxrss. Without the helper the runs fall back to os.wait4 here
and the RSS figures carry that inflation (a warning says so).

Targets, one PASS/FAIL line each: on every shape, curve point and family, disc-count's median
wall time at most 1/8 of the yardstick's median (must) and 1/10 (aim), its peak RSS at most
10 MiB (must; 8 MiB aim on the six shapes), MiB being 2^20 bytes since ru_maxrss counts KiB;
every report equal to the yardstick's (must). On the scaling series: wall ns per input
integer at 10x at most 1.2 times that at 1x, and at 30x at most 1.3 times (must). The exit
status is 1 when a "must" target fails (unless --no-fail), 2 when the benchmark itself cannot
run.

Every program runs on one CPU (the highest-numbered one this process may use), which its
children inherit, unless --no-pin. Why: on a shared virtual machine the scheduler starts each
short run on whichever CPU is idle, and the wake-up of that CPU and its cold per-CPU caches of
free memory (a fresh large page there can be one the host has taken back) move a run of a few
milliseconds by up to twice its time; the same CPU for every program of every round takes that
noise out for all three alike (here the floor's medians fell by about 0.6 ms, the yardstick's
little, disc-count's slowest tenth of runs by a quarter or more).

Usage: python3 bench/run.py --build build/bench [--rounds 15] [--quick] [--no-fail]
                            [--sections shapes,curve,families,scaling,layouts,check]
                            [--shapes grid,row] [--curve 1,256] [--families hex,arcs]
                            [--scaling-families a,b,c] [--family-rounds 11]
                            [--scales 1/10,1,2.6,2.7,10,30]
                            [--baseline OTHER/disc-count] [--json results.json] [--keep]
                            [--no-pin]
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
# The six original shapes, timed in the "shapes" section.
SHAPES = ["grid", "column", "row", "edge", "giants", "random"]
SCALING_SHAPE = "grid"
SCALES = [(0.1, "1/10"), (1.0, "1"), (10.0, "10")]
# The crowding curve: K discs on every vertical line, at and around the count's thresholds
# (31 and 33 around the cell count's least crossing of 32; 128, 256 and 257 around the held
# list's capacities).
CURVE = [1, 4, 16, 31, 33, 64, 128, 255, 256, 257, 300, 512, 1024, 4096, 100_000]
# Shapes aimed at one heuristic each (see disc-count-gen --help): the classes of crowding
# that leave no band to cut, the held list's capacity and the doubling where one column
# closes as the next opens, one bucket of the rank index, dense lattices (dense: discs as
# close as disjoint discs come), rows of equal cy on both sides of the short-row length, arcs
# that fill a slab without crowding a line, a chain that leaves no free horizontal line,
# duplicate and sorted points, the field's extremes; crowds of 65 and 129, where a column
# closing as the next opens holds one more than 128 or 256 discs for a moment; the cell
# count's thresholds, each in a crowd that would run the bitmap: a fullest cell of 32 and of 33
# discs (its capacity is 32), a box of 15.5 and 16.1 squares 2R wide per disc, which its
# cells widened to one a disc fill with about as many discs each (a mean of 15.5 and 16.05 to a
# disc's cell; the bound is 16), and runs of 4, 5, 8 and 9 points for a disc to test (a step
# is 4 points with AVX2, 8 with AVX-512). The least crossing (32) is the crowding curve's.
# The split by size on either side of its bound: packed radius-100 discs with one in a hundred
# of radius 390 (under four times as large: not split) and 410 (split in two).
# The slab sweep's narrower slabs: the small discs of cellfill-33 fit its list at half the
# slabs' width, cellfill-64's at a quarter, and cellfill-100's at no width it tries (the event
# sweep takes them).
FAMILIES = ["stagger", "stagger-tail", "one-line", "alternate", "subbucket", "subbucket-sorted",
            "hex", "hex-sorted", "brick", "dense", "dense-sorted", "rows-33", "rows-32",
            "staircase", "arcs", "spine", "one-spot", "dup-points", "extreme", "stagger-reversed",
            "crowd-65", "crowd-129", "crowd-257-sorted", "cellfill-32", "cellfill-33",
            "cellspread-155", "cellspread-161", "cellrun-4", "cellrun-5", "cellrun-8", "cellrun-9",
            "sizemix-39", "sizemix-41", "cellfill-64", "cellfill-100"]
# The three families whose time per integer grew most from 1x to 10x when every family was
# timed at both sizes (5 rounds, pinned: stagger 1.61, crowd-129 1.59, spine 1.31, extreme
# 1.30, alternate 1.21, the others 0.94-1.18), timed at 1/10, 1, 10 and 30 times the maximum
# input. stagger-reversed, as stagger, is left out.
SCALING_FAMILIES = ["stagger", "crowd-129", "spine"]
# 2.6 and 2.7 times put a band that no free line cuts (spine's) on either side of the
# size past which the count cuts it with bridges (2^18 discs).
FAMILY_SCALES = [(0.1, "1/10"), (1.0, "1"), (2.6, "2.6"), (2.7, "2.7"), (10.0, "10"),
                 (30.0, "30")]

# Targets: disc-count's median wall time as a fraction of the yardstick's, and its peak RSS.
MUST_TIME_FRACTION = 1 / 8
AIM_TIME_FRACTION = 1 / 10
MUST_RSS_MIB = 10
AIM_RSS_MIB = 8
# ns per integer at 10x (30x) over that at 1x.
MUST_SCALING_RATIO = {"10": 1.2, "30": 1.3}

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


def exit_status(checks, no_fail):
    """Says whether every must target passed; the benchmark's exit status (1 on a failed
    must, unless no_fail)."""
    if checks.must_failed:
        print("a must target failed" + (" (--no-fail: exit 0)" if no_fail else ""))
        return 0 if no_fail else 1
    print("all must targets pass")
    return 0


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
            # Not this build's fault: noted, and the baseline is left out of this input's
            # rounds (the caller passes a copy of the binaries).
            checks.note(f"{label}: the baseline's report differs from the yardstick's "
                        f"(exit {base.exit}: {base.stderr[:200]}); baseline not timed here")
            del binaries[BASELINE]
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


def check_time_and_rss(checks, label, runs, aim_rss=True):
    """The time and memory targets for one input."""
    dc, yard = median_ms(runs["disc-count"]), median_ms(runs["yardstick"])
    ratio = dc / yard
    for level, fraction in (("must", MUST_TIME_FRACTION), ("aim", AIM_TIME_FRACTION)):
        checks.add(level, ratio <= fraction,
                   f"{label}: disc-count {dc:.2f} ms <= yardstick/{round(1 / fraction)} = "
                   f"{yard * fraction:.2f} ms (ratio 1/{1 / ratio:.1f})")
    rss = peak_mib(runs["disc-count"])
    limits = (("must", MUST_RSS_MIB), ("aim", AIM_RSS_MIB)) if aim_rss else (("must", MUST_RSS_MIB),)
    for level, limit in limits:
        checks.add(level, rss <= limit, f"{label}: disc-count peak RSS {rss:.2f} MiB <= {limit} MiB")


def check_shape(checks, shape, runs):
    check_time_and_rss(checks, shape, runs)


class Context:
    """What every section needs: the programs, the generator, the options, where to put
    inputs, the target lines, and a place for each section's results (for --json)."""

    def __init__(self, args, runner, binaries, gen, base, checks):
        self.args = args
        self.runner = runner
        self.binaries = binaries
        self.gen = gen
        self.base = base
        self.checks = checks
        self.rounds = args.rounds
        self.family_rounds = args.family_rounds
        self.quick = args.quick
        self.results = {}

    def measure_input(self, name, points, discs, rounds, label=None):
        """Generates `name` at the given size, validates it and times every program in
        alternating rounds; returns the runs per program, or None when disc-count's report
        is wrong (a must FAIL is recorded). The input's directory is removed afterwards
        unless --keep."""
        label = label or name
        directory = os.path.join(self.base, label.replace("/", "_"))
        generate(self.gen, name, SEED, points, discs, directory)
        binaries = dict(self.binaries)  # validate may drop the baseline for this input
        ref = validate(self.runner, binaries, directory, integer_count(points, discs),
                       self.checks, label)
        runs = None
        if ref is not None:
            runs = timed_rounds(self.runner, binaries, directory, ref, rounds, label)
        if not self.args.keep:
            shutil.rmtree(directory, ignore_errors=True)
        return runs


def runs_json(runs):
    return {name: [{"wall_ms": run.wall_ms, "cpu_ms": run.cpu_ms, "rss_kib": run.rss_kib}
                   for run in runs[name]]
            for name in runs}


def section_shapes(ctx):
    """The six original shapes, with the floor and (with --baseline) the other build."""
    print(f"== shapes: the original six, {ctx.rounds} rounds ==")
    results = []
    for shape in ctx.args.shape_list:
        runs = ctx.measure_input(shape, MAX_POINTS, MAX_DISCS, ctx.rounds)
        if runs is None:
            continue
        results.append((shape, runs))
        check_shape(ctx.checks, shape, runs)
    print_table(results)
    ctx.results["shapes"] = {shape: runs_json(runs) for shape, runs in results}


def print_crowd_table(title, rows, first_column):
    """One line per input: disc-count's ns per integer, the ratio to the yardstick, memory,
    the report check, and the baseline build's figures where one is timed."""
    integers = integer_count(MAX_POINTS, MAX_DISCS)
    print(title)
    with_base = any(BASELINE in runs for _, runs in rows if runs)
    header = (f"{first_column:<18} {'dc ms':>8} {'yard ms':>8} {'dc ns/int':>9} {'dc/yard':>8} "
              f"{'1/x':>6} {'per round':>11} {'dc MiB':>7} {'report':>8}")
    if with_base:
        header += f" {'base ms':>8} {'base/yard':>9} {'base MiB':>8}"
    print(header)
    print("-" * len(header))
    for name, runs in rows:
        if runs is None:
            print(f"{name:<18} {'':>8} {'':>8} {'':>9} {'':>8} {'':>6} {'':>11} {'':>7} "
                  f"{'WRONG':>8}")
            continue
        dc, yard = median_ms(runs["disc-count"]), median_ms(runs["yardstick"])
        lo, hi = paired_range(runs, "disc-count", "yardstick")
        line = (f"{name:<18} {dc:>8.2f} {yard:>8.2f} {dc * 1e6 / integers:>9.2f} "
                f"{dc / yard:>8.3f} {yard / dc:>6.1f} {f'{lo:.2f}-{hi:.2f}':>11} "
                f"{peak_mib(runs['disc-count']):>7.2f} {'equal':>8}")
        if BASELINE in runs:
            base = median_ms(runs[BASELINE])
            line += f" {base:>8.2f} {base / yard:>9.3f} {peak_mib(runs[BASELINE]):>8.2f}"
        elif with_base:
            line += f" {'-':>8} {'-':>9} {'-':>8}"
        print(line)


def crowd_section(ctx, key, title, names, first_column):
    rows = []
    for name in names:
        runs = ctx.measure_input(name, MAX_POINTS, MAX_DISCS, ctx.family_rounds)
        rows.append((name, runs))
        if runs is not None:
            check_time_and_rss(ctx.checks, name, runs, aim_rss=False)
    print_crowd_table(title, rows, first_column)
    ctx.results[key] = {name: runs_json(runs) for name, runs in rows if runs}


def section_curve(ctx):
    """crowd-K for each K: K discs on every vertical line of the points' range, no band."""
    names = [f"crowd-{k}" for k in ctx.args.curve_list]
    crowd_section(ctx, "curve", f"\n== curve: K discs across every vertical line, no free "
                  f"horizontal line; {ctx.family_rounds} rounds ==", names, "input")


def section_families(ctx):
    """The shapes aimed at one heuristic each."""
    crowd_section(ctx, "families", f"\n== families: one heuristic each; {ctx.family_rounds} "
                  f"rounds ==", ctx.args.family_list, "family")


def scaling_series(ctx, name, scales, rounds):
    """disc-count alone on `name` at each size, the sizes alternating per round; the ns per
    integer against 1x checked for 10x and 30x. Inputs are generated once and removed after
    the series (at 30x they are about 200 MB each)."""
    sizes = []
    try:
        for factor, size in scales:
            points, discs = int(MAX_POINTS * factor), int(MAX_DISCS * factor)
            directory = os.path.join(ctx.base, f"scale-{name}-{points}")
            generate(ctx.gen, name, SEED, points, discs, directory)
            label = f"{name} x{size} ({points}/{discs})"
            ref = validate(ctx.runner, {k: v for k, v in ctx.binaries.items() if k != BASELINE},
                           directory, integer_count(points, discs), ctx.checks, label)
            sizes.append((size, points, discs, directory, ref))
        if any(ref is None for *_, ref in sizes):
            ctx.checks.note(f"scaling: {name} skipped, disc-count is wrong on one of its sizes")
            return {}
        walls = {size: [] for size, *_ in sizes}
        cpus = {size: [] for size, *_ in sizes}
        rss = {size: 0 for size, *_ in sizes}
        for r in range(rounds):
            for size, points, discs, directory, ref in sizes[r % len(sizes):] + sizes[:r % len(sizes)]:
                out = os.path.join(directory, "disc-count.timed.out")
                run = ctx.runner.run(ctx.binaries["disc-count"], directory, out)
                if run.exit != 0 or not filecmp.cmp(out, ref, shallow=False):
                    raise BenchError(f"scaling {name} x{size}: disc-count failed in round {r + 1}")
                walls[size].append(run.wall_ms)
                cpus[size].append(run.cpu_ms)
                rss[size] = max(rss[size], run.rss_kib)
    finally:
        if not ctx.args.keep:
            for *_, directory, _ in sizes:
                shutil.rmtree(directory, ignore_errors=True)

    print(f"\nscaling of disc-count on {name} (median over {rounds} rounds)")
    header = (f"{'size':>5} {'points':>9} {'discs':>9} {'integers':>10} {'wall ms':>9} "
              f"{'ns/integer':>10} {'cpu ns/int':>10} {'vs x1':>6} {'peak MiB':>9}")
    print(header)
    print("-" * len(header))
    per_int, cpu_per_int = {}, {}
    for size, points, discs, *_ in sizes:
        integers = integer_count(points, discs)
        per_int[size] = statistics.median(walls[size]) * 1e6 / integers
        cpu_per_int[size] = statistics.median(cpus[size]) * 1e6 / integers
    for size, points, discs, *_ in sizes:
        print(f"{'x' + size:>5} {points:>9} {discs:>9} {integer_count(points, discs):>10} "
              f"{statistics.median(walls[size]):>9.2f} {per_int[size]:>10.2f} "
              f"{cpu_per_int[size]:>10.2f} {per_int[size] / per_int['1']:>6.3f} "
              f"{rss[size] / 1024:>9.2f}")
    for size, limit in MUST_SCALING_RATIO.items():
        if size in per_int:
            ratio = per_int[size] / per_int["1"]
            ctx.checks.add("must", ratio <= limit,
                           f"scaling {name}: ns per integer at x{size} / at x1 = {ratio:.3f} "
                           f"<= {limit}")
    return {size: {"points": points, "discs": discs, "wall_ms": walls[size],
                   "cpu_ms": cpus[size], "ns_per_integer": per_int[size],
                   "cpu_ns_per_integer": cpu_per_int[size], "peak_kib": rss[size]}
            for size, points, discs, *_ in sizes}


def section_scaling(ctx):
    """The grid series (1/10, 1, 10) and the worst-growing families' (1/10, 1, 10, 30)."""
    def wanted(scales):
        return [s for s in scales if not (ctx.quick and s[0] > 1)]

    print("\n== scaling ==")
    series = {SCALING_SHAPE: scaling_series(ctx, SCALING_SHAPE, wanted(SCALES), ctx.rounds)}
    family_scales = [s for s in FAMILY_SCALES if s[1] in ctx.args.scale_list or s[1] == "1"]
    for name in ctx.args.scaling_family_list:
        series[name] = scaling_series(ctx, name, wanted(family_scales), ctx.family_rounds)
    if ctx.quick:
        ctx.checks.note("scaling: the x10 and x30 sizes are skipped with --quick")
    ctx.results["scaling"] = series


# What the overlap check may cost of disc-count's whole run on a valid input (must, aim).
MUST_CHECK_FRACTION = 0.05
AIM_CHECK_FRACTION = 0.02
UNCHECKED = "disc-count-unchecked"


def section_check(ctx):
    """What the overlap check costs: disc-count against its twin without the check
    (disc-count-unchecked, the same build with the check switched off inside), in alternating
    rounds on every shape and family. Both must print the same report, and disc-count nothing
    on standard error (the inputs are valid)."""
    unchecked = find_binary(ctx.args.build, UNCHECKED)
    if not unchecked:
        ctx.checks.note(f"check: {UNCHECKED} is not built in {ctx.args.build}; not measured")
        return
    rounds = ctx.family_rounds
    print(f"\n== check: the overlap check's cost, {rounds} rounds ==")
    print("median wall ms over the rounds; cost = (disc-count - unchecked) / disc-count, from")
    print("the medians; per round: the median of each round's own difference, in ms")
    header = (f"{'input':<18} {'dc ms':>8} {'unchecked':>9} {'cost ms':>8} {'cost':>7} "
              f"{'per round':>9} {'dc MiB':>7} {'unch MiB':>8}")
    print(header)
    print("-" * len(header))
    binaries = {"disc-count": ctx.binaries["disc-count"], UNCHECKED: unchecked}
    results = {}
    for name in ctx.args.shape_list + ctx.args.family_list:
        directory = os.path.join(ctx.base, "check-" + name)
        generate(ctx.gen, name, SEED, MAX_POINTS, MAX_DISCS, directory)
        try:
            ref = os.path.join(directory, "unchecked.out")
            plain = ctx.runner.run(unchecked, directory, ref)
            out = os.path.join(directory, "checked.out")
            checked = ctx.runner.run(ctx.binaries["disc-count"], directory, out)
            same = (plain.exit == 0 and checked.exit == 0
                    and filecmp.cmp(out, ref, shallow=False))
            ctx.checks.add("must", same and not checked.stderr,
                           f"check {name}: the report as without the check and nothing on "
                           f"standard error" + (f" (got {checked.stderr[:120]!r})"
                                                if checked.stderr else ""))
            if not same:
                continue
            runs = {k: [] for k in binaries}
            for r in range(rounds):
                order = list(binaries) if r % 2 == 0 else list(reversed(binaries))
                for key in order:
                    run = ctx.runner.run(binaries[key], directory,
                                         os.path.join(directory, key + ".timed.out"))
                    if run.exit != 0:
                        raise BenchError(f"check {name}: {key} exited {run.exit}")
                    runs[key].append(run)
        finally:
            if not ctx.args.keep:
                shutil.rmtree(directory, ignore_errors=True)
        dc, plain_ms = median_ms(runs["disc-count"]), median_ms(runs[UNCHECKED])
        cost = dc - plain_ms
        paired = statistics.median(a.wall_ms - b.wall_ms
                                   for a, b in zip(runs["disc-count"], runs[UNCHECKED]))
        print(f"{name:<18} {dc:>8.2f} {plain_ms:>9.2f} {cost:>8.2f} {100 * cost / dc:>6.1f}% "
              f"{paired:>9.2f} {peak_mib(runs['disc-count']):>7.2f} "
              f"{peak_mib(runs[UNCHECKED]):>8.2f}")
        for level, fraction in (("must", MUST_CHECK_FRACTION), ("aim", AIM_CHECK_FRACTION)):
            ctx.checks.add(level, cost <= fraction * dc,
                           f"check {name}: the overlap check costs {cost:.2f} ms <= "
                           f"{100 * fraction:.0f} % of disc-count's {dc:.2f} ms")
        results[name] = runs_json(runs)
    ctx.results["check"] = results


# The benchmark's sections, in the order they run: (name, function of a Context). A new
# section is one function and one entry here.
def section_layouts(ctx):
    """The grid input in other layouts of the format (bench/layouts.py)."""
    import layouts
    ctx.results["layouts"] = layouts.run_layouts(ctx.args.build, ctx.runner, ctx.base,
                                                 ctx.rounds, ctx.checks)


SECTIONS = [
    ("shapes", section_shapes),
    ("curve", section_curve),
    ("families", section_families),
    ("scaling", section_scaling),
    ("layouts", section_layouts),
    ("check", section_check),
]


def write_json(path, ctx, pinned):
    data = {
        "seed": SEED, "rounds": ctx.rounds, "family_rounds": ctx.family_rounds,
        "pinned_cpu": pinned, "points": MAX_POINTS, "discs": MAX_DISCS,
        "sections": ctx.results,
        # The keys of earlier versions, for scripts that read them.
        "shapes": ctx.results.get("shapes", {}),
        "scaling": {"shape": SCALING_SHAPE,
                    "sizes": ctx.results.get("scaling", {}).get(SCALING_SHAPE, {})},
        "targets": ctx.checks.lines,
        "must_failed": ctx.checks.must_failed,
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


def split_list(text):
    return [item for item in text.split(",") if item] if text else []


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build/bench", help="CMake build folder")
    parser.add_argument("--rounds", type=int, default=None,
                        help="timed rounds per input of the six shapes and of the grid series "
                             "(default 15, 3 with --quick)")
    parser.add_argument("--family-rounds", type=int, default=None,
                        help="timed rounds per curve point, family and family series "
                             "(default 11, 3 with --quick)")
    parser.add_argument("--quick", action="store_true",
                        help="fewer rounds and no 10x or 30x inputs")
    parser.add_argument("--sections", default=",".join(name for name, _ in SECTIONS),
                        help="comma-separated sections to run, of: "
                             + ", ".join(name for name, _ in SECTIONS))
    parser.add_argument("--no-fail", action="store_true",
                        help="report failed targets but exit 0")
    parser.add_argument("--shapes", default=None,
                        help="comma-separated shapes for the shapes section (default the "
                             "original six; any name disc-count-gen takes)")
    parser.add_argument("--curve", default=None,
                        help="comma-separated K values of the curve (default "
                             + ",".join(map(str, CURVE)) + ")")
    parser.add_argument("--families", default=None,
                        help="comma-separated families (default " + ",".join(FAMILIES) + ")")
    parser.add_argument("--scaling-families", default=None,
                        help="comma-separated families for the scaling series (default "
                             + ",".join(SCALING_FAMILIES) + "; 'none' for the grid series "
                             "alone)")
    parser.add_argument("--scales", default=None,
                        help="comma-separated sizes of the family series, of 1/10,1,2.6,2.7,10,30 "
                             "(default all; 1/10,1 with --quick); 1 is always timed")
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
    # still take well under a minute. The curve and the families have many more inputs, each
    # round of them dominated by the yardstick's 60-200 ms: with 11 rounds the whole of
    # `make bench` takes about two minutes here (the 30x inputs' yardstick runs included).
    if args.rounds is None:
        args.rounds = 3 if args.quick else 15
    if args.family_rounds is None:
        args.family_rounds = 3 if args.quick else 11
    if args.rounds < 1 or args.family_rounds < 1:
        parser.error("--rounds and --family-rounds must be at least 1")
    if args.rounds < 7 and not args.quick:
        print(f"run.py: note: {args.rounds} rounds; 7 or more make the medians worth comparing",
              file=sys.stderr)
    sections = split_list(args.sections)
    known = dict(SECTIONS)
    unknown = [s for s in sections if s not in known]
    if unknown or not sections:
        parser.error(f"unknown sections {unknown}; there are {list(known)}")
    try:
        args.curve_list = [int(k) for k in split_list(args.curve)] if args.curve else CURVE
    except ValueError:
        parser.error("--curve takes comma-separated integers")
    args.shape_list = split_list(args.shapes) if args.shapes else SHAPES
    args.family_list = split_list(args.families) if args.families else FAMILIES
    scale_names = [name for _, name in FAMILY_SCALES]
    args.scale_list = split_list(args.scales) if args.scales else scale_names
    if any(name not in scale_names for name in args.scale_list):
        parser.error(f"--scales takes names of {scale_names}")
    args.scaling_family_list = ([] if args.scaling_families == "none" else
                                split_list(args.scaling_families) if args.scaling_families
                                else SCALING_FAMILIES)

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

    # Every name is checked with the generator before anything is timed.
    listed = subprocess.run([gen, "--list"], capture_output=True, text=True)
    if listed.returncode != 0:
        print(f"run.py: disc-count-gen --list failed: {listed.stderr.strip()}", file=sys.stderr)
        return 2
    names = (args.shape_list + [f"crowd-{k}" for k in args.curve_list] + args.family_list
             + args.scaling_family_list)
    bad = [n for n in names
           if subprocess.run([gen, n, "1", "0", "0"], capture_output=True).returncode != 0]
    if bad:
        print(f"run.py: disc-count-gen does not know {bad}; it has {listed.stdout.split()} "
              f"(see disc-count-gen --help)", file=sys.stderr)
        return 2

    base = tempfile.mkdtemp(prefix="disc-count-bench-")
    checks = Checks()
    ctx = Context(args, runner, binaries, gen, base, checks)
    started = time.monotonic()
    try:
        pinned = None if args.no_pin else pin_to_one_cpu()
        describe_machine(pinned)
        print(f"inputs: {MAX_POINTS} points, {MAX_DISCS} discs at 1x, seed {SEED}; sections "
              f"{', '.join(sections)}; in {base}\n")
        for name in sections:
            known[name](ctx)
        load = os.getloadavg()
        print(f"\nload average at the end: {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}; "
              f"{time.monotonic() - started:.0f} s in all")
        print("\ntargets")
        for line in checks.lines:
            print(line)
        fails = [line for line in checks.lines if line.startswith("FAIL")]
        print(f"{len(fails)} of {sum(1 for l in checks.lines if not l.startswith('SKIP'))} "
              f"target lines fail ({sum(1 for l in fails if ' must ' in l)} must)")
        if args.json:
            write_json(args.json, ctx, pinned)
    except BenchError as e:
        print(f"run.py: {e}", file=sys.stderr)
        return 2
    finally:
        if args.keep:
            print(f"kept {base}")
        else:
            shutil.rmtree(base, ignore_errors=True)
    return exit_status(checks, args.no_fail)


if __name__ == "__main__":
    sys.exit(main())
