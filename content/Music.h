// The productions' soundtracks: a synthesizer that composes and renders a
// whole piece (pads, arpeggio, bass, lead, bell, drums, delay, reverb) into
// 44.1 kHz stereo and encodes it to MP3 with libmp3lame. It owns only the
// buffers of one call. Called by make-music, make-content and the content tests.
//
// The parts, in music/ (everything there is in namespace music):
//   SongTime.h          the tempo grid both songs share
//   Dsp.h               oscillators, filters, envelopes, noise
//   Arrangement.h/.cpp  chords, tunes and each song as tables; PlanBar
//   Band.h/.cpp         the instruments, rendered note by note into buses
//   PlayBar.h/.cpp      one bar's plan played as notes on the band; KickTimes
//   Effects.h/.cpp      delay, reverb, ducking
//   Mixdown.cpp         RenderSoundtrack: mix-down, saturation, fade, normalisation
//   Mp3Encoder.cpp      EncodeMp3 and WriteSoundtrack, with libmp3lame
//   Levels.cpp          loudness measurement
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The songs the synthesizer knows: the built-in production's soundtrack
// (nocturne.mp3) and the short piece of the example production.
enum class Song { Nocturne, Example };

constexpr int SoundtrackSampleRate = 44100;
constexpr double SoundtrackBeatsPerMinute = 128.0;
// The production ends at 221.25 s; the last chord then decays until here.
constexpr double SoundtrackLength = 226.5;
// The example's piece is on the same grid: 4/4, a bar is 1.875 s. Its drop
// starts at 30 s (bar 16) and its final hit at 60 s (bar 32).
constexpr double ExampleSongBeatsPerMinute = 128.0;
// The rendered peak sits below the -1 dBFS the MP3 must keep, because the
// encoder's filtering can overshoot the source peak by a few tenths of a dB.
constexpr double SoundtrackPeakDecibels = -2.0;
constexpr int SoundtrackBitRate = 192;  // kbit/s, constant bit rate

// Two channels of equal length, samples in [-1, 1].
struct StereoSignal {
  std::vector<float> Left;
  std::vector<float> Right;
  std::size_t Frames() const { return Left.size(); }
};

// Seconds of audio `song` renders to: SoundtrackLength for Nocturne, 64 s for
// Example. Each ends on a final hit that decays, the last 2 s fading out.
double SongLength(Song song);

// Renders the whole of `song`, SongLength(song) seconds at SoundtrackSampleRate,
// peak-normalised to SoundtrackPeakDecibels. Deterministic: the same build
// always gives the same samples.
StereoSignal RenderSoundtrack(Song song = Song::Nocturne);

// When each kick and each snare of `song` starts, in seconds, in order: read
// from the same patterns that place them in the rendered signal (the final
// hit's kick included, the quiet roll's snares too).
std::vector<double> KickTimes(Song song);
std::vector<double> SnareTimes(Song song);

// Encodes `signal` as CBR MP3 (joint stereo, no ID3 tag, a LAME info frame so
// decoders drop the encoder delay) and writes it to `mp3Path` through a
// temporary file, so a failed run leaves an existing file untouched. On
// failure returns false and sets `error` to a message naming the file.
bool EncodeMp3(const StereoSignal& signal, const char* mp3Path, std::string& error);

// RenderSoundtrack + EncodeMp3. Checks first that `mp3Path` can be written,
// so a bad path fails before the synthesis time is spent.
bool WriteSoundtrack(const char* mp3Path, std::string& error, Song song = Song::Nocturne);

// Loudness of one stretch of a signal.
struct LevelWindow {
  double Start = 0.0;          // seconds
  double RmsDecibels = -200.0;  // both channels, dBFS
  double PeakDecibels = -200.0;
};

// Splits `signal` into windows of `windowSeconds` (the last one may be
// shorter) and measures each; silence reads as -200 dB.
std::vector<LevelWindow> MeasureLevels(const StereoSignal& signal, double windowSeconds);

// The peak of the whole signal in dBFS (-200 for silence).
double PeakDecibels(const StereoSignal& signal);
