// LookContext: the per-context objects, the state bracket around a frame's passes and the
// output pass that takes a look's picture back to the fixed-function world (RGBA8 targets,
// the window).
#include "render/LookContext.h"

#include "render/FloatPicture.h"
#include "render/GlFunctions.h"

namespace {

using namespace gl33;

// A copy; the engine's main applies the OutputAlpha rule. Fixed-point targets clamp the
// colour themselves; float pictures keep it.
const char* const OutputSource = R"(void mainImage(out vec4 fragColor, in vec2 fragCoord) {
  fragColor = texture(iChannel0, fragCoord / iResolution.xy);
}
)";

}  // namespace

// Only nonzero names are deleted, so an object whose Create failed partway, or never ran, frees
// just what was made.
LookContext::~LookContext() {
  if (Framebuffer) glDeleteFramebuffers(1, &Framebuffer);
  if (VertexArray) glDeleteVertexArrays(1, &VertexArray);
  if (Vertices) glDeleteBuffers(1, &Vertices);
  for (GLuint sampler : Samplers) {
    if (sampler) glDeleteSamplers(1, &sampler);
  }
  if (BlackTexture) glDeleteTextures(1, &BlackTexture);
}

bool LookContext::Create(Platform& platform, std::string& error) {
  // The 3.3 pointers must be loaded before any call below. On failure nothing is made, and `error`
  // holds the loader's message.
  if (!LoadGl33Functions(platform, error)) return false;

  // Two triangles as a strip over clip space.
  const float corners[8] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
  glGenBuffers(1, &Vertices);
  glGenVertexArrays(1, &VertexArray);
  glBindVertexArray(VertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, Vertices);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  // Attribute 0 takes two floats per corner from Vertices. The vertex array records this, so Begin
  // only has to bind VertexArray.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glEnableVertexAttribArray(0);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);

  glGenFramebuffers(1, &Framebuffer);

  // The samplers are indexed by ChannelSampling's order (RepeatMipmapped, ClampLinear, Nearest),
  // so the three arrays below must keep that order.
  glGenSamplers(3, Samplers);
  const GLint wraps[3] = {GL_REPEAT, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
  const GLint minify[3] = {GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_NEAREST};
  const GLint magnify[3] = {GL_LINEAR, GL_LINEAR, GL_NEAREST};
  for (int i = 0; i < 3; ++i) {
    glSamplerParameteri(Samplers[i], GL_TEXTURE_WRAP_S, wraps[i]);
    glSamplerParameteri(Samplers[i], GL_TEXTURE_WRAP_T, wraps[i]);
    glSamplerParameteri(Samplers[i], GL_TEXTURE_MIN_FILTER, minify[i]);
    glSamplerParameteri(Samplers[i], GL_TEXTURE_MAG_FILTER, magnify[i]);
  }

  // All four components are zero, so any channel bound to it reads transparent black.
  const unsigned char black[4] = {0, 0, 0, 0};
  glGenTextures(1, &BlackTexture);
  glBindTexture(GL_TEXTURE_2D, BlackTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, black);
  glBindTexture(GL_TEXTURE_2D, 0);

  // The output program is built last, and Create's result is its result. If it fails, the objects
  // made above stay and the destructor frees them.
  return OutputProgram.Build("(engine output pass)", OutputSource, {}, {}, ShaderOutput::AsWritten, error);
}

void LookContext::Begin() {
  // Brackets nest: only the outermost saves and restores, so a pass that brackets itself can
  // run inside a caller's bracket without losing what the caller saved.
  if (Depth++ > 0) return;
  glGetIntegerv(GL_VIEWPORT, SavedViewport);
  // The saved binding is where TargetSaved, and any PassPicture with texture 0, draw later.
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &SavedFramebuffer);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_ALPHA_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glBindVertexArray(VertexArray);
}

void LookContext::End() {
  // An End without a Begin finds Depth at zero and does nothing.
  if (Depth == 0 || --Depth > 0) return;
  glUseProgram(0);
  glBindVertexArray(0);
  // The units are unbound counting down, so the loop leaves unit 0 active for the fixed-function
  // drawing that follows.
  for (int i = ChannelCount - 1; i >= 0; --i) {
    gl33::glActiveTexture(GL_TEXTURE0 + i);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindSampler(i, 0);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(SavedFramebuffer));
  glViewport(SavedViewport[0], SavedViewport[1], SavedViewport[2], SavedViewport[3]);
}

void LookContext::Target(GLuint texture, int width, int height) {
  glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
  // This replaces whatever texture was attached before. The viewport matches the texture's size,
  // so the quad covers it whole.
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  glViewport(0, 0, width, height);
}

void LookContext::Target(const PassPicture& picture) {
  if (picture.Texture == 0) {
    TargetSaved(picture.Width, picture.Height);
  } else {
    Target(picture.Texture, picture.Width, picture.Height);
  }
}

void LookContext::TargetSaved(int width, int height) {
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(SavedFramebuffer));
  // The viewport starts at 0,0 with the given size, not the one saved at Begin.
  glViewport(0, 0, width, height);
}

void LookContext::DrawQuad() { glDrawArrays(GL_TRIANGLE_STRIP, 0, 4); }

void LookContext::ClearTarget() {
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

void LookContext::Output(const ChannelInput& picture, OutputAlpha alpha, int targetWidth, int targetHeight) {
  // Only channel 0 carries the picture. The other three read black, so every sampler of the
  // program has a texture.
  ChannelInput channels[ChannelCount] = {picture, Black(), Black(), Black()};
  // iResolution is the target's size, so fragCoord / iResolution spans 0..1 whatever the picture's
  // size: a 256 x 128 picture is stretched over a 1024 x 512 target.
  OutputProgram.Use(ShaderInputs{}, static_cast<float>(targetWidth), static_cast<float>(targetHeight), channels,
                    alpha);
  DrawQuad();
}

ChannelInput LookContext::Black() const { return Channel(BlackTexture, 1, 1, ChannelSampling::Nearest); }

ChannelInput LookContext::Channel(const PassPicture& picture) const {
  // Clamped and linear, so a reduced picture (a blur's) reads scaled up smoothly.
  return Channel(picture.Texture, picture.Width, picture.Height, ChannelSampling::ClampLinear);
}

// Alpha keeps its default, Copy, the rule for float pictures.
PassPicture::PassPicture(const FloatPicture& picture)
    : Texture(picture.Texture()), Width(picture.Width()), Height(picture.Height()) {}

ChannelInput LookContext::Channel(GLuint texture, int width, int height, ChannelSampling sampling) const {
  ChannelInput input;
  input.Texture = texture;
  input.Sampler = Sampler(sampling);
  input.Width = static_cast<float>(width);
  input.Height = static_cast<float>(height);
  return input;
}
