#!/usr/bin/env python3
"""disc-count on the largest grid input laid out every way the input format allows.

The grid input of bench/run.py (200,000 points, 100,000 discs, its seed) is rewritten by
disc-count-relayout into each layout: plain, leading zeros up to 30 digits, '+' signs, runs of
1 to 100 white-space bytes, CRLF, one number per line, everything on one line. For each it
prints
  * read ns/byte: readInput alone on the layout's bytes, in memory, with the kernel the program
    chooses on this processor (reader_bench's BM_ReadLayout, median of its repetitions), and
    that time per byte against the plain layout's;
  * disc-count's, the yardstick's and the floor's median wall time over alternating rounds
    (each report checked against the yardstick's), and disc-count's ratio to the yardstick.
Targets, per layout: read time per byte at most 1.5 times the plain layout's (must); disc-count
at most 1/8 of the yardstick's time (must) and 1/10 (aim).

With --kernel NAME every figure is taken with that kernel instead (DISC_COUNT_KERNEL=NAME for
disc-count), e.g. --kernel avx2 for what a processor with AVX2 but not AVX-512 gets, and
--kernel portable for one with neither.

Usage: python3 bench/layouts.py --build build/bench [--rounds 7] [--kernel NAME] [--no-fail]
                                [--no-pin]
bench/run.py calls run_layouts() after its own sections.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run  # noqa: E402  (the runner, the generator call and the PASS/FAIL lines)

SHAPE = "grid"
MUST_READ_RATIO = 1.5
MUST_TIME_FRACTION = 1 / 8
AIM_TIME_FRACTION = 1 / 10
READ_REPETITIONS = 9


def read_times(reader_bench, kernel):
    """ns per byte of readInput on each layout with `kernel`, from reader_bench's JSON."""
    out = subprocess.run(
        [reader_bench, f"--benchmark_filter=BM_ReadLayout/.*/{kernel}$",
         f"--benchmark_repetitions={READ_REPETITIONS}", "--benchmark_report_aggregates_only=true",
         "--benchmark_format=json"], capture_output=True, text=True)
    if out.returncode != 0:
        raise run.BenchError(f"reader_bench failed ({out.returncode}): {out.stderr.strip()}")
    times = {}
    for b in json.loads(out.stdout)["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        layout = b["run_name"].split("/")[1]
        times[layout] = 1e9 / b["bytes_per_second"]
    return times


def chosen_kernel(reader_bench):
    """The kernel readInput takes on this processor (BM_ReadInput's label)."""
    out = subprocess.run([reader_bench, "--benchmark_filter=BM_ReadInput/3125$",
                          "--benchmark_min_time=0.01", "--benchmark_format=json"],
                         capture_output=True, text=True)
    if out.returncode != 0:
        raise run.BenchError(f"reader_bench failed ({out.returncode}): {out.stderr.strip()}")
    return json.loads(out.stdout)["benchmarks"][0]["label"]


def run_layouts(build, runner, base, rounds, checks, kernel=None):
    """Times every layout and adds its PASS/FAIL lines to `checks`; prints the table."""
    gen = run.find_binary(build, "disc-count-gen")
    relayout = run.find_binary(build, "disc-count-relayout")
    reader_bench = run.find_binary(build, "reader_bench")
    binaries = {name: run.find_binary(build, name) for name in run.PROGRAMS}
    missing = [n for n, p in [("disc-count-gen", gen), ("disc-count-relayout", relayout),
                              ("reader_bench", reader_bench)] + list(binaries.items()) if not p]
    if missing:
        checks.note(f"layouts: skipped, not built: {', '.join(missing)}")
        return {}
    layouts = subprocess.run([relayout, "--list"], capture_output=True, text=True,
                             check=True).stdout.split()
    plain_dir = os.path.join(base, "layout-source")
    source = run.generate(gen, SHAPE, run.SEED, run.MAX_POINTS, run.MAX_DISCS, plain_dir)
    kernel = kernel or os.environ.get("DISC_COUNT_KERNEL") or chosen_kernel(reader_bench)
    read_ns = read_times(reader_bench, kernel)
    expected = run.integer_count(run.MAX_POINTS, run.MAX_DISCS)
    results = {}
    for layout in layouts:
        directory = os.path.join(base, f"layout-{layout}")
        os.makedirs(directory, exist_ok=True)
        path = os.path.join(directory, "file.in")
        with open(source, "rb") as src, open(path, "wb") as dst:
            subprocess.run([relayout, layout, str(run.SEED)], stdin=src, stdout=dst, check=True)
        label = f"layout {layout}"
        ref = run.validate(runner, binaries, directory, expected, checks, label)
        if ref is None:
            continue
        runs = run.timed_rounds(runner, binaries, directory, ref, rounds, label)
        results[layout] = {"bytes": os.path.getsize(path), "runs": runs}

    print(f"\nlayouts of the {SHAPE} input ({run.MAX_POINTS} points, {run.MAX_DISCS} discs); "
          f"read: readInput in memory with the {kernel} kernel, median of {READ_REPETITIONS}; "
          f"wall: median over {rounds} rounds")
    header = (f"{'layout':<10} {'MB':>6} {'read ms':>8} {'ns/byte':>8} {'vs plain':>8} "
              f"{'disc-count':>10} {'yardstick':>10} {'floor':>8} {'dc/yard':>8}")
    print(header)
    print("-" * len(header))
    plain = read_ns.get("plain")
    for layout, r in results.items():
        dc = run.median_ms(r["runs"]["disc-count"])
        yard = run.median_ms(r["runs"]["yardstick"])
        floor = run.median_ms(r["runs"]["floor"])
        ns = read_ns.get(layout)
        ratio = ns / plain if ns and plain else float("nan")
        print(f"{layout:<10} {r['bytes'] / 1e6:>6.1f} {ns * r['bytes'] / 1e6:>8.2f} {ns:>8.3f} "
              f"{ratio:>8.2f} {dc:>10.2f} {yard:>10.2f} {floor:>8.2f} {dc / yard:>8.3f}")
        r.update(read_ns_per_byte=ns, read_vs_plain=ratio, dc_ms=dc, yard_ms=yard,
                 floor_ms=floor)
    for layout, r in results.items():
        checks.add("must", r["read_vs_plain"] <= MUST_READ_RATIO,
                   f"layout {layout}: read {r['read_ns_per_byte']:.3f} ns/byte <= "
                   f"{MUST_READ_RATIO} x plain's (ratio {r['read_vs_plain']:.2f})")
        for level, fraction, denom in (("must", MUST_TIME_FRACTION, 8),
                                       ("aim", AIM_TIME_FRACTION, 10)):
            checks.add(level, r["dc_ms"] <= r["yard_ms"] * fraction,
                       f"layout {layout}: disc-count {r['dc_ms']:.2f} ms <= yardstick/{denom} = "
                       f"{r['yard_ms'] * fraction:.2f} ms (ratio 1/{r['yard_ms'] / r['dc_ms']:.1f})")
    return {layout: {k: v for k, v in r.items() if k != "runs"} for layout, r in results.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build/bench", help="CMake build folder")
    parser.add_argument("--rounds", type=int, default=7, help="timed rounds per layout")
    parser.add_argument("--no-fail", action="store_true", help="report failed targets, exit 0")
    parser.add_argument("--no-pin", action="store_true", help="do not pin the runs to one CPU")
    parser.add_argument("--kernel", help="the reader kernel to force (DISC_COUNT_KERNEL)")
    args = parser.parse_args()
    if args.kernel:
        os.environ["DISC_COUNT_KERNEL"] = args.kernel
    runner = run.Runner(run.find_binary(args.build, "measure"))
    checks = run.Checks()
    base = tempfile.mkdtemp(prefix="disc-count-layouts-")
    try:
        pinned = None if args.no_pin else run.pin_to_one_cpu()
        run.describe_machine(pinned)
        run_layouts(args.build, runner, base, args.rounds, checks, args.kernel)
    except (run.BenchError, subprocess.CalledProcessError) as e:
        print(f"layouts.py: {e}", file=sys.stderr)
        return 2
    finally:
        shutil.rmtree(base, ignore_errors=True)
    print("\ntargets")
    for line in checks.lines:
        print(line)
    return run.exit_status(checks, args.no_fail)


if __name__ == "__main__":
    sys.exit(main())
