// ShaderProgram: the engine's half of every shader (declarations, main, vertex shader) and
// the mapping of the driver's messages back onto the author's file.
#include "render/ShaderProgram.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "render/GlFunctions.h"
#include "timeline/TrackUniforms.h"

namespace {

using namespace gl33;

// The corners of the full-screen quad come from LookContext's vertex array at location 0.
const char* const VertexSource =
    "#version 330\n"
    "layout(location = 0) in vec2 Corner;\n"
    "void main() { gl_Position = vec4(Corner, 0.0, 1.0); }\n";

// The engine's declarations ahead of every file: the built-in uniforms, from the one list the
// production reader also checks track names against.
std::string Declarations() {
  // An entry with ArrayLength 4 gets "[4]" after its name; a length of 0 declares a plain uniform.
  std::string text = "#version 330\n";
  for (size_t i = 0; i < BuiltInUniformCount; ++i) {
    const BuiltInUniform& uniform = BuiltInUniforms[i];
    text += std::string("uniform ") + uniform.Type + " " + uniform.Name;
    if (uniform.ArrayLength > 0) text += "[" + std::to_string(uniform.ArrayLength) + "]";
    text += ";\n";
  }
  return text;
}

// Gives the GLSL lines main runs between mainImage and the write of the colour.
const char* OutputRule(ShaderOutput output) {
  switch (output) {
    case ShaderOutput::Opaque:
      return "  colour.a = 1.0;\n";
    case ShaderOutput::Premultiplied:
      // Alpha is clamped before it scales the colour, so the colour is never multiplied by a value
      // below 0 or above 1.
      return "  colour.a = clamp(colour.a, 0.0, 1.0);\n  colour.rgb *= colour.a;\n";
    case ShaderOutput::AsWritten:
      // OutputAlpha's rules, in its order.
      return "  int rule = nocturneOutputAlpha;\n"
             "  if (rule == 1) colour.a = 1.0;\n"
             "  if (rule == 2) colour = colour.a > 0.0 ? vec4(colour.rgb / colour.a, colour.a) : vec4(0.0);\n"
             "  if (rule == 3) colour.rgb *= colour.a;\n";
  }
  // Reached only for a value outside the enum; main then writes the colour unchanged.
  return "";
}

std::string FragmentSource(const std::string& source, const std::vector<std::string>& parameters,
                           const std::vector<std::string>& tracks, ShaderOutput output) {
  std::string text = Declarations();
  for (const std::string& name : parameters) text += "uniform float " + name + ";\n";
  for (const std::string& name : tracks) text += "uniform float " + name + ";\n";
  // mainImage is declared ahead of main because its definition comes later, in the file's text
  // appended below.
  text +=
      "out vec4 " + std::string(ShaderColourOutput) + ";\n"
      "uniform int nocturneOutputAlpha;\n"
      "void mainImage(out vec4 fragColor, in vec2 fragCoord);\n"
      "void main() {\n"
      "  vec4 colour = vec4(0.0, 0.0, 0.0, 1.0);\n"
      "  mainImage(colour, gl_FragCoord.xy);\n";
  text += OutputRule(output);
  text +=
      "  " + std::string(ShaderColourOutput) + " = colour;\n"
      "}\n"
      "#line 1\n";
  text += source;
  // The text is never empty here, since the declarations come first. A file without a final
  // newline gets one, so the assembled text always ends with a line break.
  if (text.back() != '\n') text += '\n';
  return text;
}

// The info log of a shader or a program, through the matching pair of queries.
std::string InfoLog(GLuint object, PFNGLGETSHADERIVPROC getValue, PFNGLGETSHADERINFOLOGPROC getLog) {
  // A length of 0 means the object has no log, which gives an empty string.
  GLint length = 0;
  getValue(object, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) getLog(object, length, nullptr, log.data());
  return log;
}

// Compiles one stage; 0 with `log` set on failure.
GLuint Compile(GLenum stage, const std::string& text, std::string& log) {
  // A failed compile deletes its shader and returns 0, which GL never uses as a shader name.
  GLuint shader = glCreateShader(stage);
  const char* source = text.c_str();
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint compiled = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled == GL_TRUE) return shader;
  log = InfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
  glDeleteShader(shader);
  return 0;
}

}  // namespace

// Example: the log "0:12(5): error: `foo' undeclared" for shaders/tunnel.frag reads digits "0",
// ':', digits "12", '(', digits "5", then "):", and skips the space. The result is "shader:
// shaders/tunnel.frag:12: error: `foo' undeclared".
std::string ShaderErrorLine(const std::string& fileName, const std::string& log) {
  // The first line that says "error", else the first line that says anything.
  std::string line;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    const std::string candidate = log.substr(start, end - start);
    // The first non-blank line is kept as a fallback. Any later line containing "error" replaces
    // it and ends the scan.
    if (line.empty() && candidate.find_first_not_of(" \t\r") != std::string::npos) line = candidate;
    if (candidate.find("error") != std::string::npos) {
      line = candidate;
      break;
    }
    start = end + 1;
  }
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  // An empty or all-blank log still yields a reason, so the error is never empty.
  if (line.empty()) line = "error: the driver gave no reason";

  // Mesa's prefix: source string, ':', line, '(' column ')', ':'.
  size_t i = 0;
  auto digits = [&] {
    const size_t from = i;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
    return i > from;
  };
  // Parsing stops at the first mismatch and falls through to the plain form. For example,
  // "warning: x" becomes "shader: FILE: warning: x".
  if (digits() && i < line.size() && line[i] == ':') {
    ++i;
    const size_t lineStart = i;
    if (digits()) {
      const std::string number = line.substr(lineStart, i - lineStart);
      if (i < line.size() && line[i] == '(') {
        ++i;
        // Checking i + 1 < size ensures that both ')' and the ':' after it exist before they are
        // read.
        if (digits() && i + 1 < line.size() && line[i] == ')' && line[i + 1] == ':') {
          i += 2;
          while (i < line.size() && line[i] == ' ') ++i;
          return "shader: " + fileName + ":" + number + ": " + line.substr(i);
        }
      }
    }
  }
  return "shader: " + fileName + ": " + line;
}

GLuint LinkProgram(const std::string& vertexSource, const std::string& fragmentSource, const std::string& fileName,
                   std::string& error) {
  std::string log;
  const GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, log);
  if (!vertex) {
    // The vertex stage is the engine's own text, so its errors name a fixed label instead of the
    // author's file.
    error = ShaderErrorLine("(engine vertex shader)", log);
    return 0;
  }
  const GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, log);
  if (!fragment) {
    // The vertex shader is freed here because no program holds it yet.
    glDeleteShader(vertex);
    error = ShaderErrorLine(fileName, log);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // Attached shaders go when the program goes.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    error = ShaderErrorLine(fileName, InfoLog(program, glGetProgramiv, glGetProgramInfoLog));
    // After a failed link the program is deleted and the caller gets 0, with `error` set.
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

ShaderProgram::~ShaderProgram() {
  if (Program) glDeleteProgram(Program);
}

bool ShaderProgram::Build(const std::string& fileName, const std::string& source,
                          const std::vector<std::string>& parameters, const std::vector<std::string>& tracks,
                          ShaderOutput output, std::string& error) {
  const GLuint program = LinkProgram(VertexSource, FragmentSource(source, parameters, tracks, output), fileName, error);
  if (!program) return false;

  // The old program is deleted only once the new one has linked; a failure returns above with
  // Program and all locations untouched.
  if (Program) glDeleteProgram(Program);
  Program = program;
  // Locations are read again for each new program, since they can differ between links. A uniform
  // the driver dropped gives -1, which glUniform calls ignore.
  Resolution = Location("iResolution");
  Time = Location("iTime");
  TimeDelta = Location("iTimeDelta");
  Frame = Location("iFrame");
  FrameRate = Location("iFrameRate");
  Mouse = Location("iMouse");
  Date = Location("iDate");
  SampleRate = Location("iSampleRate");
  ChannelResolution = Location("iChannelResolution");
  ChannelTime = Location("iChannelTime");
  Timeline = Location("iTimeline");
  Beat = Location("iBeat");
  LayerAlpha = Location("iLayerAlpha");
  AlphaRule = Location("nocturneOutputAlpha");
  const char* channelNames[ChannelCount] = {"iChannel0", "iChannel1", "iChannel2", "iChannel3"};
  for (int i = 0; i < ChannelCount; ++i) Channels[i] = Location(channelNames[i]);
  Parameters.clear();
  for (const std::string& name : parameters) Parameters.push_back(Location(name.c_str()));
  Tracks.clear();
  for (const std::string& name : tracks) Tracks.push_back(Location(name.c_str()));
  // A successful build clears any error left from an earlier failed attempt.
  error.clear();
  return true;
}

// Returns -1 before any successful Build.
GLint ShaderProgram::Location(const char* name) const { return Program ? glGetUniformLocation(Program, name) : -1; }

void ShaderProgram::Use(const ShaderInputs& inputs, float width, float height, const ChannelInput* channels,
                        OutputAlpha alpha) {
  glUseProgram(Program);
  // The alpha rule is sent on every draw. For Opaque and Premultiplied programs
  // nocturneOutputAlpha is unused, so its location is -1 and the call does nothing.
  glUniform1i(AlphaRule, static_cast<int>(alpha));
  glUniform3f(Resolution, width, height, 1.0f);
  glUniform1f(Time, inputs.Time);
  glUniform1f(TimeDelta, inputs.TimeDelta);
  glUniform1i(Frame, inputs.Frame);
  glUniform1f(FrameRate, inputs.FrameRate);
  // iMouse is always zero and iSampleRate is fixed at 44100.
  glUniform4f(Mouse, 0.0f, 0.0f, 0.0f, 0.0f);
  glUniform4f(Date, inputs.Date[0], inputs.Date[1], inputs.Date[2], inputs.Date[3]);
  glUniform1f(SampleRate, 44100.0f);
  // Converts milliseconds to seconds: 2500 ms gives 2.5.
  glUniform1f(Timeline, inputs.TimelineMs / 1000.0f);
  glUniform1f(Beat, inputs.Beat);
  glUniform1f(LayerAlpha, inputs.LayerAlpha);
  // The per-channel values are gathered into stack arrays and sent in one call each, so Use
  // allocates nothing.
  float resolutions[ChannelCount * 3] = {};
  float times[ChannelCount] = {};
  for (int i = 0; i < ChannelCount; ++i) {
    const ChannelInput& channel = channels[i];
    // Channel i samples texture unit i. A sampler of 0 leaves the texture's own parameters in
    // effect.
    glUniform1i(Channels[i], i);
    gl33::glActiveTexture(GL_TEXTURE0 + i);
    glBindTexture(GL_TEXTURE_2D, channel.Texture);
    glBindSampler(i, channel.Sampler);
    resolutions[3 * i] = channel.Width;
    resolutions[3 * i + 1] = channel.Height;
    resolutions[3 * i + 2] = 1.0f;
    times[i] = channel.Time;
  }
  // Leaves unit 0 active after binding units 0 to 3.
  gl33::glActiveTexture(GL_TEXTURE0);
  glUniform3fv(ChannelResolution, ChannelCount, resolutions);
  glUniform1fv(ChannelTime, ChannelCount, times);
  // Only the smaller count is set. For example, 3 values against 5 declared tracks set the first
  // 3; the other two keep whatever values the program last had.
  const int tracks = std::min<int>(inputs.TrackCount, static_cast<int>(Tracks.size()));
  for (int i = 0; i < tracks; ++i) glUniform1f(Tracks[i], inputs.Tracks[i]);
}

void ShaderProgram::SetParameter(int index, float value) const {
  // An index outside the Build list is ignored.
  if (index >= 0 && index < static_cast<int>(Parameters.size())) glUniform1f(Parameters[index], value);
}
