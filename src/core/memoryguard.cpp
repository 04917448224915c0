#include "memoryguard.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>

#include <QtCore/QByteArray>
#include <QtCore/QString>

// The figures are read with fixed buffers on the stack and nothing on the
// heap: a many-cell build asks for them on its own thread just before it
// allocates its rows, and even small blocks freed there first would leave
// that thread's heap unable to give megabytes back after the build.

namespace {

std::atomic<std::int64_t> testing_available {-1};

// What fits was asked while a benchmark keeps count: the largest figure and
// the last one refused (negative: none). Off, the count costs fits one load.
std::atomic<bool> weighings_kept {false};
std::atomic<std::int64_t> weighed_largest {-1};
std::atomic<std::int64_t> weighed_last_refused {-1};

void keepWeighing(std::int64_t bytes, bool fitted)
{
    std::int64_t largest = weighed_largest.load(std::memory_order_relaxed);
    // A failed exchange reads the figure another thread kept meanwhile.
    bool kept = bytes <= largest;
    while (!kept)
        kept = weighed_largest.compare_exchange_weak(largest, bytes, std::memory_order_relaxed) || bytes <= largest;
    if (!fitted)
        weighed_last_refused.store(bytes, std::memory_order_relaxed);
}

// The claims of the running steps: what they still expect to add, what they
// hold, and what claimed steps have taken in all (it grows as they hold more
// and falls as they give back, and keeps what a step held when it ended: its
// table stays).
std::atomic<std::int64_t> claims_remaining {0};
std::atomic<std::int64_t> claims_held {0};
std::atomic<std::int64_t> claims_taken {0};
std::atomic<int> claims_live {0};

// Limits at or past this stand for "no limit": cgroup v1 writes the largest
// page-aligned 64-bit figure for an unlimited group.
constexpr std::int64_t no_limit = std::int64_t(1) << 62;
// Lines of /proc and cgroup files; a longer mount line is passed over.
constexpr std::size_t line_size = 4096;
// The memory hierarchies a process can be in: v1's memory controller and v2.
constexpr int most_mounts = 8;

std::int64_t leastOf(std::int64_t a, std::int64_t b)
{
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    return std::min(a, b);
}

// Reads the lines of the file at path, calling line(text) with each, without
// its line end, until line returns false. Whether the file could be read.
template <typename Line> bool forEachLine(char const* path, Line line)
{
    std::FILE* file = std::fopen(path, "re");
    if (!file)
        return false;
    char text[line_size];
    bool whole = true; // whether text starts a line
    while (std::fgets(text, sizeof text, file)) {
        std::size_t length = std::strlen(text);
        bool const ends = length > 0 && text[length - 1] == '\n';
        if (ends)
            text[--length] = '\0';
        bool const use = whole && (ends || std::feof(file));
        whole = ends;
        if (use && !line(text))
            break;
    }
    std::fclose(file);
    return true;
}

// The whole number that a file holds alone (a cgroup limit or usage); -1 for
// none, such as v2's "max".
std::int64_t readNumber(char const* path)
{
    std::int64_t value = -1;
    forEachLine(path, [&value](char* text) {
        char* end = nullptr;
        long long const number = std::strtoll(text, &end, 10);
        if (end != text && number >= 0)
            value = number;
        return false;
    });
    return value;
}

// The figure after `key` and blanks on a line of the file (memory.stat's "key
// value", /proc's "Key: value kB"), times unit; -1 when no line has it.
std::int64_t keyedNumber(char const* path, char const* key, std::int64_t unit)
{
    std::size_t const keyLength = std::strlen(key);
    std::int64_t value = -1;
    forEachLine(path, [&](char* text) {
        if (std::strncmp(text, key, keyLength) != 0 || (text[keyLength] != ' ' && text[keyLength] != '\t'))
            return true;
        char* end = nullptr;
        long long const number = std::strtoll(text + keyLength, &end, 10);
        if (end != text + keyLength && number >= 0)
            value = std::int64_t(number) * unit;
        return false;
    });
    return value;
}

// Splits text at blanks in place, into at most most fields; how many.
int splitFields(char* text, char** fields, int most)
{
    int count = 0;
    char* save = nullptr;
    for (char* field = strtok_r(text, " ", &save); field && count < most; field = strtok_r(nullptr, " ", &save))
        fields[count++] = field;
    return count;
}

// Whether the comma-separated list holds word.
bool listHolds(char const* list, char const* word)
{
    std::size_t const length = std::strlen(word);
    for (char const* at = list; at && *at;) {
        char const* comma = std::strchr(at, ',');
        std::size_t const itemLength = comma ? std::size_t(comma - at) : std::strlen(at);
        if (itemLength == length && std::strncmp(at, word, length) == 0)
            return true;
        at = comma ? comma + 1 : nullptr;
    }
    return false;
}

// Mount points escape blanks and backslashes as octal sequences (\040).
void unescapeMountPath(char const* field, char* out, std::size_t size)
{
    std::size_t n = 0;
    for (char const* at = field; *at && n + 1 < size; ++at) {
        if (at[0] == '\\' && at[1] >= '0' && at[1] <= '7' && at[2] >= '0' && at[2] <= '7' && at[3] >= '0'
            && at[3] <= '7') {
            out[n++] = char((at[1] - '0') * 64 + (at[2] - '0') * 8 + (at[3] - '0'));
            at += 3;
        } else {
            out[n++] = *at;
        }
    }
    out[n] = '\0';
}

bool copyText(char const* text, char* out, std::size_t size)
{
    std::size_t const length = std::strlen(text);
    if (length + 1 > size)
        return false;
    std::memcpy(out, text, length + 1);
    return true;
}

struct CgroupMount {
    bool v2 = false;
    char root[PATH_MAX] {}; // the cgroup path that the mount point shows
    char point[PATH_MAX] {};
};

// The memory controller's v1 mounts and the v2 mounts of the mount table.
int cgroupMounts(char const* mountInfoFile, CgroupMount* mounts, int most)
{
    int count = 0;
    forEachLine(mountInfoFile, [&](char* text) {
        // id parent major:minor root point options [optional fields] - type source super-options
        char* fields[64];
        int const n = splitFields(text, fields, 64);
        int dash = -1;
        for (int i = 6; i < n; ++i) {
            if (std::strcmp(fields[i], "-") == 0) {
                dash = i;
                break;
            }
        }
        if (dash < 0 || dash + 1 >= n)
            return true;
        bool const v2 = std::strcmp(fields[dash + 1], "cgroup2") == 0;
        bool const v1 =
            std::strcmp(fields[dash + 1], "cgroup") == 0 && dash + 3 < n && listHolds(fields[dash + 3], "memory");
        if (!v1 && !v2)
            return true;
        CgroupMount& mount = mounts[count];
        mount.v2 = v2;
        unescapeMountPath(fields[3], mount.root, sizeof mount.root);
        unescapeMountPath(fields[4], mount.point, sizeof mount.point);
        return ++count < most;
    });
    return count;
}

// The path of cgroup `path` relative to a mount's root, or null when the
// mount shows another part of the hierarchy (its root does not begin the
// path).
char const* pathUnderRoot(CgroupMount const& mount, char const* path)
{
    if (std::strcmp(mount.root, "/") == 0)
        return path;
    std::size_t const rootLength = std::strlen(mount.root);
    if (std::strncmp(path, mount.root, rootLength) == 0 && (path[rootLength] == '/' || path[rootLength] == '\0'))
        return path + rootLength;
    return nullptr;
}

// The folder of the group that `relative` names under a mount point, into
// folder.
bool cgroupFolder(CgroupMount const& mount, char const* relative, char* folder, std::size_t size)
{
    if (std::strcmp(relative, "/") == 0)
        relative = "";
    int const written = std::snprintf(folder, size, "%s%s", mount.point, relative);
    return written > 0 && std::size_t(written) < size;
}

// The figures of a memory.stat file that keys name, in one read; -1 for a key
// the file lacks.
template <std::size_t N> void statFigures(char const* path, char const* const (&keys)[N], std::int64_t (&values)[N])
{
    for (std::int64_t& value : values)
        value = -1;
    forEachLine(path, [&](char* text) {
        for (std::size_t k = 0; k < N; ++k) {
            std::size_t const keyLength = std::strlen(keys[k]);
            if (std::strncmp(text, keys[k], keyLength) != 0 || text[keyLength] != ' ')
                continue;
            char* end = nullptr;
            long long const number = std::strtoll(text + keyLength, &end, 10);
            if (end != text + keyLength && number >= 0)
                values[k] = number;
            break;
        }
        return true;
    });
}

std::int64_t orNone(std::int64_t value)
{
    return std::max<std::int64_t>(value, 0);
}

// The file cache of a group that the kernel reclaims before it kills: its
// active and inactive file pages, less those it must write first (dirty and
// under writeback) and those mapped into processes. v1 counts a group's usage
// with its children's (where the hierarchy is on), and its total_ figures
// match that; an old kernel without them has the group's own. v2's file
// figure holds shared memory too, which its file lists leave out.
std::int64_t reclaimableCache(bool v2, char const* statFile)
{
    if (v2) {
        static constexpr char const* keys[] = {"active_file", "inactive_file",  "file",       "shmem",
                                               "file_dirty",  "file_writeback", "file_mapped"};
        std::int64_t v[std::size(keys)];
        statFigures(statFile, keys, v);
        std::int64_t const cache = v[0] >= 0 || v[1] >= 0 ? orNone(v[0]) + orNone(v[1]) : orNone(v[2]) - orNone(v[3]);
        return orNone(cache - orNone(v[4]) - orNone(v[5]) - orNone(v[6]));
    }
    static constexpr char const* keys[] = {
        "total_active_file", "total_inactive_file", "total_dirty", "total_writeback", "total_mapped_file",
        "active_file",       "inactive_file",       "dirty",       "writeback",       "mapped_file"};
    std::int64_t v[std::size(keys)];
    statFigures(statFile, keys, v);
    std::int64_t const* f = v[0] >= 0 || v[1] >= 0 ? v : v + 5;
    return orNone(orNone(f[0]) + orNone(f[1]) - orNone(f[2]) - orNone(f[3]) - orNone(f[4]));
}

// What one group's limit leaves: the room under it (-1 where the group sets
// no limit), and what the group holds beyond the file cache counted in that
// room, which is the most that a free by the process can give back to it.
struct GroupRoom {
    std::int64_t room = -1;
    std::int64_t held = 0;
};

GroupRoom groupRoom(bool v2, char const* folder)
{
    char path[PATH_MAX];
    auto const file = [&](char const* name) {
        int const written = std::snprintf(path, sizeof path, "%s/%s", folder, name);
        return written > 0 && std::size_t(written) < sizeof path ? path : nullptr;
    };
    char const* limitFile = file(v2 ? "memory.max" : "memory.limit_in_bytes");
    std::int64_t const limit = limitFile ? readNumber(limitFile) : -1;
    if (limit < 0 || limit >= no_limit)
        return {};
    char const* usageFile = file(v2 ? "memory.current" : "memory.usage_in_bytes");
    std::int64_t const usage = usageFile ? readNumber(usageFile) : -1;
    if (usage < 0)
        return {};
    char const* statFile = file("memory.stat");
    std::int64_t const cache = std::min(statFile ? reclaimableCache(v2, statFile) : 0, usage);
    return {std::max<std::int64_t>(limit - usage + cache, 0), usage - cache};
}

// The least room under the memory cgroups the process is in, once it has
// freed `freed` bytes: each group's room grows by no more than the group
// holds. A process moved into a group keeps the pages it had charged to the
// group it came from, and freeing them gives the new group nothing.
std::int64_t cgroupRoom(char const* cgroupFile, char const* mountInfoFile, std::int64_t freed = 0)
{
    // hierarchy-id:controllers:path; v2's line has id 0 and no controllers.
    char v1Path[PATH_MAX] = "";
    char v2Path[PATH_MAX] = "";
    bool v1 = false;
    bool v2 = false;
    bool const read = forEachLine(cgroupFile, [&](char* text) {
        char* first = std::strchr(text, ':');
        char* second = first ? std::strchr(first + 1, ':') : nullptr;
        if (!second)
            return true;
        *first = '\0';
        *second = '\0';
        char const* controllers = first + 1;
        char const* path = second + 1;
        if (*controllers == '\0' && std::strcmp(text, "0") == 0)
            v2 = copyText(path, v2Path, sizeof v2Path);
        else if (listHolds(controllers, "memory"))
            v1 = copyText(path, v1Path, sizeof v1Path);
        return true;
    });
    if (!read || (!v1 && !v2))
        return -1;

    static_assert(sizeof(CgroupMount) * most_mounts < 128 * 1024, "the mounts stay on the stack");
    CgroupMount mounts[most_mounts];
    int const count = cgroupMounts(mountInfoFile, mounts, most_mounts);
    // A mount whose root begins the process's path shows its group. A mount
    // made inside a cgroup namespace shows a root that the path does not
    // begin with: its mount point is then the namespace's own group, which
    // holds the process. That reading is taken only where no mount of the
    // hierarchy shows the path itself, since a mount of another group (a
    // container's, say) would otherwise pass for the process's own.
    bool shown[2] = {false, false};
    for (int m = 0; m < count; ++m) {
        if (pathUnderRoot(mounts[m], mounts[m].v2 ? v2Path : v1Path))
            shown[mounts[m].v2] = true;
    }
    std::int64_t room = -1;
    char folder[PATH_MAX];
    for (int m = 0; m < count; ++m) {
        CgroupMount const& mount = mounts[m];
        if ((mount.v2 && !v2) || (!mount.v2 && !v1))
            continue;
        char const* relative = pathUnderRoot(mount, mount.v2 ? v2Path : v1Path);
        if (!relative && shown[mount.v2])
            continue;
        if (!cgroupFolder(mount, relative ? relative : "", folder, sizeof folder))
            continue;
        // The group and each ancestor the mount shows: a parent's limit
        // holds its children too.
        std::size_t const pointLength = std::strlen(mount.point);
        for (;;) {
            GroupRoom const group = groupRoom(mount.v2, folder);
            if (group.room >= 0)
                room = leastOf(room, group.room + std::min(std::max<std::int64_t>(freed, 0), group.held));
            std::size_t const length = std::strlen(folder);
            if (length <= pointLength)
                break;
            char* slash = std::strrchr(folder, '/');
            if (!slash || std::size_t(slash - folder) < pointLength)
                break;
            *slash = '\0';
        }
    }
    return room;
}

std::int64_t limitRoom(int resource, char const* key)
{
    rlimit limit {};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    std::int64_t const used = keyedNumber("/proc/self/status", key, 1024);
    if (used < 0)
        return -1;
    std::int64_t const cap =
        limit.rlim_cur > rlim_t(std::numeric_limits<std::int64_t>::max()) ? no_limit : std::int64_t(limit.rlim_cur);
    return std::max<std::int64_t>(cap - used, 0);
}

// A step of less than a mebibyte (a cell, a line) is refused only when its
// own bytes do not fit: the margin would refuse the smallest edit with tens
// of megabytes still free.
constexpr std::int64_t kSmallStep = std::int64_t(1) << 20;
// A few tens of megabytes for the window whatever the step's size, and a
// quarter of what the step holds: the allocator rounds up, and the window's
// next steps take some too.
constexpr std::int64_t kWindowRoom = std::int64_t(32) * 1024 * 1024;
// The cgroup and mount table files that a test reads in place of the
// process's own; set before the paths are written, cleared first.
std::atomic<bool> testing_cgroup_set {false};
char testing_cgroup_file[PATH_MAX] = "";
char testing_mount_file[PATH_MAX] = "";

// A figure that a free of `freed` bytes raises by as much (negative: none).
std::int64_t plus(std::int64_t figure, std::int64_t freed)
{
    return figure < 0 ? figure : figure + std::max<std::int64_t>(freed, 0);
}

// What the system can give now, before any claim is taken off, or once the
// process has freed `freed` bytes more.
std::int64_t measuredBytes(std::int64_t freed = 0)
{
    std::int64_t const forced = testing_available.load(std::memory_order_relaxed);
    bool const testingCgroup = testing_cgroup_set.load(std::memory_order_acquire);
    std::int64_t available = -1;
    if (forced >= 0) {
        available = plus(std::max<std::int64_t>(forced - claims_held.load(std::memory_order_relaxed), 0), freed);
    } else {
        available = plus(MemoryGuard::systemAvailableBytes(), freed);
        available = leastOf(available, plus(MemoryGuard::processLimitRoomBytes(), freed));
    }
    if (testingCgroup)
        available = leastOf(available, cgroupRoom(testing_cgroup_file, testing_mount_file, freed));
    else if (forced < 0)
        available = leastOf(available, cgroupRoom("/proc/self/cgroup", "/proc/self/mountinfo", freed));
    return available;
}

} // namespace

namespace MemoryGuard {

std::int64_t availableBytes()
{
    std::int64_t const measured = measuredBytes();
    if (measured < 0)
        return measured;
    return std::max<std::int64_t>(measured - claims_remaining.load(std::memory_order_relaxed), 0);
}

std::int64_t roomGivenBackBy(std::int64_t freedBytes)
{
    if (freedBytes <= 0)
        return 0;
    std::int64_t const before = measuredBytes();
    if (before < 0)
        return freedBytes;
    return std::clamp<std::int64_t>(measuredBytes(freedBytes) - before, 0, freedBytes);
}

bool fits(std::int64_t bytes, std::int64_t available)
{
    std::int64_t const need = std::max<std::int64_t>(bytes, 0);
    // Compared alone first, so that the sum cannot overflow.
    bool const fitted = available < 0
        || (need < kSmallStep ? need <= available : need <= available && need + need / 4 + kWindowRoom <= available);
    if (weighings_kept.load(std::memory_order_relaxed))
        keepWeighing(need, fitted);
    return fitted;
}

bool roomForAThread(std::int64_t available)
{
    // Eight mebibytes of stack, the default on Linux, and as much again for
    // the thread's start and its first allocations.
    constexpr std::int64_t thread_room = std::int64_t(16) << 20;
    return available < 0 || available >= thread_room;
}

std::int64_t withMargin(std::int64_t bytes)
{
    std::int64_t const need = std::max<std::int64_t>(bytes, 0);
    if (need < kSmallStep)
        return need;
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    if (need > most - kWindowRoom - need / 4)
        return most;
    return need + need / 4 + kWindowRoom;
}

std::int64_t systemAvailableBytes()
{
    return keyedNumber("/proc/meminfo", "MemAvailable:", 1024);
}

std::int64_t cgroupRoomBytes(QString const& cgroupFile, QString const& mountInfoFile)
{
    return cgroupRoom(cgroupFile.toLocal8Bit().constData(), mountInfoFile.toLocal8Bit().constData());
}

std::int64_t cgroupRoomAfterFreeingBytes(std::int64_t freedBytes, QString const& cgroupFile,
                                         QString const& mountInfoFile)
{
    return cgroupRoom(cgroupFile.toLocal8Bit().constData(), mountInfoFile.toLocal8Bit().constData(), freedBytes);
}

std::int64_t processLimitRoomBytes()
{
    return leastOf(limitRoom(RLIMIT_AS, "VmSize:"), limitRoom(RLIMIT_DATA, "VmData:"));
}

void setAvailableBytesForTesting(std::int64_t bytes)
{
    testing_available.store(bytes, std::memory_order_relaxed);
}

void setCgroupFilesForTesting(QString const& cgroupFile, QString const& mountInfoFile)
{
    testing_cgroup_set.store(false, std::memory_order_release);
    if (cgroupFile.isEmpty())
        return;
    bool const copied = copyText(cgroupFile.toLocal8Bit().constData(), testing_cgroup_file, sizeof testing_cgroup_file)
        && copyText(mountInfoFile.toLocal8Bit().constData(), testing_mount_file, sizeof testing_mount_file);
    testing_cgroup_set.store(copied, std::memory_order_release);
}

void keepWeighingsForTesting(bool keep)
{
    weighed_largest.store(-1, std::memory_order_relaxed);
    weighed_last_refused.store(-1, std::memory_order_relaxed);
    weighings_kept.store(keep, std::memory_order_relaxed);
}

Weighings weighingsForTesting()
{
    return {weighed_largest.load(std::memory_order_relaxed), weighed_last_refused.load(std::memory_order_relaxed)};
}

Claim::Claim(std::int64_t expectedBytes)
{
    claims_live.fetch_add(1, std::memory_order_relaxed);
    update(expectedBytes, 0);
}

Claim::~Claim()
{
    claims_remaining.fetch_sub(m_remaining, std::memory_order_relaxed);
    claims_held.fetch_sub(m_held, std::memory_order_relaxed);
    claims_live.fetch_sub(1, std::memory_order_relaxed);
}

void Claim::update(std::int64_t totalBytes, std::int64_t heldBytes)
{
    std::int64_t const total = std::max<std::int64_t>(totalBytes, 0);
    std::int64_t const held = std::max<std::int64_t>(heldBytes, 0);
    std::int64_t const remaining = std::max<std::int64_t>(total - held, 0);
    claims_remaining.fetch_add(remaining - m_remaining, std::memory_order_relaxed);
    claims_held.fetch_add(held - m_held, std::memory_order_relaxed);
    claims_taken.fetch_add(held - m_held, std::memory_order_relaxed);
    m_total = total;
    m_held = held;
    m_remaining = remaining;
}

std::int64_t Claim::availableBytes()
{
    if (!m_measured) {
        // What the others had taken by now is in the measure already.
        m_takenAtMeasure = claims_taken.load(std::memory_order_relaxed);
        m_room = measuredBytes();
        if (m_room >= 0)
            m_room += m_held;
        // Its own held bytes (gone from the measure) are its room again:
        // the step weighs its whole total.
        m_takenAtMeasure -= m_held;
        m_measured = true;
    }
    if (m_room < 0)
        return m_room;
    // What claimed steps have taken since, this one's own share aside, and
    // what the others still expect.
    std::int64_t const takenByOthers = claims_taken.load(std::memory_order_relaxed) - m_takenAtMeasure - m_held;
    std::int64_t const othersExpect = claims_remaining.load(std::memory_order_relaxed) - m_remaining;
    return std::max<std::int64_t>(m_room - takenByOthers - othersExpect, 0);
}

bool Claim::fits(std::int64_t totalBytes, std::int64_t heldBytes)
{
    update(totalBytes, heldBytes);
    return MemoryGuard::fits(totalBytes, availableBytes());
}

std::int64_t Claim::expectedBytes() const
{
    return m_total;
}

std::int64_t Claim::heldBytes() const
{
    return m_held;
}

std::int64_t Claim::remainingBytes() const
{
    return m_remaining;
}

std::int64_t claimedBytes()
{
    return claims_remaining.load(std::memory_order_relaxed);
}

int claimCount()
{
    return claims_live.load(std::memory_order_relaxed);
}

} // namespace MemoryGuard
