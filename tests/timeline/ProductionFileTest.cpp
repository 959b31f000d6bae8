// Production files: the built-in production written out and read back, the refusal line of
// every kind of unusable file, paths resolved against the file's folder, the defaults of
// optional members, and writes that fail without leaving a file behind. Every file lives
// in a temporary folder that is the working folder while the test runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempFolder.h"
#include "timeline/ProductionFile.h"
#include "timeline/ProductionTable.h"

namespace {

namespace fs = std::filesystem;

// Makes the parent folders first, using "." when the path has none, so a case may write into a
// folder that does not exist yet. Binary mode keeps the text's bytes, newlines included, as given.
void WriteText(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path().empty() ? "." : fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

using fixtures::Listing;
using fixtures::ReadText;

// Compares field by field, so a failure names the field. Layer scene and camera names are C
// strings and are compared by content with EXPECT_STREQ. The size assertions return from this
// helper before a loop could index past the shorter list.
void ExpectSameProduction(const ProductionDescription& expected, const ProductionDescription& actual) {
  EXPECT_EQ(actual.Name, expected.Name);
  EXPECT_EQ(actual.Music, expected.Music);
  EXPECT_EQ(actual.End, expected.End);
  EXPECT_EQ(actual.Lead, expected.Lead);
  EXPECT_EQ(actual.WindowWidth, expected.WindowWidth);
  EXPECT_EQ(actual.WindowHeight, expected.WindowHeight);
  EXPECT_EQ(actual.RenderTargetCount, expected.RenderTargetCount);
  EXPECT_EQ(actual.RenderTargetWidth, expected.RenderTargetWidth);
  EXPECT_EQ(actual.RenderTargetHeight, expected.RenderTargetHeight);
  ASSERT_EQ(actual.Scenes.size(), expected.Scenes.size());
  for (size_t i = 0; i < expected.Scenes.size(); ++i) {
    SCOPED_TRACE("scene " + std::to_string(i));
    EXPECT_EQ(actual.Scenes[i].Alias, expected.Scenes[i].Alias);
    EXPECT_EQ(actual.Scenes[i].File, expected.Scenes[i].File);
  }
  ASSERT_EQ(actual.Layers.size(), expected.Layers.size());
  for (size_t i = 0; i < expected.Layers.size(); ++i) {
    SCOPED_TRACE("layer " + std::to_string(i));
    const Layer& want = expected.Layers[i];
    const Layer& got = actual.Layers[i];
    EXPECT_EQ(got.Start, want.Start);
    EXPECT_EQ(got.End, want.End);
    EXPECT_STREQ(got.SceneAlias, want.SceneAlias);
    EXPECT_STREQ(got.CameraName, want.CameraName);
    EXPECT_EQ(got.Speed, want.Speed);
    EXPECT_EQ(got.FrameOffset, want.FrameOffset);
    EXPECT_EQ(got.Order, want.Order);
    EXPECT_EQ(got.FadeIn, want.FadeIn);
    EXPECT_EQ(got.FadeInLength, want.FadeInLength);
    EXPECT_EQ(got.FadeOut, want.FadeOut);
    EXPECT_EQ(got.FadeOutLength, want.FadeOutLength);
    EXPECT_EQ(got.TransparentBackground, want.TransparentBackground);
  }
}

// Inside is declared after Folder, so it is built from a Folder.Path that already exists. Members
// are destroyed in reverse order, Inside before Folder.
class ProductionFile : public testing::Test {
 protected:
  fixtures::TempFolder Folder;
  fixtures::WorkingFolder Inside{Folder.Path};
};

// ------------------------------------------------------------------ the built-in production

TEST_F(ProductionFile, BuiltInProductionIsTheTable) {
  // Pins a sample of the table, so the tests below, which compare against BuiltInProduction
  // itself, rest on known values. Width and height are folded into width * 1000 + height so that
  // one assertion checks both.
  const ProductionDescription builtIn = BuiltInProduction();
  EXPECT_EQ(builtIn.Name, "NOCTURNE");
  EXPECT_EQ(builtIn.Music, "data/nocturne.mp3");
  EXPECT_EQ(builtIn.End, 221250);
  EXPECT_EQ(builtIn.Lead, 50);
  EXPECT_EQ(builtIn.WindowWidth * 1000 + builtIn.WindowHeight, 1024 * 1000 + 768);
  EXPECT_EQ(builtIn.RenderTargetCount, 4);
  EXPECT_EQ(builtIn.RenderTargetWidth * 1000 + builtIn.RenderTargetHeight, 1024 * 1000 + 512);
  ASSERT_EQ(builtIn.Scenes.size(), 7u);
  ASSERT_EQ(builtIn.Layers.size(), 40u);
  EXPECT_EQ(builtIn.Scenes[2].Alias, "MAINSCENE");
  EXPECT_EQ(builtIn.Scenes[2].File, "data/scene.vx8");
  EXPECT_FALSE(builtIn.Layers[22].FadeIn);  // row 23 has no fade in
  EXPECT_EQ(builtIn.Layers[22].FadeOutLength, 937);
  EXPECT_STREQ(builtIn.Layers[22].CameraName, "Camera13");
  EXPECT_EQ(builtIn.Layers[9].FrameOffset, 33);
  EXPECT_EQ(builtIn.Layers[3].Speed, 0.5f);
  EXPECT_TRUE(builtIn.Layers[0].TransparentBackground);
}

// Written next to data/, into a sub-folder, and under an absolute path: read back, every
// field is the same, and the paths name the same files.
TEST_F(ProductionFile, BuiltInProductionWrittenAndReadBackIsTheSame) {
  // The description's paths are relative to the working folder. Written into a sub-folder, they
  // are rewritten relative to the file's folder: one level down "data/drei.vx8" becomes
  // "../data/drei.vx8". The absolute path lies two levels below Folder, so it gets
  // "../../data/drei.vx8".
  const ProductionDescription builtIn = BuiltInProduction();
  const struct {
    std::string Path;
    std::string FirstScene;  // as written in the file
  } cases[] = {
      {"show.json", "data/drei.vx8"},
      {"shows/show.json", "../data/drei.vx8"},
      {Folder.File("shows/deeper/show.json"), "../../data/drei.vx8"},
  };
  // The folders must exist first, because a write into a missing folder is refused, as the
  // failed-write test shows.
  fs::create_directories("shows/deeper");
  for (const auto& written : cases) {
    SCOPED_TRACE(written.Path);
    // Seeded with text so the check below shows that a successful write clears it.
    std::string error = "untouched";
    ASSERT_TRUE(WriteProductionFile(builtIn, written.Path, error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_NE(ReadText(written.Path).find("\"file\": \"" + written.FirstScene + "\""), std::string::npos);

    ProductionDescription readBack;
    ASSERT_TRUE(ReadProductionFile(written.Path, readBack, error)) << error;
    ProductionDescription expected = builtIn;
    // Reading resolves the stored paths against the file's folder. For a relative file path this
    // lands back on the working-folder-relative strings, so the table matches unchanged. For an
    // absolute one the result is absolute, normalised so "../../data" folds away.
    if (fs::path(written.Path).is_absolute()) {
      // Resolved against an absolute folder, the paths come back absolute.
      expected.Music = (Folder.Path / expected.Music).lexically_normal().string();
      for (ProductionScene& scene : expected.Scenes) scene.File = (Folder.Path / scene.File).lexically_normal().string();
    }
    ExpectSameProduction(expected, readBack);
  }
}

// The file reads as a table: one line per scene and per layer, columns aligned.
TEST_F(ProductionFile, WrittenFileHasOneRowPerSceneAndLayer) {
  std::string error;
  ASSERT_TRUE(WriteProductionFile(BuiltInProduction(), "show.json", error)) << error;
  std::vector<std::string> lines;
  std::istringstream text(ReadText("show.json"));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  // One line for "{", and six for name, music, end, lead, window and render_targets. The scenes
  // array takes an opening and a closing line around its 7 rows, and the layers take the same
  // around their 40. A final line holds "}", giving 59 in all.
  ASSERT_EQ(lines.size(), 1u + 6u + (1u + 7u + 1u) + (1u + 40u + 1u) + 1u) << ReadText("show.json");
  // The head is the first nine lines: the opening brace, the six top-level members, the scenes
  // opening line and the first scene.
  const std::vector<std::string> head(lines.begin(), lines.begin() + 9);
  EXPECT_EQ(head, (std::vector<std::string>{
                      "{",
                      "  \"name\": \"NOCTURNE\",",
                      "  \"music\": \"data/nocturne.mp3\",",
                      "  \"end\": 221250,",
                      "  \"lead\": 50,",
                      "  \"window\": {\"width\": 1024, \"height\": 768},",
                      "  \"render_targets\": {\"count\": 4, \"width\": 1024, \"height\": 512},",
                      "  \"scenes\": [",
                      "    {\"alias\": \"INTROSCENE2\", \"file\": \"data/drei.vx8\"},",
                  }));
  // Aliases are padded after their comma so that every "file" starts in the same column.
  // INTROSCENE2, with one space, sets the width, so MAINSCENE gets three.
  EXPECT_EQ(lines[10], "    {\"alias\": \"MAINSCENE\",   \"file\": \"data/scene.vx8\"},");
  // lines[17] is the first layer, coming after the brace, the six members, the nine lines of the
  // scenes block and the layers opening line. Numbers are right-aligned in their columns: start to
  // six digits, frame_offset to three and fade lengths to four. Speed keeps one decimal.
  EXPECT_EQ(lines[17], "    {\"start\":  15000, \"end\": 221250, \"scene\": \"OVERLAYMASK\", \"camera\": \"Camera01\", "
                       "\"speed\": 1.0, \"frame_offset\":   0, \"order\": 4, \"fade_in\": 1875, \"fade_out\": 3750, "
                       "\"transparent\": true},");
  // lines[39] is Layers[22], the layer the built-in test checks. Its missing fade in is written as
  // null, and its fade_out 937 is padded to four.
  EXPECT_EQ(lines[39], "    {\"start\": 120000, \"end\": 128437, \"scene\": \"MAINSCENE\",   \"camera\": \"Camera13\", "
                       "\"speed\": 1.0, \"frame_offset\": 100, \"order\": 2, \"fade_in\": null, \"fade_out\":  937, "
                       "\"transparent\": false},");
  // The last line read is the closing brace, so nothing follows the object.
  EXPECT_EQ(lines.back(), "}");
}

// ------------------------------------------------------------------ refusals

// A production with one scene and the given layer members.
std::string WithLayer(const std::string& layer) {
  // Wraps the given members in the only layer of an otherwise complete production whose one scene
  // is A.
  return R"({"name": "x", "scenes": [{"alias": "A", "file": "a.vx8"}], "layers": [{)" + layer + "}]}";
}
// Every member a layer requires; the refusal cases add to it or replace it.
const std::string GoodLayer = R"("start": 0, "end": 1000, "scene": "A", "camera": "Camera01")";
// A production with one good layer and the given top-level members besides.
std::string WithTop(const std::string& members) {
  return R"({"name": "x", "scenes": [{"alias": "A", "file": "a.vx8"}], "layers": [{)" + GoodLayer + "}], " + members + "}";
}

// If either wrapper were refused on its own, each case built from it would fail for the wrapper's
// sake. This test shows that every refusal comes from the member under test. lead 0 also shows
// that zero is accepted where a negative value is refused.
TEST_F(ProductionFile, TheFixturesAroundEachRefusalAreGoodProductions) {
  for (const std::string& text : {WithLayer(GoodLayer), WithTop(R"("lead": 0)")}) {
    WriteText("show.json", text);
    ProductionDescription production;
    std::string error;
    EXPECT_TRUE(ReadProductionFile("show.json", production, error)) << text << "\n" << error;
  }
}

// Syntax errors carry the line and column, counted from 1, of the byte where reading stopped.
// Errors found after parsing name a member path such as layers[0].start instead. Duplicate keys
// are refused. Integer members refuse both 1.5 and strings. Numbers outside the int range are
// reported in the number's own formatting, such as -1e+19.
TEST_F(ProductionFile, EachUnusableFileIsRefusedWithOneLineNamingFilePlaceAndProblem) {
  // 512 bytes, one more than the 511 a name may hold.
  const std::string longName(512, 'c');
  const struct {
    std::string Text;
    std::string Error;
  } cases[] = {
      // Syntax: line and column of the byte where reading stopped.
      {"{\n  \"name\": \"x\"\n  \"scenes\": []}", "production: show.json:3:10: expected ',' or '}'"},
      {R"({"name": "x", "scenes": [1 2]})", "production: show.json:1:28: expected ',' or ']'"},
      {R"({"name": "x",})", "production: show.json:1:14: expected string literal"},
      {R"({"name" "x"})", "production: show.json:1:11: expected ':'"},
      {R"({"name": "x", "scenes": [)", "production: show.json:1:26: unexpected end of input; expected '[', '{', or a literal"},
      {"", "production: show.json:1:1: unexpected end of input; expected '[', '{', or a literal"},
      {"{\"name\": tru}", "production: show.json:1:13: invalid literal"},
      {"{\"name\": \"x\ny\"}", "production: show.json:1:12: invalid string: control character U+000A (LF) must be escaped to \\u000A or \\n"},
      {R"({"name": "x"} {})", "production: show.json:1:15: expected end of input"},
      {R"({"end": 1e999})", "production: show.json:1:13: number overflow parsing '1e999'"},
      {R"({"name": "x", "name": "y"})", "production: show.json: duplicate key \"name\" at the top level"},
      {WithLayer(GoodLayer + R"(, "start": 5)"), "production: show.json: duplicate key \"start\" in layers[0]"},
      // Shape.
      {"[]", "production: show.json: expected an object at the top level"},
      {R"({"scenes": [], "layers": []})", "production: show.json: missing \"name\""},
      {R"({"name": "x", "layers": []})", "production: show.json: missing \"scenes\""},
      {R"({"name": "x", "scenes": []})", "production: show.json: missing \"layers\""},
      {WithLayer(R"("start": 0, "end": 1000, "scene": "A")"), "production: show.json: layers[0]: missing \"camera\""},
      {WithTop(R"("musik": "a.mp3")"), "production: show.json: unknown key \"musik\" at the top level"},
      {WithTop(R"("window": {"width": 640, "depth": 2})"), "production: show.json: unknown key \"depth\" in window"},
      {WithLayer(GoodLayer + R"(, "fadein": 100)"), "production: show.json: unknown key \"fadein\" in layers[0]"},
      {R"({"name": "x", "scenes": [{"alias": "A", "file": "a.vx8", "path": "b"}], "layers": []})",
       "production: show.json: unknown key \"path\" in scenes[0]"},
      // Types.
      {R"({"name": 5, "scenes": [], "layers": []})", "production: show.json: name: expected a string"},
      {R"({"name": null, "scenes": [], "layers": []})", "production: show.json: name: expected a string"},
      {R"({"name": "x", "scenes": {}, "layers": []})", "production: show.json: scenes: expected an array"},
      {R"({"name": "x", "scenes": [], "layers": [[]]})", "production: show.json: layers[0]: expected an object"},
      {WithTop(R"("window": 5)"), "production: show.json: window: expected an object"},
      {WithTop(R"("music": 3)"), "production: show.json: music: expected a string"},
      {WithLayer(R"("start": "0", "end": 1000, "scene": "A", "camera": "C")"),
       "production: show.json: layers[0].start: expected an integer"},
      {WithLayer(R"("start": 1.5, "end": 1000, "scene": "A", "camera": "C")"),
       "production: show.json: layers[0].start: expected an integer"},
      {WithLayer(GoodLayer + R"(, "speed": "1")"), "production: show.json: layers[0].speed: expected a number"},
      {WithLayer(GoodLayer + R"(, "transparent": 1)"), "production: show.json: layers[0].transparent: expected true or false"},
      {WithLayer(GoodLayer + R"(, "fade_in": false)"), "production: show.json: layers[0].fade_in: expected an integer"},
      // Values.
      {WithLayer(GoodLayer + R"(, "fade_in": -5)"), "production: show.json: layers[0].fade_in: negative length -5"},
      {WithLayer(GoodLayer + R"(, "fade_out": -1)"), "production: show.json: layers[0].fade_out: negative length -1"},
      {WithTop(R"("end": -1)"), "production: show.json: end: negative length -1"},
      {WithTop(R"("lead": -50)"), "production: show.json: lead: negative length -50"},
      {WithLayer(R"("start": 200, "end": 100, "scene": "A", "camera": "C")"),
       "production: show.json: layers[0]: end 100 is before start 200"},
      {WithLayer(R"("start": 2147483648, "end": 1000, "scene": "A", "camera": "C")"),
       "production: show.json: layers[0].start: 2147483648 is out of range (-2147483648 to 2147483647)"},
      {WithLayer(R"("start": -1e19, "end": 1000, "scene": "A", "camera": "C")"),
       "production: show.json: layers[0].start: -1e+19 is out of range (-2147483648 to 2147483647)"},
      {WithLayer(GoodLayer + R"(, "order": 3000000000)"),
       "production: show.json: layers[0].order: 3000000000 is out of range (-2147483648 to 2147483647)"},
      {WithLayer(GoodLayer + R"(, "speed": 1e39)"), "production: show.json: layers[0].speed: 1e+39 is too large"},
      {WithTop(R"("render_targets": {"count": 0})"), "production: show.json: render_targets.count: 0 is out of range (1 to 32)"},
      {WithTop(R"("render_targets": {"count": 33})"), "production: show.json: render_targets.count: 33 is out of range (1 to 32)"},
      {WithTop(R"("render_targets": {"height": 16385})"),
       "production: show.json: render_targets.height: 16385 is out of range (1 to 16384)"},
      {WithTop(R"("window": {"width": 0})"), "production: show.json: window.width: 0 is out of range (1 to 16384)"},
      {R"({"name": "", "scenes": [], "layers": []})", "production: show.json: name: must not be empty"},
      {R"({"name": "x", "scenes": [{"alias": "", "file": "a.vx8"}], "layers": []})",
       "production: show.json: scenes[0].alias: must not be empty"},
      {R"({"name": "x", "scenes": [{"alias": "A", "file": "a.vx8"}, {"alias": "A", "file": "b.vx8"}], "layers": []})",
       "production: show.json: scenes[1].alias: \"A\" is already the alias of scenes[0]"},
      {WithLayer(R"("start": 0, "end": 1000, "scene": "A", "camera": "Cam\u0000era")"),
       "production: show.json: layers[0].camera: contains a NUL character"},
      {WithLayer(R"("start": 0, "end": 1000, "scene": "A", "camera": ")" + longName + "\""),
       "production: show.json: layers[0].camera: longer than 511 bytes"},
  };
  for (const auto& refused : cases) {
    SCOPED_TRACE(refused.Text);
    WriteText("show.json", refused.Text);
    // Starts from the built-in production, so any change a refused read made would show, here as a
    // layer count other than 40.
    ProductionDescription production = BuiltInProduction();
    std::string error;
    EXPECT_FALSE(ReadProductionFile("show.json", production, error));
    // The whole error is compared, so the file name, the place and the wording are all pinned.
    EXPECT_EQ(error, refused.Error);
    EXPECT_EQ(production.Layers.size(), 40u) << "a refused file leaves the description as it was";
  }
}

// The message names the step that failed: open for a path that does not exist, read for a
// directory. The system's text for the error follows.
TEST_F(ProductionFile, AFileThatCannotBeReadIsRefusedWithTheCause) {
  fs::create_directory("folder.json");
  const struct {
    std::string Path;
    std::string Error;
  } cases[] = {
      {"missing.json", "production: missing.json: cannot open: No such file or directory"},
      {"no/such/show.json", "production: no/such/show.json: cannot open: No such file or directory"},
      {"folder.json", "production: folder.json: cannot read: Is a directory"},
  };
  for (const auto& refused : cases) {
    ProductionDescription production;
    std::string error;
    EXPECT_FALSE(ReadProductionFile(refused.Path, production, error));
    EXPECT_EQ(error, refused.Error);
  }
}

// ------------------------------------------------------------------ paths and defaults

TEST_F(ProductionFile, RelativePathsResolveAgainstTheFilesFolderAndAbsoluteOnesStay) {
  // One music path and four scene forms: plain relative, absolute, leading "../" and leading "./".
  const std::string text = R"({"name": "x", "music": "music/song.mp3", "scenes": [
      {"alias": "A", "file": "scenes/a.vx8"}, {"alias": "B", "file": "/opt/b.vx8"},
      {"alias": "C", "file": "../c.vx8"}, {"alias": "D", "file": "./d.vx8"}], "layers": []})";
  const std::string absolute = (Folder.Path / "shows").string();
  // Relative paths are joined to the file's folder and normalised. Beside the working folder they
  // stay as written, except that "./d.vx8" loses its "./". Under shows/, "../c.vx8" folds to
  // "c.vx8". Under an absolute folder every relative path becomes absolute, and "../c.vx8" lands
  // in Folder. "/opt/b.vx8" is kept in every case.
  const struct {
    std::string Path;
    std::vector<std::string> Files;  // music, then the scenes
  } cases[] = {
      {"show.json", {"music/song.mp3", "scenes/a.vx8", "/opt/b.vx8", "../c.vx8", "d.vx8"}},
      {"./show.json", {"music/song.mp3", "scenes/a.vx8", "/opt/b.vx8", "../c.vx8", "d.vx8"}},
      {"shows/show.json", {"shows/music/song.mp3", "shows/scenes/a.vx8", "/opt/b.vx8", "c.vx8", "shows/d.vx8"}},
      {absolute + "/show.json",
       {absolute + "/music/song.mp3", absolute + "/scenes/a.vx8", "/opt/b.vx8", Folder.File("c.vx8"), absolute + "/d.vx8"}},
  };
  for (const auto& read : cases) {
    SCOPED_TRACE(read.Path);
    // WriteText makes the shows folder the first time it is needed. The absolute case writes to
    // the same file as the third case, because absolute names Folder/shows and Folder is the
    // working folder.
    WriteText(read.Path, text);
    ProductionDescription production;
    std::string error;
    ASSERT_TRUE(ReadProductionFile(read.Path, production, error)) << error;
    // Music comes first, then the scenes in file order, to match the expected list.
    std::vector<std::string> files{production.Music};
    for (const ProductionScene& scene : production.Scenes) files.push_back(scene.File);
    EXPECT_EQ(files, read.Files);
  }
}

// start written as 1e3 is accepted as the integer 1000, while 1.5 was refused above. End comes
// from the latest layer end, 5000 from the first layer, not 3000 from the last in the list. An
// explicit fade_out of 0 turns the fade out on with length 0, while a null fade_in leaves it off.
TEST_F(ProductionFile, OmittedOrNullMembersTakeTheBuiltInDefaultsAndEndFollowsTheLastLayer) {
  WriteText("show.json", R"({"name": "Mine", "music": null, "scenes": [{"alias": "A", "file": "a.vx8"}], "layers": [
      {"start": 0, "end": 5000, "scene": "A", "camera": "C1", "fade_in": null},
      {"start": 1e3, "end": 3000, "scene": "NOWHERE", "camera": "C2", "speed": 2, "order": -1, "fade_out": 0}]})");
  ProductionDescription production;
  std::string error;
  ASSERT_TRUE(ReadProductionFile("show.json", production, error)) << error;

  // Members absent from the file keep the built-in values, so the expectation starts from the
  // built-in production.
  ProductionDescription expected = BuiltInProduction();
  expected.Name = "Mine";
  expected.Music = "";  // silent real-time clock
  expected.End = 5000;  // the last layer to end, not the last in the list
  expected.Scenes = {{"A", "a.vx8"}};
  // Left out: speed 1, offset and order 0, both fades off, opaque.
  const Layer first(0, 5000, "A", "C1", 1.0f, 0, 0, false, 0, false, 0, false);
  // Kept: the Script warns about an alias no scene has and drops the layer.
  const Layer second(1000, 3000, "NOWHERE", "C2", 2.0f, 0, -1, false, 0, true, 0, false);
  expected.Layers = {first, second};
  ExpectSameProduction(expected, production);

  // The same description is read into again. The read replaces the earlier layers, and with no
  // layers End is 0.
  WriteText("empty.json", R"({"name": "Nothing", "scenes": [], "layers": []})");
  ASSERT_TRUE(ReadProductionFile("empty.json", production, error)) << error;
  EXPECT_EQ(production.End, 0);
  EXPECT_TRUE(production.Layers.empty());
}

// ------------------------------------------------------------------ failed writes

TEST_F(ProductionFile, AFailedWriteLeavesNoFileAndKeepsTheOldOne) {
  // Three ways to fail: the folder is missing, the path is a directory, or a value cannot be
  // written. The NaN speed is refused with the message naming layers[3].speed.
  fs::create_directory("taken.json");
  WriteText("show.json", "the old file");
  ProductionDescription unwritable = BuiltInProduction();
  unwritable.Layers[3].Speed = std::numeric_limits<float>::quiet_NaN();
  const struct {
    std::string Path;
    ProductionDescription Production;
    std::string Error;
  } cases[] = {
      {"missing/show.json", BuiltInProduction(), "production: missing/show.json: cannot write: No such file or directory"},
      {"taken.json", BuiltInProduction(), "production: taken.json: cannot write: Is a directory"},
      {"show.json", unwritable, "production: show.json: cannot write: layers[3].speed is not a finite number"},
  };
  // The listing taken here includes taken.json and the old show.json. It must be the same after
  // each failure, so a failed write leaves no new file in the folder.
  const std::set<std::string> before = Listing(".");
  for (const auto& failed : cases) {
    SCOPED_TRACE(failed.Path);
    std::string error;
    EXPECT_FALSE(WriteProductionFile(failed.Production, failed.Path, error));
    EXPECT_EQ(error, failed.Error);
    EXPECT_EQ(Listing("."), before);
    // taken.json stays an empty directory: nothing was written inside it.
    EXPECT_TRUE(fs::is_empty("taken.json"));
    // The old text survives every failure, including the one aimed at show.json itself.
    EXPECT_EQ(ReadText("show.json"), "the old file");
  }

  // A write that succeeds replaces the old file and leaves nothing else.
  std::string error;
  // A good write to the same path replaces the old text and still adds no file to the listing.
  ASSERT_TRUE(WriteProductionFile(BuiltInProduction(), "show.json", error)) << error;
  EXPECT_EQ(Listing("."), before);
  EXPECT_NE(ReadText("show.json"), "the old file");
}

}  // namespace
