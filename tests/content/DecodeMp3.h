// Test helper: decodes a whole MP3 file with libmpg123 into float stereo, so
// the content tests can check what a player would hear. Used by the music tests.
#pragma once

#include <string>

#include "content/Music.h"

struct DecodedMp3 {
  long Rate = 0;
  int Channels = 0;
  StereoSignal Signal;  // mono files are copied to both sides
};

// Returns false and sets `error` when the file cannot be opened or decoded.
bool DecodeMp3File(const std::string& path, DecodedMp3& out, std::string& error);
