#!/usr/bin/env bash
# Fuzzes every reader of outside bytes with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer (harnesses in tests/fuzz/), starting from the
# files of a generated base/ and the saved corpus in tests/fuzz/corpus/.
#
#   tools/fuzz.sh           a regression pass (./test.sh runs it): each harness
#                           runs its seeds and saved corpus, then a fixed
#                           number of mutations
#   tools/fuzz.sh SECONDS   each harness fuzzes for SECONDS, a few at a time;
#                           inputs that reach new code gather in
#                           build-fuzz/corpus/<harness>/
#   tools/fuzz.sh SECONDS HARNESS...   only the harnesses named (tga, wav, ...)
#
# A crash, leak, timeout or oversized allocation leaves its input in
# build-fuzz/findings/ and makes the script fail. Needs clang and libFuzzer
# (tools/install-deps.sh --test).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-0}
if ! [[ "$seconds" =~ ^[0-9]+$ ]]; then
    echo "usage: tools/fuzz.sh [SECONDS [HARNESS...]]" >&2
    exit 2
fi
shift $(($# > 0 ? 1 : 0))
only=("$@")

# TARNVELO_WERROR=ON in the environment (./test.sh sets it) makes warnings
# errors.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNVELO_FUZZ=ON \
    -DTARNVELO_TESTS=OFF -DTARNVELO_BENCH=OFF -DTARNVELO_WERROR="${TARNVELO_WERROR:-OFF}" >/dev/null
if ! cmake --build build-fuzz -j"$(nproc)" --target fuzz_harnesses >build-fuzz/build.log 2>&1; then
    tail -40 build-fuzz/build.log
    exit 1
fi

# The seeds: the files of a generated base/, made with the plain build of the
# content generator (the one ./test.sh or ./play.sh builds, else made here).
# The content is the one the tests share (beside the generator), so a run
# after the tests generates nothing.
generator=build-test/tools/basegen/basegen
if [[ ! -x $generator ]]; then
    generator=build/tools/basegen/basegen
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTARNVELO_TESTS=OFF -DTARNVELO_BENCH=OFF >/dev/null
    cmake --build build -j"$(nproc)" --target basegen >/dev/null
fi
content=$(dirname "$generator")/content
if [[ ! -f $content/base/.complete || $generator -nt $content/base/.complete ]]; then
    rm -rf "$content"
    mkdir -p "$content"
    "$generator" "$content" >/dev/null
fi

# harness, the largest input it is given, and the files it starts from (in the
# generated content, or in the source tree)
harnesses=(
    "bmp 65536 base/textures/*.bmp textures/*.bmp"
    "tga 65536 base/textures/*.tga"
    "ms3d 65536 base/*/*.ms3d base/*/*/*.ms3d"
    "settings 64 base/menu.inf"
    "career 1024 base/career.inf"
    "wav 65536 base/sound/*.wav"
    "ogg_whole 16384 base/music/*.ogg tests/audio/data/*.ogg tests/fuzz/corpus/ogg/*"
    "ogg_stream 16384 base/music/*.ogg tests/audio/data/*.ogg tests/fuzz/corpus/ogg/*"
    "ogg_memory 16384 base/music/*.ogg tests/audio/data/*.ogg tests/fuzz/corpus/ogg/*"
    "waypoints 4096 base/maps/*/points/level.ai"
    "track_objects 1024"
)

mkdir -p build-fuzz/findings
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0
export LSAN_OPTIONS=suppressions=$root/tests/fuzz/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ALSOFT_DRIVERS=null

# run <harness line>: one harness's run; its log in build-fuzz/logs/<harness>.log
run() {
    set -- $1
    local name=$1 maxLen=$2
    shift 2
    # Absolute paths: a harness may work in a folder of its own.
    local seeds=$root/build-fuzz/seeds/$name corpus=$root/build-fuzz/corpus/$name saved=$root/tests/fuzz/corpus/$name
    rm -rf "$seeds"
    mkdir -p "$seeds" "$corpus" build-fuzz/logs
    local pattern file
    for pattern in "$@"; do
        for file in $content/$pattern $pattern; do
            [[ -f $file ]] && ln -sf "$(realpath "$file")" "$seeds/$(echo "${file#$content/}" | tr / _)"
        done
    done
    local dirs=("$corpus" "$seeds")
    [[ -d $saved ]] && dirs+=("$saved")
    local budget=(-runs=2000)
    ((seconds > 0)) && budget=(-max_total_time="$seconds")
    if "build-fuzz/tests/fuzz/${name}_fuzz" "${budget[@]}" -max_len="$maxLen" -timeout=10 -rss_limit_mb=2048 \
        -malloc_limit_mb=256 -print_final_stats=1 -artifact_prefix="$root/build-fuzz/findings/$name-" "${dirs[@]}" \
        >"build-fuzz/logs/$name.log" 2>&1; then
        echo "$name: $(grep -E '^stat::number_of_executed_units' "build-fuzz/logs/$name.log" | awk '{print $2}') runs," \
            "$(grep -oE 'cov: [0-9]+' "build-fuzz/logs/$name.log" | tail -1) edges, nothing found"
    else
        echo "$name: FOUND A FAULT (build-fuzz/logs/$name.log, build-fuzz/findings/$name-*)"
        return 1
    fi
}
export -f run
export content root seconds

# A few at a time: the machine is shared with other work (FUZZ_JOBS sets how many).
parallel=${FUZZ_JOBS:-$(( $(nproc) / 2 ))}
((parallel < 1)) && parallel=1
if ((${#only[@]} > 0)); then
    chosen=()
    for line in "${harnesses[@]}"; do
        for name in "${only[@]}"; do [[ ${line%% *} == "$name" ]] && chosen+=("$line"); done
    done
    if ((${#chosen[@]} != ${#only[@]})); then
        echo "harnesses: $(printf '%s ' "${harnesses[@]%% *}")" >&2
        exit 2
    fi
    harnesses=("${chosen[@]}")
fi
printf '%s\n' "${harnesses[@]}" | xargs -d '\n' -P "$parallel" -I{} bash -c 'run "$@"' _ {}
