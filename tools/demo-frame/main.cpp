// demo-frame: renders the production at the given timeline times without the music and
// writes each frame as a PNG named after its time. Builds the production exactly as the
// demo does (same start-up lines, same pixels); run it from the folder that holds data/.
//
//   demo-frame TIME... [--out DIR] [--production FILE]
//
// TIME is milliseconds of timeline time (0 to 221250 spans the built-in production).
// --production plays a production file instead of the built-in production. Without a
// reachable display it renders on SDL's offscreen driver. Exit status 0 when every frame
// was written, 1 otherwise.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "driver/Session.h"
#include "production/Script.h"
#include "platform/SdlPlatform.h"
#include "timeline/ProductionFile.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

constexpr const char* Usage = "usage: demo-frame TIME... [--out DIR] [--production FILE]\n";

// Strict decimal integer within the 32-bit timeline range.
bool ParseTime(const char* text, int32_t& time) {
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX) return false;
  time = static_cast<int32_t>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int32_t> times;
  std::string outFolder = ".";
  std::string productionFile;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--production") {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "demo-frame: --production needs a file\n%s", Usage);
        return 1;
      }
      productionFile = argv[++i];
    } else if (argument == "--out") {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "demo-frame: --out needs a folder\n%s", Usage);
        return 1;
      }
      outFolder = argv[++i];
    } else if (argument == "--help" || argument == "-h") {
      std::fputs(Usage, stdout);
      return 0;
    } else {
      int32_t time = 0;
      if (!ParseTime(argv[i], time)) {
        std::fprintf(stderr, "demo-frame: \"%s\" is not a time in milliseconds\n%s", argv[i], Usage);
        return 1;
      }
      times.push_back(time);
    }
  }
  if (times.empty()) {
    std::fprintf(stderr, "demo-frame: no time given\n%s", Usage);
    return 1;
  }
  // A production that cannot be used is refused before any window opens.
  ProductionDescription production = BuiltInProduction();
  std::string refusal;
  if (!productionFile.empty() && !ReadProductionFile(productionFile, production, refusal)) {
    std::fprintf(stderr, "%s\n", refusal.c_str());
    return 1;
  }
  std::error_code error;
  std::filesystem::create_directories(outFolder, error);
  if (error) {
    std::fprintf(stderr, "demo-frame: cannot make the folder \"%s\": %s\n", outFolder.c_str(), error.message().c_str());
    return 1;
  }

  SdlPlatform::UseOffscreenDriverWithoutDisplay();
  Session renderer;
  if (!renderer.Open(production)) {
    std::fprintf(stderr, "demo-frame: the window could not be opened\n");
    return 1;
  }
  const Script* script = renderer.Playing();
  if (script != nullptr && !script->LooksError().empty()) {
    std::fprintf(stderr, "demo-frame: a look of the production could not be built (see the line above)\n");
    return 1;
  }
  if (script != nullptr && script->AllLayers().empty()) {
    std::fprintf(stderr, "demo-frame: warning: no layer has a loaded scene (is data/ in the working folder?); "
                         "the frames will be black\n");
  }

  const int width = renderer.Width();
  const int height = renderer.Height();
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  int status = 0;
  for (int32_t time : times) {
    const int polyCount = renderer.RenderFrame(time, pixels.data());
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", static_cast<int>(time));
    const std::string path = (std::filesystem::path(outFolder) / name).string();
    if (!stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4)) {
      std::fprintf(stderr, "demo-frame: cannot write \"%s\"\n", path.c_str());
      status = 1;
      continue;
    }
    std::printf("frame %d: %s, POLYCOUNT %d\n", static_cast<int>(time), path.c_str(), polyCount);
    std::fflush(stdout);
  }
  return status;
}
