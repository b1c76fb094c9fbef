#!/usr/bin/env bash
# Installs the Debian packages the game needs (and, with --test, the test tools).
# Each package is looked up first; only the missing ones are installed.
set -euo pipefail

packages=(build-essential cmake pkg-config
          libsdl2-dev libx11-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri
          libopenal-dev libalut-dev libvorbis-dev libogg-dev
          libavformat-dev libavcodec-dev libswscale-dev libavutil-dev)
if [[ "${1:-}" == "--test" ]]; then
    packages+=(googletest libgtest-dev libgmock-dev libbenchmark-dev
               xvfb xauth xdotool imagemagick
               openbox xfonts-base libxtst-dev  # message boxes over the full-screen game: a window manager,
                                                # the fonts an X server needs to show a box, keys pressed by a test
               clang libclang-rt-dev)  # the fuzzing harnesses: clang and libFuzzer
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
