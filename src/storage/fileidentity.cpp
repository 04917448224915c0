#include "fileidentity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <vector>

#include <QtCore/QFile>
#include <QtCore/QHashFunctions>

namespace {

// File systems keep modification times in ticks of up to two seconds: a
// file changed within that time before it was taken could change again and
// keep its time.
constexpr qint64 kCoarseTimeNs = 2'000'000'000;
// Files up to this size are hashed when their time cannot tell; a larger
// file would cost a noticeable read at every save.
constexpr qint64 kHashLimit = 16 * 1024 * 1024;
// Small: the hash is taken at the end of every save and load, in whatever
// room the step was weighed for, and a larger block reads no faster.
constexpr std::size_t kHashBlock = 64 * 1024;

qint64 nanoseconds(timespec const& t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + qint64(t.tv_nsec);
}

FileIdentity identityOf(struct stat const& info)
{
    FileIdentity identity;
    identity.size = qint64(info.st_size);
    identity.modifiedNs = nanoseconds(info.st_mtim);
    identity.inode = quint64(info.st_ino);
    identity.device = quint64(info.st_dev);
    return identity;
}

bool hashOf(int fd, qint64 size, quint64& hash)
{
    std::vector<char> block(kHashBlock);
    quint64 h = quint64(size);
    qint64 offset = 0;
    for (;;) {
        ssize_t const n = ::pread(fd, block.data(), block.size(), off_t(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            break;
        h = qHashBits(block.data(), std::size_t(n), size_t(h));
        offset += n;
    }
    hash = h;
    return true;
}

bool timeCannotTell(FileIdentity const& identity)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now) - identity.modifiedNs < kCoarseTimeNs;
}

} // namespace

std::optional<FileIdentity> FileIdentity::ofHandle(int fd)
{
    struct stat info { };
    if (fd < 0 || ::fstat(fd, &info) != 0)
        return std::nullopt;
    FileIdentity identity = identityOf(info);
    if (S_ISREG(info.st_mode) && identity.size <= kHashLimit && timeCannotTell(identity))
        identity.hashed = hashOf(fd, identity.size, identity.contentHash);
    return identity;
}

std::optional<FileIdentity> FileIdentity::ofPath(QString const& path)
{
    QByteArray const name = QFile::encodeName(path);
    int const fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        std::optional<FileIdentity> identity = ofHandle(fd);
        ::close(fd);
        return identity;
    }
    // A file that cannot be read is still told by its time, size and inode.
    return statOf(path);
}

std::optional<FileIdentity> FileIdentity::statOf(QString const& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return identityOf(info);
}

bool FileIdentity::differsFromFileAt(QString const& path) const
{
    QByteArray const name = QFile::encodeName(path);
    struct stat info { };
    if (::stat(name.constData(), &info) != 0)
        return false;
    FileIdentity const now = identityOf(info);
    if (now.size != size || now.modifiedNs != modifiedNs || !isSameFile(now))
        return true;
    if (!hashed)
        return false;
    int const fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    quint64 hash = 0;
    bool const read = hashOf(fd, size, hash);
    ::close(fd);
    return read && hash != contentHash;
}
