// The importer's warnings: what it left out or changed, one line each, in the
// order they arose, each line said once. Filled by the parts of the importer.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

class ImportNotes {
 public:
  void Warn(const std::string& text) {
    if (std::find(Lines.begin(), Lines.end(), text) == Lines.end()) Lines.push_back(text);
  }
  // "subject: count what", said only when count is above 0.
  void WarnCount(const std::string& subject, size_t count, const std::string& what) {
    if (count > 0) Warn(subject + ": " + std::to_string(count) + " " + what);
  }
  std::vector<std::string> Lines;
};

// A name between quotation marks, for warnings.
inline std::string Quoted(const std::string& name) { return "\"" + name + "\""; }
