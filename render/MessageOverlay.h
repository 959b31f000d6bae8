// MessageOverlay: one line of text over the top of the window, on a dark band: the player
// shows why a save was refused there until a good one. The glyphs are stb_easy_font's
// quads (no font file), drawn at the GL 3.3 level with a vertex array and a program of its
// own. Owns its GL objects, made by Build in the window's context; the player's session
// owns one.
#pragma once

#include <GL/gl.h>

#include <string>
#include <vector>

class MessageOverlay {
 public:
  MessageOverlay() = default;
  ~MessageOverlay();
  MessageOverlay(const MessageOverlay&) = delete;
  MessageOverlay& operator=(const MessageOverlay&) = delete;

  // Makes the program and buffers in the current context (the GL 3.3 entry points loaded).
  // False with `error` as one line.
  bool Build(std::string& error);
  // The line to show from now on, laid out for a window `windowWidth` wide (empty: none).
  // Allocates; called when the line changes, not every frame.
  void SetText(const std::string& text, int windowWidth);
  bool Shown() const { return TriangleVertices > 0; }
  const std::string& Text() const { return Line; }

  // Draws the band and the line over the window's back buffer (its context current), when
  // there is a line. Leaves blending off and no program, vertex array or buffer bound.
  void Draw(int windowWidth, int windowHeight) const;

 private:
  std::string Line;
  std::vector<float> Vertices;  // x, y in window pixels, y down; the band first, then the glyphs
  int BandVertices = 0;
  int TriangleVertices = 0;
  GLuint Program = 0;
  GLuint VertexArray = 0;
  GLuint Buffer = 0;
  GLint WindowSize = -1;  // uniform locations
  GLint Colour = -1;
};
