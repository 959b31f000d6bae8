// ProductionTracks: inline tracks and the track file's joined into one set, and split apart
// again for a save.
#include "timeline/ProductionTracks.h"

#include <cmath>
#include <filesystem>

#include "timeline/TrackFile.h"
#include "timeline/TrackUniforms.h"

namespace {

// A linear scan of the inline tracks by exact name. The save uses it to keep inline tracks out of
// the track file.
bool DefinedInline(const ProductionDescription& production, const std::string& name) {
  for (const ProductionTrack& track : production.Tracks) {
    if (track.Name == name) return true;
  }
  return false;
}

}  // namespace

bool LoadProductionTracks(const ProductionDescription& production, SyncTracks& tracks, std::string& error) {
  // Everything is built into `loaded`, and `tracks` is touched only after all checks have passed.
  // Without a tempo, rows are milliseconds.
  SyncTracks loaded = production.Tempo ? SyncTracks(*production.Tempo) : SyncTracks();
  // This is the number of rows in one millisecond. At 120 bpm with 4 rows per beat there are 8
  // rows per second, so this gives 0.008, and a key at 1500 ms lands on row 12. Without a tempo it
  // gives 1, so times stay as they are.
  const double rowsPerMillisecond = loaded.RowAt(0.001);
  for (const ProductionTrack& given : production.Tracks) {
    SyncTrack track(given.Name);
    for (const ProductionTrackKey& key : given.Keys) {
      if (!track.Append({key.ByTime ? key.At * rowsPerMillisecond : key.At, key.Value, key.Kind})) {
        error = "production: track \"" + given.Name + "\": keys out of order";  // ReadProductionFile refuses these first
        return false;
      }
    }
    loaded.Add(std::move(track));
  }

  if (!production.TrackFilePath.empty()) {
    TrackFile file;
    if (!ReadTrackFile(production.TrackFilePath, file, error)) return false;
    for (SyncTrack& track : file.Tracks) {
      const std::string name = track.Name();
      // Inline tracks were added first, and the file reader already refuses a name repeated inside
      // the file, so a false result here means a name clash with an inline track.
      if (!loaded.Add(std::move(track))) {
        error = "tracks: " + production.TrackFilePath + ": track \"" + name +
                "\" is in the production file too; keep each track in one place";
        return false;
      }
    }
    // The uniform check runs only when a track file is read.
    const std::string problem = TrackUniformProblem(loaded);
    if (!problem.empty()) {
      error = "tracks: " + production.TrackFilePath + ": " + problem;
      return false;
    }
  }
  tracks = std::move(loaded);
  error.clear();
  return true;
}

std::string TrackFileToSave(const ProductionDescription& production, const std::string& productionPath) {
  if (!production.TrackFilePath.empty()) return production.TrackFilePath;
  return std::filesystem::path(productionPath).replace_extension(".rocket").string();
}

bool SaveProductionTracks(const ProductionDescription& production, const SyncTracks& tracks, const std::string& path,
                          std::string& error) {
  // Without a tempo, rows would be milliseconds, which an editor's row grid cannot show.
  if (!production.Tempo) {
    error = "tracks: " + path + ": a track file keys its tracks on rows, which need the production's \"tempo\"";
    return false;
  }
  TrackFile file;
  // Rows enough for the whole production, so the editor shows all of it.
  const double lastRow = std::ceil(tracks.RowAt(production.End / 1000.0));
  // Rows counts row 0 as well. For example, End 221250 at 8 rows per second gives row 1770, so
  // Rows is 1771. A last row of 0, or one beyond the uint32 range, writes 0.
  file.Rows = lastRow > 0.0 && lastRow < 4294967295.0 ? static_cast<uint32_t>(lastRow) + 1 : 0;
  for (const SyncTrack& track : tracks.All()) {
    // Only tracks the production file does not define are written, so an inline track never ends
    // up in both places.
    if (!DefinedInline(production, track.Name())) file.Tracks.push_back(track);
  }
  return WriteTrackFile(path, file, error);
}
