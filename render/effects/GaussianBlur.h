// GaussianBlur: the blur that blur and bloom share. It halves the picture while the halving
// and the scaling back up blur less than asked, blurs what is missing across and then down with
// taps placed between texels (two texels for one fetch), and leaves the result at that reduced
// size for the caller to scale back up. Owns its reduced pictures, made at build time.
#pragma once

#include <string>

#include "render/FloatPicture.h"
#include "render/effects/ProgramPass.h"

class GaussianBlur {
 public:
  static constexpr int MaxHalvings = 4;

  // Makes the programs and the reduced pictures for input of width x height; with
  // `fullSize`, also a full-size scratch for blurs too narrow to reduce.
  bool Build(int width, int height, bool fullSize, std::string& error);

  // Blurs `input` by a gaussian of `sigma` pixels (of the input), halving at least
  // `minHalvings` times; a `threshold` of 0 or more keeps only what is brighter than it (the
  // bloom's bright pass, at the first halving). Returns the blurred picture: one of its own
  // reduced ones, or `output` when the blur ran at full size.
  PassPicture Run(LookContext& context, const PassPicture& input, const PassPicture& output, float sigma,
                  int minHalvings, float threshold, const ShaderInputs& inputs);

 private:
  void Blur(LookContext& context, const PassPicture& from, const PassPicture& to, float sigma, bool across,
            const ShaderInputs& inputs);

  ProgramPass Downsample;
  ProgramPass Gaussian;
  GLint Threshold = -1;
  GLint Step = -1;
  GLint Centre = -1;
  GLint Taps = -1;
  GLint TapCount = -1;
  FloatPicture Reduced[MaxHalvings];   // 1/2, 1/4, ... of the input
  FloatPicture Scratch[MaxHalvings];   // the same sizes, between the two directions
  FloatPicture FullScratch;            // made only with fullSize
  bool HasFullScratch = false;
};
