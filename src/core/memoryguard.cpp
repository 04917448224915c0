#include "memoryguard.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QString>

namespace {

std::atomic<std::int64_t> testing_available {-1};

// Limits at or past this stand for "no limit": cgroup v1 writes the largest
// page-aligned 64-bit figure for an unlimited group.
constexpr std::int64_t no_limit = std::int64_t(1) << 62;

QByteArray readSmallFile(QString const& path)
{
    QFile file(path);
    // Files of /proc and /sys report a size of 0: read until the end.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

std::optional<std::int64_t> readNumber(QString const& path)
{
    bool ok = false;
    std::int64_t const value = readSmallFile(path).trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// The figure after `key` on a line of a "key value" file (memory.stat) or a
// "Key: value kB" file (/proc/meminfo, /proc/self/status), times unit.
std::optional<std::int64_t> keyedNumber(QByteArray const& text, QByteArray const& key, std::int64_t unit)
{
    for (QByteArray const& line : text.split('\n')) {
        if (!line.startsWith(key))
            continue;
        QByteArray rest = line.mid(key.size());
        if (rest.isEmpty() || (rest.front() != ' ' && rest.front() != '\t'))
            continue;
        rest = rest.trimmed();
        if (rest.endsWith(" kB"))
            rest.chop(3);
        bool ok = false;
        std::int64_t const value = rest.trimmed().toLongLong(&ok);
        if (ok)
            return value * unit;
    }
    return std::nullopt;
}

// Mount points escape blanks and backslashes as octal sequences (\040).
QString unescapeMountPath(QByteArray const& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            int const code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QString::fromUtf8(out);
}

enum class CgroupVersion { V1, V2 };

struct CgroupMount {
    CgroupVersion version;
    QByteArray root; // the cgroup path that the mount point shows
    QString point;
};

// The memory controller's v1 mounts and the v2 mounts of the mount table.
std::vector<CgroupMount> cgroupMounts(QByteArray const& mountInfo)
{
    std::vector<CgroupMount> mounts;
    for (QByteArray const& line : mountInfo.split('\n')) {
        // id parent major:minor root point options [optional fields] - type source super-options
        QList<QByteArray> const fields = line.split(' ');
        qsizetype const dash = fields.indexOf(QByteArray("-"));
        if (dash < 5 || dash + 1 >= fields.size())
            continue;
        QByteArray const& type = fields[dash + 1];
        if (type == "cgroup2") {
            mounts.push_back({CgroupVersion::V2, fields[3], unescapeMountPath(fields[4])});
        } else if (type == "cgroup" && dash + 3 < fields.size()) {
            QList<QByteArray> const options = fields[dash + 3].split(',');
            if (options.contains(QByteArray("memory")))
                mounts.push_back({CgroupVersion::V1, fields[3], unescapeMountPath(fields[4])});
        }
    }
    return mounts;
}

// The folder of cgroup `path` under a mount of the hierarchy, or empty when
// the mount does not show it.
QString cgroupFolder(CgroupMount const& mount, QByteArray const& path)
{
    QByteArray relative;
    if (mount.root == "/")
        relative = path;
    else if (path == mount.root)
        relative = "/";
    else if (path.startsWith(mount.root + '/'))
        relative = path.mid(mount.root.size());
    else
        return {};
    QString folder = mount.point;
    if (relative != "/")
        folder += QString::fromUtf8(relative);
    return folder;
}

// The room under one group's limit; none where the group sets no limit.
std::optional<std::int64_t> groupRoom(CgroupVersion version, QString const& folder)
{
    bool const v2 = version == CgroupVersion::V2;
    std::optional<std::int64_t> const limit =
        readNumber(folder + (v2 ? QStringLiteral("/memory.max") : QStringLiteral("/memory.limit_in_bytes")));
    // v2 writes "max" for no limit, which reads as no number.
    if (!limit || *limit >= no_limit || *limit < 0)
        return std::nullopt;
    std::optional<std::int64_t> const usage =
        readNumber(folder + (v2 ? QStringLiteral("/memory.current") : QStringLiteral("/memory.usage_in_bytes")));
    if (!usage)
        return std::nullopt;
    QByteArray const stat = readSmallFile(folder + QStringLiteral("/memory.stat"));
    // v1 counts a group's usage with its children's (where the hierarchy is
    // on), and total_inactive_file is its matching figure.
    std::optional<std::int64_t> inactive = v2 ? std::nullopt : keyedNumber(stat, "total_inactive_file", 1);
    if (!inactive)
        inactive = keyedNumber(stat, "inactive_file", 1);
    std::int64_t const reclaimable = std::max<std::int64_t>(inactive.value_or(0), 0);
    return std::max<std::int64_t>(*limit - *usage + reclaimable, 0);
}

std::int64_t leastOf(std::int64_t a, std::int64_t b)
{
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    return std::min(a, b);
}

std::int64_t limitRoom(int resource, QByteArray const& status, QByteArray const& key)
{
    rlimit limit {};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    std::optional<std::int64_t> const used = keyedNumber(status, key, 1024);
    if (!used)
        return -1;
    std::int64_t const cap =
        limit.rlim_cur > rlim_t(std::numeric_limits<std::int64_t>::max()) ? no_limit : std::int64_t(limit.rlim_cur);
    return std::max<std::int64_t>(cap - *used, 0);
}

} // namespace

namespace MemoryGuard {

std::int64_t availableBytes()
{
    std::int64_t const forced = testing_available.load(std::memory_order_relaxed);
    if (forced >= 0)
        return forced;
    std::int64_t available = systemAvailableBytes();
    available = leastOf(available,
                        cgroupRoomBytes(QStringLiteral("/proc/self/cgroup"), QStringLiteral("/proc/self/mountinfo")));
    available = leastOf(available, processLimitRoomBytes());
    return available;
}

bool fits(std::int64_t bytes, std::int64_t available)
{
    if (available < 0)
        return true;
    // A few tens of megabytes for the window whatever the step's size, and a
    // quarter of what the step holds: the allocator rounds up, and the
    // window's next steps take some too.
    constexpr std::int64_t window_room = std::int64_t(32) * 1024 * 1024;
    std::int64_t const need = std::max<std::int64_t>(bytes, 0);
    // Compared alone first, so that the sum cannot overflow.
    return need <= available && need + need / 4 + window_room <= available;
}

std::int64_t systemAvailableBytes()
{
    return keyedNumber(readSmallFile(QStringLiteral("/proc/meminfo")), "MemAvailable:", 1024).value_or(-1);
}

std::int64_t cgroupRoomBytes(QString const& cgroupFile, QString const& mountInfoFile)
{
    QByteArray const groups = readSmallFile(cgroupFile);
    if (groups.isEmpty())
        return -1;
    // hierarchy-id:controllers:path; v2's line has id 0 and no controllers.
    std::optional<QByteArray> v1Path;
    std::optional<QByteArray> v2Path;
    for (QByteArray const& line : groups.split('\n')) {
        qsizetype const first = line.indexOf(':');
        qsizetype const second = first < 0 ? -1 : line.indexOf(':', first + 1);
        if (second < 0)
            continue;
        QByteArray const controllers = line.mid(first + 1, second - first - 1);
        QByteArray const path = line.mid(second + 1);
        if (controllers.isEmpty() && line.left(first) == "0")
            v2Path = path;
        else if (controllers.split(',').contains(QByteArray("memory")))
            v1Path = path;
    }
    if (!v1Path && !v2Path)
        return -1;

    std::int64_t room = -1;
    for (CgroupMount const& mount : cgroupMounts(readSmallFile(mountInfoFile))) {
        std::optional<QByteArray> const& path = mount.version == CgroupVersion::V1 ? v1Path : v2Path;
        if (!path)
            continue;
        QString folder = cgroupFolder(mount, *path);
        // A mount made inside a cgroup namespace may show a root that the
        // process's path does not begin with: the mount point is then the
        // namespace's own group, which holds the process.
        if (folder.isEmpty())
            folder = mount.point;
        // The group and each ancestor the mount shows: a parent's limit
        // holds its children too.
        for (;;) {
            if (std::optional<std::int64_t> const group = groupRoom(mount.version, folder))
                room = leastOf(room, *group);
            if (folder.size() <= mount.point.size())
                break;
            folder.truncate(folder.lastIndexOf(QLatin1Char('/')));
            if (folder.size() < mount.point.size())
                break;
        }
    }
    return room;
}

std::int64_t processLimitRoomBytes()
{
    QByteArray const status = readSmallFile(QStringLiteral("/proc/self/status"));
    return leastOf(limitRoom(RLIMIT_AS, status, "VmSize:"), limitRoom(RLIMIT_DATA, status, "VmData:"));
}

void setAvailableBytesForTesting(std::int64_t bytes)
{
    testing_available.store(bytes, std::memory_order_relaxed);
}

} // namespace MemoryGuard
