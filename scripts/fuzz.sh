#!/usr/bin/env bash
# Runs each fuzz target of a built fuzz tree for SECONDS and prints, a line a target, its runs,
# its time and its crashes (with their kinds); fails when any target crashed. A crash's input is
# kept under BUILD/crashes/<target>/: it belongs in tests/data/fuzz/<target>/ with its fix.
#   bash scripts/fuzz.sh BUILD SECONDS [SEED]
# A SEED other than 0 fixes the fuzzers' choices; the tests' run uses one, so that what it tries
# does not change from one run to the next but with the code.
# Each target goes on past a crash (libFuzzer's fork mode), so one known fault does not hide the
# others. What the targets found to cover more is kept in BUILD/corpus/<target>/ for the next run.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

build="${1:?usage: fuzz.sh BUILD SECONDS}"
seconds="${2:?usage: fuzz.sh BUILD SECONDS [SEED]}"
seed="${3:-0}"

# Above the largest shipped scene or template, so that every seed is read whole.
SCENE_MAX_LEN=131072
# The loader refuses nesting past its own limit; a large stack keeps a fault just under that
# limit from looking like a crash of its own under the sanitizers' bigger frames.
SCENE_STACK_KIB=1048576

# The seeds of each target, beside the files its earlier crashes left.
seeds_of() {
    case "$1" in
    scene) echo "scenes" ;;
    template) echo "scenes/templates" ;;
    command_line) echo "fuzz/seeds/command_line" ;;
    store) echo "fuzz/seeds/store" ;;
    esac
}

options_of() {
    case "$1" in
    scene | template) echo "-max_len=$SCENE_MAX_LEN -timeout=30" ;;
    *) echo "-timeout=10" ;;
    esac
}

# The store's every write waits for the disk: a folder in memory, where there is one, keeps the
# store fuzzer at its pace. The targets' own folders live under it and go with it.
if [[ -d /dev/shm && -w /dev/shm ]]; then
    scratch="$(mktemp -d /dev/shm/longshot-fuzz.XXXXXX)"
else
    mkdir -p "$build/tmp"
    scratch="$(mktemp -d "$build/tmp/longshot-fuzz.XXXXXX")"
fi
trap 'rm -rf "$scratch"' EXIT

run_target() {
    local target="$1"
    local binary="$build/fuzz/longshot_fuzz_$target"
    local corpus="$build/corpus/$target"
    local crashes="$build/crashes/$target"
    local log="$build/fuzz-$target.log"
    local regressions="tests/data/fuzz/$target"
    local dirs
    read -r -a dirs <<<"$(seeds_of "$target")"
    [[ -d "$regressions" ]] && dirs+=("$regressions")
    rm -rf "$crashes"
    mkdir -p "$corpus" "$crashes"
    # shellcheck disable=SC2046 # the options are words on purpose
    (
        [[ "$target" == scene || "$target" == template ]] && ulimit -s "$SCENE_STACK_KIB"
        TMPDIR="$scratch" exec "$binary" $(options_of "$target") \
            -fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 \
            -max_total_time="$seconds" -seed="$seed" -artifact_prefix="$crashes/" "$corpus" "${dirs[@]}"
    ) >"$log" 2>&1 || true
    summarize "$target" "$log" "$crashes"
}

# fuzz scene: 1234 runs in 20 s, 0 crashes
# The runs are those of the jobs finished when the time ran out (fork mode counts a job's runs
# as it ends); the time is the whole run's.
summarize() {
    local target="$1" log="$2" crashes="$3"
    local status ending runs=0 time=0
    status="$(grep -E '^#[0-9]+: cov:' "$log" | tail -n 1 || true)"
    [[ "$status" =~ ^#([0-9]+): ]] && runs="${BASH_REMATCH[1]}"
    ending="$(grep -E '^INFO: exiting: .* time: [0-9]+s' "$log" | tail -n 1 || true)"
    [[ "$ending" =~ time:\ ([0-9]+)s ]] && time="${BASH_REMATCH[1]}"
    local found kinds=""
    found="$(find "$crashes" -type f | wc -l)"
    local kind count
    for kind in crash leak oom timeout; do
        count="$(find "$crashes" -type f -name "$kind-*" | wc -l)"
        [[ "$count" -gt 0 ]] && kinds+="${kinds:+, }$count $kind"
    done
    echo "fuzz $target: $runs runs in $time s, $found crashes${kinds:+ ($kinds)}"
    if [[ "$runs" -eq 0 ]]; then
        echo "fuzz $target: did not run; see $log" >&2
        failed=1
    fi
    if [[ "$found" -gt 0 ]]; then
        find "$crashes" -type f | sed 's/^/  /'
        echo "  (the fuzzer's output is in $log)"
        failed=1
    fi
}

failed=0
for target in scene template command_line store; do
    run_target "$target"
done
exit "$failed"
