// The player's message line (see MessageOverlay.h): stb_easy_font lays the text out as
// quads, each drawn as two triangles, over a dark band across the top of the window.
#include "render/MessageOverlay.h"

#include <algorithm>

#include "render/GlFunctions.h"
#include "render/ShaderProgram.h"

// stb_easy_font's functions are static: this file is their one user.
#include <stb/stb_easy_font.h>

using namespace gl33;

namespace {

constexpr float Margin = 8.0f;     // pixels around the text, inside the band
constexpr float LargestScale = 2.0f;  // stb_easy_font's glyphs are about 7 pixels tall
constexpr float TextColour[4] = {1.0f, 0.85f, 0.55f, 1.0f};
constexpr float BandColour[4] = {0.0f, 0.0f, 0.0f, 0.75f};

constexpr const char* VertexSource = R"(#version 330
layout(location = 0) in vec2 position;  // window pixels, y down
uniform vec2 windowSize;
void main() {
  gl_Position = vec4(position.x / windowSize.x * 2.0 - 1.0, 1.0 - position.y / windowSize.y * 2.0, 0.0, 1.0);
}
)";

constexpr const char* FragmentSource = R"(#version 330
uniform vec4 colour;
out vec4 fragColor;
void main() { fragColor = colour; }
)";

// stb_easy_font's vertex: x, y, z, then four colour bytes.
struct EasyFontVertex {
  float X, Y, Z;
  unsigned char Colour[4];
};

void AddRectangle(std::vector<float>& vertices, float x0, float y0, float x1, float y1) {
  vertices.insert(vertices.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
}

}  // namespace

MessageOverlay::~MessageOverlay() {
  if (Buffer) glDeleteBuffers(1, &Buffer);
  if (VertexArray) glDeleteVertexArrays(1, &VertexArray);
  if (Program) glDeleteProgram(Program);
}

bool MessageOverlay::Build(std::string& error) {
  Program = LinkProgram(VertexSource, FragmentSource, "(message overlay)", error);
  if (!Program) return false;
  WindowSize = glGetUniformLocation(Program, "windowSize");
  Colour = glGetUniformLocation(Program, "colour");
  glGenVertexArrays(1, &VertexArray);
  glGenBuffers(1, &Buffer);
  glBindVertexArray(VertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, Buffer);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return true;
}

void MessageOverlay::SetText(const std::string& text, int windowWidth) {
  Line = text;
  Vertices.clear();
  BandVertices = TriangleVertices = 0;
  if (text.empty() || !Program) return;

  // Printable ASCII only: the font has nothing else.
  std::string printable = text;
  for (char& c : printable) {
    if (c < 32 || c > 126) c = '?';
  }
  const float width = static_cast<float>(stb_easy_font_width(printable.data()));
  const float height = static_cast<float>(stb_easy_font_height(printable.data()));
  // As large as fits the window's width, at most twice the font's own size and never below
  // it (a line too long for a small window runs off its right edge: its start, the file and
  // the line, is what matters).
  const float scale = std::clamp((static_cast<float>(windowWidth) - 2.0f * Margin) / std::max(width, 1.0f), 1.0f,
                                 LargestScale);
  AddRectangle(Vertices, 0.0f, 0.0f, static_cast<float>(windowWidth), height * scale + 2.0f * Margin);
  BandVertices = 6;

  std::vector<EasyFontVertex> quads(printable.size() * 270 / sizeof(EasyFontVertex) + 64);
  const int count = stb_easy_font_print(0.0f, 0.0f, printable.data(), nullptr, quads.data(),
                                        static_cast<int>(quads.size() * sizeof(EasyFontVertex)));
  for (int q = 0; q < count; ++q) {
    const EasyFontVertex* corner = &quads[static_cast<size_t>(q) * 4];
    // Each quad is an axis-aligned rectangle: its first and third corners are opposite.
    AddRectangle(Vertices, Margin + corner[0].X * scale, Margin + corner[0].Y * scale, Margin + corner[2].X * scale,
                 Margin + corner[2].Y * scale);
  }
  TriangleVertices = static_cast<int>(Vertices.size() / 2);
  glBindBuffer(GL_ARRAY_BUFFER, Buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(Vertices.size() * sizeof(float)), Vertices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void MessageOverlay::Draw(int windowWidth, int windowHeight) const {
  if (TriangleVertices == 0) return;
  glViewport(0, 0, windowWidth, windowHeight);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(Program);
  glUniform2f(WindowSize, static_cast<float>(windowWidth), static_cast<float>(windowHeight));
  glBindVertexArray(VertexArray);
  glUniform4fv(Colour, 1, BandColour);
  glDrawArrays(GL_TRIANGLES, 0, BandVertices);
  glUniform4fv(Colour, 1, TextColour);
  glDrawArrays(GL_TRIANGLES, BandVertices, TriangleVertices - BandVertices);
  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_BLEND);
}
