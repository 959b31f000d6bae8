// The vx8-import program: a model in, a scene file out that the loader reads; and
// every refusal as one line naming the model and the cause, with status 1 and
// nothing left behind.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "ImportFixtures.h"
#include "render/RenderTestSupport.h"
#include "scene/SceneIO.h"

namespace importtest {
namespace {

// Wraps a path in single quotes so that the shell RunImport starts passes it as one argument,
// spaces and all.
std::string Shell(const std::string& text) { return "'" + text + "'"; }

// Reads the whole file as bytes; when the file cannot be opened the stream yields nothing and the
// result is empty.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A valid model that always gives exactly one warning: a square with no camera, plus a node "Sun"
// carrying a directional light, which the importer turns into a point light.
std::string WriteSquare(const ScratchFolder& folder) {
  GltfModel model;
  model.Node({{"name", "Square"}, {"mesh", model.Square(1.0f)}});
  model.Json["extensionsUsed"] = {"KHR_lights_punctual"};
  model.Json["extensions"]["KHR_lights_punctual"]["lights"] = {{{"type", "directional"}}};
  model.Node({{"name", "Sun"}, {"extensions", {{"KHR_lights_punctual", {{"light", 0}}}}}});
  const std::string path = folder.File("square.gltf");
  model.Write(path);
  return path;
}

// The model has no camera, so the importer adds the framing camera "Camera01", and the summary on
// standard output lists it.
TEST(ImportToolTest, WritesASceneThatLoadsAndSaysWhatItChanged) {
  ScratchFolder folder;
  const std::string model = WriteSquare(folder);
  ToolRun run = RunImport(Shell(model) + " --out " + Shell(folder.File("square.vx8")) + " --scale 2");
  ASSERT_EQ(run.Status, 0) << run.Err;
  // The light's warning is the only thing on standard error, so the whole stream is compared.
  EXPECT_EQ(run.Err, "vx8-import: " + model + ": warning: light \"Sun\" is a directional light: imported as a "
                     "point light at its place\n");
  EXPECT_NE(run.Out.find("-> " + folder.File("square.vx8") + ": 1 meshes (2 polygons)"), std::string::npos)
      << run.Out;
  EXPECT_NE(run.Out.find("cameras: \"Camera01\""), std::string::npos) << run.Out;
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"square.gltf", "square.vx8"}));  // no temporary file left
  SceneIO io;
  io.Log = nullptr;
  std::unique_ptr<Scene> scene;
  ASSERT_TRUE(io.Load(scene, folder.File("square.vx8").c_str())) << io.LastError;
  // Square(1.0f) has side 2, and --scale 2 doubles it: the edge between vertices 0 and 1 must
  // measure 4 in world units.
  EXPECT_NEAR(WorldVertex(*scene->Meshes[0], 1).Subtract(WorldVertex(*scene->Meshes[0], 0)).Length(), 4.0, 1e-4);
}

// One way the program must refuse a model; an empty Reason checks only that the last line starts
// with "vx8-import: MODEL: ".
struct RefusalCase {
  const char* Name;
  const char* File;     // the model's name in the folder
  const char* Content;  // null: the file is not made; "@": a folder is made
  const char* Reason;   // the start of the reason after "vx8-import: MODEL: "
};

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, NameTheModelAndLeaveNothingBehind) {
  const RefusalCase& c = GetParam();
  ScratchFolder folder;
  const std::string model = folder.File(c.File);
  // "@" puts a folder where the model should be, so the program meets a path that exists but is
  // not a file.
  if (c.Content != nullptr && std::string(c.Content) == "@") {
    std::filesystem::create_directory(model);
  } else if (c.Content != nullptr) {
    WriteText(model, c.Content);
  }
  // An older scene under the output's name stays as it was.
  WriteText(folder.File("out.vx8"), "older");
  // The model path is put in the prefix exactly as given, so the message must repeat it verbatim.
  ToolRun run = RunImport(Shell(model) + " --out " + Shell(folder.File("out.vx8")));
  EXPECT_EQ(run.Status, 1) << run.Err;
  // Warnings may come first; the refusal is the last line, and the only other one.
  const std::string prefix = "vx8-import: " + model + ": ";
  // Finds where the last line starts, skipping its closing newline. For "w\nr\n", size 4, the
  // search from 2 finds '\n' at 1, so the last line starts at 2. For "r\n" it finds none, and npos
  // + 1 wraps to 0.
  const size_t lastLine = run.Err.rfind('\n', run.Err.size() - 2) + 1;  // 0 when there is one line
  // A match found exactly at lastLine means the last line begins with the prefix and the reason.
  EXPECT_EQ(run.Err.find(prefix + c.Reason, lastLine), lastLine) << run.Err;
  EXPECT_EQ(run.Err.back(), '\n');
  size_t lines = 0;
  // Steps from each line's start to the next; every line before the refusal must be a warning for
  // this same model.
  for (size_t at = 0; at < lastLine; at = run.Err.find('\n', at) + 1, ++lines) {
    EXPECT_EQ(run.Err.find(prefix + "warning: ", at), at) << run.Err;
  }
  EXPECT_EQ(run.Out, "");
  // The older file under the output's name must keep its content: a refusal never replaces it.
  EXPECT_EQ(ReadFile(folder.File("out.vx8")), "older");
  std::vector<std::string> expected = {"out.vx8"};
  // The model file is kept only when the case made one; Names() is sorted, so the expected list is
  // sorted too.
  if (c.Content != nullptr) expected.insert(expected.begin(), c.File);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder.Names(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    ImportToolTest, Refusals,
    ::testing::Values(
        RefusalCase{"missing", "none.gltf", nullptr, "cannot open it: No such file or directory"},
        RefusalCase{"a folder", "model.gltf", "@", "it is a folder"},
        RefusalCase{"malformed glTF", "broken.gltf", "{\"asset\": {\"version\": \"2.0\"}, \"nodes\": [", ""},
        RefusalCase{"an unknown format", "notes.txt", "these are not the triangles you are looking for\n",
                    "No suitable reader found"},
        RefusalCase{"an OBJ of points only", "points.obj", "v 0 0 0\nv 1 0 0\np 1 2\n",
                    "the model has no triangles to show"},
        RefusalCase{"glTF without any node", "empty.gltf",
                    "{\"asset\": {\"version\": \"2.0\"}, \"scenes\": [{}], \"scene\": 0}", ""}),
    rendertest::NameOfCase());

TEST(ImportToolTest, AModelThatCrashesTheReaderIsRefusedLikeAnyOther) {
  // A skin without inverse bind matrices is valid glTF, and assimp 5.2 crashes on it.
  ScratchFolder folder;
  // A skinned square: the joints accessor starts as 16 zero indices and is retyped as 4 VEC4s, one
  // per vertex, all naming joint 0.
  GltfModel model;
  const int mesh = model.Square(1.0f);
  const int joints = model.Indices(std::vector<uint16_t>(16, 0));
  model.Json["accessors"][joints]["type"] = "VEC4";
  model.Json["accessors"][joints]["count"] = 4;
  nlohmann::json& attributes = model.Json["meshes"][mesh]["primitives"][0]["attributes"];
  attributes["JOINTS_0"] = joints;
  // Each vertex puts its full weight on its first joint.
  attributes["WEIGHTS_0"] = model.Floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4");
  // The bone is not a root; it is reached only as Body's child and listed as the skin's one joint.
  const int bone = model.Node({{"name", "Bone"}}, false);
  model.Json["skins"] = {{{"joints", {bone}}}};
  model.Node({{"name", "Body"}, {"mesh", mesh}, {"skin", 0}, {"children", {bone}}});
  const std::string path = folder.File("skin.gltf");
  model.Write(path);
  ToolRun run = RunImport(Shell(path) + " --out " + Shell(folder.File("skin.vx8")));
  // Either outcome passes; the test only demands that a crashing reader ends as an ordinary
  // refusal, never as another status.
  ASSERT_TRUE(run.Status == 0 || run.Status == 1) << run.Err;
  if (run.Status == 1) {  // while the reader still crashes
    // The last line (a sanitizer's report of the crash may come before it).
    const std::string last = run.Err.substr(run.Err.rfind('\n', run.Err.size() - 2) + 1);
    // rfind from position 0 can only match at 0, which makes this a starts-with test.
    EXPECT_EQ(last.rfind("vx8-import: " + path + ": the model reader crashed on it (", 0), 0u) << run.Err;
    EXPECT_NE(last.find("); the file is damaged or uses something the reader mishandles\n"), std::string::npos);
    // A refusal leaves neither the output nor any temporary file behind.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"skin.gltf"}));
  } else {
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"skin.gltf", "skin.vx8"}));
  }
}

TEST(ImportToolTest, RefusesOutputsItCannotWriteBeforeReadingTheModel) {
  ScratchFolder folder;
  const std::string model = WriteSquare(folder);
  // The folder "missing" does not exist, so the message names the output path, not the model.
  const std::string nowhere = folder.File("missing/out.vx8");
  ToolRun run = RunImport(Shell(model) + " --out " + Shell(nowhere));
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err.rfind("vx8-import: " + nowhere + ": cannot write into the folder", 0), 0u) << run.Err;
  // An existing folder given as the output gets its own advice to name a file.
  ToolRun intoFolder = RunImport(Shell(model) + " --out " + Shell(folder.Path.string()));
  EXPECT_EQ(intoFolder.Status, 1);
  EXPECT_NE(intoFolder.Err.find("is a folder; give a file name such as"), std::string::npos) << intoFolder.Err;
}

TEST(ImportToolTest, ExplainsItsUsage) {
  ScratchFolder folder;
  const std::string model = WriteSquare(folder);
  const std::string out = " --out " + Shell(folder.File("out.vx8"));
  struct UsageCase {
    std::string Arguments;
    const char* Complaint;
  };
  // Each case breaks the command line in one way. The complaint must open standard error, and the
  // usage line must follow it.
  for (const UsageCase& c : {UsageCase{"", "no model given"}, UsageCase{Shell(model), "no output given"},
                             UsageCase{Shell(model) + out + " --scale 0", "--scale needs a number above 0"},
                             UsageCase{Shell(model) + out + " --scale big", "--scale needs a number above 0"},
                             UsageCase{Shell(model) + out + " --spin", "unknown option --spin"},
                             UsageCase{Shell(model) + out + " --aspect 16", "--aspect needs a width and a height"},
                             UsageCase{Shell(model) + out + " --aspect 0:1", "--aspect needs a width and a height"},
                             UsageCase{Shell(model) + out + " --aspect 4:3x", "--aspect needs a width and a height"},
                             UsageCase{Shell(model) + out + " --aspect", "--aspect needs a value"},
                             UsageCase{Shell(model) + " " + Shell(model) + out, "one model at a time"}}) {
    ToolRun run = RunImport(c.Arguments);
    EXPECT_EQ(run.Status, 1) << c.Arguments;
    EXPECT_EQ(run.Err.rfind(std::string("vx8-import: ") + c.Complaint, 0), 0u) << run.Err;
    EXPECT_NE(run.Err.find("usage: vx8-import MODEL --out FILE.vx8 [--scale S] [--aspect W:H]"), std::string::npos);
  }
  // None of the refused command lines wrote out.vx8, not even the ones naming a valid model and
  // output.
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"square.gltf"}));
}

// Asked for, the usage goes to standard output with status 0, and nothing is read or written.
TEST(ImportToolTest, PrintsItsUsageWhenAskedFor) {
  ScratchFolder folder;
  const std::string model = WriteSquare(folder);
  // --help wins even after a complete, valid command line: that run prints the usage too and
  // writes no scene.
  for (const std::string& arguments : {std::string("--help"), std::string("-h"),
                                       Shell(model) + " --out " + Shell(folder.File("out.vx8")) + " --help"}) {
    const ToolRun run = RunImport(arguments);
    EXPECT_EQ(run.Status, 0) << arguments << ": " << run.Err;
    // Standard output must start with the usage line itself.
    EXPECT_EQ(run.Out.rfind("usage: vx8-import MODEL --out FILE.vx8 [--scale S] [--aspect W:H]\n", 0), 0u) << run.Out;
    EXPECT_NE(run.Out.find("--aspect"), std::string::npos);
    EXPECT_EQ(run.Err, "");
  }
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"square.gltf"}));
}

// --aspect bakes the cameras for that picture: a 4:3 shot shown at 16:9 keeps its width.
TEST(ImportToolTest, BakesCamerasForTheAspectAskedFor) {
  ScratchFolder folder;
  GltfModel model;
  model.Node({{"name", "Square"}, {"mesh", model.Square(1.0f)}});
  // A camera made for 4:3 with a vertical angle of 0.6 rad; --aspect 16:9 asks for a wider
  // picture.
  model.Json["cameras"] = {{{"type", "perspective"}, {"perspective", {{"yfov", 0.6}, {"aspectRatio", 4.0 / 3.0}}}}};
  model.Node({{"name", "Eye"}, {"camera", 0}, {"translation", {0, 0, 5}}});
  model.Write(folder.File("model.gltf"));
  const ToolRun run =
      RunImport(Shell(folder.File("model.gltf")) + " --aspect 16:9 --out " + Shell(folder.File("model.vx8")));
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "vx8-import: " + folder.File("model.gltf") +
                         ": warning: camera \"Eye\" was made for a 4:3 picture and is shown in a 16:9 one: it keeps "
                         "its horizontal angle\n");
  SceneIO io;
  io.Log = nullptr;
  std::unique_ptr<Scene> scene;
  ASSERT_TRUE(io.Load(scene, folder.File("model.vx8").c_str())) << io.LastError;
  scene->SetCamera("Eye");
  ASSERT_NE(scene->ActiveCamera, nullptr);
  // The horizontal angle stays the same: tan(0.3) * 4/3 is about 0.4124, divided by 16/9 gives
  // 0.2320, and 2 * atan(0.2320) is about 0.456 rad, that is 26.1 degrees of vertical Fov.
  const double expected = 2.0 * std::atan(std::tan(0.3) * (4.0 / 3.0) / (16.0 / 9.0)) * 180.0 / 3.14159265358979323846;
  EXPECT_NEAR(scene->ActiveCamera->Fov, expected, 1e-3);
}

}  // namespace
}  // namespace importtest
