// Looks (see Looks.h): built once with the Script, then per frame the step, the spectrum,
// each layer's shader or effects, and the post chain. Nothing in a frame allocates, opens
// files or prints: every picture, program and buffer is made by Build.
#include "production/Looks.h"

#include <algorithm>
#include <ctime>

#include "render/ChannelImage.h"
#include "render/LookContext.h"
#include "render/PictureEffects.h"
#include "render/ShaderLayer.h"
#include "render/SpectrumTexture.h"
#include "sound/Spectrum.h"
#include "timeline/Layer.h"
#include "timeline/ProductionFile.h"
#include "timeline/SyncTracks.h"
#include "timeline/TrackUniforms.h"
#include "timeline/WholeFile.h"

namespace {

// A step longer than this between two frames is a jump (a seek, a loop's return, a pause of
// the clock), not motion: the histories start afresh instead of decaying across it.
constexpr int32_t LongestStepMs = 250;
constexpr float DefaultStep = 1.0f / 60.0f;

// The largest shader file read: far beyond any shader, and a device such as /dev/zero is
// not read forever.
constexpr size_t LargestShaderFile = size_t(1) << 20;

// The whole text of the shader file `path`; false with `error` naming the file and the cause.
bool ReadShader(const std::string& path, std::string& text, std::string& error) {
  std::string cause;
  if (ReadWholeFile(path, LargestShaderFile, "a shader file", text, cause)) return true;
  error = "shader: " + path + ": " + cause;
  return false;
}

// The texts of a chain's file effects, by effect index (empty for built-ins).
bool EffectSources(const std::vector<EffectSettings>& effects, std::vector<std::string>& sources, std::string& error) {
  sources.assign(effects.size(), std::string());
  for (size_t i = 0; i < effects.size(); ++i) {
    if (!effects[i].Kind && !ReadShader(effects[i].ShaderFile, sources[i], error)) return false;
  }
  return true;
}

}  // namespace

struct Looks::LayerLook {
  std::unique_ptr<ShaderLayer> Shader;     // a shader layer's
  std::unique_ptr<PictureEffects> Effects;  // a scene layer's effects, when it has any
  std::unique_ptr<ChannelImage> Images[ChannelCount];
};

Looks::Looks() = default;

Looks::~Looks() {
  // Every GL object below lives in the window's context, current here.
  Layers.clear();
  Post.reset();
  SpectrumPicture.reset();
  Context.reset();
}

bool Looks::BindTracked(const std::vector<EffectSettings>& effects, EffectChain& chain, const SyncTracks& tracks,
                        const std::string& place, std::string& error) {
  for (size_t e = 0; e < effects.size(); ++e) {
    for (const TrackedValue& value : effects[e].Tracked) {
      const size_t track = tracks.Find(value.Track);
      if (track == SyncTracks::NoTrack) {
        error = "tracks: " + place + "[" + std::to_string(e) + "]." + value.Parameter->Name + ": no track \"" +
                value.Track + "\" in the production";
        return false;
      }
      Tracked.push_back({&chain, static_cast<int>(e), value.ValueIndex, track, value.Parameter});
    }
  }
  return true;
}

bool Looks::Build(Platform& platform, const ProductionDescription& production, const SyncTracks& tracks,
                  const std::vector<const Layer*>& layers, const std::vector<int>& sourceIndex, int targetWidth,
                  int targetHeight, int windowWidth, int windowHeight,
                  std::shared_ptr<const sound::MusicSamples> music, std::string& error) {
  InUse = !production.Post.empty();
  for (const Layer* layer : layers) InUse = InUse || layer->IsShaderLayer() || !layer->Effects.empty();
  if (!InUse) return true;

  TrackUniforms.clear();
  for (const SyncTrack& track : tracks.All()) TrackUniforms.push_back(UniformNameOf(track.Name()));
  Tracked.clear();

  Rows = layers;
  Lead = production.Lead;
  WindowWidth = windowWidth;
  WindowHeight = windowHeight;
  Context = std::make_unique<LookContext>();
  if (!Context->Create(platform, error)) {
    error = "looks: " + error;
    return false;
  }
  ScriptIndexOf.assign(production.Layers.size(), -1);
  for (size_t i = 0; i < layers.size(); ++i) ScriptIndexOf[static_cast<size_t>(sourceIndex[i])] = static_cast<int>(i);

  for (size_t i = 0; i < layers.size(); ++i) {
    const Layer* layer = layers[i];
    const std::string place = "layers[" + std::to_string(sourceIndex[i]) + "].effects";
    auto look = std::make_unique<LayerLook>();
    std::vector<std::string> sources;
    if (!EffectSources(layer->Effects, sources, error)) return false;
    if (layer->IsShaderLayer()) {
      ShaderLayerSetup setup;
      setup.FileName = layer->ShaderFile;
      if (!ReadShader(layer->ShaderFile, setup.Source, error)) return false;
      setup.TargetWidth = targetWidth;
      setup.TargetHeight = targetHeight;
      setup.Scale = layer->Scale;
      setup.Transparent = layer->TransparentBackground;
      setup.Effects = layer->Effects;
      setup.EffectSources = sources;
      setup.Tracks = &TrackUniforms;
      look->Shader = std::make_unique<ShaderLayer>();
      if (!look->Shader->Build(*Context, setup, error)) return false;
      if (!BindTracked(layer->Effects, look->Shader->Chain(), tracks, place, error)) return false;
      for (size_t c = 0; c < layer->Channels.size() && c < ChannelCount; ++c) {
        const LayerChannel& channel = layer->Channels[c];
        if (channel.Type == LayerChannel::Kind::Spectrum) ReadsSpectrum = true;
        if (channel.Type != LayerChannel::Kind::Image) continue;
        look->Images[c] = std::make_unique<ChannelImage>();
        if (!look->Images[c]->Load(channel.File, error)) return false;
      }
    } else if (!layer->Effects.empty()) {
      look->Effects = std::make_unique<PictureEffects>();
      if (!look->Effects->Build(layer->Effects, sources, targetWidth, targetHeight, layer->TransparentBackground,
                                &TrackUniforms, error) ||
          !BindTracked(layer->Effects, look->Effects->Chain(), tracks, place, error)) {
        return false;
      }
    }
    Layers.push_back(std::move(look));
  }
  if (!production.Post.empty()) {
    std::vector<std::string> sources;
    if (!EffectSources(production.Post, sources, error)) return false;
    Post = std::make_unique<PictureEffects>();
    if (!Post->BuildForWindow(production.Post, sources, windowWidth, windowHeight, &TrackUniforms, error) ||
        !BindTracked(production.Post, Post->Chain(), tracks, "post", error)) {
      return false;
    }
  }

  // The spectrum is the music's as decoded whole, so every program shows the same picture at
  // the same time. Without music it is silence.
  SpectrumBytes.assign(static_cast<size_t>(sound::Spectrum::Width) * sound::Spectrum::Rows, 0);
  SpectrumMaker = std::make_unique<sound::Spectrum>();
  SpectrumPicture = std::make_unique<SpectrumTexture>();
  SpectrumPicture->Create(sound::Spectrum::Width, sound::Spectrum::Rows);
  if (ReadsSpectrum && !production.Music.empty()) {
    if (music) {
      Samples = std::move(music);
    } else {
      auto decoded = std::make_shared<sound::MusicSamples>();
      std::string cause;
      if (sound::DecodeMusicSamples(production.Music, decoded.get(), &cause) != sound::Result::Ok) {
        error = "music: " + production.Music + ": " + cause;
        return false;
      }
      Samples = std::move(decoded);
    }
  }

  // iDate: the day the production was started, so that every frame of a run agrees.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  Inputs.Date[0] = static_cast<float>(local.tm_year + 1900);
  Inputs.Date[1] = static_cast<float>(local.tm_mon);
  Inputs.Date[2] = static_cast<float>(local.tm_mday);
  Inputs.Date[3] = static_cast<float>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);

  WasActive.assign(layers.size(), 0);
  DrawnInto.assign(layers.size(), 0);
  DrawnSize.assign(layers.size() * 2, 0);
  return true;
}

void Looks::WarmUp(int index, unsigned texture, int width, int height) {
  if (!InUse) return;
  if (index < 0) {
    Finish(LastTime);
  } else if (Layers[static_cast<size_t>(index)]->Shader || Layers[static_cast<size_t>(index)]->Effects) {
    // Channels that read another layer read it as a frame would (a shader layer's float
    // picture, a scene layer's texture, here the warm-up's), since the GL driver compiles a
    // program anew for other kinds of texture.
    std::fill(DrawnInto.begin(), DrawnInto.end(), static_cast<int>(texture));
    for (size_t i = 0; i < Layers.size(); ++i) {
      DrawnSize[i * 2] = width;
      DrawnSize[i * 2 + 1] = height;
    }
    const bool advance = Advance;
    Advance = true;
    DrawLayer(index, LastTime, 1.0f, texture, width, height);
    Advance = advance;
    std::fill(DrawnInto.begin(), DrawnInto.end(), 0);
  }
  ClearPending = true;
}

void Looks::SetTracks(const float* values, int count, float beat) {
  if (!InUse) return;
  Inputs.Tracks = count > 0 ? values : nullptr;
  Inputs.TrackCount = count;
  Inputs.Beat = beat;
  // A value edited live redraws the picture even where the time stands still.
  const size_t size = static_cast<size_t>(std::max(count, 0));
  TracksChanged = LastValues.size() != size || !std::equal(values, values + size, LastValues.begin());
  if (TracksChanged) LastValues.assign(values, values + size);
  for (const TrackedParameter& tracked : Tracked) {
    const float value = static_cast<int>(tracked.Track) < count ? values[tracked.Track] : tracked.Parameter->Default;
    tracked.Chain->Values(tracked.Effect)[tracked.ValueIndex] = ClampToRange(*tracked.Parameter, value);
  }
}

void Looks::BeginFrame(int32_t time, const std::vector<char>& active) {
  if (!InUse) return;
  const int64_t delta = static_cast<int64_t>(time) - LastTime;
  bool clearAll = ClearPending || !HaveFrame;
  if (!clearAll && delta == 0) {
    // The same picture again (a paused redraw), unless a track's value was edited: then the
    // shaders draw anew, one step on.
    Advance = TracksChanged;
  } else if (!clearAll && delta > 0 && delta <= LongestStepMs) {
    Advance = true;
    Step = FixedStep > 0.0f ? FixedStep : static_cast<float>(delta) / 1000.0f;
  } else {
    clearAll = true;
  }
  if (clearAll) {
    Advance = true;
    Step = FixedStep > 0.0f ? FixedStep : DefaultStep;
  }
  for (size_t i = 0; i < Layers.size(); ++i) {
    const bool starts = active[i] && (clearAll || !WasActive[i]);
    WasActive[i] = active[i];
    DrawnInto[i] = 0;
    if (!starts) continue;
    if (Layers[i]->Shader) {
      // Clearing draws through the context's framebuffer; PictureEffects brackets itself.
      Context->Begin();
      Layers[i]->Shader->Clear(*Context);
      Context->End();
    }
    if (Layers[i]->Effects) Layers[i]->Effects->Clear(*Context);
  }
  if (clearAll && Post) Post->Clear(*Context);
  ClearPending = false;
  HaveFrame = true;
  LastTime = time;

  Inputs.TimeDelta = Step;
  Inputs.FrameRate = Step > 0.0f ? 1.0f / Step : 60.0f;
  Inputs.TimelineMs = static_cast<float>(time);
  if (ReadsSpectrum) {
    SpectrumMaker->Compute(Samples ? *Samples : Silence, static_cast<double>(time) - Lead, SpectrumBytes.data());
    SpectrumPicture->Upload(SpectrumBytes.data());
  }
}

void Looks::DrawLayer(int index, int32_t time, float layerAlpha, unsigned targetTexture, int targetWidth,
                      int targetHeight) {
  if (!InUse) return;
  LayerLook& look = *Layers[static_cast<size_t>(index)];
  const Layer& row = *Rows[static_cast<size_t>(index)];
  Inputs.Time = LayerSeconds(time, row.Start, row.Speed, row.FrameOffset);
  Inputs.LayerAlpha = layerAlpha;
  if (look.Shader) {
    ChannelInput channels[ChannelCount];
    const Layer& layer = *Rows[static_cast<size_t>(index)];
    for (size_t c = 0; c < layer.Channels.size() && c < ChannelCount; ++c) {
      const LayerChannel& channel = layer.Channels[c];
      switch (channel.Type) {
        case LayerChannel::Kind::Image:
          channels[c] = look.Images[c]->Channel(*Context);
          break;
        case LayerChannel::Kind::Previous:
          channels[c] = look.Shader->PreviousChannel(*Context);
          break;
        case LayerChannel::Kind::Spectrum:
          channels[c] = SpectrumPicture->Channel(*Context);
          break;
        case LayerChannel::Kind::Layer: {
          const size_t source = static_cast<size_t>(channel.LayerIndex);
          const int other = source < ScriptIndexOf.size() ? ScriptIndexOf[source] : -1;
          if (other < 0 || DrawnInto[static_cast<size_t>(other)] == 0) {
            channels[c] = Context->Black();  // not drawn this frame
          } else if (Layers[static_cast<size_t>(other)]->Shader) {
            channels[c] = Layers[static_cast<size_t>(other)]->Shader->PictureChannel(*Context);
          } else {
            const size_t o = static_cast<size_t>(other);
            channels[c] = Context->Channel(static_cast<GLuint>(DrawnInto[o]), DrawnSize[o * 2], DrawnSize[o * 2 + 1],
                                           ChannelSampling::ClampLinear);
          }
          break;
        }
      }
    }
    Context->Begin();
    if (Advance) look.Shader->Draw(*Context, Inputs, channels);
    look.Shader->Output(*Context, targetTexture);
    Context->End();
  } else if (look.Effects) {
    look.Effects->ApplyToTexture(*Context, targetTexture, Inputs);
  }
  DrawnInto[static_cast<size_t>(index)] = static_cast<int>(targetTexture);
  DrawnSize[static_cast<size_t>(index) * 2] = targetWidth;
  DrawnSize[static_cast<size_t>(index) * 2 + 1] = targetHeight;
}

void Looks::Finish(int32_t time) {
  if (!Post) return;
  Inputs.Time = static_cast<float>(time) / 1000.0f;
  Inputs.LayerAlpha = 1.0f;
  Post->ApplyToWindow(*Context, Inputs);
}
