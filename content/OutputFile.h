// Writing a generated file whole: the bytes go to NAME.partial beside it, which is renamed
// over NAME only once written and closed, so a failed run leaves an existing file as it
// was. Used by the content tools' writers (the soundtracks, the example's model).
#pragma once

#include <cstddef>
#include <string>

// Writes `size` bytes at `data` as the file `path`. False with `error` naming the file and
// the cause; nothing is left under either name then.
bool WriteFileThroughTemporary(const std::string& path, const void* data, std::size_t size, std::string& error);
