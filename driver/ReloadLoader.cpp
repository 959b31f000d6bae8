// ReloadLoader (see ReloadLoader.h): stat() every interval; on a change the stamps come
// first, then the reads, so a save made while a change is read is seen at the next look.
// Content decides, not stamps: a file saved again with the same bytes (or only touched)
// changes nothing.
#include "driver/ReloadLoader.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string_view>

#include "scene/SceneIO.h"
#include "timeline/WholeFile.h"

namespace {

constexpr int LoaderNice = 19;

uint64_t DigestOf(const std::string& bytes) { return std::hash<std::string_view>{}(bytes); }

// The most a watched file is read of: beyond any scene, music or shader, so that a device
// named as a file is not read forever.
constexpr size_t LargestWatchedFile = size_t(1) << 32;

bool ReadBytes(const std::string& file, std::string& bytes) {
  std::string cause;  // the loaders that read the file next say why, in their own words
  return ReadWholeFile(file, LargestWatchedFile, "a file a production reads", bytes, cause);
}

// The looks' files: shaders of shader layers and file effects, channel pictures, and the
// track file whose values they read.
std::vector<std::string> LookFilesOf(const ProductionDescription& production) {
  std::vector<std::string> files;
  if (!production.TrackFilePath.empty()) files.push_back(production.TrackFilePath);
  const auto effectFiles = [&files](const std::vector<EffectSettings>& effects) {
    for (const EffectSettings& effect : effects) {
      if (!effect.Kind) files.push_back(effect.ShaderFile);
    }
  };
  for (const Layer& layer : production.Layers) {
    if (layer.IsShaderLayer()) files.push_back(layer.ShaderFile);
    for (const LayerChannel& channel : layer.Channels) {
      if (channel.Type == LayerChannel::Kind::Image) files.push_back(channel.File);
    }
    effectFiles(layer.Effects);
  }
  effectFiles(production.Post);
  return files;
}

// The files a version reads, the production file first.
std::vector<std::string> FilesOf(const std::string& productionFile, const ProductionDescription& production) {
  std::vector<std::string> files;
  if (!productionFile.empty()) files.push_back(productionFile);
  for (const ProductionScene& scene : production.Scenes) files.push_back(scene.File);
  if (!production.Music.empty()) files.push_back(production.Music);
  for (std::string& file : LookFilesOf(production)) files.push_back(std::move(file));
  return files;
}

}  // namespace

ReloadLoader::Stamp ReloadLoader::Stamp::Of(const std::string& file) {
  Stamp stamp;
  struct stat status;
  if (stat(file.c_str(), &status) != 0) return stamp;
  stamp.Exists = true;
  stamp.ModifiedNs = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  stamp.Size = static_cast<int64_t>(status.st_size);
  return stamp;
}

ReloadLoader::ReloadLoader(std::string productionFile, const ProductionDescription& playing, int intervalMs)
    : ProductionFile(std::move(productionFile)), IntervalMs(intervalMs), Applied(playing) {
  Watched = FilesOf(ProductionFile, Applied);
  for (const std::string& file : Watched) Files[file].At = Stamp::Of(file);
}

ReloadLoader::~ReloadLoader() {
  {
    std::lock_guard<std::mutex> guard(Lock);
    Stopping = true;
  }
  Wake.notify_all();
  if (Worker.joinable()) Worker.join();
}

void ReloadLoader::Start(std::vector<bool> loaded) {
  if (Worker.joinable()) return;
  Worker = std::thread([this, loaded = std::move(loaded)] {
    // The frames come first: parsing at the lowest priority, the loader takes what processor
    // time the frame loop and the GL driver's threads leave (on Linux a thread has a nice
    // value of its own).
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), LoaderNice);
    // What plays is what the build read: a file whose stamp is still the one taken before
    // the build has those bytes now, so their digest is the playing version's. A file saved
    // meanwhile keeps no digest, and the first look finds it changed.
    for (const std::string& file : Watched) {
      const Stamp before = Files[file].At;
      std::string bytes;
      if (ReadFile(file, bytes) && Files[file].At != before) {
        Files[file].Digest.reset();
        Files[file].At = before;
      }
    }
    if (!ProductionFile.empty()) AppliedProduction = Files[ProductionFile].Digest;
    AppliedScenes.clear();
    for (size_t i = 0; i < Applied.Scenes.size(); ++i) {
      const bool wasLoaded = i < loaded.size() && loaded[i];
      AppliedScenes.push_back(wasLoaded ? Files[Applied.Scenes[i].File].Digest : std::nullopt);
    }
    if (!Applied.Music.empty()) AppliedMusic = Files[Applied.Music].Digest;
    for (const std::string& file : LookFilesOf(Applied)) AppliedLooks.push_back(Files[file].Digest);
    Run();
  });
}

std::unique_ptr<ReloadUpdate> ReloadLoader::TakeUpdate() {
  std::lock_guard<std::mutex> guard(Lock);
  Waiting.store(false, std::memory_order_release);
  return std::move(Mail);
}

void ReloadLoader::Finished(bool shown) {
  std::lock_guard<std::mutex> guard(Lock);
  Outstanding = false;
  Refused = !shown;
  Wake.notify_all();
}

void ReloadLoader::Post(std::unique_ptr<ReloadUpdate> update) {
  // A refusal leaves the version playing as it is, whatever its Finished says.
  if (!update->Refusal.empty()) Before = {Applied, AppliedScenes, AppliedProduction, AppliedMusic, AppliedLooks};
  std::lock_guard<std::mutex> guard(Lock);
  Mail = std::move(update);
  Outstanding = true;
  Waiting.store(true, std::memory_order_release);
}

void ReloadLoader::Run() {
  std::unique_lock<std::mutex> guard(Lock);
  while (!Stopping) {
    Wake.wait_for(guard, std::chrono::milliseconds(IntervalMs));
    // An update not yet finished is not read past: the next change is read against the
    // version it leaves playing.
    if (Stopping || Outstanding) continue;
    if (Refused) {
      Refused = false;
      Applied = Before.Production;
      AppliedScenes = Before.Scenes;
      AppliedProduction = Before.ProductionDigest;
      AppliedMusic = Before.Music;
      AppliedLooks = Before.Looks;
    }
    guard.unlock();
    if (AnyFileChanged()) {
      ReadChange();
      ++Reads;
    }
    guard.lock();
  }
}

bool ReloadLoader::AnyFileChanged() const {
  for (const std::string& file : Watched) {
    const auto known = Files.find(file);
    if (known == Files.end() || Stamp::Of(file) != known->second.At) return true;
  }
  return false;
}

bool ReloadLoader::ReadFile(const std::string& file, std::string& bytes) {
  Known& known = Files[file];
  known.At = Stamp::Of(file);
  known.Digest.reset();
  if (!ReadBytes(file, bytes)) return false;
  known.Digest = DigestOf(bytes);
  return true;
}

void ReloadLoader::StampFile(const std::string& file) {
  Known& known = Files[file];
  const Stamp now = Stamp::Of(file);
  if (now != known.At) known.Digest.reset();
  known.At = now;
}

void ReloadLoader::ReadChange() {
  auto update = std::make_unique<ReloadUpdate>();
  ProductionDescription& next = update->Production;
  next = Applied;
  std::optional<uint64_t> productionDigest = AppliedProduction;
  if (!ProductionFile.empty()) {
    std::string text;
    std::string error;
    Known& known = Files[ProductionFile];
    known.At = Stamp::Of(ProductionFile);
    // Read once: the bytes compared are the bytes parsed. A file that cannot be read is left
    // to ReadProductionFile, for its refusal line.
    const bool read = ReadBytes(ProductionFile, text) ? ReadProductionText(text, ProductionFile, next, error)
                                                      : ReadProductionFile(ProductionFile, next, error);
    // What was read is the baseline now, usable or not, so that a refusal is said once.
    known.Digest = read ? std::optional<uint64_t>(DigestOf(text)) : std::nullopt;
    productionDigest = known.Digest;
    if (!read) {
      // The scenes and the music stay watched as the version playing names them.
      Watched = FilesOf(ProductionFile, Applied);
      update->Refusal = error;
      Post(std::move(update));
      return;
    }
  }
  // The stamps of every file this version reads are taken before any of them is read.
  const std::vector<std::string> nextFiles = FilesOf(ProductionFile, next);
  for (size_t i = ProductionFile.empty() ? 0 : 1; i < nextFiles.size(); ++i) StampFile(nextFiles[i]);
  Watched = FilesOf(ProductionFile, Applied);
  for (const std::string& file : nextFiles) {
    if (std::find(Watched.begin(), Watched.end(), file) == Watched.end()) Watched.push_back(file);
  }

  // Which scenes are new or changed: their bytes are read now, to be parsed after the hook.
  const size_t sceneCount = next.Scenes.size();
  std::vector<std::string> bytes(sceneCount);
  std::vector<bool> haveBytes(sceneCount, false);
  std::vector<std::optional<uint64_t>> digests(sceneCount);
  std::vector<bool> kept(sceneCount, false);
  bool anySceneChanged = false;
  for (size_t i = 0; i < sceneCount; ++i) {
    const ProductionScene& scene = next.Scenes[i];
    if (!Files[scene.File].Digest) haveBytes[i] = ReadFile(scene.File, bytes[i]);
    digests[i] = Files[scene.File].Digest;
    // Kept: the same file under the same alias in the version playing, with the same bytes.
    for (size_t j = 0; j < Applied.Scenes.size() && !kept[i]; ++j) {
      kept[i] = Applied.Scenes[j].File == scene.File && Applied.Scenes[j].Alias == scene.Alias && digests[i] &&
                AppliedScenes[j] == digests[i];
    }
    // A file known from before (its stamp unchanged) is read when it is to be parsed.
    if (!kept[i] && !haveBytes[i]) {
      haveBytes[i] = ReadFile(scene.File, bytes[i]);
      digests[i] = Files[scene.File].Digest;
    }
    anySceneChanged = anySceneChanged || !kept[i];
  }
  std::optional<uint64_t> musicDigest;
  if (!next.Music.empty()) {
    std::string music;
    if (!Files[next.Music].Digest) ReadFile(next.Music, music);
    musicDigest = Files[next.Music].Digest;
  }
  const bool musicChanged = next.Music != Applied.Music || musicDigest != AppliedMusic;
  // The looks are built again whole when any of their files changed (the Script reads them).
  std::vector<std::optional<uint64_t>> lookDigests;
  for (const std::string& file : LookFilesOf(next)) {
    std::string bytes;
    if (!Files[file].Digest) ReadFile(file, bytes);
    lookDigests.push_back(Files[file].Digest);
  }
  const bool looksChanged = lookDigests != AppliedLooks;

  if (ReadHook) ReadHook();

  // A touch, or a save of the same bytes: nothing to build.
  if (productionDigest == AppliedProduction && !anySceneChanged && !musicChanged && !looksChanged) return;

  SceneIO parser;
  update->Scenes.resize(next.Scenes.size());
  for (size_t i = 0; i < next.Scenes.size(); ++i) {
    if (kept[i]) continue;
    const char* file = next.Scenes[i].File.c_str();
    // The parser names the file and the cause of a failure itself; a file that cannot be
    // read is left to it too, for the same line as at start-up.
    const bool parsed = haveBytes[i] ? parser.LoadFromMemory(update->Scenes[i],
                                                            reinterpret_cast<const uint8_t*>(bytes[i].data()),
                                                            bytes[i].size(), file)
                                    : parser.Load(update->Scenes[i], file);
    if (!parsed || !update->Scenes[i]) {
      auto refusal = std::make_unique<ReloadUpdate>();
      refusal->Refusal = "demo-player: keeping the last good version";
      Post(std::move(refusal));
      return;
    }
  }
  if (musicChanged) {
    update->MusicChanged = true;
    if (!next.Music.empty()) update->Music = sound::PrepareMusic(next.Music);
  }

  // From here on the version read is the one playing, as far as the next change is concerned
  // (unless the frame loop refuses it while it builds it).
  Before = {Applied, AppliedScenes, AppliedProduction, AppliedMusic, AppliedLooks};
  AppliedLooks = lookDigests;
  Applied = next;
  AppliedProduction = productionDigest;
  AppliedScenes = digests;
  AppliedMusic = musicDigest;
  Watched = nextFiles;
  Post(std::move(update));
}
