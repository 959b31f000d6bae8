// TrackUniforms: track names turned into uniform names, and the names GLSL keeps for itself.
#include "timeline/TrackUniforms.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "timeline/SyncTracks.h"

// Matched exactly and case-sensitively against the converted uniform name in UniformNameProblem,
// so a track called "iTime" is refused while "itime" passes. Adding a name here refuses it as a
// track name as well.
const char* const BuiltInUniforms[] = {
    "iResolution", "iTime", "iTimeDelta", "iFrame", "iFrameRate", "iMouse", "iDate", "iSampleRate",
    "iChannel0", "iChannel1", "iChannel2", "iChannel3", "iChannelResolution", "iChannelTime",
    "iTimeline", "iBeat", "iLayerAlpha",
};
// Counted here, where the array's bound is known. Files that see only the header's declaration
// without a bound cannot apply std::size to the array themselves.
const size_t BuiltInUniformCount = std::size(BuiltInUniforms);

namespace {

// GLSL's keywords and the words it reserves for later versions (GLSL 4.60 and ES 3.20 lists
// together, so a shader that ports keeps compiling). A uniform cannot be called any of them.
const char* const GlslWords[] = {
    "attribute", "const", "uniform", "varying", "buffer", "shared", "coherent", "volatile", "restrict",
    "readonly", "writeonly", "atomic_uint", "layout", "centroid", "flat", "smooth", "noperspective",
    "patch", "sample", "break", "continue", "do", "for", "while", "switch", "case", "default", "if",
    "else", "subroutine", "in", "out", "inout", "float", "double", "int", "void", "bool", "true",
    "false", "invariant", "precise", "discard", "return", "mat2", "mat3", "mat4", "dmat2", "dmat3",
    "dmat4", "mat2x2", "mat2x3", "mat2x4", "dmat2x2", "dmat2x3", "dmat2x4", "mat3x2", "mat3x3",
    "mat3x4", "dmat3x2", "dmat3x3", "dmat3x4", "mat4x2", "mat4x3", "mat4x4", "dmat4x2", "dmat4x3",
    "dmat4x4", "vec2", "vec3", "vec4", "ivec2", "ivec3", "ivec4", "bvec2", "bvec3", "bvec4", "dvec2",
    "dvec3", "dvec4", "uint", "uvec2", "uvec3", "uvec4", "lowp", "mediump", "highp", "precision",
    "sampler1D", "sampler2D", "sampler3D", "samplerCube", "sampler1DShadow", "sampler2DShadow",
    "samplerCubeShadow", "sampler1DArray", "sampler2DArray", "sampler1DArrayShadow",
    "sampler2DArrayShadow", "isampler1D", "isampler2D", "isampler3D", "isamplerCube",
    "isampler1DArray", "isampler2DArray", "usampler1D", "usampler2D", "usampler3D", "usamplerCube",
    "usampler1DArray", "usampler2DArray", "sampler2DRect", "sampler2DRectShadow", "isampler2DRect",
    "usampler2DRect", "samplerBuffer", "isamplerBuffer", "usamplerBuffer", "sampler2DMS",
    "isampler2DMS", "usampler2DMS", "sampler2DMSArray", "isampler2DMSArray", "usampler2DMSArray",
    "samplerCubeArray", "samplerCubeArrayShadow", "isamplerCubeArray", "usamplerCubeArray",
    "image1D", "iimage1D", "uimage1D", "image2D", "iimage2D", "uimage2D", "image3D", "iimage3D",
    "uimage3D", "image2DRect", "iimage2DRect", "uimage2DRect", "imageCube", "iimageCube",
    "uimageCube", "imageBuffer", "iimageBuffer", "uimageBuffer", "image1DArray", "iimage1DArray",
    "uimage1DArray", "image2DArray", "iimage2DArray", "uimage2DArray", "imageCubeArray",
    "iimageCubeArray", "uimageCubeArray", "image2DMS", "iimage2DMS", "uimage2DMS", "image2DMSArray",
    "iimage2DMSArray", "uimage2DMSArray", "struct",
    // reserved
    "common", "partition", "active", "asm", "class", "union", "enum", "typedef", "template", "this",
    "resource", "goto", "inline", "noinline", "public", "static", "extern", "external", "interface",
    "long", "short", "half", "fixed", "unsigned", "superp", "input", "output", "hvec2", "hvec3",
    "hvec4", "fvec2", "fvec3", "fvec4", "sampler3DRect", "filter", "sizeof", "cast", "namespace",
    "using",
};

// GLSL's built-in functions: a uniform of one of these names would hide the function from
// every shader that calls it ("step", "mix" and "length" are likely track names).
const char* const GlslFunctions[] = {
    "radians", "degrees", "sin", "cos", "tan", "asin", "acos", "atan", "sinh", "cosh", "tanh",
    "asinh", "acosh", "atanh", "pow", "exp", "log", "exp2", "log2", "sqrt", "inversesqrt", "abs",
    "sign", "floor", "trunc", "round", "roundEven", "ceil", "fract", "mod", "modf", "min", "max",
    "clamp", "mix", "step", "smoothstep", "isnan", "isinf", "floatBitsToInt", "floatBitsToUint",
    "intBitsToFloat", "uintBitsToFloat", "fma", "frexp", "ldexp", "packUnorm2x16", "packSnorm2x16",
    "packUnorm4x8", "packSnorm4x8", "unpackUnorm2x16", "unpackSnorm2x16", "unpackUnorm4x8",
    "unpackSnorm4x8", "packHalf2x16", "unpackHalf2x16", "packDouble2x32", "unpackDouble2x32",
    "length", "distance", "dot", "cross", "normalize", "faceforward", "reflect", "refract",
    "matrixCompMult", "outerProduct", "transpose", "determinant", "inverse", "lessThan",
    "lessThanEqual", "greaterThan", "greaterThanEqual", "equal", "notEqual", "any", "all", "not",
    "uaddCarry", "usubBorrow", "umulExtended", "imulExtended", "bitfieldExtract", "bitfieldInsert",
    "bitfieldReverse", "bitCount", "findLSB", "findMSB", "textureSize", "textureQueryLod",
    "textureQueryLevels", "textureSamples", "texture", "textureProj", "textureLod", "textureOffset",
    "texelFetch", "texelFetchOffset", "textureProjOffset", "textureLodOffset", "textureProjLod",
    "textureProjLodOffset", "textureGrad", "textureGradOffset", "textureProjGrad",
    "textureProjGradOffset", "textureGather", "textureGatherOffset", "textureGatherOffsets",
    "texture1D", "texture2D", "texture3D", "textureCube", "shadow1D", "shadow2D", "dFdx", "dFdy",
    "dFdxFine", "dFdyFine", "dFdxCoarse", "dFdyCoarse", "fwidth", "fwidthFine", "fwidthCoarse",
    "interpolateAtCentroid", "interpolateAtSample", "interpolateAtOffset", "noise1", "noise2",
    "noise3", "noise4", "main", "mainImage",
};

// N is deduced from the array reference, so the whole table is scanned. std::string's == against a
// const char* compares exactly, so "Sin" passes where "sin" is refused.
template <size_t N>
bool OneOf(const char* const (&names)[N], const std::string& name) {
  return std::any_of(std::begin(names), std::end(names), [&name](const char* word) { return name == word; });
}

// ASCII-only tests instead of the locale-dependent <cctype> ones. Bytes of 0x80 and above, such as
// UTF-8 letters, count as neither letters nor digits and are refused.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A name quoted for a refusal, with anything unprintable shown as \xNN.
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    // The unsigned cast makes bytes of 0x80 and above compare as 128..255 and keeps the nibble
    // shifts below in 0..15.
    const auto byte = static_cast<unsigned char>(c);
    // Quote and backslash are escaped too, so the quoted text stays unambiguous. A space (0x20) is
    // printed as itself.
    if (byte < 0x20 || byte >= 0x7f || c == '"' || c == '\\') {
      const char digits[] = "0123456789abcdef";
      quoted += "\\x";
      // High nibble, then low nibble: byte 0xC3 gives 12 and 3, written as \xc3.
      quoted += digits[byte >> 4];
      quoted += digits[byte & 15];
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

}  // namespace

// Only ':' and '.' change, so the length stays the same and "cam.shake:x" becomes cam_shake_x.
// Different track names can therefore meet in one uniform, which TrackUniformProblem checks.
std::string UniformNameOf(const std::string& trackName) {
  std::string name = trackName;
  std::replace(name.begin(), name.end(), ':', '_');
  std::replace(name.begin(), name.end(), '.', '_');
  return name;
}

std::string UniformNameProblem(const std::string& trackName) {
  // Returning here keeps uniform[0] below from reading an empty string.
  if (trackName.empty()) return "is empty";
  // The character check runs on the raw name first, so every later check sees only letters, digits
  // and '_'.
  for (const char c : trackName) {
    if (!IsLetter(c) && !IsDigit(c) && c != '_' && c != ':' && c != '.') {
      return "has " + Quoted(std::string(1, c)) + ", which a uniform name cannot have (letters, digits, '_', ':' and '.' can be used)";
    }
  }
  const std::string uniform = UniformNameOf(trackName);
  // Added to messages only when conversion changed the name: "gl:pos" gives " (as the uniform
  // gl_pos)".
  const std::string becomes = uniform == trackName ? "" : " (as the uniform " + uniform + ")";
  // ':' and '.' are not digits, so ":x" passes this test as _x.
  if (IsDigit(uniform[0])) return "starts with a digit";
  // rfind from position 0 only matches at the start, making this a prefix test.
  if (uniform.rfind("gl_", 0) == 0) return "starts with gl_" + becomes + ", which GLSL keeps for its own names";
  // Conversion can create the pair: "a:_b" and "a.:b" both become a__b and are refused here.
  if (uniform.find("__") != std::string::npos) return "has \"__\"" + becomes + ", which GLSL keeps for its own names";
  // Tested on the converted name, so "mi.x" (mi_x) passes while "mix" is refused.
  if (OneOf(GlslWords, uniform)) return "is the GLSL word " + uniform;
  if (OneOf(GlslFunctions, uniform)) return "is the GLSL built-in function " + uniform;
  if (std::any_of(BuiltInUniforms, BuiltInUniforms + BuiltInUniformCount,
                  [&uniform](const char* builtIn) { return uniform == builtIn; })) {
    return "is the built-in uniform " + uniform;
  }
  return {};
}

// Tracks are checked in the order All() returns them, and the first problem found is returned. A
// track's own name problems are reported before any clash with earlier tracks.
std::string TrackUniformProblem(const SyncTracks& tracks, const std::vector<std::string>& parameterNames) {
  const std::vector<SyncTrack>& all = tracks.All();
  for (size_t i = 0; i < all.size(); ++i) {
    const std::string& name = all[i].Name();
    const std::string problem = UniformNameProblem(name);
    if (!problem.empty()) return "track " + Quoted(name) + ": " + problem;
    const std::string uniform = UniformNameOf(name);
    // Each track is compared only with the ones before it, so a clash names the later track.
    // "cam:shake" then "cam.shake" gives: track "cam.shake": becomes the uniform cam_shake, as
    // track "cam:shake" does. Two identical names clash the same way.
    for (size_t j = 0; j < i; ++j) {
      if (UniformNameOf(all[j].Name()) == uniform) {
        return "track " + Quoted(name) + ": becomes the uniform " + uniform + ", as track " + Quoted(all[j].Name()) + " does";
      }
    }
    // Exact comparison with the converted name. With the default empty list, this check never
    // refuses anything.
    if (std::find(parameterNames.begin(), parameterNames.end(), uniform) != parameterNames.end()) {
      return "track " + Quoted(name) + ": becomes the uniform " + uniform + ", the name of an effect parameter";
    }
  }
  return {};
}
