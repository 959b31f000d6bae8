// PartialFile: unique temporary output name, rename on success, removal otherwise.
#include "tools/common/PartialFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

PartialFile::~PartialFile() { Remove(); }

bool PartialFile::Create(const std::string& finalPath, const std::string& exampleName, std::string& error) {
  const std::string folder = FolderOf(finalPath);
  struct stat info;
  if (stat(finalPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    error = "\"" + finalPath + "\" is a folder; give a file name such as " + finalPath + "/" + exampleName;
    return false;
  }
  // The final ending (".mp4") lets every tool that looks at the file meanwhile recognise it.
  const size_t dot = exampleName.rfind('.');
  const std::string ending = dot == std::string::npos ? std::string() : exampleName.substr(dot);
  const int suffixLength = static_cast<int>(ending.size());
  std::string pattern = finalPath + ".partial-XXXXXX" + ending;
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemps(name.data(), suffixLength);
  if (fd < 0) {
    error = "cannot write into the folder \"" + folder + "\": " + std::strerror(errno);
    return false;
  }
  // mkstemps makes the file private; the output gets the permissions of any new file.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  Final = finalPath;
  Temporary = name.data();
  return true;
}

bool PartialFile::Commit(std::string& error) {
  if (std::rename(Temporary.c_str(), Final.c_str()) != 0) {
    error = "cannot rename \"" + Temporary + "\" to \"" + Final + "\": " + std::strerror(errno);
    Remove();
    return false;
  }
  Temporary.clear();
  return true;
}

void PartialFile::Remove() {
  if (Temporary.empty()) return;
  unlink(Temporary.c_str());
  Temporary.clear();
}
