// RollFor, ShownVerticalAngle, AspectText and ReadGltfLenses.
#include "tools/vx8-import/CameraImport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

namespace {

// Within about one degree the picture shows the source's up.
constexpr double UpMatch = 0.9998;
// Shorter side vectors than this leave the renderer's camera without a stable frame.
constexpr double SideMinimum = 1e-3;
constexpr double Pi = 3.14159265358979323846;

struct Dir {
  double x = 0, y = 0, z = 0;
};
Dir Cross(const Dir& a, const Dir& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(const Dir& a, const Dir& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(const Dir& a) { return std::sqrt(Dot(a, a)); }
Dir Scaled(const Dir& a, double s) { return {a.x * s, a.y * s, a.z * s}; }

// The up direction the renderer's camera gets at `roll`: its tilted up
// U0 = (sin(-roll), 0, cos(-roll)), side S = U0 x F with F = -forward, up = F x S.
// False when S is too short to normalise.
bool RendererUp(const Dir& forward, double roll, Dir& up) {
  const Dir tilted{std::sin(-roll), 0.0, std::cos(-roll)};
  Dir side = Cross(forward, tilted);  // U0 x (-forward)
  const double length = Length(side);
  if (length < SideMinimum) return false;
  side = Scaled(side, 1.0 / length);
  up = Cross(side, forward);  // (-forward) x S
  return true;
}

}  // namespace

bool RollFor(const aiVector3D& forwardIn, const aiVector3D& upIn, double& roll) {
  Dir f{forwardIn.x, forwardIn.y, forwardIn.z};
  f = Scaled(f, 1.0 / std::max(Length(f), 1e-30));
  Dir u{upIn.x, upIn.y, upIn.z};
  u = {u.x - f.x * Dot(f, u), u.y - f.y * Dot(f, u), u.z - f.z * Dot(f, u)};  // square to the view
  if (Length(u) < 1e-9) u = {0.0, 0.0, 1.0};
  u = Scaled(u, 1.0 / Length(u));

  // The tilted up must lie in the plane of forward and up (so that the side is the
  // source's side) and in the world's xz plane (the only ones the renderer makes).
  const Dir side = Cross(f, u);
  Dir tilted{-side.z, 0.0, side.x};  // side x (0, 1, 0)
  if (Length(tilted) < 1e-9) tilted = {u.x, 0.0, u.z};  // forward and up already lie in the xz plane
  if (Length(tilted) > 1e-9) {
    if (Dot(tilted, u) < 0.0) tilted = Scaled(tilted, -1.0);
    roll = -std::atan2(tilted.x, tilted.z);
    Dir made;
    if (RendererUp(f, roll, made) && Dot(made, u) > UpMatch) return true;
  }
  // No roll gives that up: take the one that comes closest, in quarter degrees.
  double best = -2.0;
  roll = 0.0;
  for (int step = 0; step < 1440; ++step) {
    const double candidate = (step < 720 ? step : step - 1440) * Pi / 720.0;  // 0 first, then both ways
    Dir made;
    if (RendererUp(f, candidate, made) && Dot(made, u) > best + 1e-12) {
      best = Dot(made, u);
      roll = candidate;
    }
  }
  return false;
}

double ShownVerticalAngle(const SourceLens& lens, double shownAspect) {
  const bool vertical = std::isfinite(lens.VerticalAngle) && lens.VerticalAngle > 0.0;
  const bool horizontal = std::isfinite(lens.HorizontalAngle) && lens.HorizontalAngle > 0.0;
  if (!vertical && !horizontal) return 0.0;
  if (!(std::isfinite(lens.Aspect) && lens.Aspect > 0.0)) {
    return vertical ? lens.VerticalAngle : 2.0 * std::atan(std::tan(lens.HorizontalAngle * 0.5) / shownAspect);
  }
  // Half the picture's height and width at unit distance, as the source made them.
  const double halfHeight = vertical ? std::tan(lens.VerticalAngle * 0.5)
                                     : std::tan(lens.HorizontalAngle * 0.5) / lens.Aspect;
  const double halfWidth = halfHeight * lens.Aspect;
  return lens.Aspect >= 1.0 ? 2.0 * std::atan(halfWidth / shownAspect) : 2.0 * std::atan(halfHeight);
}

std::string AspectText(double aspect) {
  char text[32];
  for (int height = 1; height <= 20; ++height) {
    const double width = std::round(aspect * height);
    if (width >= 1.0 && std::fabs(width / height - aspect) <= 2e-4 * aspect) {
      std::snprintf(text, sizeof text, "%.0f:%d", width, height);
      return text;
    }
  }
  std::snprintf(text, sizeof text, "%.4g:1", aspect);
  return text;
}

std::vector<GltfLens> ReadGltfLenses(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A binary glTF holds its JSON in the first chunk: a 12-byte header, then the
  // chunk's length and type.
  if (bytes.size() >= 20 && std::memcmp(bytes.data(), "glTF", 4) == 0) {
    uint32_t length = 0;
    std::memcpy(&length, bytes.data() + 12, 4);
    if (std::memcmp(bytes.data() + 16, "JSON", 4) != 0 || length > bytes.size() - 20) return {};
    bytes = bytes.substr(20, length);
  }
  const nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
  if (document.is_discarded() || !document.is_object()) return {};
  const auto asset = document.find("asset");
  if (asset == document.end() || !asset->is_object()) return {};
  const auto version = asset->find("version");
  if (version == asset->end() || !version->is_string() || version->get<std::string>().rfind("2", 0) != 0) return {};

  auto number = [](const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<double>() : 0.0;
  };
  std::vector<GltfLens> lenses;
  const auto cameras = document.find("cameras");
  if (cameras == document.end() || !cameras->is_array()) return lenses;
  for (const nlohmann::json& camera : *cameras) {
    GltfLens lens;
    if (camera.is_object()) {
      const auto type = camera.find("type");
      lens.Orthographic = type != camera.end() && type->is_string() && type->get<std::string>() == "orthographic";
      const auto perspective = camera.find("perspective");
      if (perspective != camera.end() && perspective->is_object()) {
        lens.YFov = number(*perspective, "yfov");
        lens.AspectRatio = number(*perspective, "aspectRatio");
      }
      const auto orthographic = camera.find("orthographic");
      if (orthographic != camera.end() && orthographic->is_object()) lens.YMag = number(*orthographic, "ymag");
    }
    lenses.push_back(lens);
  }
  const auto nodes = document.find("nodes");
  if (nodes != document.end() && nodes->is_array()) {
    for (const nlohmann::json& node : *nodes) {
      const auto camera = node.is_object() ? node.find("camera") : node.end();
      if (camera != node.end() && camera->is_number_unsigned() && camera->get<size_t>() < lenses.size()) {
        ++lenses[camera->get<size_t>()].Nodes;
      }
    }
  }
  return lenses;
}
