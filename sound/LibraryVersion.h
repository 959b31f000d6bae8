// The versions of SDL2 and libmpg123 the sound layer needs, and the start-up check that the
// libraries found at run time are at least those. Called by the demo's start-up; the
// comparison is a pure function so that tests can feed it versions this machine does not have.
#pragma once

namespace sound {

struct LibraryVersion {
  unsigned Major = 0;
  unsigned Minor = 0;
  unsigned Patch = 0;
};

// True when `found` is the same as or newer than `minimum`.
bool VersionAtLeast(LibraryVersion found, LibraryVersion minimum);

// Every SDL call of the sound layer (audio subsystem, device open/close, pause, lock and
// SDL_GetVersion itself) is in SDL's first 2.0 release.
constexpr LibraryVersion MinimumSdlVersion{2, 0, 0};
// mpg123.h turns mpg123_param into mpg123_param2, which libmpg123 has from 1.28.0 on; an older
// library would stop the program at the first decoder made ("symbol lookup error"). 1.28.0 is
// also past 1.27.0, from which a decoder can be made without calling mpg123_init first.
constexpr LibraryVersion MinimumMpg123Version{1, 28, 0};

// The SDL2 the program runs with (SDL_GetVersion).
LibraryVersion FoundSdlVersion();
// The libmpg123 the program runs with. From 1.32.0 on the library tells its version
// (mpg123_distversion); an older one is known to be at least 1.28.0 when it has mpg123_param2,
// and is reported as 0.0.0 when it has neither.
LibraryVersion FoundMpg123Version();

// The start-up check: true when both libraries are at least the minimum versions. When one
// is older, also writes one line on standard error naming it and both versions.
bool SoundLibrariesSupported();
// The same check for the versions given.
bool LibrariesSupported(LibraryVersion sdl, LibraryVersion mpg123);

}  // namespace sound
