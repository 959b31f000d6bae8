// A pass allocates nothing: the global operator new of this test program
// counts calls while a switch is on, and a second pass over a prepared scene
// with meshes, lights and billboards must make none.
#include <atomic>
#include <cstdlib>
#include <new>

#include "RenderTestSupport.h"

namespace {

std::atomic<bool> Counting{false};
std::atomic<int> Allocations{0};

void* Allocate(std::size_t size) {
  if (Counting.load()) ++Allocations;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

// Every plain and nothrow form is replaced, so that memory always returns to
// the allocator it came from (libraries such as Mesa's LLVM use both forms).
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (Counting.load()) ++Allocations;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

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
  Counting = true;
  Renderer->RenderScene(Window.get(), *Target, false);
  Counting = false;
  EXPECT_EQ(Allocations.load(), 0);
}

}  // namespace
}  // namespace rendertest
