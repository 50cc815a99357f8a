#!/usr/bin/env bash
# Takes the display away from a real game window and reports how the game
# ended: a manual check on a private Xvfb (needs the package xdotool, which
# the build and CI do not; xvfb is in scripts/packages.txt). The tests with
# the label window_system check the same in CI, without xdotool.
#
#   scripts/display-loss-check.sh [BUILD_DIR] [RUNS] [DISPLAY_NUMBER] [WAYS]
#
# Each run starts a fresh X server and the game with a HOME of its own whose
# record is written out in another layout than the game writes, waits until
# the window has been up for 5 s, then takes the display away one way:
#   close   another program destroys the window (xdotool windowclose)
#   client  the server drops the game's connection (xdotool windowkill)
#   server  the X server ends (SIGTERM)
# and prints the exit code, whether the exit save rewrote the record, and
# the game's "lumiva: ..." lines. WAYS: some of "close client server" (all). Expected: exit 1, "rewritten", and
# "lumiva: the display was lost: ...".
set -uo pipefail
build="${1:-build}"
runs="${2:-3}"
number="${3:-47}"
ways="${4:-close client server}"
game="$(cd "$build" && pwd)/lumiva"
[ -x "$game" ] || { echo "no game at $game" >&2; exit 2; }
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "$tool is needed (packages xvfb, xdotool)" >&2; exit 2; }
done
[ -e "/tmp/.X11-unix/X$number" ] && { echo "display :$number is in use" >&2; exit 2; }
work="$(mktemp -d)"
[ -n "${KEEP:-}" ] && echo "work: $work" || trap 'rm -rf "$work"' EXIT
failed=0

# The record the game writes at its first start, laid out with indentation.
seedRecord() {
    local home="$1"
    HOME="$home" XDG_DATA_HOME= "$game" --headless --frames 1 --data-dir "$home/seed" 2>/dev/null
    python3 -c 'import json,sys; print(json.dumps(json.load(open(sys.argv[1])), indent=1))' \
        "$home/seed/lumiva_1.json" >"$work/seed.json"
}

seedRecord "$work/first"
for way in $ways; do
    for run in $(seq 1 "$runs"); do
        dir="$work/$way-$run"
        records="$dir/home/.local/share/lumiva"
        mkdir -p "$records"
        cp "$work/seed.json" "$records/lumiva_1.json"
        Xvfb ":$number" -screen 0 1280x800x24 >/dev/null 2>&1 &
        server=$!
        for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$number" ] && break; sleep 0.1; done
        (ulimit -c unlimited; cd "$dir"; HOME="$dir/home" XDG_DATA_HOME= DISPLAY=":$number" SDL_AUDIODRIVER=dummy "$game" 2>"$dir/err.txt" >/dev/null
         echo $? >"$dir/rc") &
        window=$(DISPLAY=":$number" timeout 20 xdotool search --sync --name '^Lumiva$' | head -1)
        sleep 5
        case $way in
            close) DISPLAY=":$number" xdotool windowclose "$window" ;;
            client) DISPLAY=":$number" xdotool windowkill "$window" ;;
            server) kill "$server" ;;
        esac
        for _ in $(seq 300); do [ -s "$dir/rc" ] && break; sleep 0.1; done
        code=$(cat "$dir/rc" 2>/dev/null || echo "none")
        if cmp -s "$work/seed.json" "$records/lumiva_1.json"; then saved="unchanged"; else saved="rewritten"; fi
        echo "$way #$run: exit $code, record $saved"
        grep '^lumiva:' "$dir/err.txt" | sed 's/^/    /'
        [ "$code" = 1 ] && [ "$saved" = rewritten ] || failed=1
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
        for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$number" ] || break; sleep 0.1; done
    done
done
exit $failed
