#pragma once

// Many files at once: workers take the jobs in turn, and what each job has to say is handed
// over in the order of the jobs, whatever order they end in.

#include <cstddef>
#include <functional>
#include <vector>

#include "batch/file_jobs.h"
#include "batch/tree_walk.h"

namespace kuvane::batch {

// Runs every job of `jobs` on `workers` threads (on the calling thread alone when one will do).
// `done` is called on the calling thread for each job in order once it and those before it
// have ended; `waiting` is called about every tenth of a second while it waits, with the
// jobs and bytes done so far.
void RunJobs(const std::vector<FileJob>& jobs, const JobSettings& settings, unsigned workers,
             const std::function<void(std::size_t index, FileOutcome& outcome)>& done,
             const std::function<void(std::size_t jobs_done, std::uint64_t bytes_done)>& waiting);

}  // namespace kuvane::batch
