#!/usr/bin/env bash
# Installs what is missing, builds Vorn with AddressSanitizer and
# UndefinedBehaviorSanitizer, a compiler warning failing the build, and
# runs every test and every benchmark once.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/tools/install-deps.sh"
build="$top/build/debug-asan"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORN_SANITIZE=ON -DVORN_WERROR=ON >/dev/null
cmake --build "$build"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j "$(nproc)"
