#!/usr/bin/env bash
# Installs the build into a prefix, moves the prefix elsewhere and plays stage 0 from the moved
# copy in another working directory: the installed game needs nothing of the build or the source
# tree. Then checks the desktop entry and the icons a desktop reads.
#   relocated-install.sh BUILD_DIR CMAKE APP_ID
set -euo pipefail

build="$1"
cmake="$2"
app_id="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() {
    echo "relocated-install: $*" >&2
    exit 1
}

"$cmake" --install "$build" --prefix "$work/installed/usr" >/dev/null
mv "$work/installed" "$work/moved"
prefix="$work/moved/usr"

for file in bin/longshot share/longshot/scene2.json share/longshot/templates/mission.json \
    "share/applications/$app_id.desktop"; do
    [[ -f "$prefix/$file" ]] || fail "nothing installed at $file"
done

# A PNG's width and height are the big-endian words at bytes 16 and 20.
png_size() {
    local words
    words="$(od -An -tx1 -j16 -N8 "$1" | tr -d ' \n')"
    echo "$((16#${words:0:8}))x$((16#${words:8:8}))"
}
for size in 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    [[ -f "$icon" ]] || fail "no icon at $icon"
    [[ "$(png_size "$icon")" == "${size}x${size}" ]] || fail "$icon is $(png_size "$icon")"
done

mkdir "$work/elsewhere"
cd "$work/elsewhere"
expected="result: ACCOMPLISHED detail=TARGET ELIMINATED stage=0 kills=1 coins=600 lives=5 hash="
out="$("$prefix/bin/longshot" --headless --stage 0 --autoplay win --data-dir "$work/data" 2>&1)" \
    || fail "the installed game failed: $out"
[[ "$out" == *"$expected"* ]] || fail "stage 0 from the moved prefix: $out"

# The scenes it played were the moved copy's: without stage 0's file it names that folder.
rm "$prefix/share/longshot/scene2.json"
if out="$("$prefix/bin/longshot" --headless --stage 0 --data-dir "$work/data" 2>&1)"; then
    fail "ran without stage 0's scene file: $out"
fi
[[ "$out" == *"no scene file $prefix/share/longshot/scene2.json"* ]] \
    || fail "did not look in the moved prefix: $out"

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/$app_id.desktop" \
        || fail "the desktop entry does not validate"
else
    echo "relocated-install: desktop-file-validate not found (desktop-file-utils):" \
        "the desktop entry was not validated"
fi
echo "relocated-install: ok"
