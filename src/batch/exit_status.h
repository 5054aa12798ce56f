#pragma once

// The exit statuses of kuvane-batch, for the call as a whole and for a job that ends the process.

namespace kuvane::batch {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFileFailed = 1;
inline constexpr int kExitUsage = 2;
// With --check and --diff, as diff(1) has them: some file would change, or some file failed.
inline constexpr int kExitWouldChange = 1;
inline constexpr int kExitCompareFailed = 3;

}  // namespace kuvane::batch
