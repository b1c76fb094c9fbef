#!/usr/bin/env bash
# Installs what the game and its tests need, builds everything with tests and
# runs them all, then gives every fuzzing harness a short regression pass.
# Tests that need a display run under Xvfb (Mesa's software renderer); tests
# that open audio use OpenAL Soft's null backend.
set -euo pipefail
cd "$(dirname "$0")"

./tools/install-deps.sh --test

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNVELO_TESTS=ON -DTARNVELO_BENCH=ON >/dev/null
cmake --build build-test -j"$(nproc)"

export ALSOFT_DRIVERS=null
export LIBGL_ALWAYS_SOFTWARE=1
cd build-test
xvfb-run -a -s "-screen 0 1024x768x24" \
    ctest --output-on-failure -j"$(nproc)" --timeout 600 "$@"

# The fuzzing harnesses over their seeds and saved corpus (in a whole run only).
if (($# == 0)); then
    cd ..
    ./tools/fuzz.sh
fi
