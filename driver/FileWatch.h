// FileWatch: notices when any of a set of files changes (appears, vanishes, or gets a new
// modification time or size), polling on a thread of its own so that the player's frames
// never touch the file system. The player owns one and asks it once per frame.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FileWatch {
 public:
  explicit FileWatch(int intervalMs = 200);
  ~FileWatch();  // stops the polling thread
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // Replaces the watched files; their present state is the baseline. Allocates.
  void Watch(const std::vector<std::string>& files);
  // True once for every change noticed since the last call. Allocates nothing.
  bool TakeChange() { return Changed.exchange(false); }
  // Compares every file with its baseline now, on the calling thread.
  void PollNow();

  // What is compared: whether the file exists, its modification time and size.
  struct Stamp {
    bool Exists = false;
    int64_t ModifiedNs = 0;
    int64_t Size = 0;
    bool operator!=(const Stamp& other) const {
      return Exists != other.Exists || ModifiedNs != other.ModifiedNs || Size != other.Size;
    }
  };
  static Stamp Read(const std::string& file);

 private:
  void Run();

  const int IntervalMs;
  std::mutex Lock;  // guards Files and Stamps
  std::vector<std::string> Files;
  std::vector<Stamp> Stamps;
  std::atomic<bool> Changed{false};
  bool Stopping = false;  // guarded by Lock
  std::condition_variable Wake;
  std::thread Poller;
};
