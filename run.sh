#!/usr/bin/env bash
# Installs what is missing, builds Vorn and starts it on a piece
# (the bundled example when none is given).
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/tools/install-deps.sh"
cmake -S "$top" -B "$top/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVORN_TESTS=OFF -DVORN_BENCH=OFF -DVORN_FUZZ=OFF >/dev/null
cmake --build "$top/build/release" --target vorn
piece=${1:-}
if [[ -z "$piece" && -f "$top/examples/example.vrn" ]]; then piece="$top/examples/example.vrn"; fi
args=()
[[ -n "$piece" ]] && args+=("$piece")
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found: running Vorn under a virtual X server (xvfb-run)."
  exec xvfb-run -a "$top/build/release/vorn" "${args[@]}"
fi
exec "$top/build/release/vorn" "${args[@]}"
