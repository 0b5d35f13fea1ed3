#!/usr/bin/env bash
# Checks the Debian packages that `make package` left in DIR: lists each one's contents
# (dpkg-deb -c), checks that disc-count holds the program and its manual page and
# disc-count-dev the header, the library and the CMake package, then unpacks both into a
# scratch root and, from there, runs the program on the bundled example, renders the manual
# page, and builds and runs tests/consumer against the unpacked CMake package.
#
#   bash tests/package/check.sh DIR
set -euo pipefail

if [[ $# -ne 1 ]]; then
    echo "usage: $0 DIR" >&2
    exit 2
fi
repo=$(cd "$(dirname "$0")/../.." && pwd)
dir=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

program=$(ls "$dir"/disc-count_*.deb)
dev=$(ls "$dir"/disc-count-dev_*.deb)
for deb in "$program" "$dev"; do
    echo "== $(basename "$deb")"
    dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Architecture\|Depends\):/&/p'
    dpkg-deb -c "$deb"
done

# Each package holds what it must, and the program's package no development files.
expect() {
    local deb=$1 path listing
    shift
    listing=$(dpkg-deb -c "$deb")
    for path in "$@"; do
        if ! grep -q " \./$path\$" <<<"$listing"; then
            echo "package: $(basename "$deb") lacks $path" >&2
            exit 1
        fi
    done
}
expect "$program" usr/bin/disc-count usr/share/man/man1/disc-count.1
expect "$dev" usr/include/disc_count/disc_count.hpp \
    "usr/lib/.*libdisc_count\.a" "usr/lib/.*cmake/disc_count/disc_count-config\.cmake" \
    "usr/lib/.*cmake/disc_count/disc_count-config-version\.cmake"
if grep -q 'include/\|\.a$\|cmake/' <<<"$(dpkg-deb -c "$program")"; then
    echo "package: $(basename "$program") holds development files" >&2
    exit 1
fi

dpkg-deb -x "$program" "$root"
dpkg-deb -x "$dev" "$root"
echo "== the unpacked program on examples/smallest"
(cd "$repo/examples/smallest" && "$root/usr/bin/disc-count") | diff - "$repo/examples/smallest/expected.txt"
if command -v man >/dev/null 2>&1; then
    MANWIDTH=80 man -l "$root/usr/share/man/man1/disc-count.1" | head -n 8
else
    echo "(man is not installed: the unpacked manual page is not rendered)"
fi
echo "== tests/consumer against the unpacked disc-count-dev"
cmake -S "$repo/tests/consumer" -B "$root/consumer" -DCMAKE_PREFIX_PATH="$root/usr" >/dev/null
cmake --build "$root/consumer" -j "${JOBS:-2}" >/dev/null
"$root/consumer/consumer"
echo "package: both packages hold what they must, and work unpacked"
