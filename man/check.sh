#!/usr/bin/env bash
# Checks the manual page: groff must format it without a single warning (-ww), man must
# render it, and its example diagnostics must be the README's, line for line.
#
#   bash man/check.sh
#
# groff and man come from Debian's groff-base and man-db (.ci/run installs them when missing
# and run as root); without them the check is skipped with a message.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
page=$repo/man/disc-count.1

if ! command -v groff >/dev/null 2>&1 || ! command -v man >/dev/null 2>&1; then
    echo "skipping the manual page check: groff and man are needed (apt-get install" \
        "groff-base man-db)"
    exit 0
fi

warnings=$(groff -man -ww -z "$page" 2>&1)
if [[ -n $warnings ]]; then
    echo "man: groff warns about $page:" >&2
    echo "$warnings" >&2
    exit 1
fi
MANWIDTH=80 man -l "$page" >/dev/null

# Every example diagnostic, as a reader sees it, against the README's.
from_page=$(groff -man -Tascii -P-cbou "$page" 2>/dev/null | grep -o 'disc-count: file\.in[:a-z0-9].*' |
    grep -v 'LINE' | sed 's/ *$//' | sort)
from_readme=$(grep -o '`disc-count: file\.in[^`]*`' "$repo/README.md" | tr -d '`' | grep -v 'LINE' | sort)
if [[ $from_page != "$from_readme" ]]; then
    echo "man: the page's diagnostics differ from the README's (< page, > README):" >&2
    diff <(echo "$from_page") <(echo "$from_readme") >&2 || true
    exit 1
fi
echo "man: $page formats without warnings; its $(echo "$from_page" | wc -l) diagnostics are the README's"
