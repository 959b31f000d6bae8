// ScopedEnvironment: unsets the named environment variables for a test and
// puts their values back at scope exit. Used by the display-choice tests.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(std::vector<std::string> names) : Names(std::move(names)) {
    for (const std::string& name : Names) {
      const char* value = std::getenv(name.c_str());
      Saved.push_back(value ? value : "");
      Had.push_back(value != nullptr);
      unsetenv(name.c_str());
    }
  }
  ~ScopedEnvironment() {
    for (size_t i = 0; i < Names.size(); ++i) {
      if (Had[i]) {
        setenv(Names[i].c_str(), Saved[i].c_str(), 1);
      } else {
        unsetenv(Names[i].c_str());
      }
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  // Sets `name` to `value`, or unsets it for a null value.
  static void Set(const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }

 private:
  std::vector<std::string> Names;
  std::vector<std::string> Saved;
  std::vector<bool> Had;
};
