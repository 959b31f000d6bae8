// write-test-scene: writes the small scene the player's tests draw (a white quad on a blue
// backdrop that crosses to the other half of the picture at 2 s, seen through "Camera01")
// as a scene file, for the end-to-end runs that need one on disk.
// Usage: write-test-scene FILE. Exit status 0 when written, 1 otherwise.
#include <cstdio>
#include <string>

#include "production/ProductionFixtures.h"
#include "scene/SceneWriter.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: write-test-scene FILE\n", stderr);
    return 1;
  }
  std::string error;
  if (!WriteScene(*fixtures::HalfQuadScene({30, 30, 200}, {255, 255, 255}), argv[1], error)) {
    std::fprintf(stderr, "write-test-scene: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
