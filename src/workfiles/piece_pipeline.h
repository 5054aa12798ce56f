#pragma once

// A chain of passes run over pieces of the input on several threads at once. The byte after a
// line feed always starts a line, a chunk and a character, and no pass joins or makes lines
// across a line end, so each piece, cut just after a line feed, goes through the whole chain on
// one worker as it would through one long run; the pieces' results are written in input order.
// A line longer than a piece is cut where the piece ends and its later pieces go to the same
// worker, so its transforms carry on where they stopped.
//
// The input is read and the output written as the files hold them: the worker translates a
// piece's line ends itself (in text mode CR LF to one newline on the way in, as FileReader does,
// and a Ctrl-Z ends the input; every newline to CR LF on the way out where the output is in text
// mode, as FileWriter does). A piece of whole lines that all end in CR LF, going out in text
// mode, is not translated at all where every transform of the chain takes raw text (RawText):
// the transforms take it as it stands, and what comes out unchanged is written from where it
// was read. Each worker has two pieces in hand, so that one waits for its turn to be written
// while the worker goes on with the other.
//
// A run with one worker, or over an input known to fit in one piece, starts no thread: the
// calling thread does the work itself.
//
// The parts, each in a file of its own: what a run is given and gives back (piece_io.h), the
// settings of a run (piece_settings.h), the stages a piece goes through (piece_stages.h), a
// piece's result and its spill (piece_result.h), the workers and the order their pieces are
// read and written in (piece_workers.h), and the input and output of files (file_piece_io.h).

#include <cstddef>
#include <span>

#include "workfiles/piece_io.h"
#include "workfiles/piece_settings.h"

namespace kuvane {

// How many of `workers` a run over `io` in pieces of `piece_bytes` can use: an input of known
// size needs no more workers than it has pieces. Chains beyond that go unused.
std::size_t UsableWorkers(const PieceIo& io, std::size_t workers, std::size_t piece_bytes);

// Runs the input through the chain, one worker per entry of `chains` (each worker's transforms
// are its own), and writes the result. An empty chain copies the text through its line-end
// translation. Throws what `read`, `write` or a transform threw, and PiecesStopped.
PieceCounts RunPieces(const PieceIo& io, std::span<const StageChain> chains,
                      std::size_t piece_bytes);

}  // namespace kuvane
