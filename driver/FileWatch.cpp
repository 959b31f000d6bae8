// FileWatch (see FileWatch.h): stat() every interval; a changed stamp becomes the new
// baseline, so one edit is reported once however long the player takes to ask.
#include "driver/FileWatch.h"

#include <sys/stat.h>

#include <chrono>

// The poller thread starts last, after IntervalMs, Lock and Stopping are set, since Poller is
// declared after them.
FileWatch::FileWatch(int intervalMs) : IntervalMs(intervalMs), Poller([this] { Run(); }) {}

FileWatch::~FileWatch() {
  {
    std::lock_guard<std::mutex> guard(Lock);
    // Set under Lock, so the poller cannot check Stopping and then sleep through the notify.
    Stopping = true;
  }
  Wake.notify_all();
  Poller.join();
}

FileWatch::Stamp FileWatch::Read(const std::string& file) {
  Stamp stamp;
  struct stat status;
  // A missing or unreadable file reads as an all-zero stamp, so appearing and vanishing both
  // differ from the baseline.
  if (stat(file.c_str(), &status) != 0) return stamp;
  stamp.Exists = true;
  stamp.ModifiedNs = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  stamp.Size = static_cast<int64_t>(status.st_size);
  return stamp;
}

void FileWatch::Watch(const std::vector<std::string>& files) {
  // Stamps are read before locking, so the poller is not held up by the file system here.
  std::vector<Stamp> stamps;
  for (const std::string& file : files) stamps.push_back(Read(file));
  std::lock_guard<std::mutex> guard(Lock);
  Files = files;
  Stamps = std::move(stamps);
}

void FileWatch::PollNow() {
  std::lock_guard<std::mutex> guard(Lock);
  for (size_t i = 0; i < Files.size(); ++i) {
    const Stamp now = Read(Files[i]);
    if (now != Stamps[i]) {
      Stamps[i] = now;
      Changed = true;
    }
  }
}

void FileWatch::Run() {
  std::unique_lock<std::mutex> guard(Lock);
  while (!Stopping) {
    // Only the destructor notifies; any other wakeup just polls early.
    Wake.wait_for(guard, std::chrono::milliseconds(IntervalMs));
    if (Stopping) break;
    // PollNow takes Lock itself, so it must be released first.
    guard.unlock();
    PollNow();
    guard.lock();
  }
}
