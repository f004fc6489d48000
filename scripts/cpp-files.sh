#!/usr/bin/env bash
# Prints the project's C++ files (.h and .cpp), one a line, from the top of the tree: the files
# git knows of, new ones included, or every such file outside build/ when this is no git checkout.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp' |
        while IFS= read -r file; do
            # A file deleted but not yet committed is still listed.
            [[ -f "$file" ]] && echo "$file"
        done
else
    find . \( -path ./build -o -path './build*' -o -path ./.git \) -prune -o -type f \
        \( -name '*.h' -o -name '*.cpp' \) -print | sed 's|^\./||' | sort
fi
