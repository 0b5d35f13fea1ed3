#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into BUILD_DIR and runs each for SECONDS from a
# scratch copy of its seed corpus (the repository's corpus is never written to). On a failure
# the offending input is printed (path, base64 and hex dump) and the script exits non-zero.
#
#   bash fuzz/run.sh BUILD_DIR SECONDS
#
# Environment: FUZZ_FORK=N runs each target with -fork=N (default: one process);
# FUZZ_WORK=DIR keeps the scratch corpora and artifacts in DIR (default: a temporary folder,
# removed at the end); FUZZ_TARGETS="reader_fuzz sweep_fuzz overlap_fuzz" picks the targets;
# FUZZ_ARGS adds libFuzzer flags.
set -euo pipefail

if [[ $# -ne 2 ]]; then
    echo "usage: $0 BUILD_DIR SECONDS" >&2
    exit 2
fi
build_dir=$1
seconds=$2
repo=$(cd "$(dirname "$0")/.." && pwd)
cxx=${FUZZ_CXX:-clang++}

# True when $cxx can build and link a libFuzzer program with the sanitizers.
have_libfuzzer() {
    command -v "$cxx" >/dev/null 2>&1 || return 1
    local probe
    probe=$(mktemp -d)
    printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
        'extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }' \
        >"$probe/probe.cpp"
    local status=0
    "$cxx" -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" \
        >/dev/null 2>&1 || status=1
    rm -rf "$probe"
    return $status
}

if ! have_libfuzzer; then
    if [[ ${CI:-} == true && $(id -u) -eq 0 ]]; then
        echo "fuzz: clang or its libFuzzer runtime is missing; installing them"
        { apt-get update && apt-get install -y clang libclang-rt-14-dev; } || true
    fi
    if ! have_libfuzzer; then
        echo "skipping fuzz: $cxx cannot build with -fsanitize=fuzzer (install clang and" \
            "libclang-rt-14-dev)"
        exit 0
    fi
fi

cmake -S "$repo" -B "$build_dir" -DCMAKE_CXX_COMPILER="$cxx" -DDISC_COUNT_FUZZ=ON \
    -DBUILD_TESTING=OFF -DDISC_COUNT_BENCHMARKS=OFF -DDISC_COUNT_TOOLS=OFF \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O2 -g" -DDISC_COUNT_WERROR=ON
targets=${FUZZ_TARGETS:-reader_fuzz sweep_fuzz overlap_fuzz}
# shellcheck disable=SC2086
cmake --build "$build_dir" -j "$(nproc 2>/dev/null || echo 2)" --target $targets

if [[ -n ${FUZZ_WORK:-} ]]; then
    work=$FUZZ_WORK
    mkdir -p "$work"
else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi

# Prints every artifact libFuzzer left in $1 so that the log alone can reproduce it.
show_artifacts() {
    local dir=$1 found=1 f
    for f in "$dir"/crash-* "$dir"/leak-* "$dir"/timeout-* "$dir"/oom-* "$dir"/slow-unit-*; do
        [[ -e $f ]] || continue
        found=0
        echo "== failing input: $f ($(wc -c <"$f") bytes)"
        echo "-- base64:"
        base64 -w 76 "$f" | head -n 200
        echo "-- hex:"
        od -A x -t x1z -v "$f" | head -n 200
    done
    return $found
}

failed=()
for target in $targets; do
    name=${target%_fuzz}
    corpus=$work/$name/corpus
    artifacts=$work/$name/artifacts
    mkdir -p "$corpus" "$artifacts"
    cp -n "$repo/fuzz/corpus/$name"/* "$corpus"/ 2>/dev/null || true
    args=(-max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=10
        -print_final_stats=1 -artifact_prefix="$artifacts/")
    if [[ $name == reader ]]; then
        args+=(-dict="$repo/fuzz/reader.dict" -max_len=8192)
    else
        args+=(-max_len=2048)
    fi
    if [[ -n ${FUZZ_FORK:-} ]]; then
        args+=(-fork="$FUZZ_FORK")
    fi
    # shellcheck disable=SC2206
    extra=(${FUZZ_ARGS:-})
    echo "== $target for ${seconds}s (corpus $corpus)"
    status=0
    "$build_dir/fuzz/$target" "${args[@]}" "${extra[@]}" "$corpus" || status=$?
    if [[ $status -ne 0 ]] || show_artifacts "$artifacts" >/dev/null; then
        echo "== $target FAILED (exit status $status)"
        show_artifacts "$artifacts" || echo "(no artifact was written)"
        failed+=("$target")
    else
        echo "== $target passed"
    fi
done

if [[ ${#failed[@]} -ne 0 ]]; then
    echo "fuzz: failing targets: ${failed[*]}"
    exit 1
fi
echo "fuzz: all targets passed"
