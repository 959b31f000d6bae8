#!/usr/bin/env bash
# The whole test suite, headless: sets up, builds and runs every test through
# ctest, then again with AddressSanitizer and UndefinedBehaviorSanitizer,
# then a short run of every fuzz target (20 s each).
set -euo pipefail
cd "$(dirname "$0")"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

scripts/setup.sh build
(cd build && ctest --output-on-failure -j2 --timeout 600)

scripts/setup.sh build-asan -DNOCTURNE_SANITIZE=ON -DNOCTURNE_BENCH=OFF -DNOCTURNE_CONTENT=OFF -DCMAKE_BUILD_TYPE=Debug
(cd build-asan && ctest --output-on-failure -j2 --timeout 900)

if [ -x scripts/fuzz.sh ]; then scripts/fuzz.sh 20; fi
echo "test.sh: all tests passed"
