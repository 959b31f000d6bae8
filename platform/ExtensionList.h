// Extension lists: the space-separated names a GL or window system reports. Pure string
// work, shared by the extension loader and the SDL platform's own answers.
#pragma once

// True when `name` is one of the space-separated entries of `list` (null: false).
bool ExtensionListContains(const char* list, const char* name);

// True when `name` is an entry of the window system's extension list, or of
// the GL list when the window system has none (null).
bool WindowSystemHasExtension(const char* windowSystemList, const char* glList, const char* name);
