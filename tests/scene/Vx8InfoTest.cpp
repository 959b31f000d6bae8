// The vx8-info inspector run as a program: a written fixture loads with exit
// status 0 and a readable summary; a damaged file exits 1 with the cause.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "SceneFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

// Status stays -1 when popen fails or the tool does not exit normally.
struct ToolRun {
  int Status = -1;
  std::string Output;
};

// Runs vx8-info inside `folder`, so that the files are named as given.
ToolRun RunInfo(const support::TempFolder& folder, const std::string& arguments) {
  ToolRun run;
  // The folder path is single-quoted for the shell. 2>&1 sends standard error into the captured
  // output, where the error lines checked below appear.
  std::string command = "cd '" + folder.Path.string() + "' && " + VX8_INFO_PATH + " " + arguments + " 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.Output.append(buffer, n);
  int status = ::pclose(pipe);
  // WEXITSTATUS is meaningful only when WIFEXITED is true, for example not after a signal.
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

void Write(const support::TempFolder& folder, const char* name, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(folder.File(name).c_str(), "wb");
  // In a void helper, a failed ASSERT leaves only the helper; the test goes on and fails later.
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

TEST(Vx8InfoTest, SummarisesAWrittenScene) {
  std::unique_ptr<Scene> scene = fixtures::MakeRichScene();
  // No object in the scene has Id 999, so this extra track is counted among the 5 and reported on
  // the inert line.
  auto orphan = std::make_unique<PositionTrack>();
  orphan->ObjectId = 999;
  scene->Keyframer.Tracks.push_back(std::move(orphan));
  std::vector<uint8_t> bytes = EncodeScene(*scene);
  support::TempFolder folder;
  Write(folder, "info-rich.vx8", bytes);
  ToolRun run = RunInfo(folder, "info-rich.vx8");
  EXPECT_EQ(run.Status, 0) << run.Output;
  const std::string expected[] = {
      "SceneIO: Loading \"info-rich.vx8\"\n",
      "  LoadMeshes ... 3 total\n",
      "SceneIO: Done!\n",
      "vx8-info: info-rich.vx8\n",
      "  bytes          : " + std::to_string(bytes.size()) + "\n",
      "  meshes         : 3 (1 instanced, 0 without geometry), 7 polygons, 7 own vertices\n",
      "  cameras        : 1: \"Camera01\"\n",
      "    picture      : \"Pictured\" 2 x 2 with alpha\n",
      "  keyframer      : frames 0 to 3200, current 160, 25 FPS, 160 ticks per frame\n",
      "    timing       : the animation loops every 500 ms at speed 1\n",
      "  tracks         : 5 (mesh 1, position 2, camera 1, second point 1), 13 keys\n",
      "    inert        : kind 2 track on Id 999 (no object has this Id)\n",
  };
  // Each line is searched for anywhere in the output; their order is not checked.
  for (const std::string& line : expected) EXPECT_NE(run.Output.find(line), std::string::npos) << line << run.Output;
}

TEST(Vx8InfoTest, FailsOnADamagedOrMissingFile) {
  std::vector<uint8_t> bytes = fixtures::RichSceneBytes();
  // Keeping only half of a valid file makes it fail to load.
  bytes.resize(bytes.size() / 2);
  support::TempFolder folder;
  Write(folder, "info-cut.vx8", bytes);
  Write(folder, "info-good.vx8", fixtures::RichSceneBytes());
  // The good file comes first, so its summary must still print. The exit status is 1 because one
  // file failed.
  ToolRun run = RunInfo(folder, "info-good.vx8 info-cut.vx8");
  EXPECT_EQ(run.Status, 1) << run.Output;
  EXPECT_NE(run.Output.find("vx8-info: info-good.vx8\n"), std::string::npos) << run.Output;  // the good one still shown
  EXPECT_NE(run.Output.find("SceneIO: Error ... "), std::string::npos) << run.Output;
  EXPECT_NE(run.Output.find("vx8-info: info-cut.vx8 did not load: "), std::string::npos) << run.Output;

  ToolRun missing = RunInfo(folder, "info-none.vx8");
  EXPECT_EQ(missing.Status, 1);
  EXPECT_NE(missing.Output.find("SceneIO: Error ... File not found\n"), std::string::npos) << missing.Output;
  // With no file named, the tool exits with 1.
  EXPECT_EQ(RunInfo(folder, "").Status, 1);  // usage
}

TEST(Vx8InfoTest, PrintsItsUsageWhenAskedFor) {
  support::TempFolder folder;
  Write(folder, "info-good.vx8", fixtures::RichSceneBytes());
  // --help wins even after a file name: nothing loads, and the whole output must equal the usage
  // text.
  for (const char* arguments : {"--help", "-h", "info-good.vx8 --help"}) {
    ToolRun run = RunInfo(folder, arguments);
    EXPECT_EQ(run.Status, 0) << arguments;
    // Only the usage: no file is loaded, not even one named before it.
    EXPECT_EQ(run.Output, "usage: vx8-info FILE...\n  loads each scene file and prints what it holds\n") << arguments;
  }
}

}  // namespace
