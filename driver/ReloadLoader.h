// ReloadLoader: the player's hot reload, the part that stays off the frame loop. A thread of
// its own watches the production file, its scene files, its music and its looks' files
// (shaders, pictures); when one changes it reads them, parses what changed (the production
// file, each changed scene file, a changed music's decoding) and leaves the frame loop one
// ReloadUpdate to build. Owned by the session while
// authoring; the session takes the updates, one at a time, and builds each (NextVersion).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "scene/Scene.h"
#include "sound/Music.h"
#include "timeline/ProductionFile.h"

// What the reload's loader hands the frame loop: a new version to build, or a refusal.
struct ReloadUpdate {
  // Not empty: the files cannot be used as they are; the last good version plays on and
  // this line is printed once.
  std::string Refusal;
  ProductionDescription Production;
  // One per scene of Production, in order: the scene parsed from its changed file, or null
  // where the file and alias are those of a scene playing now, unchanged: that one is kept.
  std::vector<std::unique_ptr<Scene>> Scenes;
  bool MusicChanged = false;
  sound::PreparedMusic Music;  // when MusicChanged; an empty FileName: no music any more
};

class ReloadLoader {
 public:
  // A file as last looked at: whether it exists, its modification time and size.
  struct Stamp {
    bool Exists = false;
    int64_t ModifiedNs = 0;
    int64_t Size = 0;
    bool operator==(const Stamp& other) const {
      return Exists == other.Exists && ModifiedNs == other.ModifiedNs && Size == other.Size;
    }
    bool operator!=(const Stamp& other) const { return !(*this == other); }
    static Stamp Of(const std::string& file);
  };

  // Watches the files of `playing` (the production as it is being built now) and
  // `productionFile` (empty: the built-in production, no file). Their stamps are taken here,
  // before the build reads them, so that a save made during the build is noticed.
  ReloadLoader(std::string productionFile, const ProductionDescription& playing, int intervalMs = 200);
  ~ReloadLoader();  // stops the thread, waiting for a build under way
  ReloadLoader(const ReloadLoader&) = delete;
  ReloadLoader& operator=(const ReloadLoader&) = delete;

  // Starts watching, once the playing version is built: `loaded` says for each of its scenes
  // whether the build could load it.
  void Start(std::vector<bool> loaded);

  // True when an update waits. Allocates nothing: the frame loop asks every frame.
  bool HasUpdate() const { return Waiting.load(std::memory_order_acquire); }
  // The waiting update, or null. The next change is read only once the frame loop has said
  // how this one ended (Finished), and against the version then playing.
  std::unique_ptr<ReloadUpdate> TakeUpdate();
  // The update taken last was shown (`shown`), or refused while it was built (a look that
  // does not compile): then the version playing is still the one before it.
  void Finished(bool shown);

  // Called on the loader's thread after a change's files are read and before they are
  // parsed (tests slow a build down or save a file during one). Set before Start.
  void SetReadHook(std::function<void()> hook) { ReadHook = std::move(hook); }
  // Changes read so far, whether they gave an update or not (tests wait on it).
  int ChangesRead() const { return Reads.load(); }

 private:
  // What the loader knows of one file's content: its stamp when last read, and a digest of
  // what was read then (none when it could not be read, or has not been).
  struct Known {
    Stamp At;
    std::optional<uint64_t> Digest;
  };

  void Run();
  // Takes the stamps of the files the playing version and the last one read name.
  bool AnyFileChanged() const;
  // Reads the files again and, when anything changed or cannot be used, leaves an update.
  void ReadChange();
  // The file's bytes (false when it cannot be read); its stamp taken before, with a digest.
  bool ReadFile(const std::string& file, std::string& bytes);
  // Makes `file`'s stamp the baseline without reading it (the digest is dropped when the
  // file has changed since it was read).
  void StampFile(const std::string& file);
  void Post(std::unique_ptr<ReloadUpdate> update);

  const std::string ProductionFile;
  const int IntervalMs;
  std::function<void()> ReadHook;

  // The loader thread's own state (the constructor and Start fill it before the thread runs).
  std::map<std::string, Known> Files;  // every file watched
  ProductionDescription Applied;       // the version the frame loop plays, or will once built
  std::vector<std::optional<uint64_t>> AppliedScenes;  // per scene of Applied: its file's digest
  std::optional<uint64_t> AppliedProduction;  // the production file's digest
  std::optional<uint64_t> AppliedMusic;       // the music file's digest
  std::vector<std::optional<uint64_t>> AppliedLooks;  // per look file of Applied: its digest
  std::vector<std::string> Watched;
  // What Applied and its digests were before the last update: put back when it is refused.
  struct Version {
    ProductionDescription Production;
    std::vector<std::optional<uint64_t>> Scenes;
    std::optional<uint64_t> ProductionDigest;
    std::optional<uint64_t> Music;
    std::vector<std::optional<uint64_t>> Looks;
  };
  Version Before;

  mutable std::mutex Lock;  // guards Mail, Outstanding, Refused and Stopping
  std::unique_ptr<ReloadUpdate> Mail;
  bool Outstanding = false;  // an update is posted and has not Finished
  bool Refused = false;      // it Finished refused: the loader puts Before back
  std::atomic<bool> Waiting{false};
  std::atomic<int> Reads{0};
  bool Stopping = false;
  std::condition_variable Wake;
  std::thread Worker;
};
