// Temporary folders for the tests: every test that writes files writes them into a folder
// of its own under the system's temporary folder (TMPDIR), which goes with everything in
// it when the test is done, passed or failed. Used by the tests of every area.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>

namespace support {

// A fresh folder, removed with its contents by the destructor.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "nocturne-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder " << pattern;
    Path = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The path of `name` inside the folder.
  std::string File(const std::string& name) const { return (Path / name).string(); }

  std::filesystem::path Path;
};

// Runs the rest of a scope in another working folder and comes back.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::filesystem::path& path) : Previous(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~WorkingFolder() { std::filesystem::current_path(Previous); }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  std::filesystem::path Previous;
};

// A whole file's bytes; empty when it cannot be read.
inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in a folder, to show what a write left behind.
inline std::set<std::string> Listing(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

}  // namespace support

// The names most suites use.
namespace fixtures {
using support::Listing;
using support::ReadText;
using support::TempFolder;
using support::WorkingFolder;
}  // namespace fixtures
