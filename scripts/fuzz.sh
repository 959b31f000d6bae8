#!/usr/bin/env bash
# Fuzzes the scene loader with libFuzzer (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) for SECONDS seconds; exits non-zero on a crash.
#   scripts/fuzz.sh SECONDS [extra libFuzzer options...]
# Builds into build-fuzz/, writes a seed corpus with the scene writer into
# build-fuzz/seeds/, keeps what the fuzzer finds in build-fuzz/corpus/ (reused
# by the next run) and crash inputs in build-fuzz/crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true
out=build-fuzz
mkdir -p "$out/seeds" "$out/corpus" "$out/crashes"

clang="$(command -v clang++-14 || command -v clang++ || true)"
if [ -z "$clang" ]; then
  echo "fuzz: clang++ not found (install clang and libclang-rt-14-dev)" >&2
  exit 1
fi

sources=(scene/*.cpp)
flags=(-std=c++17 -g -O1 -I. -fno-omit-frame-pointer)
sanitize=(-fsanitize=address,undefined -fno-sanitize-recover=undefined)

# Rebuilds only when a source or header of the loader changed.
fuzzer="$out/scene-fuzz"
seeder="$out/make-seeds"
newest="$(ls -t "${sources[@]}" scene/*.h fuzz/*.cpp tests/support/SceneBuilders.* | head -1)"
if [ ! -x "$fuzzer" ] || [ "$newest" -nt "$fuzzer" ]; then
  echo "fuzz: building $fuzzer"
  "$clang" "${flags[@]}" "${sanitize[@]}" -fsanitize=fuzzer fuzz/SceneLoaderFuzz.cpp "${sources[@]}" \
    -o "$fuzzer"
fi
if [ ! -x "$seeder" ] || [ "$newest" -nt "$seeder" ]; then
  echo "fuzz: building $seeder"
  "$clang" "${flags[@]}" fuzz/MakeSeeds.cpp tests/support/SceneBuilders.cpp "${sources[@]}" -o "$seeder"
fi
"$seeder" "$out/seeds"

echo "fuzz: running the scene loader fuzzer for ${seconds} s"
"$fuzzer" "$out/corpus" "$out/seeds" \
  -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$out/crashes/" -print_final_stats=1 "$@"
echo "fuzz: no crash in ${seconds} s"
