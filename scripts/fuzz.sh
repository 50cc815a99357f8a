#!/usr/bin/env bash
# Runs every fuzz target of a LUMIVA_FUZZ build for a time, a few at once.
#   scripts/fuzz.sh BUILD_DIR SECONDS [PARALLEL]
# Each target starts from its seed corpus (fuzz/seeds/<name> plus the repo's
# own documents and images) and keeps what it finds new in
# BUILD_DIR/fuzz/corpus/<target>; crashes go to BUILD_DIR/fuzz/findings/<target>.
# Prints one line per target (executions, findings) and fails on any finding.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
seconds="$2"
parallel="${3:-$(nproc)}"
here="$build/fuzz"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

seed() {  # target, then source files or folders
    local target="$1"; shift
    local corpus="$here/corpus/$target"
    rm -rf "$here/findings/$target"
    mkdir -p "$corpus" "$here/findings/$target"
    [ -d "$root/fuzz/seeds/${target#fuzz_}" ] && cp -n "$root/fuzz/seeds/${target#fuzz_}"/* "$corpus/" 2>/dev/null || true
    for source in "$@"; do
        for f in $source; do [ -f "$f" ] && cp -n "$f" "$corpus/" || true; done
    done
}
seed fuzz_level_document "$root/assets/levels/*.json" "$root/tests/data/levels/*.json"
seed fuzz_save_record
seed fuzz_shader_text
seed fuzz_atlas_xml "$build/assets/atlas*.xml"
seed fuzz_font_xml "$build/assets/gothic.xml"
seed fuzz_atf_header
seed fuzz_png "$root/tests/data/platform/*.png" "$root/bench/data/*.png"

targets=(fuzz_level_document fuzz_save_record fuzz_shader_text fuzz_atlas_xml fuzz_font_xml fuzz_atf_header fuzz_png)
run() {
    local target="$1"
    "$here/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=65536 -print_final_stats=1 \
        -artifact_prefix="$here/findings/$target/" "$here/corpus/$target" >"$here/$target.log" 2>&1
}
pids=()
for target in "${targets[@]}"; do
    [ -x "$here/$target" ] || { echo "fuzz: $here/$target is missing (configure with -DLUMIVA_FUZZ=ON)" >&2; exit 1; }
    run "$target" & pids+=($!)
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do sleep 1; done
done
failed=0
for i in "${!targets[@]}"; do
    target="${targets[$i]}"
    status=0
    wait "${pids[$i]}" || status=$?
    runs="$(grep -Eo "stat::number_of_executed_units: *[0-9]+" "$here/$target.log" | tail -n 1 | grep -Eo "[0-9]+$" || echo 0)"
    findings="$(find "$here/findings/$target" -type f | wc -l)"
    echo "fuzz: $target: $runs executions in ${seconds} s, $findings findings (exit $status)"
    if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
        failed=1
        tail -n 40 "$here/$target.log" >&2
    fi
done
exit "$failed"
