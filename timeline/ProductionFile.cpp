// ProductionFile: the built-in production as a description, and production files read,
// checked and written. A file is parsed whole into a tree (keys kept in file order, a key
// given twice refused), then checked member by member; the first problem found becomes the
// one-line refusal. Called by the tools that play or write productions.
//
// Index
//   [built-in]  the production compiled into the programs, from its table
//   [text]      a whole file in memory
//   [parse]     JSON text into a tree; syntax errors and duplicate keys placed
//   [check]     the tree into a description, one refusal per problem
//   [write]     the description as an aligned, hand-editable file, replaced whole
#include "timeline/ProductionFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>

#include "scene/Scene.h"
#include "timeline/ProductionTable.h"
#include "timeline/TrackUniforms.h"
#include "timeline/WholeFile.h"

namespace {

namespace fs = std::filesystem;
// Ordered, so the first unknown key reported is the first one in the file.
using Json = nlohmann::ordered_json;

// Why a file cannot be read or written: the text that follows "production: FILE".
struct Refusal {
  std::string Text;
};

[[noreturn]] void Refuse(std::string text) { throw Refusal{std::move(text)}; }

std::string ErrorLine(const std::string& path, const std::string& problem) {
  return "production: " + path + (problem.empty() || problem[0] == ':' ? "" : ": ") + problem;
}

// Places as refusals name them: "name", "window.width", "layers[3]", "layers[3].start".
std::string Member(const std::string& place, const std::string& key) { return place.empty() ? key : place + "." + key; }
std::string Element(const std::string& place, size_t index) { return place + "[" + std::to_string(index) + "]"; }
std::string Within(const std::string& place) { return place.empty() ? " at the top level" : " in " + place; }

// A key or a name as a refusal shows it: quoted, escaped, on one line.
std::string Quote(const std::string& text) { return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace); }

// Scene aliases, camera names and scene paths are copied into fixed arrays of this size.
constexpr size_t LongestName = NameLength - 1;

}  // namespace

// ------------------------------------------------------------------ [built-in]

ProductionDescription BuiltInProduction() {
  // Lead, window and render targets are the description's own defaults.
  ProductionDescription production;
  production.Name = "NOCTURNE";
  production.Music = "data/nocturne.mp3";
  production.End = ProductionEndMs;
  for (const SceneRow& row : SceneRegistry) production.Scenes.push_back({row.Alias, row.File});
  production.Layers.assign(std::begin(Timeline), std::end(Timeline));
  return production;
}

// ------------------------------------------------------------------ [text]
namespace {

// A production file is a page of text; anything this large is not one (and a device such
// as /dev/zero would otherwise be read forever).
constexpr size_t LargestFile = 16u << 20;

// The whole file; refuses with the cause when it cannot be opened or read.
std::string WholeText(const std::string& path) {
  std::string text;
  std::string cause;
  if (!ReadWholeFile(path, LargestFile, "a production file", text, cause)) Refuse(cause);
  return text;
}

// ------------------------------------------------------------------ [parse]

// The short reason in one of the parser's messages, e.g. "[json.exception.parse_error.101]
// parse error at line 1, column 10: syntax error while parsing object - unexpected string
// literal; expected '}'" becomes "expected ',' or '}'". The parser's own line and column
// and its "last read" echo go: the refusal places the byte itself.
std::string ShortReason(std::string message, const std::string& lastToken) {
  const auto cutThrough = [&message](const std::string& mark) {
    const size_t at = message.find(mark);
    if (at != std::string::npos) message.erase(0, at + mark.size());
  };
  cutThrough("] ");
  if (message.rfind("parse error", 0) == 0) cutThrough(": ");
  std::string context;
  const std::string syntax = "syntax error while parsing ";
  if (message.rfind(syntax, 0) == 0) {
    const size_t dash = message.find(" - ");
    if (dash != std::string::npos) {
      context = message.substr(syntax.size(), dash - syntax.size());
      message.erase(0, dash + 3);
    }
  }
  const std::string echo = "; last read: '" + lastToken + "'";
  const size_t echoAt = message.find(echo);
  if (echoAt != std::string::npos) message.erase(echoAt, echo.size());

  // After a member or an element the parser names only the closing bracket, where a comma
  // would do as well.
  const auto widen = [&message](const std::string& closing, const std::string& either) {
    const size_t at = message.find(closing);
    if (at != std::string::npos) message.replace(at, closing.size(), either);
  };
  if (context == "object") widen("expected '}'", "expected ',' or '}'");
  if (context == "array") widen("expected ']'", "expected ',' or ']'");
  // The refusal places the byte, so the kind of token found there adds nothing, except
  // that the text ended early (a half-written file).
  const size_t expected = message.find("; expected ");
  if (message.rfind("unexpected ", 0) == 0 && message.rfind("unexpected end of input", 0) != 0 &&
      expected != std::string::npos) {
    message.erase(0, expected + 2);
  }
  return message;
}

// Builds the tree as the library's own parser does, and besides stops at a key given twice
// in one object (which the parser would let the last one win silently) and keeps the byte
// of a syntax error.
class TreeBuilder final : public nlohmann::json_sax<Json> {
 public:
  Json Root;
  std::string Problem;     // why the parse stopped
  size_t ErrorOffset = 0;  // 1-based byte of a syntax error; 0 when Problem is not one

  bool null() override { return Add(nullptr); }
  bool boolean(bool value) override { return Add(value); }
  bool number_integer(number_integer_t value) override { return Add(value); }
  bool number_unsigned(number_unsigned_t value) override { return Add(value); }
  bool number_float(number_float_t value, const string_t&) override { return Add(value); }
  bool string(string_t& value) override { return Add(value); }
  bool binary(binary_t&) override { return false; }  // never made from text
  bool start_object(std::size_t) override { return Open(Json::object()); }
  bool start_array(std::size_t) override { return Open(Json::array()); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }

  bool key(string_t& name) override {
    Frame& object = Stack.back();
    if (object.Value->contains(name)) {
      Problem = "duplicate key " + Quote(name) + Within(object.Place);
      return false;
    }
    object.Key = name;
    return true;
  }

  bool parse_error(std::size_t position, const std::string& lastToken, const Json::exception& error) override {
    Problem = ShortReason(error.what(), lastToken);
    ErrorOffset = std::max<size_t>(position, 1);
    return false;
  }

 private:
  // An object or array being filled, under its place in refusals.
  struct Frame {
    Json* Value;
    std::string Place;
    std::string Key;  // objects: the key of the member that comes next
  };

  // Puts `value` where the parse stands (the root, the next element, or the member under
  // the last key) and returns it with its place. Containers further up the stack are not
  // added to while a deeper one is open, so their addresses hold.
  Json* Put(Json value, std::string& place) {
    if (Stack.empty()) {
      Root = std::move(value);
      return &Root;
    }
    Frame& parent = Stack.back();
    if (parent.Value->is_array()) {
      place = Element(parent.Place, parent.Value->size());
      parent.Value->push_back(std::move(value));
      return &parent.Value->back();
    }
    place = Member(parent.Place, parent.Key);
    Json& member = (*parent.Value)[parent.Key];
    member = std::move(value);
    return &member;
  }
  bool Add(Json value) {
    std::string place;
    Put(std::move(value), place);
    return true;
  }
  bool Open(Json container) {
    // Each level's place is built from its parent's, so unbounded nesting would cost the
    // square of its depth; no production needs more than a few levels.
    if (Stack.size() >= static_cast<size_t>(MaxNesting)) {
      Problem = "nested deeper than " + std::to_string(MaxNesting) + " levels" + Within(Stack.back().Place);
      return false;
    }
    std::string place;
    Json* value = Put(std::move(container), place);
    Stack.push_back({value, std::move(place), {}});
    return true;
  }
  bool Close() {
    Stack.pop_back();
    return true;
  }

  std::vector<Frame> Stack;
};

// The file's text as a tree; refuses with the place of a syntax error or a repeated key.
Json ParseTree(const std::string& text) {
  TreeBuilder builder;
  if (Json::sax_parse(text, &builder)) return std::move(builder.Root);
  if (builder.ErrorOffset == 0) Refuse(builder.Problem);
  Refuse(TextPlace(text, builder.ErrorOffset - 1) + ": " + builder.Problem);
}

// ------------------------------------------------------------------ [check]

constexpr int64_t Least32 = std::numeric_limits<int32_t>::min();
constexpr int64_t Most32 = std::numeric_limits<int32_t>::max();
// What one GL context is asked for at the most: render targets, and pixels along a side.
constexpr int64_t MostRenderTargets = 32;
constexpr int64_t LongestSide = 16384;

// The integer in `value`, from `least` to `most`. A number written with a fraction or an
// exponent counts when it is whole (1e3 is 1000).
int32_t IntegerOf(const Json& value, const std::string& place, int64_t least, int64_t most) {
  if (!value.is_number()) Refuse(place + ": expected an integer");
  int64_t number = 0;
  bool representable = true;
  if (value.is_number_float()) {
    const double real = value.get<double>();
    if (real != std::trunc(real)) Refuse(place + ": expected an integer");
    representable = std::fabs(real) < 9.0e18;
    if (representable) number = static_cast<int64_t>(real);
  } else if (value.is_number_unsigned()) {
    representable = value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (representable) number = static_cast<int64_t>(value.get<uint64_t>());
  } else {
    number = value.get<int64_t>();
  }
  if (representable && number >= least && number <= most) return static_cast<int32_t>(number);
  if (least == 0 && (representable ? number < 0 : value.get<double>() < 0)) Refuse(place + ": negative length " + value.dump());
  Refuse(place + ": " + value.dump() + " is out of range (" + std::to_string(least) + " to " + std::to_string(most) + ")");
}

// The text in `value`: not empty, no NUL (it would cut the text short where it is used),
// at most `longest` bytes.
std::string TextOf(const Json& value, const std::string& place, size_t longest) {
  if (!value.is_string()) Refuse(place + ": expected a string");
  const std::string& text = value.get_ref<const std::string&>();
  if (text.empty()) Refuse(place + ": must not be empty");
  if (text.find('\0') != std::string::npos) Refuse(place + ": contains a NUL character");
  if (text.size() > longest) Refuse(place + ": longer than " + std::to_string(longest) + " bytes");
  return text;
}

// A path from the file, resolved against `folder` (the production file's own) unless it is
// absolute; at most `longest` bytes once resolved.
std::string PathOf(const Json& value, const std::string& place, const fs::path& folder, size_t longest) {
  const fs::path given = TextOf(value, place, std::string::npos);
  const std::string resolved = (given.is_absolute() ? given : folder / given).lexically_normal().generic_string();
  if (resolved.size() > longest) Refuse(place + ": longer than " + std::to_string(longest) + " bytes once resolved");
  return resolved;
}

// A speed: any number a float holds.
float SpeedOf(const Json& value, const std::string& place) {
  if (!value.is_number()) Refuse(place + ": expected a number");
  const double speed = value.get<double>();
  if (std::fabs(speed) > std::numeric_limits<float>::max()) Refuse(place + ": " + value.dump() + " is too large");
  return static_cast<float>(speed);
}

bool FlagOf(const Json& value, const std::string& place) {
  if (!value.is_boolean()) Refuse(place + ": expected true or false");
  return value.get<bool>();
}

// One object of the file, its keys checked against those it may have. `Place` names it in
// refusals ("layers[3]"; empty for the top level).
class Fields {
 public:
  Fields(const Json& value, std::string place, std::initializer_list<const char*> keys)
      : Value(value), Place(std::move(place)) {
    if (!Value.is_object()) Refuse(Place.empty() ? "expected an object at the top level" : Place + ": expected an object");
    for (const auto& member : Value.items()) {
      const auto known = [&member](const char* key) { return member.key() == key; };
      if (std::none_of(keys.begin(), keys.end(), known)) Refuse("unknown key " + Quote(member.key()) + Within(Place));
    }
  }

  // The member, or null when it is absent or null: an optional member keeps its default.
  const Json* Find(const char* key) const {
    const auto found = Value.find(key);
    return found == Value.end() || found->is_null() ? nullptr : &*found;
  }
  const Json& Need(const char* key) const {
    const auto found = Value.find(key);
    if (found == Value.end()) Refuse((Place.empty() ? "" : Place + ": ") + "missing \"" + key + "\"");
    return *found;
  }
  std::string At(const char* key) const { return Member(Place, key); }

  int32_t Integer(const char* key, int32_t fallback, int64_t least, int64_t most) const {
    const Json* value = Find(key);
    return value ? IntegerOf(*value, At(key), least, most) : fallback;
  }
  int32_t NeedInteger(const char* key) const { return IntegerOf(Need(key), At(key), Least32, Most32); }
  std::string NeedText(const char* key, size_t longest) const { return TextOf(Need(key), At(key), longest); }

 private:
  const Json& Value;
  std::string Place;
};

// The array under `key`, which the file must have.
const Json& NeedArray(const Fields& fields, const char* key) {
  const Json& array = fields.Need(key);
  if (!array.is_array()) Refuse(fields.At(key) + ": expected an array");
  return array;
}

ProductionScene SceneOf(const Json& value, const std::string& place, const fs::path& folder) {
  const Fields fields(value, place, {"alias", "file"});
  ProductionScene scene;
  scene.Alias = fields.NeedText("alias", LongestName);
  scene.File = PathOf(fields.Need("file"), fields.At("file"), folder, LongestName);
  return scene;
}

// A number from `least` to `most`.
float NumberOf(const Json& value, const std::string& place, double least, double most) {
  if (!value.is_number()) Refuse(place + ": expected a number");
  const double number = value.get<double>();
  if (!(number >= least && number <= most)) {
    char range[64];
    std::snprintf(range, sizeof range, " is out of range (%g to %g)", least, most);
    Refuse(place + ": " + value.dump() + range);
  }
  return static_cast<float>(number);
}

// A path, as PathOf, to a file that must be there: shaders and images are read while the
// production is built, and a missing one is better refused before any window opens.
std::string ExistingFileOf(const Json& value, const std::string& place, const fs::path& folder) {
  const std::string path = PathOf(value, place, folder, std::string::npos);
  std::error_code failed;
  if (!fs::is_regular_file(path, failed)) Refuse(place + ": no such file " + Quote(path));
  return path;
}

// A file effect's parameter becomes a float uniform of its name, declared ahead of the
// shader: it must be an identifier GLSL takes and no name the engine declares.
bool IsUniformName(const std::string& name) {
  static const char* const taken[] = {
      "iResolution", "iTime", "iTimeDelta", "iFrame", "iFrameRate", "iMouse", "iDate", "iSampleRate", "iChannel0",
      "iChannel1", "iChannel2", "iChannel3", "iChannelResolution", "iChannelTime", "iTimeline", "iBeat", "iLayerAlpha",
      "main", "mainImage", "nocturneFragColour", "attribute", "const", "uniform", "varying", "layout", "centroid",
      "flat", "smooth", "noperspective", "break", "continue", "do", "for", "while", "switch", "case", "default", "if",
      "else", "in", "out", "inout", "float", "int", "void", "bool", "true", "false", "invariant", "discard", "return",
      "mat2", "mat3", "mat4", "vec2", "vec3", "vec4", "ivec2", "ivec3", "ivec4", "bvec2", "bvec3", "bvec4", "uint",
      "uvec2", "uvec3", "uvec4", "lowp", "mediump", "highp", "precision", "sampler2D", "sampler3D", "samplerCube",
      "struct", "texture", "sample", "patch", "subroutine", "double", "input", "output", "common", "partition",
      "active", "filter", "sizeof", "cast", "namespace", "using", "class", "union", "enum", "typedef", "template",
      "this", "goto", "inline", "noinline", "volatile", "public", "static", "extern", "external", "interface", "long",
      "short", "half", "fixed", "unsigned", "superp", "asm"};
  if (name.empty() || name.size() > 255 || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  if (name.rfind("gl_", 0) == 0 || name.find("__") != std::string::npos) return false;
  return std::none_of(std::begin(taken), std::end(taken), [&name](const char* word) { return name == word; });
}

// One effect of a chain: {"effect": NAME, PARAMETER: VALUE, ...} for a built-in, or
// {"shader": FILE, "params": {NAME: NUMBER, ...}} for a file.
EffectSettings EffectOf(const Json& value, const std::string& place, const fs::path& folder) {
  if (!value.is_object()) Refuse(place + ": expected an object");
  const bool builtIn = value.contains("effect");
  const bool file = value.contains("shader");
  if (builtIn && file) Refuse(place + ": names both a built-in effect and a shader");
  if (!builtIn && !file) Refuse(place + ": missing \"effect\" or \"shader\"");
  EffectSettings effect;
  if (file) {
    const Fields fields(value, place, {"shader", "params"});
    effect.ShaderFile = ExistingFileOf(fields.Need("shader"), fields.At("shader"), folder);
    if (const Json* params = fields.Find("params")) {
      if (!params->is_object()) Refuse(fields.At("params") + ": expected an object");
      for (const auto& member : params->items()) {
        const std::string at = Member(fields.At("params"), member.key());
        if (!IsUniformName(member.key())) Refuse(at + ": " + Quote(member.key()) + " cannot be a uniform's name");
        effect.ParameterNames.push_back(member.key());
        effect.Values.push_back(NumberOf(member.value(), at, -std::numeric_limits<float>::max(),
                                         std::numeric_limits<float>::max()));
      }
    }
    return effect;
  }
  const std::string name = TextOf(value["effect"], Member(place, "effect"), std::string::npos);
  const EffectKind* kind = FindEffectKind(name);
  if (!kind) Refuse(Member(place, "effect") + ": unknown effect " + Quote(name));
  effect = DefaultEffect(*kind);
  for (const auto& member : value.items()) {
    if (member.key() == "effect" || member.value().is_null()) continue;
    const std::string at = Member(place, member.key());
    float numbers[3] = {};
    int count = 0;
    if (member.value().is_array()) {
      if (member.value().size() > 3) Refuse(at + ": expected a number or an array of 3 numbers");
      for (const Json& element : member.value()) {
        numbers[count] = NumberOf(element, Element(at, count), -std::numeric_limits<float>::max(),
                                  std::numeric_limits<float>::max());
        ++count;
      }
    } else if (member.value().is_number()) {
      numbers[count++] = NumberOf(member.value(), at, -std::numeric_limits<float>::max(),
                                  std::numeric_limits<float>::max());
    } else if (ValueIndex(*kind, member.key()) >= 0) {
      Refuse(at + ": expected a number");
    }
    std::string error;
    if (!SetEffectParameter(effect, member.key(), numbers, count, error)) Refuse(place + ": " + error);
  }
  return effect;
}

std::vector<EffectSettings> EffectsOf(const Json& value, const std::string& place, const fs::path& folder) {
  if (!value.is_array()) Refuse(place + ": expected an array");
  std::vector<EffectSettings> effects;
  for (size_t i = 0; i < value.size(); ++i) effects.push_back(EffectOf(value[i], Element(place, i), folder));
  return effects;
}

// One channel: {"image": FILE}, {"layer": N}, {"previous": true} or {"music": "spectrum"}.
LayerChannel ChannelOf(const Json& value, const std::string& place, const fs::path& folder) {
  static const char* const kinds = R"(expected one of {"image": FILE}, {"layer": N}, {"previous": true}, {"music": "spectrum"})";
  if (!value.is_object() || value.size() != 1) Refuse(place + ": " + kinds);
  const Fields fields(value, place, {"image", "layer", "previous", "music"});
  LayerChannel channel;
  if (value.contains("image")) {
    channel.Type = LayerChannel::Kind::Image;
    channel.File = ExistingFileOf(value["image"], fields.At("image"), folder);
  } else if (value.contains("layer")) {
    channel.Type = LayerChannel::Kind::Layer;
    channel.LayerIndex = IntegerOf(value["layer"], fields.At("layer"), 0, Most32);
  } else if (value.contains("previous")) {
    channel.Type = LayerChannel::Kind::Previous;
    if (!FlagOf(value["previous"], fields.At("previous"))) Refuse(fields.At("previous") + ": expected true");
  } else {
    channel.Type = LayerChannel::Kind::Spectrum;
    if (TextOf(value["music"], fields.At("music"), std::string::npos) != "spectrum") {
      Refuse(fields.At("music") + ": expected \"spectrum\"");
    }
  }
  return channel;
}

Layer LayerOf(const Json& value, const std::string& place, const fs::path& folder) {
  const Fields fields(value, place,
                      {"start", "end", "scene", "camera", "shader", "channels", "speed", "frame_offset", "order",
                       "fade_in", "fade_out", "transparent", "effects", "scale", "hidden", "opacity"});
  const int32_t start = fields.NeedInteger("start");
  const int32_t end = fields.NeedInteger("end");
  // A layer is drawn by a scene through a camera, or by a shader; never both, never neither.
  const Json* shaderFile = fields.Find("shader");
  if (shaderFile && fields.Find("scene")) Refuse(place + ": names both a scene and a shader");
  if (shaderFile && fields.Find("camera")) Refuse(fields.At("camera") + ": a shader layer has no camera");
  if (!shaderFile && !fields.Find("scene") && !fields.Find("camera")) Refuse(place + ": missing \"scene\" or \"shader\"");
  std::string scene;
  std::string camera;
  if (!shaderFile) {
    scene = fields.NeedText("scene", LongestName);
    camera = fields.NeedText("camera", LongestName);
  }
  float speed = 1.0f;
  if (const Json* given = fields.Find("speed")) speed = SpeedOf(*given, fields.At("speed"));
  const int32_t frameOffset = fields.Integer("frame_offset", 0, Least32, Most32);
  const int32_t order = fields.Integer("order", 0, Least32, Most32);
  // A fade given as null, or left out, is off.
  const int32_t fadeIn = fields.Integer("fade_in", -1, 0, Most32);
  const int32_t fadeOut = fields.Integer("fade_out", -1, 0, Most32);
  bool transparent = false;
  if (const Json* given = fields.Find("transparent")) transparent = FlagOf(*given, fields.At("transparent"));
  if (end < start) Refuse(place + ": end " + std::to_string(end) + " is before start " + std::to_string(start));
  Layer layer(start, end, scene.c_str(), camera.c_str(), speed, frameOffset, order, fadeIn >= 0, std::max(fadeIn, 0),
              fadeOut >= 0, std::max(fadeOut, 0), transparent);

  if (shaderFile) layer.ShaderFile = ExistingFileOf(*shaderFile, fields.At("shader"), folder);
  if (const Json* channels = fields.Find("channels")) {
    if (!shaderFile) Refuse(fields.At("channels") + ": only a shader layer has channels");
    if (!channels->is_array()) Refuse(fields.At("channels") + ": expected an array");
    if (channels->size() > 4) Refuse(fields.At("channels") + ": " + std::to_string(channels->size()) + " channels, at most 4");
    for (size_t i = 0; i < channels->size(); ++i) {
      layer.Channels.push_back(ChannelOf((*channels)[i], Element(fields.At("channels"), i), folder));
    }
  }
  if (const Json* scale = fields.Find("scale")) {
    if (!shaderFile) Refuse(fields.At("scale") + ": only a shader layer has a scale");
    layer.Scale = NumberOf(*scale, fields.At("scale"), 0.25, 1.0);
  }
  if (const Json* effects = fields.Find("effects")) layer.Effects = EffectsOf(*effects, fields.At("effects"), folder);
  if (const Json* hidden = fields.Find("hidden")) layer.Hidden = FlagOf(*hidden, fields.At("hidden"));
  if (const Json* opacity = fields.Find("opacity")) layer.Opacity = NumberOf(*opacity, fields.At("opacity"), 0.0, 1.0);
  return layer;
}

// A {"layer": N} channel reads N's picture of the same frame, so N must exist and come
// before the reader in the stacking (lower order, or the same order and earlier in the file).
void CheckLayerChannels(const std::vector<Layer>& layers) {
  for (size_t i = 0; i < layers.size(); ++i) {
    for (size_t c = 0; c < layers[i].Channels.size(); ++c) {
      const LayerChannel& channel = layers[i].Channels[c];
      if (channel.Type != LayerChannel::Kind::Layer) continue;
      const std::string place = Element(Element("layers", i) + ".channels", c) + ".layer";
      const size_t n = static_cast<size_t>(channel.LayerIndex);
      if (n >= layers.size()) {
        Refuse(place + ": no layer " + std::to_string(n) + " (the production has " + std::to_string(layers.size()) + ")");
      }
      if (n == i) Refuse(place + ": a layer cannot read its own picture of this frame; use {\"previous\": true}");
      const bool earlier = layers[n].Order < layers[i].Order || (layers[n].Order == layers[i].Order && n < i);
      if (!earlier) {
        Refuse(place + ": layer " + std::to_string(n) + " (order " + std::to_string(layers[n].Order) +
               ") is not drawn before this one (order " + std::to_string(layers[i].Order) + ")");
      }
    }
  }
}

// The fastest tempo a production may give; no music's grid comes near it.
constexpr double MostBpm = 1000.0;
// Rows and times of keys, as the editor counts rows: 32 bits.
constexpr double LatestKey = 4294967295.0;

// "tempo": bpm and rows_per_beat given, beats_per_bar 4 unless given.
::Tempo TempoOf(const Json& value) {
  const Fields fields(value, "tempo", {"bpm", "rows_per_beat", "beats_per_bar"});
  ::Tempo tempo;
  const Json& bpm = fields.Need("bpm");
  if (!bpm.is_number()) Refuse("tempo.bpm: expected a number");
  tempo.Bpm = bpm.get<double>();
  if (!(tempo.Bpm > 0.0 && tempo.Bpm <= MostBpm)) Refuse("tempo.bpm: " + bpm.dump() + " is out of range (above 0, up to 1000)");
  tempo.RowsPerBeat = IntegerOf(fields.Need("rows_per_beat"), fields.At("rows_per_beat"), 1, MostRowsPerBeat);
  tempo.BeatsPerBar = fields.Integer("beats_per_bar", tempo.BeatsPerBar, 1, MostRowsPerBeat);
  return tempo;
}

// A key's row or time: a number from 0 up, fractions allowed.
double KeyPositionOf(const Json& value, const std::string& place) {
  if (!value.is_number()) Refuse(place + ": expected a number");
  const double position = value.get<double>();
  if (!(position >= 0.0 && position <= LatestKey)) Refuse(place + ": " + value.dump() + " is out of range (0 to 4294967295)");
  return position;
}

ProductionTrackKey TrackKeyOf(const Json& value, const std::string& place, bool tempo) {
  const Fields fields(value, place, {"row", "time", "value", "interpolation"});
  const Json* row = fields.Find("row");
  const Json* time = fields.Find("time");
  if (row && time) Refuse(place + ": give \"row\" or \"time\", not both");
  if (!row && !time) Refuse(place + ": missing \"row\" or \"time\"");
  if (row && !tempo) Refuse(fields.At("row") + ": rows need the production's \"tempo\"; without one, give \"time\" in ms");
  ProductionTrackKey key;
  key.ByTime = time != nullptr;
  key.At = KeyPositionOf(row ? *row : *time, fields.At(row ? "row" : "time"));
  const Json& number = fields.Need("value");
  if (!number.is_number()) Refuse(fields.At("value") + ": expected a number");
  if (std::fabs(number.get<double>()) > std::numeric_limits<float>::max()) Refuse(fields.At("value") + ": " + number.dump() + " is too large");
  key.Value = number.get<float>();
  if (const Json* kind = fields.Find("interpolation")) {
    if (!kind->is_string() || !InterpolationNamed(kind->get<std::string>(), key.Kind)) {
      Refuse(fields.At("interpolation") + ": unknown interpolation " + kind->dump(-1, ' ', false, Json::error_handler_t::replace) +
             " (step, linear, smooth or ramp)");
    }
  }
  return key;
}

// "tracks": an object of tracks by name, each an array of keys in rising rows (or times).
std::vector<ProductionTrack> TracksOf(const Json& value, const std::optional<::Tempo>& tempo) {
  if (!value.is_object()) Refuse("tracks: expected an object of tracks by name");
  std::vector<ProductionTrack> tracks;
  SyncTracks names;  // to check the names as uniforms, together
  for (const auto& member : value.items()) {
    ProductionTrack track;
    track.Name = member.key();
    const std::string place = Member("tracks", Quote(track.Name));
    if (!member.value().is_array()) Refuse(place + ": expected an array of keys");
    // Rows to compare keys by, whichever way each is given.
    const double rowsPerMillisecond = (tempo ? tempo->RowsPerSecond() : MillisecondRowsPerSecond) / 1000.0;
    double lastRow = 0.0;
    for (size_t i = 0; i < member.value().size(); ++i) {
      const std::string keyPlace = Element(place, i);
      ProductionTrackKey key = TrackKeyOf(member.value()[i], keyPlace, tempo.has_value());
      const double row = key.ByTime ? key.At * rowsPerMillisecond : key.At;
      if (i > 0 && !(row > lastRow)) {
        Refuse(keyPlace + ": " + (row == lastRow ? "on the same row as the key before it" : "comes before the key before it"));
      }
      lastRow = row;
      track.Keys.push_back(key);
    }
    names.Add(SyncTrack(track.Name));
    tracks.push_back(std::move(track));
  }
  const std::string problem = TrackUniformProblem(names);
  if (!problem.empty()) Refuse("tracks: " + problem);
  return tracks;
}

// The whole description from the file's tree; `folder` holds the file.
ProductionDescription DescriptionOf(const Json& tree, const fs::path& folder) {
  const Fields top(tree, "",
                   {"name", "music", "end", "lead", "window", "render_targets", "post", "scenes", "layers", "tempo", "tracks",
                    "track_file"});
  ProductionDescription production;  // its defaults are the built-in production's
  production.Name = top.NeedText("name", std::string::npos);
  if (const Json* music = top.Find("music")) production.Music = PathOf(*music, "music", folder, std::string::npos);
  const Json* end = top.Find("end");
  if (end) production.End = IntegerOf(*end, "end", 0, Most32);
  production.Lead = top.Integer("lead", production.Lead, 0, Most32);
  if (const Json* window = top.Find("window")) {
    const Fields sides(*window, "window", {"width", "height"});
    production.WindowWidth = sides.Integer("width", production.WindowWidth, 1, LongestSide);
    production.WindowHeight = sides.Integer("height", production.WindowHeight, 1, LongestSide);
  }
  if (const Json* targets = top.Find("render_targets")) {
    const Fields pool(*targets, "render_targets", {"count", "width", "height"});
    production.RenderTargetCount = pool.Integer("count", production.RenderTargetCount, 1, MostRenderTargets);
    production.RenderTargetWidth = pool.Integer("width", production.RenderTargetWidth, 1, LongestSide);
    production.RenderTargetHeight = pool.Integer("height", production.RenderTargetHeight, 1, LongestSide);
  }

  const Json& scenes = NeedArray(top, "scenes");
  for (size_t i = 0; i < scenes.size(); ++i) {
    ProductionScene scene = SceneOf(scenes[i], Element("scenes", i), folder);
    // The Script finds a scene by the first alias that matches: a later one would never show.
    for (size_t j = 0; j < production.Scenes.size(); ++j) {
      if (production.Scenes[j].Alias == scene.Alias) {
        Refuse(Element("scenes", i) + ".alias: " + Quote(scene.Alias) + " is already the alias of " + Element("scenes", j));
      }
    }
    production.Scenes.push_back(std::move(scene));
  }
  const Json& layers = NeedArray(top, "layers");
  for (size_t i = 0; i < layers.size(); ++i) {
    production.Layers.push_back(LayerOf(layers[i], Element("layers", i), folder));
  }
  CheckLayerChannels(production.Layers);
  if (const Json* post = top.Find("post")) production.Post = EffectsOf(*post, "post", folder);

  if (!end) {
    production.End = 0;
    for (const Layer& layer : production.Layers) production.End = std::max(production.End, layer.End);
  }

  if (const Json* tempo = top.Find("tempo")) production.Tempo = TempoOf(*tempo);
  if (const Json* tracks = top.Find("tracks")) production.Tracks = TracksOf(*tracks, production.Tempo);
  if (const Json* file = top.Find("track_file")) {
    if (!production.Tempo) Refuse("track_file: a track file keys its tracks on rows, which need the production's \"tempo\"");
    production.TrackFilePath = PathOf(*file, "track_file", folder, std::string::npos);
  }
  return production;
}

}  // namespace

namespace {

// The text of `path` read by `read` (a refusal when it cannot be), checked into `production`.
template <class ReadText>
bool ReadProduction(const std::string& path, ReadText read, ProductionDescription& production, std::string& error) {
  try {
    const Json tree = ParseTree(read());
    production = DescriptionOf(tree, fs::path(path).parent_path());
    error.clear();
    return true;
  } catch (const Refusal& refusal) {
    error = ErrorLine(path, refusal.Text);
    return false;
  }
}

}  // namespace

bool ReadProductionFile(const std::string& path, ProductionDescription& production, std::string& error) {
  return ReadProduction(path, [&path] { return WholeText(path); }, production, error);
}

bool ReadProductionText(const std::string& text, const std::string& path, ProductionDescription& production,
                        std::string& error) {
  return ReadProduction(path, [&text] { return text; }, production, error);
}

// ------------------------------------------------------------------ [write]
namespace {

// A text as a JSON string; refuses one that is not UTF-8 (the file would not read back).
std::string JsonString(const std::string& text, const std::string& place) {
  try {
    return Json(text).dump();
  } catch (const Json::type_error&) {
    Refuse("cannot write: " + place + " is not valid UTF-8");
  }
}

// The shortest decimal that reads back as the same float, with a point or an exponent so
// it reads as a real number ("1.0", "0.5").
std::string RealText(float value, const std::string& place) {
  if (!std::isfinite(value)) Refuse("cannot write: " + place + " is not a finite number");
  char digits[64];
  const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
  std::string text(digits, written.ptr);
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

// A fade as written: its length, or null when it is off.
std::string FadeText(bool on, int32_t length) { return on ? std::to_string(length) : "null"; }

// `file` as a production file in `folder` (absolute) refers to it: relative to the folder.
std::string RelativeTo(const std::string& file, const fs::path& folder) {
  std::error_code failed;
  const fs::path absolute = fs::absolute(file, failed).lexically_normal();
  if (failed) return file;
  const fs::path relative = absolute.lexically_relative(folder);
  return (relative.empty() ? absolute : relative).generic_string();
}

// A channel as written, on one line.
std::string ChannelText(const LayerChannel& channel, const fs::path& folder, const std::string& place) {
  switch (channel.Type) {
    case LayerChannel::Kind::Image:
      return "{\"image\": " + JsonString(RelativeTo(channel.File, folder), place + ".image") + "}";
    case LayerChannel::Kind::Layer:
      return "{\"layer\": " + std::to_string(channel.LayerIndex) + "}";
    case LayerChannel::Kind::Previous:
      return "{\"previous\": true}";
    case LayerChannel::Kind::Spectrum:
      break;
  }
  return "{\"music\": \"spectrum\"}";
}

// An effect chain as written, on one line: a built-in with the parameters that differ from
// their defaults, a file effect with all of its own.
std::string EffectsText(const std::vector<EffectSettings>& effects, const fs::path& folder, const std::string& place) {
  std::string text = "[";
  for (size_t i = 0; i < effects.size(); ++i) {
    const EffectSettings& effect = effects[i];
    const std::string at = Element(place, i);
    text += i == 0 ? "{" : ", {";
    if (!effect.Kind) {
      text += "\"shader\": " + JsonString(RelativeTo(effect.ShaderFile, folder), at + ".shader");
      if (!effect.ParameterNames.empty()) {
        text += ", \"params\": {";
        for (size_t p = 0; p < effect.ParameterNames.size(); ++p) {
          const std::string name = JsonString(effect.ParameterNames[p], at + ".params");
          text += (p == 0 ? "" : ", ") + name + ": " + RealText(effect.Values[p], Member(at + ".params", effect.ParameterNames[p]));
        }
        text += "}";
      }
      text += "}";
      continue;
    }
    text += std::string("\"effect\": \"") + effect.Kind->Name + "\"";
    int index = 0;
    for (const EffectParameter& parameter : effect.Kind->Parameters) {
      bool changed = false;
      for (int c = 0; c < parameter.Components; ++c) changed = changed || effect.Values[index + c] != parameter.Default;
      if (changed) {
        const std::string name = Member(at, parameter.Name);
        text += std::string(", \"") + parameter.Name + "\": ";
        if (parameter.Components == 1) {
          text += RealText(effect.Values[index], name);
        } else {
          text += "[" + RealText(effect.Values[index], name) + ", " + RealText(effect.Values[index + 1], name) + ", " +
                  RealText(effect.Values[index + 2], name) + "]";
        }
      }
      index += parameter.Components;
    }
    text += "}";
  }
  return text + "]";
}

// One member of a row: its key and its value as written. Numbers line up on the right.
struct Cell {
  const char* Key;
  std::string Value;
  bool Number;
};

// Objects one per line, every column padded to its widest value, so the list reads as a
// table and a row is edited in place.
std::string Rows(const std::vector<std::vector<Cell>>& rows, const char* indent = "    ") {
  std::vector<size_t> widths;
  for (const auto& row : rows) {
    widths.resize(std::max(widths.size(), row.size()), 0);
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].Value.size());
  }
  std::string text;
  for (size_t r = 0; r < rows.size(); ++r) {
    text += indent;
    text += "{";
    for (size_t i = 0; i < rows[r].size(); ++i) {
      const Cell& cell = rows[r][i];
      const std::string pad(widths[i] - cell.Value.size(), ' ');
      const bool last = i + 1 == rows[r].size();
      text += std::string("\"") + cell.Key + "\": ";
      text += cell.Number ? pad + cell.Value : cell.Value;
      if (!last) text += "," + (cell.Number ? std::string() : pad) + " ";
    }
    text += r + 1 < rows.size() ? "},\n" : "}\n";
  }
  return text;
}

// A key's row or time, or a bpm: whole numbers as integers, others in the shortest decimal
// that reads back the same.
std::string PositionText(double value) {
  if (value == std::floor(value) && std::fabs(value) < 1e15) return std::to_string(static_cast<int64_t>(value));
  char digits[64];
  const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, written.ptr);
}

// The members after "layers" that a production with a tempo or tracks has, each after a
// comma; nothing for one without (the built-in production's file keeps its shape).
std::string TempoAndTracksText(const ProductionDescription& production, const fs::path& folder) {
  std::string text;
  if (production.Tempo) {
    text += ",\n  \"tempo\": {\"bpm\": " + PositionText(production.Tempo->Bpm) +
            ", \"rows_per_beat\": " + std::to_string(production.Tempo->RowsPerBeat) +
            ", \"beats_per_bar\": " + std::to_string(production.Tempo->BeatsPerBar) + "}";
  }
  if (!production.TrackFilePath.empty()) {
    text += ",\n  \"track_file\": " + JsonString(RelativeTo(production.TrackFilePath, folder), "track_file");
  }
  if (production.Tracks.empty()) return text;
  text += ",\n  \"tracks\": {\n";
  for (size_t t = 0; t < production.Tracks.size(); ++t) {
    const ProductionTrack& track = production.Tracks[t];
    const std::string place = Member("tracks", Quote(track.Name));
    std::vector<std::vector<Cell>> keys;
    for (size_t i = 0; i < track.Keys.size(); ++i) {
      const ProductionTrackKey& key = track.Keys[i];
      keys.push_back({{key.ByTime ? "time" : "row", PositionText(key.At), true},
                      {"value", RealText(key.Value, Element(place, i) + ".value"), true},
                      {"interpolation", std::string("\"") + InterpolationName(key.Kind) + "\"", false}});
    }
    text += "    " + JsonString(track.Name, place) + ": [";
    // Keys one per line, as the layers are, one level deeper.
    text += keys.empty() ? "]" : "\n" + Rows(keys, "      ") + "    ]";
    text += t + 1 < production.Tracks.size() ? ",\n" : "\n";
  }
  return text + "  }";
}

// The whole file; paths relative to `folder`, the absolute folder it is written into.
std::string ProductionText(const ProductionDescription& production, const fs::path& folder) {
  std::vector<std::vector<Cell>> scenes;
  for (size_t i = 0; i < production.Scenes.size(); ++i) {
    const ProductionScene& scene = production.Scenes[i];
    const std::string place = Element("scenes", i);
    scenes.push_back({{"alias", JsonString(scene.Alias, place + ".alias"), false},
                      {"file", JsonString(RelativeTo(scene.File, folder), place + ".file"), false}});
  }
  std::vector<std::vector<Cell>> layers;
  for (size_t i = 0; i < production.Layers.size(); ++i) {
    const Layer& layer = production.Layers[i];
    const std::string place = Element("layers", i);
    std::vector<Cell> row = {{"start", std::to_string(layer.Start), true}, {"end", std::to_string(layer.End), true}};
    // Each kind of layer with its own keys: a shader layer has no scene or camera.
    if (layer.IsShaderLayer()) {
      row.push_back({"shader", JsonString(RelativeTo(layer.ShaderFile, folder), place + ".shader"), false});
    } else {
      row.push_back({"scene", JsonString(layer.SceneAlias, place + ".scene"), false});
      row.push_back({"camera", JsonString(layer.CameraName, place + ".camera"), false});
    }
    row.insert(row.end(), {{"speed", RealText(layer.Speed, place + ".speed"), true},
                           {"frame_offset", std::to_string(layer.FrameOffset), true},
                           {"order", std::to_string(layer.Order), true},
                           {"fade_in", FadeText(layer.FadeIn, layer.FadeInLength), true},
                           {"fade_out", FadeText(layer.FadeOut, layer.FadeOutLength), true},
                           {"transparent", layer.TransparentBackground ? "true" : "false", false}});
    // What a layer without looks does not have is left out, so such a layer reads as before.
    if (layer.IsShaderLayer() && layer.Scale != 1.0f) row.push_back({"scale", RealText(layer.Scale, place + ".scale"), true});
    if (layer.Hidden) row.push_back({"hidden", "true", false});
    if (layer.Opacity != 1.0f) row.push_back({"opacity", RealText(layer.Opacity, place + ".opacity"), true});
    if (!layer.Channels.empty()) {
      std::string channels;
      for (size_t c = 0; c < layer.Channels.size(); ++c) {
        channels += (c == 0 ? "" : ", ") + ChannelText(layer.Channels[c], folder, Element(place + ".channels", c));
      }
      row.push_back({"channels", "[" + channels + "]", false});
    }
    if (!layer.Effects.empty()) row.push_back({"effects", EffectsText(layer.Effects, folder, place + ".effects"), false});
    layers.push_back(std::move(row));
  }
  const std::string music = production.Music.empty() ? "null" : JsonString(RelativeTo(production.Music, folder), "music");
  return "{\n"
         "  \"name\": " + JsonString(production.Name, "name") + ",\n"
         "  \"music\": " + music + ",\n"
         "  \"end\": " + std::to_string(production.End) + ",\n"
         "  \"lead\": " + std::to_string(production.Lead) + ",\n"
         "  \"window\": {\"width\": " + std::to_string(production.WindowWidth) +
         ", \"height\": " + std::to_string(production.WindowHeight) + "},\n"
         "  \"render_targets\": {\"count\": " + std::to_string(production.RenderTargetCount) +
         ", \"width\": " + std::to_string(production.RenderTargetWidth) +
         ", \"height\": " + std::to_string(production.RenderTargetHeight) + "},\n" +
         (production.Post.empty() ? "" : "  \"post\": " + EffectsText(production.Post, folder, "post") + ",\n") +
         "  \"scenes\": [\n" + Rows(scenes) + "  ],\n"
         "  \"layers\": [\n" + Rows(layers) + "  ]" + TempoAndTracksText(production, folder) + "\n"
         "}\n";
}

}  // namespace

bool WriteProductionFile(const ProductionDescription& production, const std::string& path, std::string& error) {
  try {
    std::error_code failed;
    const fs::path folder = fs::absolute(path, failed).parent_path().lexically_normal();
    if (failed) Refuse("cannot write: " + failed.message());
    std::string cause;
    if (!ReplaceFile(path, ProductionText(production, folder), cause)) Refuse("cannot write: " + cause);
    error.clear();
    return true;
  } catch (const Refusal& refusal) {
    error = ErrorLine(path, refusal.Text);
    return false;
  }
}
