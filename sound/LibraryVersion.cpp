// The sound libraries' versions at run time (see LibraryVersion.h). libmpg123 before 1.32.0
// has no call that tells its version, so its entry points are looked up in the copy of the
// library this program has loaded.
#include "sound/LibraryVersion.h"

#include <cstdio>
#include <tuple>

#include <SDL.h>
#include <dlfcn.h>

namespace sound {

bool VersionAtLeast(LibraryVersion found, LibraryVersion minimum) {
  return std::tie(found.Major, found.Minor, found.Patch) >= std::tie(minimum.Major, minimum.Minor, minimum.Patch);
}

LibraryVersion FoundSdlVersion() {
  SDL_version linked{};
  SDL_GetVersion(&linked);
  return {linked.major, linked.minor, linked.patch};
}

LibraryVersion FoundMpg123Version() {
  // RTLD_NOLOAD: the library the program is linked with, never a second copy from elsewhere.
  void* library = dlopen("libmpg123.so.0", RTLD_LAZY | RTLD_NOLOAD);
  if (!library) return {};
  LibraryVersion found{};
  using DistVersion = const char* (*)(unsigned*, unsigned*, unsigned*);
  if (auto distVersion = reinterpret_cast<DistVersion>(dlsym(library, "mpg123_distversion"))) {
    distVersion(&found.Major, &found.Minor, &found.Patch);
  } else if (dlsym(library, "mpg123_param2")) {
    found = MinimumMpg123Version;
  }
  dlclose(library);
  return found;
}

bool SoundLibrariesSupported() { return LibrariesSupported(FoundSdlVersion(), FoundMpg123Version()); }

bool LibrariesSupported(LibraryVersion sdl, LibraryVersion mpg123) {
  const struct {
    const char* name;
    LibraryVersion found;
    LibraryVersion minimum;
  } libraries[] = {
      {"SDL2", sdl, MinimumSdlVersion},
      {"libmpg123", mpg123, MinimumMpg123Version},
  };
  bool supported = true;
  for (const auto& library : libraries) {
    if (VersionAtLeast(library.found, library.minimum)) continue;
    const LibraryVersion& found = library.found;
    const LibraryVersion& minimum = library.minimum;
    char foundText[40] = "of an older version";  // a libmpg123 too old to be told apart
    if (found.Major != 0) std::snprintf(foundText, sizeof foundText, "%u.%u.%u", found.Major, found.Minor, found.Patch);
    std::fprintf(stderr, "sound: %s %s found; %u.%u.%u or newer is needed\n", library.name, foundText, minimum.Major,
                 minimum.Minor, minimum.Patch);
    supported = false;
  }
  return supported;
}

}  // namespace sound
