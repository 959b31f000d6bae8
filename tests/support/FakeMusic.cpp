// FakeMusic: the call log, scripted positions and the clock-driven position.
#include "support/FakeMusic.h"

#include "platform/Platform.h"

FakeMusic::FakeMusic(std::vector<std::string>& log, Platform* clock) : Log(log), Clock(clock) {}

// Without a clock, Now is always 0, so Running stays at Anchor and only Seek moves the position.
uint32_t FakeMusic::Now() const { return Clock ? Clock->Ticks() : 0; }

uint32_t FakeMusic::Running() const {
  if (!Playing || PausedNow) return Anchor;
  // Unsigned subtraction stays right across clock wrap-around; e.g. Seek 4950 at tick 1000, then
  // playing until tick 1250, reads 5200.
  return Anchor + (Now() - AnchorTicks);
}

void FakeMusic::Open(const char* fileName, bool loop) {
  Record(std::string("music.Open ") + (fileName ? fileName : "null") + (loop ? " loop" : " once"));
  Opened = true;
  Playing = false;
  PausedNow = false;
  Anchor = 0;
  AnchorTicks = Now();
}

void FakeMusic::OpenPrepared(sound::PreparedMusic music, bool loop) {
  // Logged as Open is, with what was prepared: a decoder, or the warning Open would write.
  Open(music.FileName.c_str(), loop);
  // Open has just appended its line, so back() is that line.
  Log.back() += music.Decoder ? " decoded" : " not decoded";
}

void FakeMusic::Play() {
  Record("music.Play");
  // Re-anchoring before the state changes keeps the position already run.
  Anchor = Running();
  AnchorTicks = Now();
  Playing = true;
}

void FakeMusic::SetPaused(bool paused) {
  Record(std::string("music.SetPaused ") + (paused ? "1" : "0"));
  Anchor = Running();
  AnchorTicks = Now();
  PausedNow = paused;
}

void FakeMusic::Seek(uint32_t ms) {
  Record("music.Seek " + std::to_string(ms));
  Anchor = ms;
  AnchorTicks = Now();
}

uint32_t FakeMusic::PositionMs() {
  ++PositionReads;
  if (Positions.empty()) return Running();
  // Past the end of the script the last position repeats, while NextScripted keeps counting.
  const size_t index = NextScripted < Positions.size() ? NextScripted : Positions.size() - 1;
  ++NextScripted;
  return Positions[index];
}

void FakeMusic::Stop() {
  Record("music.Stop");
  Anchor = Running();
  AnchorTicks = Now();
  Playing = false;
  Opened = false;
}
