// Temporary folders for the tests: every test that writes files writes them into a folder
// of its own under the system's temporary folder (TMPDIR), which goes with everything in
// it when the test is done, passed or failed. Used by the tests of every area.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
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

}  // namespace support

// The names most suites use.
namespace fixtures {
using support::TempFolder;
using support::WorkingFolder;
}  // namespace fixtures
