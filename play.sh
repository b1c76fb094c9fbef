#!/usr/bin/env bash
# Installs what the game needs, builds it, generates its content and starts it.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

./tools/install-deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTARNVELO_TESTS=OFF -DTARNVELO_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)"

# The game reads base/ (and the sky faces in textures/) relative to its working
# folder: run/. The generator fills it when it is missing or older than the
# generator itself; it never overwrites the player's settings files.
mkdir -p run
if [[ ! -f run/base/.complete || build/tools/basegen/basegen -nt run/base/.complete ]]; then
    echo "Generating game content in run/ ..."
    build/tools/basegen/basegen run
fi

cd run
exec "$root/build/shell/tarnvelo" "$@"
