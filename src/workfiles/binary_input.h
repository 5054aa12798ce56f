#pragma once

// Whether a file is no text to convert: text mode would cut it at its first Ctrl-Z, and a
// replacement would lose the rest.

#include <string>

namespace kuvane {

// Reads the whole file `fd` where it lies, leaving its position as it was: true when it holds a
// NUL byte, or after a Ctrl-Z a byte other than Ctrl-Z, CR and LF (old text files are padded
// with Ctrl-Z), unless it starts with a UTF-16 byte-order mark. Throws FileError(name, "read").
bool LooksBinary(int fd, const std::string& name);

}  // namespace kuvane
