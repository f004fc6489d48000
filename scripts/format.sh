#!/usr/bin/env bash
# Formats every C++ file with the committed .clang-format; with --check, changes nothing and
# fails naming each file that is not formatted.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

CLANG_FORMAT="${CLANG_FORMAT:-clang-format}"
if ! command -v "$CLANG_FORMAT" >/dev/null 2>&1; then
    echo "format: $CLANG_FORMAT not found; scripts/install-deps.sh installs it" >&2
    exit 1
fi

mapfile -t files < <(bash scripts/cpp-files.sh)

if [[ "${1:-}" != --check ]]; then
    "$CLANG_FORMAT" -i -- "${files[@]}"
    echo "format: formatted ${#files[@]} files"
    exit 0
fi

# One run over all files; each fault comes out as "file:line:column: error: ...".
if ! faults="$("$CLANG_FORMAT" --dry-run -Werror -- "${files[@]}" 2>&1)"; then
    echo "$faults" | grep -E '^[^ :]+:[0-9]+:[0-9]+: (error|warning):' |
        awk -F: '!seen[$1]++ { print "check-format: " $1 ":" $2 ": not formatted" }' >&2
    echo "check-format: run make format to fix ($("$CLANG_FORMAT" --version))" >&2
    exit 1
fi
echo "check-format: all ${#files[@]} files are formatted"
