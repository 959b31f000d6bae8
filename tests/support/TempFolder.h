// Folders for tests: a fresh temporary folder removed with everything in it, and a scope
// that runs in another working folder. Used by every test that writes files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fixtures {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nocturne-production-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder";
    Path = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
  std::string File(const std::string& name) const { return (Path / name).string(); }

  std::filesystem::path Path;
};

// Runs the test body in another working folder and comes back.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::filesystem::path& path) : Previous(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~WorkingFolder() { std::filesystem::current_path(Previous); }

 private:
  std::filesystem::path Previous;
};

}  // namespace fixtures
