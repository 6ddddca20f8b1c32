#!/bin/sh
# Start-up to the first drawn page and idle CPU of the program itself on the
# example piece, under a virtual X server, pinned to one core:
#   tools/measure_idle.sh [build folder, default build/release] [core, default 2]
# Prints the start-up time (wall and CPU, from the program at its first
# drawn page), the threads then, the idle CPU of all threads read from
# /proc over 30 s (VORN_IDLE_SECONDS changes that) after 3 s of settling,
# the main thread's wake-ups per second and the threads when idle.
# A message at start (no MIDI input on this machine, say) is answered with
# Return, as a user would; its time counts.
set -e
if [ -z "$VORN_MEASURE_DISPLAY" ]; then
    VORN_MEASURE_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
build=${1:-build/release}
core=${2:-2}
seconds=${VORN_IDLE_SECONDS:-30}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
lscpu | grep 'Model name'
echo "core $core"

XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" \
VORN_PRINT_STARTUP_TIMES=1 QT_QPA_PLATFORM=xcb \
    taskset -c "$core" "$build/vorn" "$source_dir/examples/example.vrn" >"$work/out" 2>"$work/err" &
pid=$!

threads() {
    for t in /proc/"$pid"/task/*; do printf '%s,' "$(cat "$t/comm" 2>/dev/null)"; done
    echo
}
# Clock ticks of CPU of the whole process: fields 14 and 15 (the name in
# field 2 may hold blanks).
cpu_ticks() {
    sed 's/.*) //' /proc/"$pid"/stat | awk '{ print $12 + $13 }'
}
wakeups() {
    awk '/ctxt_switches/ { n += $2 } END { print n }' /proc/"$pid"/status
}
# A small window of the program's is a message waiting for its button.
answer_messages() {
    for w in $(xdotool search --name '^Vorn$' 2>/dev/null); do
        height=$(xdotool getwindowgeometry "$w" 2>/dev/null | awk -F'[x ]' '/Geometry/ { print $NF }')
        if [ -n "$height" ] && [ "$height" -lt 300 ]; then
            xdotool windowfocus "$w" key Return 2>/dev/null || true
        fi
    done
}

started=$(date +%s)
until grep -q startup_cpu_s "$work/out"; do
    if ! kill -0 "$pid" 2>/dev/null || [ $(($(date +%s) - started)) -gt 60 ]; then
        echo "the program drew no page within 60 s" >&2
        cat "$work/err" >&2
        exit 1
    fi
    answer_messages
    sleep 0.2
done
cat "$work/out"
echo "threads_at_page $(threads)"
sleep 3
tick=$(getconf CLK_TCK)
c0=$(cpu_ticks); w0=$(wakeups); t0=$(date +%s.%N)
sleep "$seconds"
c1=$(cpu_ticks); w1=$(wakeups); t1=$(date +%s.%N)
awk -v c="$((c1 - c0))" -v w="$((w1 - w0))" -v s="$t0" -v e="$t1" -v tick="$tick" 'BEGIN {
    printf "idle_cpu_percent %.3f\nmain_thread_wakeups_per_s %.1f\n", 100 * c / tick / (e - s), w / (e - s) }'
echo "threads_idle $(threads)"
