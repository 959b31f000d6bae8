// A pass allocates nothing: the global operator new of this test program
// counts calls (tests/support/CountingAllocator), and a second pass over a
// prepared scene with meshes, lights and billboards must make none.
#include "RenderTestSupport.h"
#include "tests/support/CountingAllocator.h"

namespace rendertest {
namespace {

class PassAllocationTest : public RenderTest {};

TEST_F(PassAllocationTest, SecondPassAllocatesNothing) {
  Scene scene;
  AddCamera(scene, Vector4(0, -100, 0), Vector4(0, 0, 0));
  Material* textured = AddMaterial(scene, Vector4(1, 1, 1), 0.5f);
  GiveTexture(*textured, SolidImage(8, {255, 0, 0, 128}, true));
  for (int i = 0; i < 4; ++i) AddFacingQuad(scene, i * 10.0f, 0, 0, 4)->Material = textured;
  for (int i = 0; i < 8; ++i) AddBillboard(scene, Vector4(i * 5.0f, 0, 10), 4, 4, textured);
  for (int i = 0; i < 3; ++i) AddLight(scene, Vector4(0, -100, i * 10.0f), Vector4(1, 1, 1));
  Render(scene);  // the first pass sizes the billboard order

  Window->MakeCurrent();
  const long before = counting::Allocations();
  Renderer->RenderScene(*Target, false);
  EXPECT_EQ(counting::Allocations() - before, 0);
}

}  // namespace
}  // namespace rendertest
