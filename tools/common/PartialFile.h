// PartialFile: the temporary name an output is written under until it is complete, next to
// the final name ("NAME.partial-XXXXXX.mp4" for a video), so a failed or interrupted tool
// never leaves a half-written file under the name asked for. Owns the temporary file:
// removes it unless Commit renamed it. Used by demo-capture and vx8-import.
#pragma once

#include <string>

class PartialFile {
 public:
  PartialFile() = default;
  ~PartialFile();  // removes the temporary file unless committed
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;

  // Creates the empty temporary file beside `finalPath`: this proves the folder writable
  // before any work is done. The temporary name ends in `exampleName`'s extension, and a
  // `finalPath` that is a folder is refused with `exampleName` as the suggestion. False
  // with the folder and the cause in `error`.
  bool Create(const std::string& finalPath, const std::string& exampleName, std::string& error);
  const std::string& Path() const { return Temporary; }
  // Renames the temporary file to the final name (replacing a file there). False with the
  // cause in `error`; the temporary file is removed then.
  bool Commit(std::string& error);
  // Removes the temporary file now.
  void Remove();

 private:
  std::string Final;
  std::string Temporary;
};
