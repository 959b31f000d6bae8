// A counting replacement of the global operator new, for test programs that prove a path
// allocates nothing: read the count before and after the path. CountingAllocator.cpp
// replaces every plain and nothrow form for the whole program, so it is added only to
// the programs that count (the renderer's and the steadiness tests).
#pragma once

namespace counting {

// Allocations made through operator new in this process so far, on every thread.
long Allocations();

}  // namespace counting
