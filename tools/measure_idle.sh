#!/bin/sh
# Start-up to the first drawn page and idle CPU of the program on the
# example piece, under a virtual X server, pinned to one core:
#   tools/measure_idle.sh [build folder, default build/release] [core, default 2]
# Prints the start-up time (wall and CPU), the idle CPU (all threads, read from /proc over
# 30 s; VORN_IDLE_SECONDS changes that), the passes per second and the
# program's threads at the first page and when idle.
set -e
build=${1:-build/release}
core=${2:-2}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
lscpu | grep 'Model name'
echo "core $core"
VORN_TEST_CHILD=idle_measure_child VORN_SOURCE_DIR="$source_dir" QT_QPA_PLATFORM=xcb \
XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$config/data" \
    xvfb-run -a -s "-screen 0 1280x1024x24" taskset -c "$core" "$build/tests/shell/test_shell"
