#!/usr/bin/env bash
# Installs disc-count from BUILD_DIR (a configured build of this repository) into a temporary
# prefix, then builds and runs tests/consumer against that prefix through find_package, and
# again from the sources through add_subdirectory. Exits non-zero if any step fails.
#
#   bash tests/consumer/run.sh BUILD_DIR
set -euo pipefail

if [[ $# -ne 1 ]]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs=${JOBS:-2}

cmake --build "$build" -j "$jobs"
cmake --install "$build" --prefix "$work/prefix"
echo "== installed files"
(cd "$work/prefix" && find . -type f | sort)
if [[ -n $(find "$work/prefix/include" -type f ! -path '*/disc_count/disc_count.hpp') ]]; then
    echo "consumer: more than the public header was installed" >&2
    exit 1
fi

echo "== consumer through find_package"
cmake -S "$repo/tests/consumer" -B "$work/installed" -DCMAKE_PREFIX_PATH="$work/prefix"
cmake --build "$work/installed" -j "$jobs"
"$work/installed/consumer"

echo "== consumer through add_subdirectory"
cmake -S "$repo/tests/consumer" -B "$work/embedded" -DDISC_COUNT_SOURCE_DIR="$repo"
cmake --build "$work/embedded" -j "$jobs"
"$work/embedded/consumer"
echo "consumer: both builds passed"
