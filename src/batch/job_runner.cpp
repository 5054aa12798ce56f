/*
 * Runs a list of conversions, on the calling thread when one worker is enough, else on threads
 * that claim job indexes from an atomic counter. A worker converts without the lock, then stores
 * the outcome in the job's slot under the mutex. The calling thread walks the slots in job order,
 * so both callbacks run there alone, with the mutex released.
 */
#include "batch/job_runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace kuvane::batch {

void RunJobs(const std::vector<FileJob>& jobs, const JobSettings& settings, unsigned workers,
             const std::function<void(std::size_t, FileOutcome&)>& done,
             const std::function<void(std::size_t, std::uint64_t)>& waiting) {
  // An empty list ends as one worker and an empty loop, with no thread started; 8 workers for 2
  // jobs become 2.
  workers = std::max(1u, std::min<unsigned>(workers, static_cast<unsigned>(jobs.size())));
  if (workers == 1) {
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      FileOutcome outcome = ConvertOneFile(jobs[i], settings);
      bytes += jobs[i].size;
      waiting(i + 1, bytes);
      done(i, outcome);
    }
    return;
  }

  std::vector<std::optional<FileOutcome>> outcomes(jobs.size());
  std::mutex mutex;
  std::condition_variable ended;
  std::atomic<std::size_t> next{0};
  std::size_t finished = 0;
  std::uint64_t bytes_done = 0;
  auto work = [&] {
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      FileOutcome outcome = ConvertOneFile(jobs[i], settings);
      std::lock_guard lock(mutex);
      outcomes[i] = std::move(outcome);
      ++finished;
      bytes_done += jobs[i].size;
      ended.notify_all();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(workers);
  // Declared after all that the workers use, so it is destroyed first: if a callback throws, the
  // threads are joined before the mutex and the outcomes go away.
  struct Join {
    std::vector<std::thread>& threads;
    ~Join() {
      for (std::thread& t : threads) t.join();
    }
  } join{threads};
  for (unsigned w = 0; w < workers; ++w) threads.emplace_back(work);

  for (std::size_t i = 0; i < jobs.size(); ++i) {
    std::unique_lock lock(mutex);
    while (!outcomes[i]) {
      ended.wait_for(lock, std::chrono::milliseconds(100));
      const std::size_t files = finished;
      const std::uint64_t bytes = bytes_done;
      lock.unlock();
      waiting(files, bytes);
      lock.lock();
    }
    FileOutcome outcome = std::move(*outcomes[i]);
    outcomes[i].reset();
    lock.unlock();
    done(i, outcome);
  }
}

}  // namespace kuvane::batch
