// ProductionFile: a production described completely as data (name, music, timing, window,
// render targets, scenes, layers, tempo and tracks), read from and written to JSON files. The built-in
// production is one such description (BuiltInProduction); production/ builds a Script from
// any of them the same way. Called by the tools that play productions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "timeline/Layer.h"
#include "timeline/SyncTracks.h"

// One scene file under its alias. The path is as the production uses it: a file's relative
// paths are already resolved against the folder that holds the production file.
struct ProductionScene {
  std::string Alias;
  std::string File;
};

// One key of an inline track as the file gives it: at a row of the tempo's grid ("row"), or
// at a timeline time in ms ("time").
struct ProductionTrackKey {
  bool ByTime = false;
  double At = 0.0;  // the row, or the time in ms
  float Value = 0.0f;
  Interpolation Kind = Interpolation::Step;
};

// A track given in the production file itself, keys in rising rows (or times).
struct ProductionTrack {
  std::string Name;
  std::vector<ProductionTrackKey> Keys;
};

struct ProductionDescription {
  std::string Name;
  std::string Music;         // empty: the production runs on a silent real-time clock
  int32_t End = 0;           // timeline time of the last frame (ms)
  int32_t Lead = 50;         // added to the music position to give the timeline time (ms)
  int32_t WindowWidth = 1024;
  int32_t WindowHeight = 768;
  int32_t RenderTargetCount = 4;
  int32_t RenderTargetWidth = 1024;
  int32_t RenderTargetHeight = 512;
  std::vector<ProductionScene> Scenes;  // loaded in this order
  std::vector<Layer> Layers;            // added in this order (ties of equal Order)
  std::vector<EffectSettings> Post;     // effects over the whole composited window, in order
  std::optional<::Tempo> Tempo;         // the grid rows count on; none: tracks are keyed by time
  std::vector<ProductionTrack> Tracks;  // inline, in file order
  std::string TrackFilePath;            // the .rocket file with more tracks; empty: none
};

// The production built into the programs: seven scenes and forty layers, paths relative to
// the working directory (the folder that holds data/).
ProductionDescription BuiltInProduction();

// Reads and checks a production file. On failure returns false, leaves `production` as it
// was and sets `error` to one line naming the file as given, the place and the problem, e.g.
//   production: show.json:12:7: expected ',' or '}'
//   production: show.json: layers[3].start: expected an integer
// An optional member given as null takes its default, as when it is absent. Shader, image
// and effect files must exist; a layer channel must name a layer drawn earlier in the frame.
// Nesting deeper than MaxNesting levels is refused as soon as it is met.
constexpr int MaxNesting = 32;
bool ReadProductionFile(const std::string& path, ProductionDescription& production, std::string& error);
// The same from `text` already in memory, as if read from the file `path` (which names it in
// refusals and whose folder relative paths resolve against); for the fuzzer.
bool ReadProductionText(const std::string& text, const std::string& path, ProductionDescription& production,
                        std::string& error);

// Writes the description as a production file; paths are written relative to the file's
// folder. Written to a temporary file renamed over `path` on success, so a failure leaves
// no half-written file. False with `error` set on failure.
bool WriteProductionFile(const ProductionDescription& production, const std::string& path, std::string& error);
