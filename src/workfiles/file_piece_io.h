#pragma once

// The pieces' input and output as files hold them.

#include "workfiles/byte_stream.h"
#include "workfiles/piece_io.h"

namespace kuvane {

// Reads `input` and writes `output` as the files hold them, translated as their modes say.
PieceIo FilePieceIo(FileReader& input, FileWriter& output);

}  // namespace kuvane
