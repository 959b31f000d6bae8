#!/usr/bin/env bash
# Fuzzes what reads untrusted input with libFuzzer (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer), each target for SECONDS seconds; exits non-zero on a crash.
# Targets: scene (the scene loader), production (production files), track-file (.rocket
# files), inline-tracks (tracks in a production file) and editor-message (the sync
# editor's protocol).
#   scripts/fuzz.sh SECONDS [extra libFuzzer options...]
# Builds the fuzz targets through CMake (NOCTURNE_FUZZ) into build-fuzz/, writes the seed
# corpora with make-seeds into build-fuzz/seeds/, keeps what each fuzzer finds in
# build-fuzz/corpus/NAME/ (reused by the next run) and crash inputs in build-fuzz/crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true
out=build-fuzz

clang="$(command -v clang++-14 || command -v clang++ || true)"
clangc="$(command -v clang-14 || command -v clang || true)"
if [ -z "$clang" ] || [ -z "$clangc" ]; then
  echo "fuzz: clang not found (install clang and libclang-rt-14-dev)" >&2
  exit 1
fi

# The same CMake description as every build, so the targets follow the libraries and the
# test support they use; ninja rebuilds only what changed.
cmake -S . -B "$out" -G Ninja -DCMAKE_CXX_COMPILER="$clang" -DCMAKE_C_COMPILER="$clangc" \
  -DNOCTURNE_FUZZ=ON -DNOCTURNE_TESTS=OFF -DNOCTURNE_BENCH=OFF -DNOCTURNE_CONTENT=OFF >/dev/null
targets=(scene production track-file inline-tracks editor-message)
cmake --build "$out" --target "${targets[@]/%/-fuzz}" make-seeds make-sync-seeds -j2

for name in "${targets[@]}"; do mkdir -p "$out/seeds/$name" "$out/corpus/$name"; done
mkdir -p "$out/crashes"
"$out/fuzz/make-seeds" "$out/seeds/scene" "$out/seeds/production"
"$out/fuzz/make-sync-seeds" "$out/seeds/track-file" "$out/seeds/inline-tracks" "$out/seeds/editor-message"

for name in "${targets[@]}"; do
  echo "fuzz: running the $name fuzzer for ${seconds} s"
  "$out/$name-fuzz" "$out/corpus/$name" "$out/seeds/$name" \
    -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$out/crashes/$name-" -print_final_stats=1 "$@"
done
echo "fuzz: no crash in ${seconds} s each"
