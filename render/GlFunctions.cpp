// GlFunctions: the 3.3 entry points, fetched by name like the platform's extensions, so the
// scripted platform of the tests could refuse them the same way.
#include "render/GlFunctions.h"

#include <cstdio>
#include <cstring>

#include "platform/Platform.h"

namespace gl33 {
// Each entry point becomes a null pointer in gl33, defined here from the same list that the header
// declares.
#define NOCTURNE_GL33_DEFINE(type, name) type name = nullptr;
NOCTURNE_GL33_FUNCTIONS(NOCTURNE_GL33_DEFINE)
#undef NOCTURNE_GL33_DEFINE
}  // namespace gl33

bool LoadGl33Functions(Platform& platform, std::string& message) {
  // `loaded` and `failure` keep the first outcome for the whole process, so a later call returns
  // it without checking the version or fetching again, even with another context or platform.
  static bool loaded = false;
  static std::string failure;
  if (loaded || !failure.empty()) {
    message = failure;
    return loaded;
  }
  int major = 0;
  int minor = 0;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // The version string starts "major.minor": "4.6" gives 46 and passes, while "2.1" gives 21 and
  // fails. A string that sscanf cannot read as two numbers also fails.
  if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2 || major * 10 + minor < 33) {
    failure = std::string("shaders need OpenGL 3.3, the driver offers ") + (version ? version : "none");
    message = failure;
    return false;
  }
// Fetching stops at the first missing name. Pointers fetched before it stay set, and the message
// names the missing one.
#define NOCTURNE_GL33_FETCH(type, name)                                          \
  gl33::name = reinterpret_cast<type>(platform.GetProcAddress(#name));           \
  if (!gl33::name) {                                                             \
    failure = "shaders need OpenGL 3.3, the driver has no " #name;               \
    message = failure;                                                           \
    return false;                                                                \
  }
  NOCTURNE_GL33_FUNCTIONS(NOCTURNE_GL33_FETCH)
#undef NOCTURNE_GL33_FETCH
  loaded = true;
  // Cleared so that the caller is left with no earlier text on success.
  message.clear();
  return true;
}
