// Pictures of imported scenes, rendered headless by the SceneRenderer into a
// 1024 x 512 render target and read back: upright, seen from the source's camera
// (or framed whole without one), in the base colour, with pictures the right way
// round, unlit surfaces in their exact colour and blended ones see-through.
#include <gtest/gtest.h>

#include <cmath>

#include "ImportFixtures.h"
#include "RenderTestSupport.h"
#include "ImportedShow.h"

namespace importtest {
namespace {

using rendertest::ColourNear;
using rendertest::Picture;
using rendertest::Rgba;

const nlohmann::json Unlit = {{"KHR_materials_unlit", nlohmann::json::object()}};

nlohmann::json FlatColour(double r, double g, double b) {
  return {{"extensions", Unlit}, {"pbrMetallicRoughness", {{"baseColorFactor", {r, g, b, 1.0}}}}};
}

struct Spot {
  bool Found = false;
  double X = 0, Y = 0;  // the centre of the matching pixels, y from the top
};

// Where the picture shows pixels near `colour`.
Spot Find(const Picture& picture, Rgba colour) {
  double sumX = 0, sumY = 0;
  long count = 0;
  for (int y = 0; y < picture.Height; y += 2) {
    for (int x = 0; x < picture.Width; x += 2) {
      const Rgba p = picture.At(x, y);
      if (std::abs(p.R - colour.R) < 40 && std::abs(p.G - colour.G) < 40 && std::abs(p.B - colour.B) < 40) {
        sumX += x, sumY += y, ++count;
      }
    }
  }
  if (count == 0) return {};
  return {true, sumX / count, sumY / count};
}

constexpr Rgba Red{255, 0, 0};
constexpr Rgba Green{0, 255, 0};
constexpr Rgba Blue{0, 0, 255};

// Three unlit squares: red above (glTF +y), blue below, green to the right (+x).
void AddMarkers(GltfModel& model) {
  model.Json["materials"] = {FlatColour(1, 0, 0), FlatColour(0, 1, 0), FlatColour(0, 0, 1)};
  model.Node({{"name", "Up"}, {"mesh", model.Square(0.5f, 0)}, {"translation", {0, 1.5, 0}}});
  model.Node({{"name", "Right"}, {"mesh", model.Square(0.5f, 1)}, {"translation", {1.5, 0, 0}}});
  model.Node({{"name", "Down"}, {"mesh", model.Square(0.5f, 2)}, {"translation", {0, -1.5, 0}}});
}

struct Markers {
  Spot Up, Right, Down;
};

// The three markers of AddMarkers as a picture shows them; a test failure when one is missing.
Markers FindMarkers(const Picture& picture) {
  Markers markers{Find(picture, Red), Find(picture, Green), Find(picture, Blue)};
  EXPECT_TRUE(markers.Up.Found && markers.Right.Found && markers.Down.Found);
  return markers;
}

class ImportPictureTest : public rendertest::RenderTest {
 protected:
  Picture Show(Scene& scene, const char* camera) {
    scene.SetCamera(camera);
    EXPECT_NE(scene.ActiveCamera, nullptr) << camera;
    return RenderPicture(scene);
  }
};

TEST_F(ImportPictureTest, AModelWithoutCameraStandsUprightInTheMiddleOfThePicture) {
  ScratchFolder folder;
  GltfModel model;
  AddMarkers(model);
  auto scene = ImportAndLoad(folder, model);
  ASSERT_TRUE(scene);
  const auto [up, right, down] = FindMarkers(Show(*scene, "Camera01"));
  EXPECT_LT(up.Y, down.Y - 50) << "up is up";
  EXPECT_NEAR(up.X, down.X, 25.0);  // seen from a little above, the nearer one shifts
  EXPECT_GT(right.X, up.X + 50) << "right is right";
  // The model's middle (between the markers) is the picture's middle.
  EXPECT_NEAR((up.Y + down.Y) / 2.0, 256.0, 20.0);
  // The squares span x from -0.5 to 2: its middle, 0.75, lies between the red and the green one.
  EXPECT_NEAR((up.X + right.X) / 2.0, 512.0, 10.0);
}

// A box seen whole has its bounding box as its outline, so "frame all" shows in the
// picture itself: the lit box covers 90 % of the side that limits it.
struct BoxCase {
  const char* Name;
  double X, Y, Z;  // half sizes along the OBJ's axes (y up)
  bool Wide;       // the picture's width limits it, not its height
};

class FramingPictures : public ImportPictureTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(FramingPictures, TheFramingCameraFillsNinetyPercentOfTheLimitingSide) {
  const BoxCase& c = GetParam();
  ScratchFolder folder;
  std::string obj;
  for (int corner = 0; corner < 8; ++corner) {
    const int x = (corner == 1 || corner == 2 || corner == 5 || corner == 6) ? 1 : -1;
    const int y = (corner == 2 || corner == 3 || corner == 6 || corner == 7) ? 1 : -1;
    const int z = corner >= 4 ? 1 : -1;
    obj += "v " + std::to_string(x * c.X) + " " + std::to_string(y * c.Y) + " " + std::to_string(z * c.Z) + "\n";
  }
  obj += "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 4 8 7 3\nf 1 5 8 4\nf 2 3 7 6\n";  // every face outwards
  WriteText(folder.File("box.obj"), obj);
  auto scene = ImportAndLoad(folder.File("box.obj"));
  ASSERT_TRUE(scene);
  const Picture picture = Show(*scene, "Camera01");
  int left = picture.Width, right = -1, top = picture.Height, bottom = -1;
  for (int y = 0; y < picture.Height; ++y) {
    for (int x = 0; x < picture.Width; ++x) {
      const Rgba p = picture.At(x, y);
      if (std::max({p.R, p.G, p.B}) < 12) continue;  // the black behind it
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  ASSERT_GE(right, 0) << "the box is not shown";
  const int width = right - left + 1, height = bottom - top + 1;
  // Within 2 pixels: the outline's edge pixels are only partly covered.
  if (c.Wide) {
    EXPECT_NEAR(width, 0.9 * picture.Width, 2.0);
    EXPECT_LT(height, 0.9 * picture.Height);
  } else {
    EXPECT_NEAR(height, 0.9 * picture.Height, 2.0);
    EXPECT_LT(width, 0.9 * picture.Width);
  }
  EXPECT_NEAR((left + right + 1) / 2.0, picture.Width / 2.0, 2.0);
  EXPECT_NEAR((top + bottom + 1) / 2.0, picture.Height / 2.0, 2.0);
}

INSTANTIATE_TEST_SUITE_P(ImportPictureTest, FramingPictures,
                         ::testing::Values(BoxCase{"a long low box", 4.0, 0.5, 0.5, true},
                                           BoxCase{"a tall post", 0.5, 3.0, 0.5, false},
                                           BoxCase{"a deep slab", 1.0, 0.2, 6.0, true}),
                         rendertest::NameOfCase());

TEST_F(ImportPictureTest, TheSourceCamerasSeeWhatTheySee) {
  ScratchFolder folder;
  GltfModel model;
  AddMarkers(model);
  model.Json["cameras"] = {{{"type", "perspective"}, {"perspective", {{"yfov", 0.9}, {"znear", 0.1}}}}};
  const double s = std::sqrt(0.5), c = std::sqrt(0.5);  // a quarter turn: sine and cosine of its half
  model.Json["cameras"].push_back(model.Json["cameras"][0]);
  model.Json["cameras"].push_back(model.Json["cameras"][0]);
  model.Node({{"name", "Front"}, {"camera", 0}, {"translation", {0, 0, 6}}});
  // Rolled a quarter turn to the left: the model's up is now the picture's right.
  model.Node({{"name", "Tilted"}, {"camera", 1}, {"translation", {0, 0, 6}}, {"rotation", {0, 0, s, c}}});
  // Off to the right and turned a quarter turn to face the model's middle from there.
  model.Node({{"name", "Aside"}, {"camera", 2}, {"translation", {6, 0, 0}}, {"rotation", {0, s, 0, c}}});
  // A yellow square in the middle that faces +x, towards Aside; the others show it edge on.
  model.Json["materials"].push_back(FlatColour(1, 1, 0));
  model.Node({{"name", "Side"}, {"mesh", model.Square(0.5f, 3)}, {"rotation", {0, s, 0, c}}});
  auto scene = ImportAndLoad(folder, model);
  ASSERT_TRUE(scene);

  const auto [up, right, down] = FindMarkers(Show(*scene, "Front"));
  EXPECT_LT(up.Y, down.Y);
  EXPECT_NEAR(up.X, 512.0, 4.0);  // the camera stands on the model's x = 0
  EXPECT_NEAR((up.Y + down.Y) / 2.0, 256.0, 4.0);
  EXPECT_GT(right.X, 512.0 + 50);

  const Markers tilted = FindMarkers(Show(*scene, "Tilted"));
  EXPECT_GT(tilted.Up.X, tilted.Down.X + 50) << "up turned to the right";
  EXPECT_NEAR(tilted.Up.Y, tilted.Down.Y, 4.0);

  // From the right the markers are seen exactly edge on, and the yellow square in the middle.
  const Picture aside = Show(*scene, "Aside");
  EXPECT_FALSE(Find(aside, Red).Found || Find(aside, Green).Found || Find(aside, Blue).Found);
  const Spot side = Find(aside, Rgba{255, 255, 0});
  ASSERT_TRUE(side.Found);
  EXPECT_NEAR(side.X, 512.0, 4.0);
  EXPECT_NEAR(side.Y, 256.0, 4.0);
}

TEST_F(ImportPictureTest, SurfacesShowTheirBaseColourLitOrUnlit) {
  ScratchFolder folder;
  GltfModel model;
  model.Json["materials"] = {
      {{"pbrMetallicRoughness", {{"baseColorFactor", {0.6, 0.3, 0.0, 1.0}}}}},
      FlatColour(0.2, 0.6, 1.0),
      {{"alphaMode", "BLEND"}, {"extensions", Unlit}, {"pbrMetallicRoughness", {{"baseColorFactor", {1, 1, 1, 0.5}}}}}};
  model.Node({{"name", "Lit"}, {"mesh", model.Square(0.5f, 0)}, {"translation", {-1.5, 0, 0}}});
  model.Node({{"name", "Unlit"}, {"mesh", model.Square(0.5f, 1)}, {"translation", {0, 0, 0}}});
  model.Node({{"name", "Ghost"}, {"mesh", model.Square(0.5f, 2)}, {"translation", {1.5, 0, 0}}});
  model.Json["cameras"] = {{{"type", "perspective"}, {"perspective", {{"yfov", 0.9}, {"znear", 0.1}}}}};
  model.Node({{"name", "Front"}, {"camera", 0}, {"translation", {0, 0, 5}}});
  auto scene = ImportAndLoad(folder, model);
  ASSERT_TRUE(scene);
  const Picture picture = Show(*scene, "Front");
  // The squares stand at -1.5, 0 and 1.5 units, 5 units in front of a 0.9 rad view.
  const double pixelsPerUnit = 256.0 / (5.0 * std::tan(0.45));
  auto at = [&](double x) { return picture.At(static_cast<int>(512 + x * pixelsPerUnit), 256); };
  const Rgba lit = at(-1.5);
  // Lit by the head light and the ambient light, both white: the hue stays.
  EXPECT_GT(lit.R, 100);
  EXPECT_NEAR(lit.G, lit.R / 2.0, 3.0);
  EXPECT_LT(lit.B, 6);
  EXPECT_TRUE(ColourNear(at(0.0), Rgba{51, 153, 255}));
  EXPECT_TRUE(ColourNear(at(1.5), Rgba{128, 128, 128}, 4)) << "half white over black";
}

TEST_F(ImportPictureTest, PicturesAreTheRightWayRound) {
  ScratchFolder folder;
  GltfModel model;
  const int texture = model.Picture(2, 2, {255, 0, 0, 255, 0, 255, 0, 255,  // top: red, green
                                           0, 0, 255, 255, 255, 255, 255, 255});  // bottom: blue, white
  model.Json["materials"] = {{{"extensions", Unlit}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", texture}}}}}}};
  model.Json["samplers"] = {{{"magFilter", 9728}, {"minFilter", 9728}}};
  model.Node({{"name", "Sign"}, {"mesh", model.Square(1.0f, 0)}});
  model.Json["cameras"] = {{{"type", "perspective"}, {"perspective", {{"yfov", 0.9}, {"znear", 0.1}}}}};
  model.Node({{"name", "Front"}, {"camera", 0}, {"translation", {0, 0, 4}}});
  auto scene = ImportAndLoad(folder, model);
  ASSERT_TRUE(scene);
  const Picture picture = Show(*scene, "Front");
  const Spot red = Find(picture, Red), green = Find(picture, Green), blue = Find(picture, Blue);
  const Spot white = Find(picture, Rgba{255, 255, 255});
  ASSERT_TRUE(red.Found && green.Found && blue.Found && white.Found);
  EXPECT_LT(red.X, green.X);
  EXPECT_LT(red.Y, blue.Y);
  EXPECT_LT(blue.X, white.X);
  EXPECT_LT(green.Y, white.Y);
}

// The whole path an author takes: vx8-import writes the scene, a production file names it
// with one layer, and the production's own frame path (what demo-frame and the player
// show) draws it: the markers stand upright in the window, the picture's band centred.
TEST(ImportThroughAProduction, TheImportedModelPlaysInAProductionFile) {
  ScratchFolder folder;
  GltfModel model;
  AddMarkers(model);
  model.Write(folder.File("model.gltf"));
  ImportedShow show;
  ASSERT_TRUE(show.Open(folder.File("model.gltf"), "Camera01"));
  const std::vector<uint8_t>& topDown = show.Frame(1000);
  Picture frame;
  frame.Width = show.Width();
  frame.Height = show.Height();
  // Picture keeps GL's bottom-up rows.
  const size_t rowBytes = static_cast<size_t>(frame.Width) * 4;
  for (int row = frame.Height - 1; row >= 0; --row) {
    frame.Pixels.insert(frame.Pixels.end(), topDown.begin() + row * rowBytes, topDown.begin() + (row + 1) * rowBytes);
  }
  const auto [up, right, down] = FindMarkers(frame);
  EXPECT_LT(up.Y, down.Y - 50) << "up is up";
  EXPECT_GT(right.X, up.X + 50) << "right is right";
  // The 1024 x 512 layer covers rows 128 to 640 of the 768-row window; the model is its middle.
  EXPECT_NEAR((up.Y + down.Y) / 2.0, 384.0, 20.0);
  EXPECT_NEAR((up.X + right.X) / 2.0, 512.0, 10.0);
}

}  // namespace
}  // namespace importtest
