#!/usr/bin/env bash
# Builds the libFuzzer harnesses (fuzz/) with clang and runs each for
# FUZZ_SECONDS (default 25) from its seed corpus in fuzz/corpus/<name>/, all at
# once. The committed corpus is only read: what a run finds stays in
# build/fuzz/work/, and a crash's input in build/fuzz/artifacts/.
#   scripts/fuzz.sh [name...]     (default: script recording options settings rollback)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-25}
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(script recording options settings rollback)
out=build/fuzz
CXX=clang++ cmake -S fuzz -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" -j "$(nproc)" --target "${names[@]/#/fuzz_}"
mkdir -p "$out/artifacts"
pids=()
for n in "${names[@]}"; do
    rm -rf "$out/work/$n"
    mkdir -p "$out/work/$n"
    # Leaks are looked for by the sanitizer builds; here only crashes and
    # broken promises count, within a memory limit.
    ASAN_OPTIONS=detect_leaks=0 "$out/fuzz_$n" -max_total_time="$seconds" -rss_limit_mb=1024 \
        -max_len=65536 -timeout=10 -print_final_stats=1 -artifact_prefix="$out/artifacts/$n-" \
        "$out/work/$n" "fuzz/corpus/$n" >"$out/$n.log" 2>&1 &
    pids+=($!)
done
failed=0
for i in "${!names[@]}"; do
    if wait "${pids[$i]}"; then
        echo "fuzz ${names[$i]}: $(grep -E '^stat::number_of_executed_units' "$out/${names[$i]}.log" |
            awk '{print $2}') runs, no fault"
    else
        echo "fuzz ${names[$i]}: FAILED (its input in $out/artifacts/, its log below)"
        tail -n 40 "$out/${names[$i]}.log"
        failed=1
    fi
done
exit $failed
