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
//
// Steps that run at the same time (two loads, a load beside a find, an edit
// beside a background job) share that room: each that grows holds a Claim
// saying how much it still expects to add, and weighs itself against the room
// less what the others still expect.
namespace MemoryGuard {

// Bytes the program can be given now, less what the running steps' claims
// still expect to add; negative when nothing can tell.
std::int64_t availableBytes();
// What freeing `freedBytes` that the process holds adds to availableBytes:
// all of them under the system's figure and the process's own limits, but
// under a memory cgroup's limit no more than the group holds (its usage,
// less the file cache already counted as its room). A process moved into a
// group after it took its memory keeps that memory charged where it was,
// and freeing it gives this group nothing. A step that frees some of what
// the program holds before it takes its own counts this much of it as room
// and weighs the rest of what it takes in full.
std::int64_t roomGivenBackBy(std::int64_t freedBytes);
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

// Whether `available` (as availableBytes answered; negative: nothing can
// tell) holds one more thread: its stack, which the system maps whole as it
// starts it, and what its start allocates. A thread the system cannot give
// does not start, and one whose start runs out of memory ends the process:
// a step that would start one with less room runs on its caller's thread.
bool roomForAThread(std::int64_t available);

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
// The same once the process has freed `freedBytes`: each group's room grows
// by what is freed, up to what the group holds.
std::int64_t cgroupRoomAfterFreeingBytes(std::int64_t freedBytes, QString const& cgroupFile,
                                         QString const& mountInfoFile);
// The room under RLIMIT_AS less the address space the process maps, and under
// RLIMIT_DATA less its data segments.
std::int64_t processLimitRoomBytes();

// Tests only: the system's figure is bytes from now on, less what the live
// claims hold (as the system's own figure drops by what a step allocates); a
// negative figure goes back to asking the system.
void setAvailableBytesForTesting(std::int64_t bytes);

// Tests only: the process's cgroup file and mount table are read from these
// files from now on (a made-up group), beside the figure set above when
// there is one; empty paths go back to the process's own. Set while no step
// runs.
void setCgroupFilesForTesting(QString const& cgroupFile, QString const& mountInfoFile);

// Benchmarks and tests only: what steps weighed with fits, for comparing the
// figures with what the steps then take.
struct Weighings {
    std::int64_t largest = -1;      // the largest figure weighed (negative: none)
    std::int64_t last_refused = -1; // the last figure that did not fit (negative: none)
};
// Keeps count of the figures weighed from now on (true), from nothing, or
// stops (false).
void keepWeighingsForTesting(bool keep);
Weighings weighingsForTesting();

// A running step's share of the room: what it expects to hold in all and
// what it holds so far. Other steps count what it still expects to add (the
// rest is already gone from the room they measure); the step itself weighs
// its whole total against the room it measured when it first asked, less
// what the other steps have taken since and still expect. A step that
// cannot tell what it holds gives none, and is counted whole until it ends.
// What it holds when it ends stays taken for the steps that measured before
// (a loaded table stays); one that frees what it built says so first
// (update(0, 0)).
// Made, updated and destroyed on one thread at a time (the step's); the
// shared figures are atomic, so steps on any threads see each other.
class Claim {
public:
    // A step that expects expectedBytes in all and holds nothing yet.
    explicit Claim(std::int64_t expectedBytes = 0);
    ~Claim();
    Claim(Claim const&) = delete;
    Claim& operator=(Claim const&) = delete;

    // The step now expects totalBytes in all, heldBytes of them held.
    void update(std::int64_t totalBytes, std::int64_t heldBytes = 0);
    // The room for the step's whole total (negative: nothing can tell). The
    // room is measured at the first call; later calls take off what other
    // steps have taken since and what they still expect.
    std::int64_t availableBytes();
    // update(totalBytes, heldBytes), then whether totalBytes fits
    // (MemoryGuard::fits) in availableBytes().
    bool fits(std::int64_t totalBytes, std::int64_t heldBytes = 0);
    std::int64_t expectedBytes() const;
    std::int64_t heldBytes() const;
    // What the step still expects to add.
    std::int64_t remainingBytes() const;

private:
    std::int64_t m_total = 0;
    std::int64_t m_held = 0;
    std::int64_t m_remaining = 0;
    bool m_measured = false;
    std::int64_t m_room = -1;
    // What claimed steps had taken in all when the room was measured.
    std::int64_t m_takenAtMeasure = 0;
};

// What the live claims still expect to add, together; how many there are.
std::int64_t claimedBytes();
int claimCount();

} // namespace MemoryGuard
