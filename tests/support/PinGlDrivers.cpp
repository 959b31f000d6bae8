// Linked into every test program: keeps Mesa's GL vendor libraries loaded for the whole process.
// SDL unloads them when its video subsystem quits; what Mesa leaks inside them would then show
// up at exit as leaks from an unknown module, which no suppression can name. Pinned, those
// leaks are attributed to Mesa (tests/lsan.supp) while every leak of ours is still reported.
#include <dlfcn.h>
#include <link.h>

#include <string>

namespace {

const bool GlVendorLibrariesPinned = [] {
  for (const char* library : {"libEGL_mesa.so.0", "libGLX_mesa.so.0"}) {
    void* handle = dlopen(library, RTLD_LAZY | RTLD_NODELETE);
    link_map* map = nullptr;
    if (!handle || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) continue;
    std::string driver = map->l_name;
    driver = driver.substr(0, driver.rfind('/') + 1) + "dri/swrast_dri.so";
    dlopen(driver.c_str(), RTLD_LAZY | RTLD_NODELETE);
  }
  return true;
}();

}  // namespace
