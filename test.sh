#!/usr/bin/env bash
# Installs what the game and its tests need, builds everything with tests
# (warnings are errors) and runs them all; builds every library again with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs the tests that
# need the sanitizers there; then gives every fuzzing harness a short
# regression pass. Tests that need a display run under Xvfb (Mesa's software
# renderer); tests that open audio use OpenAL Soft's null backend.
#   ./test.sh               everything
#   ./test.sh CTEST-ARGS    the tests that CTEST-ARGS select (-R, -L, ...) in
#                           both builds, without the fuzzing pass
set -euo pipefail
cd "$(dirname "$0")"

./tools/install-deps.sh --test

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNVELO_TESTS=ON -DTARNVELO_BENCH=ON \
    -DTARNVELO_WERROR=ON >/dev/null
cmake --build build-test -j"$(nproc)"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNVELO_TESTS=ON -DTARNVELO_BENCH=OFF \
    -DTARNVELO_SANITIZE=ON -DTARNVELO_TEST_SET=sanitized -DTARNVELO_WERROR=ON >/dev/null
cmake --build build-sanitize -j"$(nproc)" --target sanitized_tests

export ALSOFT_DRIVERS=null
export LIBGL_ALWAYS_SOFTWARE=1
for build in build-test build-sanitize; do
    echo "== tests in $build"
    (cd "$build" && UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 xvfb-run -a -s "-screen 0 1024x768x24" \
        ctest --output-on-failure -j"$(nproc)" --timeout 600 "$@")
done

# The fuzzing harnesses over their seeds and saved corpus (in a whole run only).
if (($# == 0)); then
    TARNVELO_WERROR=ON ./tools/fuzz.sh
fi
