#!/usr/bin/env bash
# Runs every fuzz target of a LUMIVA_FUZZ build (one per fuzz/fuzz_*.cpp, as
# the Makefile builds them) for a time, a few at once.
#   scripts/fuzz.sh BUILD_DIR SECONDS [PARALLEL]
# Each target starts from its seed corpus (fuzz/seeds/<name> plus the repo's
# own documents and images that sources_of names) and keeps what it finds new in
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
# The generated assets: the build's own, or the plain build's it was set to take.
assets="$(sed -n 's/^LUMIVA_ASSETS_FROM:PATH=//p' "$build/CMakeCache.txt" 2>/dev/null || true)"
[ -n "$assets" ] || assets="$build/assets"

# The repo's own files a target starts from besides fuzz/seeds/<name>, by
# target; none for a target not named here.
sources_of() {
    case "$1" in
        fuzz_level_document) echo "$root/assets/levels/*.json $root/tests/data/levels/*.json" ;;
        fuzz_atlas_xml) echo "$assets/atlas*.xml" ;;
        fuzz_font_xml) echo "$assets/gothic.xml" ;;
        fuzz_png) echo "$root/tests/data/platform/*.png $root/bench/data/*.png" ;;
        *) echo "" ;;
    esac
}
seed() {  # target
    local target="$1"
    local corpus="$here/corpus/$target"
    rm -rf "$here/findings/$target"
    mkdir -p "$corpus" "$here/findings/$target"
    [ -d "$root/fuzz/seeds/${target#fuzz_}" ] && cp -n "$root/fuzz/seeds/${target#fuzz_}"/* "$corpus/" 2>/dev/null || true
    for f in $(sources_of "$target"); do [ -f "$f" ] && cp -n "$f" "$corpus/" || true; done
}

# Every target the Makefile builds: one per fuzz/fuzz_*.cpp.
targets=()
for source in "$root"/fuzz/fuzz_*.cpp; do
    [ -f "$source" ] || continue
    name="$(basename "$source" .cpp)"
    targets+=("$name")
done
[ "${#targets[@]}" -gt 0 ] || { echo "fuzz: no fuzz/fuzz_*.cpp in $root" >&2; exit 1; }
for target in "${targets[@]}"; do seed "$target"; done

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
