#!/usr/bin/env bash
# Fuzzes the file readers and the sync editor's messages with libFuzzer (clang,
# AddressSanitizer and UndefinedBehaviorSanitizer), SECONDS seconds for each
# target; exits non-zero on a crash.
#   scripts/fuzz.sh SECONDS [extra libFuzzer options...]
# Targets: scene (the scene loader), track-file (.rocket files),
# inline-tracks (tracks in a production file) and editor-message (the editor's
# protocol). Builds into build-fuzz/, writes seed
# corpora with the writers into build-fuzz/seeds*/, keeps what each fuzzer finds
# in build-fuzz/corpus*/ (reused by the next run) and crash inputs in
# build-fuzz/crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true
out=build-fuzz
mkdir -p "$out/crashes"

clang="$(command -v clang++-14 || command -v clang++ || true)"
if [ -z "$clang" ]; then
  echo "fuzz: clang++ not found (install clang and libclang-rt-14-dev)" >&2
  exit 1
fi

flags=(-std=c++17 -g -O1 -I. -fno-omit-frame-pointer)
sanitize=(-fsanitize=address,undefined -fno-sanitize-recover=undefined)

# build OUTPUT CLANG-ARGUMENTS...: compiles OUTPUT when a source or header of the
# folders the fuzzers build from is newer than it.
build() {
  local output="$1"; shift
  local newest
  newest="$(ls -t scene/* timeline/* sync/* fuzz/*.cpp tests/support/SceneBuilders.* | head -1)"
  if [ ! -x "$output" ] || [ "$newest" -nt "$output" ]; then
    echo "fuzz: building $output"
    "$clang" "${flags[@]}" "$@" -o "$output"
  fi
}

# run NAME SEEDS: the fuzzer NAME for SECONDS from its corpus and SEEDS.
run() {
  local name="$1" seeds="$2"
  mkdir -p "$out/corpus-$name"
  echo "fuzz: running the $name fuzzer for ${seconds} s"
  "$out/$name-fuzz" "$out/corpus-$name" "$seeds" \
    -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$out/crashes/$name-" -print_final_stats=1 "${extra[@]}"
}
extra=("$@")

scene=(scene/*.cpp)
tracks=(scene/*.cpp timeline/SyncTracks.cpp timeline/TrackFile.cpp timeline/WholeFile.cpp)
build "$out/scene-fuzz" "${sanitize[@]}" -fsanitize=fuzzer fuzz/SceneLoaderFuzz.cpp "${scene[@]}"
build "$out/make-seeds" fuzz/MakeSeeds.cpp tests/support/SceneBuilders.cpp "${scene[@]}"
build "$out/track-file-fuzz" "${sanitize[@]}" -fsanitize=fuzzer fuzz/TrackFileFuzz.cpp "${tracks[@]}" -lpugixml
build "$out/inline-tracks-fuzz" "${sanitize[@]}" -fsanitize=fuzzer fuzz/InlineTracksFuzz.cpp "${tracks[@]}" \
  timeline/ProductionFile.cpp timeline/ProductionTracks.cpp timeline/ProductionTable.cpp timeline/Layer.cpp \
  timeline/TrackUniforms.cpp -lpugixml
build "$out/editor-message-fuzz" "${sanitize[@]}" -fsanitize=fuzzer fuzz/EditorMessageFuzz.cpp \
  sync/EditorProtocol.cpp sync/EditorKeys.cpp timeline/SyncTracks.cpp
build "$out/make-sync-seeds" fuzz/MakeSyncSeeds.cpp "${tracks[@]}" -lpugixml

mkdir -p "$out/seeds" "$out/seeds-track-file" "$out/seeds-inline-tracks" "$out/seeds-editor-message"
"$out/make-seeds" "$out/seeds"
"$out/make-sync-seeds" "$out/seeds-track-file" "$out/seeds-inline-tracks" "$out/seeds-editor-message"

run scene "$out/seeds"
run track-file "$out/seeds-track-file"
run inline-tracks "$out/seeds-inline-tracks"
run editor-message "$out/seeds-editor-message"
echo "fuzz: no crash in ${seconds} s of each fuzzer"
