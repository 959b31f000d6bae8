// ShaderProgram: one fragment shader in the shader sites' convention (mainImage) linked with
// the engine's full-screen vertex shader. The engine writes the #version line, the uniforms,
// a main and then "#line 1", so the driver's line numbers are the file's own; a compile or
// link failure becomes one line naming the file and that line. Owns the GL program (shared
// between contexts). Built by the shader layers and effects (render/Look*.h).
#pragma once

#include <GL/gl.h>

#include <string>
#include <vector>

#include "render/ShaderInputs.h"

// What main does with mainImage's colour before it is written.
enum class ShaderOutput {
  Opaque,         // alpha forced to 1 (a shader layer that is not transparent)
  Premultiplied,  // colour times its alpha, clamped to 0..1 (a transparent shader layer)
  AsWritten,      // by the OutputAlpha rule Use is given (effects, which work on premultiplied colour)
};

// How an AsWritten program writes its colour, chosen per draw: effects write their own float
// pictures as they are and, drawing a chain's last pass straight into its final target, by the
// rule the chain's write-out would have used.
enum class OutputAlpha {
  Copy,           // as it is (a plain copy)
  Opaque,         // alpha 1
  Unpremultiply,  // premultiplied colour back to colour and coverage, for the compositor's blend
  Premultiply,    // colour and coverage (a render target's picture) to premultiplied colour
};

// A texture a shader reads as iChannelN, with the sampler that says how.
struct ChannelInput {
  GLuint Texture = 0;  // 0: the channel is unbound and reads black
  GLuint Sampler = 0;  // a sampler object (LookContext's), 0: the texture's own state
  float Width = 0.0f;  // iChannelResolution[N]
  float Height = 0.0f;
  float Time = 0.0f;  // iChannelTime[N]
};

constexpr int ChannelCount = 4;

class ShaderProgram {
 public:
  ShaderProgram() = default;
  ~ShaderProgram();  // frees the program; any context of the share group may be current
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  // Compiles `source` (the file's text; `fileName` as the production names it) and links it.
  // `parameters` (a file effect's) and `tracks` are declared as float uniforms ahead of the
  // file; SetParameter sets the first by index, Use the second from ShaderInputs::Tracks. On
  // failure keeps the program it had and sets `error` to one line: "shader: FILE:LINE:
  // error: ..." for the driver's first error.
  bool Build(const std::string& fileName, const std::string& source, const std::vector<std::string>& parameters,
             const std::vector<std::string>& tracks, ShaderOutput output, std::string& error);
  bool Built() const { return Program != 0; }

  // Makes the program current and sets the frame's uniforms for a picture of `width` x
  // `height` pixels, reading `channels` (ChannelCount of them, bound to texture units 0..3),
  // writing by `alpha` (AsWritten programs only). Allocates nothing.
  void Use(const ShaderInputs& inputs, float width, float height, const ChannelInput* channels,
           OutputAlpha alpha = OutputAlpha::Copy);
  // Sets parameter `index` (of the list given to Build) on the current program.
  void SetParameter(int index, float value) const;
  // The location of a uniform the file declares itself (built-in effects), -1 when unused.
  GLint Location(const char* name) const;

 private:
  GLuint Program = 0;  // owned
  // Locations, read once after linking; -1 for what the driver dropped as unused.
  GLint Resolution = -1, Time = -1, TimeDelta = -1, Frame = -1, FrameRate = -1, Mouse = -1, Date = -1,
        SampleRate = -1, ChannelResolution = -1, ChannelTime = -1, Timeline = -1, Beat = -1, LayerAlpha = -1,
        AlphaRule = -1;
  GLint Channels[ChannelCount] = {-1, -1, -1, -1};
  std::vector<GLint> Parameters;
  std::vector<GLint> Tracks;
};

// Replaces Mesa's "0:L(C): " prefix of the first error line of `log` by "FILE:L: ", giving
// "shader: FILE:L: error: ..."; a line without that prefix is kept after "shader: FILE: ".
std::string ShaderErrorLine(const std::string& fileName, const std::string& log);

// Compiles both stages and links them into a program (the caller owns it); 0 with `error`
// as ShaderErrorLine's line, `fileName` naming the fragment stage.
GLuint LinkProgram(const std::string& vertexSource, const std::string& fragmentSource, const std::string& fileName,
                   std::string& error);
