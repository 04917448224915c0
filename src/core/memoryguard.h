#pragma once

#include <cstdint>

class QString;

// Whether a step's new memory fits in what the program can still be given
// without being ended by the system. That is the least of three figures: what
// the machine can give without swapping (the kernel's MemAvailable); the room
// left under each memory cgroup limit the process is in, its ancestors
// included, where going over gets the process killed; and the room left under
// the process's own limits (RLIMIT_AS and RLIMIT_DATA, as `ulimit -v` or
// `prlimit` set them), where going over makes allocations fail. A load and a
// write of millions of cells weigh themselves against it before and while
// they build, so that they are refused with a message rather than the process
// being ended with the user's unsaved work. Any thread.
namespace MemoryGuard {

// Bytes the program can be given now; negative when nothing can tell.
std::int64_t availableBytes();
// Whether a step that will hold `bytes` fits in `available` (as
// availableBytes answered; negative: nothing can tell, and any step fits).
// A step of less than a mebibyte needs only its own bytes. A larger one keeps
// a margin beside its bytes, for the allocator's slack, the window and its
// painting: a few tens of megabytes, and a quarter more than its own size.
bool fits(std::int64_t bytes, std::int64_t available);
// What a step that will hold `bytes` needs to be let go ahead: its bytes and
// the margin that fits keeps beside them (a step fits exactly when this is
// no more than what is available). What a refusal tells the user.
std::int64_t withMargin(std::int64_t bytes);

// The parts of availableBytes, each negative where it sets no limit.
// The kernel's MemAvailable.
std::int64_t systemAvailableBytes();
// The least room under the memory cgroups that the process's cgroup file
// (as /proc/self/cgroup) names, found through the mount table (as
// /proc/self/mountinfo), for cgroup v1 and v2: the limit less the usage, with
// the group's file cache that the kernel reclaims before it kills counted as
// room (a file just read, even twice, would otherwise make every step look
// too large): its active and inactive file pages, less dirty, writeback and
// mapped ones.
std::int64_t cgroupRoomBytes(QString const& cgroupFile, QString const& mountInfoFile);
// The room under RLIMIT_AS less the address space the process maps, and under
// RLIMIT_DATA less its data segments.
std::int64_t processLimitRoomBytes();

// Tests only: availableBytes answers bytes from now on; a negative figure
// goes back to asking the system.
void setAvailableBytesForTesting(std::int64_t bytes);

} // namespace MemoryGuard
