// demo-frame end to end: the program run on production stand-ins writes one PNG per time,
// prints the demo's start-up lines and one line per frame, and its pictures hold exactly the
// pixels Session (the path every frame tool shares) renders for the same times.
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

#include "driver/Session.h"
#include "ProductionFixtures.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#ifndef DEMO_FRAME_PATH
#error "DEMO_FRAME_PATH must name the demo-frame program"
#endif

namespace {

// Runs a shell command, returning its standard output and exit status.
std::string RunCommand(const std::string& command, int& status) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return output;
  }
  char buffer[4096];
  size_t read = 0;
  while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, read);
  const int raw = pclose(pipe);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return output;
}

TEST(DemoFrame, WritesTheFramesTheSessionRenders) {
  fixtures::TempFolder folder;
  // The upper half of every stand-in is white, the lower half its own colour.
  fixtures::WriteProductionData(folder, fixtures::StandIn::WhiteTopHalf);
  const int32_t times[] = {0, 2000, 210500, 221250};

  int status = 0;
  // No display and no driver chosen: the program picks the offscreen driver itself.
  // In a sanitizer build its leak check is left out: SDL unloads Mesa's libraries before
  // exit, so Mesa's own leaks could not be told from ours (test programs keep them loaded;
  // the same Session path is leak-checked in this process below).
  const std::string output = RunCommand("cd '" + folder.Path.string() +
                                            "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "
                                            "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" '" DEMO_FRAME_PATH
                                            "' 0 2000 210500 221250 --out frames",
                                        status);
  ASSERT_EQ(status, 0) << output;
  const auto lines = fixtures::Lines(output);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "Init OpenGL ... ok!");
  EXPECT_NE(output.find("Script -> Init ... done!\n"), std::string::npos) << output;
  EXPECT_EQ(lines.back(), "Kill OpenGL ... ok!");

  fixtures::WorkingFolder inside(folder.Path);
  testing::internal::CaptureStdout();
  Session renderer;
  ASSERT_TRUE(renderer.Open());
  testing::internal::GetCapturedStdout();
  std::vector<uint8_t> expected(static_cast<size_t>(renderer.Width()) * renderer.Height() * 4);

  for (int32_t time : times) {
    SCOPED_TRACE(time);
    const int polyCount = renderer.RenderFrame(time, expected.data());
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", time);
    const std::string line =
        "frame " + std::to_string(time) + ": frames/" + name + ", POLYCOUNT " + std::to_string(polyCount);
    EXPECT_NE(output.find(line + "\n"), std::string::npos) << output;

    int width = 0, height = 0, channels = 0;
    stbi_uc* picture = stbi_load((folder.Path / "frames" / name).c_str(), &width, &height, &channels, 4);
    ASSERT_NE(picture, nullptr) << stbi_failure_reason();
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    const bool same = width == renderer.Width() && height == renderer.Height() &&
                      std::equal(expected.begin(), expected.end(), picture);
    EXPECT_TRUE(same);
    // Top row first. At 2000 ms only the intro shows, faded in to 2000 / 3750: white over
    // the upper half of its picture (rows 128 to 383), its red stand-in colour (200, 30,
    // 30) over the lower half, black bands above and below. Upside down, white and red
    // change places.
    if (time == 2000) {
      const auto at = [&](int x, int y) {
        const stbi_uc* p = picture + (static_cast<size_t>(y) * width + x) * 4;
        return fixtures::Rgb{p[0], p[1], p[2]};
      };
      struct Spot {
        int y;
        fixtures::Rgb colour;
      };
      for (const Spot& spot : {Spot{127, {0, 0, 0}}, Spot{130, {136, 136, 136}}, Spot{250, {136, 136, 136}},
                               Spot{520, {107, 16, 16}}, Spot{637, {107, 16, 16}}, Spot{640, {0, 0, 0}}}) {
        EXPECT_TRUE(fixtures::Near(at(512, spot.y), spot.colour, 2)) << "row " << spot.y << ": " << at(512, spot.y);
      }
    }
    stbi_image_free(picture);
  }
}

TEST(DemoFrame, RefusesBadArgumentsWithUsage) {
  for (const char* arguments : {"", "12x", "--out", "99999999999"}) {
    SCOPED_TRACE(arguments);
    int status = 0;
    const std::string output = RunCommand(std::string("'" DEMO_FRAME_PATH "' ") + arguments + " 2>&1", status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(output.find("usage: demo-frame TIME... [--out DIR]"), std::string::npos) << output;
  }
}

}  // namespace
