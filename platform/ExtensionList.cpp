// Extension-list lookups (see ExtensionList.h).
#include "platform/ExtensionList.h"

#include <cstring>

// Returns false for a null list, a null name or an empty name, so an empty entry never matches.
bool ExtensionListContains(const char* list, const char* name) {
  if (!list || !name || !*name) return false;
  size_t length = std::strlen(name);
  const char* entry = list;
  while (*entry) {
    while (*entry == ' ') ++entry;
    const char* end = entry;
    while (*end && *end != ' ') ++end;
    // Only whole entries match: the length test keeps "GL_ARB_multi" from matching inside
    // "GL_ARB_multisample GL_EXT_x".
    if (static_cast<size_t>(end - entry) == length && std::strncmp(entry, name, length) == 0) return true;
    entry = end;
  }
  return false;
}

// Only a null window-system list falls back to the GL list; a non-null empty one is searched as it
// is and finds nothing.
bool WindowSystemHasExtension(const char* windowSystemList, const char* glList, const char* name) {
  return ExtensionListContains(windowSystemList ? windowSystemList : glList, name);
}
