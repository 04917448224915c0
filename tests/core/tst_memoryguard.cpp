#include <QtTest/QtTest>

#include <sys/resource.h>

#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

#include "addresslimit.h"
#include "memoryguard.h"

// What a step weighs itself against: the room under the memory cgroups the
// process is in (read from made-up cgroup trees here), and under its own
// limits (lowered for real here).
class TestMemoryGuard : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void cgroupRoom_data();
    void cgroupRoom();
    void roomGivenBackByAFree_data();
    void roomGivenBackByAFree();
    void processLimits_data();
    void processLimits();
    void leastOfTheLimitsCounts();
    void fitsKeepsAMargin_data();
    void fitsKeepsAMargin();
    void marginTellsWhatFits_data();
    void marginTellsWhatFits();
    void claimsShareTheRoom();
    void claimWeighsAgainstStepsBegunLater();
    void claimCountsWhatOthersTookMeanwhile();
    void claimsOnManyThreads();
};

namespace {

constexpr std::int64_t mib = 1024 * 1024;
constexpr std::int64_t gib = 1024 * mib;

// The mount table lines of a v1 memory hierarchy and a v2 hierarchy, with
// ROOT standing for the test's folder.
QByteArray const v1_mount = "36 32 0:33 / ROOT/memory rw,relatime shared:15 - cgroup cgroup rw,memory\n";
QByteArray const v2_mount = "42 32 0:39 / ROOT/unified rw,relatime - cgroup2 cgroup2 rw\n";
QByteArray const other_mounts = "23 1 0:21 / /proc rw - proc proc rw\n"
                                "33 32 0:30 / ROOT/cpu rw,relatime - cgroup cgroup rw,cpu,cpuacct\n";

QByteArray bytes(std::int64_t value)
{
    return QByteArray::number(qlonglong(value));
}

// Lays out a made-up cgroup tree in dir: the mount points, the pairs of a
// file under ROOT and its contents, and the process's cgroup file
// ("self-cgroup") and mount table ("mountinfo", ROOT standing for dir).
bool writeCgroupTree(QTemporaryDir const& dir, QByteArray const& cgroup, QByteArray const& mountinfo,
                     QList<QByteArray> const& files)
{
    for (char const* point : {"memory", "unified", "cpu", "with blank"}) {
        if (!QDir(dir.path()).mkpath(QString::fromLatin1(point)))
            return false;
    }
    auto const write = [](QString const& path, QByteArray const& text) {
        QFile file(path);
        return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly)
            && file.write(text) == text.size();
    };
    for (qsizetype i = 0; i + 1 < files.size(); i += 2) {
        if (!write(dir.filePath(QString::fromUtf8(files[i])), files[i + 1]))
            return false;
    }
    return write(dir.filePath(QStringLiteral("self-cgroup")), cgroup)
        && write(dir.filePath(QStringLiteral("mountinfo")), QByteArray(mountinfo).replace("ROOT", dir.path().toUtf8()));
}

} // namespace

void TestMemoryGuard::cleanup()
{
    MemoryGuard::setAvailableBytesForTesting(-1);
    MemoryGuard::setCgroupFilesForTesting({}, {});
}

void TestMemoryGuard::cgroupRoom_data()
{
    QTest::addColumn<QByteArray>("cgroup");
    QTest::addColumn<QByteArray>("mountinfo");
    // Pairs of a file under ROOT and its contents.
    QTest::addColumn<QList<QByteArray>>("files");
    QTest::addColumn<qint64>("room");

    QByteArray const v1_self = "9:name=systemd:/\n4:memory:/jobs/one\n1:cpu,cpuacct:/\n0::/\n";
    QByteArray const v2_self = "0::/user.slice/app.scope\n";

    QTest::newRow("v1 group: limit less usage, inactive file cache counted as room")
        << v1_self << other_mounts + v1_mount
        << QList<QByteArray> {"memory/jobs/one/memory.limit_in_bytes",
                              bytes(3 * gib),
                              "memory/jobs/one/memory.usage_in_bytes",
                              bytes(2 * gib),
                              "memory/jobs/one/memory.stat",
                              "cache 900\ninactive_file 1\ntotal_cache 900\ntotal_inactive_file " + bytes(512 * mib)
                                  + "\n",
                              "memory/jobs/memory.limit_in_bytes",
                              "9223372036854771712\n",
                              "memory/memory.limit_in_bytes",
                              "9223372036854771712\n"}
        << qint64(gib + 512 * mib);
    QTest::newRow("v1 ancestor with less room than the group")
        << v1_self << v1_mount
        << QList<QByteArray> {"memory/jobs/one/memory.limit_in_bytes",
                              bytes(3 * gib),
                              "memory/jobs/one/memory.usage_in_bytes",
                              bytes(gib),
                              "memory/jobs/memory.limit_in_bytes",
                              bytes(2 * gib),
                              "memory/jobs/memory.usage_in_bytes",
                              bytes(gib + 700 * mib),
                              "memory/jobs/memory.stat",
                              "total_inactive_file " + bytes(100 * mib) + "\n"}
        << qint64(424 * mib);
    QTest::newRow("v1 without limits") << v1_self << v1_mount
                                       << QList<QByteArray> {"memory/jobs/one/memory.limit_in_bytes",
                                                             "9223372036854771712\n",
                                                             "memory/jobs/one/memory.usage_in_bytes", bytes(gib)}
                                       << qint64(-1);
    QTest::newRow("v1 usage past the limit")
        << v1_self << v1_mount
        << QList<QByteArray> {"memory/jobs/one/memory.limit_in_bytes", bytes(gib),
                              "memory/jobs/one/memory.usage_in_bytes", bytes(gib + mib)}
        << qint64(0);
    QTest::newRow("v1 active file cache counted too, less dirty, writeback and mapped pages")
        << v1_self << v1_mount
        << QList<QByteArray> {"memory/jobs/one/memory.limit_in_bytes",
                              bytes(600 * mib),
                              "memory/jobs/one/memory.usage_in_bytes",
                              bytes(590 * mib),
                              "memory/jobs/one/memory.stat",
                              "active_file 1\ntotal_active_file " + bytes(400 * mib) + "\ntotal_inactive_file "
                                  + bytes(37 * mib) + "\ntotal_dirty " + bytes(5 * mib) + "\ntotal_writeback "
                                  + bytes(2 * mib) + "\ntotal_mapped_file " + bytes(20 * mib) + "\n"}
        << qint64(420 * mib);
    QTest::newRow("v2 file cache less dirty, writeback, mapped and shared memory pages")
        << v2_self << v2_mount
        << QList<QByteArray> {"unified/user.slice/app.scope/memory.max",
                              bytes(600 * mib),
                              "unified/user.slice/app.scope/memory.current",
                              bytes(590 * mib),
                              "unified/user.slice/app.scope/memory.stat",
                              "anon 1\nfile " + bytes(450 * mib) + "\nshmem " + bytes(13 * mib) + "\nfile_mapped "
                                  + bytes(20 * mib) + "\nfile_dirty " + bytes(5 * mib) + "\nfile_writeback "
                                  + bytes(2 * mib) + "\nactive_file " + bytes(400 * mib) + "\ninactive_file "
                                  + bytes(37 * mib) + "\n"}
        << qint64(420 * mib);
    QTest::newRow("v2 dirty pages past the cache count as none")
        << v2_self << v2_mount
        << QList<QByteArray> {"unified/user.slice/app.scope/memory.max",
                              bytes(gib),
                              "unified/user.slice/app.scope/memory.current",
                              bytes(gib - 10 * mib),
                              "unified/user.slice/app.scope/memory.stat",
                              "active_file " + bytes(mib) + "\nfile_dirty " + bytes(2 * mib) + "\n"}
        << qint64(10 * mib);
    QTest::newRow("v2 group without a limit under a parent with one")
        << v2_self << v2_mount
        << QList<QByteArray> {"unified/user.slice/app.scope/memory.max",
                              "max\n",
                              "unified/user.slice/app.scope/memory.current",
                              bytes(gib),
                              "unified/user.slice/memory.max",
                              bytes(4 * gib),
                              "unified/user.slice/memory.current",
                              bytes(gib),
                              "unified/user.slice/memory.stat",
                              "anon 5\nfile 7\ninactive_file 0\nactive_file 7\n"}
        << qint64(3 * gib + 7);
    QTest::newRow("v2 group limit, inactive file cache counted")
        << v2_self << v2_mount
        << QList<QByteArray> {"unified/user.slice/app.scope/memory.max",     bytes(2 * gib),
                              "unified/user.slice/app.scope/memory.current", bytes(gib + 512 * mib),
                              "unified/user.slice/app.scope/memory.stat",    "inactive_file " + bytes(gib) + "\n"}
        << qint64(gib + 512 * mib);
    QTest::newRow("both hierarchies: the least room")
        << QByteArray("4:memory:/jobs/one\n0::/user.slice/app.scope\n") << v1_mount + v2_mount
        << QList<QByteArray> {"memory/jobs/one/memory.limit_in_bytes",       bytes(3 * gib),
                              "memory/jobs/one/memory.usage_in_bytes",       bytes(gib),
                              "unified/user.slice/app.scope/memory.max",     bytes(gib),
                              "unified/user.slice/app.scope/memory.current", bytes(300 * mib)}
        << qint64(724 * mib);
    QTest::newRow("mount inside a cgroup namespace shows the group itself")
        << QByteArray("0::/\n") << QByteArray("42 32 0:39 /../../outer/inner ROOT/unified rw - cgroup2 cgroup2 rw\n")
        << QList<QByteArray> {"unified/memory.max", bytes(2 * gib), "unified/memory.current", bytes(gib)}
        << qint64(gib);
    QTest::newRow("a mount whose root begins the path wins over another group's mount")
        << v2_self << v2_mount + QByteArray("43 32 0:39 /machine.slice/ctr1 ROOT/cpu rw - cgroup2 cgroup2 rw\n")
        << QList<QByteArray> {"unified/user.slice/app.scope/memory.max",
                              "max\n",
                              "unified/user.slice/app.scope/memory.current",
                              bytes(gib),
                              "cpu/memory.max",
                              bytes(12 * mib),
                              "cpu/memory.current",
                              bytes(mib)}
        << qint64(-1);
    QTest::newRow("mount root under a group: the path is taken relative to it")
        << QByteArray("4:memory:/outer/inner/job\n")
        << QByteArray("36 32 0:33 /outer ROOT/memory rw - cgroup cgroup rw,memory\n")
        << QList<QByteArray> {"memory/inner/job/memory.limit_in_bytes", bytes(2 * gib),
                              "memory/inner/job/memory.usage_in_bytes", bytes(gib),
                              "memory/inner/memory.limit_in_bytes",     bytes(gib + 100 * mib),
                              "memory/inner/memory.usage_in_bytes",     bytes(gib)}
        << qint64(100 * mib);
    QTest::newRow("escaped blank in the mount point")
        << v2_self << QByteArray("42 32 0:39 / ROOT/with\\040blank rw - cgroup2 cgroup2 rw\n")
        << QList<QByteArray> {"with blank/user.slice/app.scope/memory.max", bytes(gib),
                              "with blank/user.slice/app.scope/memory.current", bytes(gib / 2)}
        << qint64(gib / 2);
    QTest::newRow("no memory controller mounted")
        << v1_self << other_mounts
        << QList<QByteArray> {"memory/jobs/one/memory.limit_in_bytes", bytes(gib),
                              "memory/jobs/one/memory.usage_in_bytes", bytes(0)}
        << qint64(-1);
    QTest::newRow("limit files missing") << v1_self + v2_self << v1_mount + v2_mount << QList<QByteArray> {}
                                         << qint64(-1);
}

void TestMemoryGuard::cgroupRoom()
{
    QFETCH(QByteArray, cgroup);
    QFETCH(QByteArray, mountinfo);
    QFETCH(QList<QByteArray>, files);
    QFETCH(qint64, room);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The mount points and their groups' folders, as a kernel shows them.
    QVERIFY(writeCgroupTree(dir, cgroup, mountinfo, files));

    QString const self = dir.filePath(QStringLiteral("self-cgroup"));
    QString const mounts = dir.filePath(QStringLiteral("mountinfo"));
    QCOMPARE(qint64(MemoryGuard::cgroupRoomBytes(self, mounts)), room);
    // Freeing nothing gives nothing back.
    QCOMPARE(qint64(MemoryGuard::cgroupRoomAfterFreeingBytes(0, self, mounts)), room);
}

void TestMemoryGuard::roomGivenBackByAFree_data()
{
    QTest::addColumn<qint64>("systemMb"); // the system's figure
    QTest::addColumn<QList<QByteArray>>("files");
    QTest::addColumn<qint64>("freedMb");
    QTest::addColumn<qint64>("givenBackMb");

    auto const group = [](std::int64_t limitMb, std::int64_t usageMb, std::int64_t cacheMb) {
        return QList<QByteArray> {
            "memory/jobs/one/memory.limit_in_bytes", bytes(limitMb * mib),
            "memory/jobs/one/memory.usage_in_bytes", bytes(usageMb * mib),
            "memory/jobs/one/memory.stat",           "total_inactive_file " + bytes(cacheMb * mib) + "\n"};
    };
    // A process moved into a group after it took its memory: the group holds
    // only what it took since, and that is all a free can give back to it.
    QTest::newRow("group joined after the memory was taken")
        << qint64(64 * 1024) << group(200, 20, 0) << qint64(300) << qint64(20);
    QTest::newRow("group that holds what is freed")
        << qint64(64 * 1024) << group(1024, 600, 0) << qint64(300) << qint64(300);
    // The file cache is counted as room already: it is not given back twice.
    QTest::newRow("group whose usage is mostly file cache")
        << qint64(64 * 1024) << group(1024, 600, 500) << qint64(300) << qint64(100);
    // Where the system's figure is the least, a free gives it all back,
    // until the group's room is reached.
    QTest::newRow("system's figure the least") << qint64(100) << group(1024, 20, 0) << qint64(300) << qint64(300);
    QTest::newRow("system's figure the least, then the group's")
        << qint64(100) << group(500, 20, 0) << qint64(900) << qint64(400);
    QTest::newRow("no memory limit") << qint64(100) << QList<QByteArray> {} << qint64(300) << qint64(300);
    QTest::newRow("nothing freed") << qint64(64 * 1024) << group(1024, 600, 0) << qint64(0) << qint64(0);
}

// What a free by the process adds to the room it is weighed against: under a
// memory cgroup's limit, no more than the group holds beyond its file cache.
void TestMemoryGuard::roomGivenBackByAFree()
{
    QFETCH(qint64, systemMb);
    QFETCH(QList<QByteArray>, files);
    QFETCH(qint64, freedMb);
    QFETCH(qint64, givenBackMb);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray const self = "9:name=systemd:/\n4:memory:/jobs/one\n0::/\n";
    QVERIFY(writeCgroupTree(dir, self, other_mounts + v1_mount, files));
    MemoryGuard::setAvailableBytesForTesting(systemMb * mib);
    MemoryGuard::setCgroupFilesForTesting(dir.filePath(QStringLiteral("self-cgroup")),
                                          dir.filePath(QStringLiteral("mountinfo")));

    std::int64_t const available = MemoryGuard::availableBytes();
    QVERIFY(available >= 0 && available <= systemMb * mib);
    QCOMPARE(qint64(MemoryGuard::roomGivenBackBy(freedMb * mib)), givenBackMb * mib);

    // Back to the process's own groups, which no made-up file changes.
    MemoryGuard::setCgroupFilesForTesting({}, {});
    MemoryGuard::setAvailableBytesForTesting(-1);
    QVERIFY(MemoryGuard::roomGivenBackBy(freedMb * mib) <= freedMb * mib);
}

void TestMemoryGuard::processLimits_data()
{
    QTest::addColumn<int>("resource");
    QTest::newRow("address space (ulimit -v)") << int(RLIMIT_AS);
    QTest::newRow("data segments") << int(RLIMIT_DATA);
}

void TestMemoryGuard::processLimits()
{
    QFETCH(int, resource);
    if (!AddressSpaceLimit::supported())
        QSKIP("the sanitizers cannot run under a memory limit");
    // A limit of what the process uses now plus 300 MiB leaves about that.
    rlimit old {};
    QCOMPARE(getrlimit(resource, &old), 0);
    QFile status(QStringLiteral("/proc/self/status"));
    QVERIFY(status.open(QIODevice::ReadOnly));
    QByteArray const key = resource == RLIMIT_AS ? "VmSize:" : "VmData:";
    std::int64_t used = -1;
    for (QByteArray const& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            used = line.mid(key.size()).trimmed().split(' ').front().toLongLong() * 1024;
    }
    QVERIFY(used > 0);
    rlimit lowered = old;
    lowered.rlim_cur = rlim_t(used + 300 * mib);
    QCOMPARE(setrlimit(resource, &lowered), 0);
    std::int64_t const room = MemoryGuard::processLimitRoomBytes();
    std::int64_t const available = MemoryGuard::availableBytes();
    QCOMPARE(setrlimit(resource, &old), 0);

    QVERIFY2(room > 250 * mib && room <= 300 * mib, qPrintable(QString::number(room)));
    QVERIFY2(available >= 0 && available <= room + mib, qPrintable(QString::number(available)));
    QVERIFY(!MemoryGuard::fits(400 * mib, available));
    QVERIFY(MemoryGuard::fits(100 * mib, available));
}

void TestMemoryGuard::leastOfTheLimitsCounts()
{
    // What the machine has free bounds the figure, and the figure a test
    // sets stands in for all of them.
    std::int64_t const system = MemoryGuard::systemAvailableBytes();
    QVERIFY(system > 0);
    std::int64_t const available = MemoryGuard::availableBytes();
    QVERIFY(available > 0);
    QVERIFY(available <= system + 64 * mib);
    MemoryGuard::setAvailableBytesForTesting(123 * mib);
    QCOMPARE(qint64(MemoryGuard::availableBytes()), qint64(123 * mib));
    MemoryGuard::setAvailableBytesForTesting(-1);
    QVERIFY(MemoryGuard::availableBytes() != 123 * mib);
}

void TestMemoryGuard::fitsKeepsAMargin_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("available");
    QTest::addColumn<bool>("fits");
    QTest::newRow("nothing can tell") << qint64(100 * gib) << qint64(-1) << true;
    QTest::newRow("a small step in a little more than its room") << qint64(1000) << qint64(24 * mib) << true;
    QTest::newRow("a small step up to its own size") << qint64(mib - 1) << qint64(mib - 1) << true;
    QTest::newRow("a small step past the room") << qint64(mib - 1) << qint64(mib - 2) << false;
    QTest::newRow("a large step keeps room for the window") << qint64(8 * mib) << qint64(24 * mib) << false;
    QTest::newRow("a large step with its margin") << qint64(8 * mib) << qint64(43 * mib) << true;
    QTest::newRow("a quarter more than a very large step") << qint64(gib) << qint64(gib + 250 * mib) << false;
    QTest::newRow("a very large step with its quarter") << qint64(gib) << qint64(gib + 300 * mib) << true;
}

void TestMemoryGuard::fitsKeepsAMargin()
{
    QFETCH(qint64, bytes);
    QFETCH(qint64, available);
    QFETCH(bool, fits);
    QCOMPARE(MemoryGuard::fits(bytes, available), fits);
}

void TestMemoryGuard::marginTellsWhatFits_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("needed");
    QTest::newRow("nothing") << qint64(0) << qint64(0);
    QTest::newRow("a small step alone") << qint64(mib - 1) << qint64(mib - 1);
    QTest::newRow("a large step with room for the window") << qint64(8 * mib) << qint64(42 * mib);
    QTest::newRow("a very large step with its quarter") << qint64(gib) << qint64(gib + 288 * mib);
    QTest::newRow("half of what can be told") << std::numeric_limits<qint64>::max()
            / 2 << std::numeric_limits<qint64>::max() / 2 + std::numeric_limits<qint64>::max() / 8 + 32 * mib;
    // The figure stops at the largest there is rather than wrapping round.
    QTest::newRow("more than can be told")
        << std::numeric_limits<qint64>::max() - 1 << std::numeric_limits<qint64>::max();
}

// What a refusal tells the user a step needs is the least room in which the
// step fits.
void TestMemoryGuard::marginTellsWhatFits()
{
    QFETCH(qint64, bytes);
    QFETCH(qint64, needed);
    QCOMPARE(MemoryGuard::withMargin(bytes), needed);
    if (needed == std::numeric_limits<qint64>::max())
        return;
    QVERIFY(MemoryGuard::fits(bytes, needed));
    if (needed > 0)
        QVERIFY(!MemoryGuard::fits(bytes, needed - 1));
}

// Two steps at once: each that grows holds a claim, and the room the others
// see is the room less what it still expects; a step weighs its whole total
// against the room less the others' claims, never its own.
void TestMemoryGuard::claimsShareTheRoom()
{
    MemoryGuard::setAvailableBytesForTesting(gib);
    QCOMPARE(MemoryGuard::claimCount(), 0);
    {
        MemoryGuard::Claim load(600 * mib);
        QCOMPARE(MemoryGuard::claimCount(), 1);
        QCOMPARE(qint64(MemoryGuard::claimedBytes()), qint64(600 * mib));
        // Its own claim is its room, not taken from it.
        QCOMPARE(qint64(load.availableBytes()), qint64(gib));
        QVERIFY(load.fits(600 * mib));
        // A step without a claim sees the room less the load's.
        QCOMPARE(qint64(MemoryGuard::availableBytes()), qint64(gib - 600 * mib));

        MemoryGuard::Claim find;
        QCOMPARE(qint64(find.availableBytes()), qint64(gib - 600 * mib));
        // 300 MiB with its margin needs more than the 424 MiB left; 300 alone
        // would fit.
        QVERIFY(!find.fits(340 * mib, 0));
        QVERIFY(find.fits(300 * mib, 0));
        // The load now weighs against the room less the find's claim.
        QCOMPARE(qint64(load.availableBytes()), qint64(gib - 300 * mib));
        QVERIFY(!load.fits(600 * mib));

        // Half the load read: what it holds is gone from the room the
        // system shows, what is left to come is still claimed.
        load.update(600 * mib, 300 * mib);
        QCOMPARE(qint64(load.remainingBytes()), qint64(300 * mib));
        QCOMPARE(qint64(MemoryGuard::claimedBytes()), qint64(600 * mib));
        QCOMPARE(qint64(MemoryGuard::availableBytes()), qint64(gib - 900 * mib));
        QCOMPARE(qint64(find.availableBytes()), qint64(gib - 600 * mib));
        QCOMPARE(qint64(load.availableBytes()), qint64(gib - 300 * mib));
    }
    // Ended, both give their claims back.
    QCOMPARE(MemoryGuard::claimCount(), 0);
    QCOMPARE(qint64(MemoryGuard::claimedBytes()), qint64(0));
    QCOMPARE(qint64(MemoryGuard::availableBytes()), qint64(gib));
}

// A step that measured its room before another began sees that one's claim
// when it next weighs, rather than the room it measured alone.
void TestMemoryGuard::claimWeighsAgainstStepsBegunLater()
{
    MemoryGuard::setAvailableBytesForTesting(2 * gib);
    MemoryGuard::Claim first;
    QVERIFY(first.fits(gib, 0));
    QVERIFY(first.fits(gib, 400 * mib));
    {
        MemoryGuard::Claim second(900 * mib);
        // The second's room: what the system shows (less the first's 400
        // MiB held) less the first's rest.
        QCOMPARE(qint64(second.availableBytes()), qint64(2 * gib - 400 * mib - (gib - 400 * mib)));
        QVERIFY(!second.fits(900 * mib));
        QVERIFY(!first.fits(gib, 500 * mib));
        second.update(0, 0);
        QVERIFY(first.fits(gib, 500 * mib));
    }
    QCOMPARE(qint64(first.availableBytes()), qint64(2 * gib));
    // The system's own figure is taken from in the same way.
    MemoryGuard::setAvailableBytesForTesting(-1);
    QVERIFY(MemoryGuard::availableBytes() > 0);
    MemoryGuard::Claim beyondAll(std::int64_t(1) << 60);
    QCOMPARE(qint64(MemoryGuard::availableBytes()), qint64(0));
}

// What another step took after this one measured the room is taken from it,
// even once that step has ended (its table stays): the measure could not see
// it.
void TestMemoryGuard::claimCountsWhatOthersTookMeanwhile()
{
    MemoryGuard::setAvailableBytesForTesting(gib);
    MemoryGuard::Claim sort;
    QCOMPARE(qint64(sort.availableBytes()), qint64(gib));
    {
        MemoryGuard::Claim load(300 * mib);
        QCOMPARE(qint64(sort.availableBytes()), qint64(gib - 300 * mib));
        load.update(300 * mib, 200 * mib);
        QCOMPARE(qint64(sort.availableBytes()), qint64(gib - 300 * mib));
        load.update(250 * mib, 250 * mib);
        QCOMPARE(qint64(sort.availableBytes()), qint64(gib - 250 * mib));
    }
    QCOMPARE(qint64(sort.availableBytes()), qint64(gib - 250 * mib));
    // A step that gives back what it held gives the room back too.
    {
        MemoryGuard::Claim refused(400 * mib);
        refused.update(400 * mib, 100 * mib);
        QCOMPARE(qint64(sort.availableBytes()), qint64(gib - 650 * mib));
        refused.update(0, 0);
        QCOMPARE(qint64(sort.availableBytes()), qint64(gib - 250 * mib));
    }
}

// Claims made, updated and ended on many threads at once add up to nothing
// once all have ended.
void TestMemoryGuard::claimsOnManyThreads()
{
    MemoryGuard::setAvailableBytesForTesting(gib);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            for (int round = 0; round < 2000; ++round) {
                MemoryGuard::Claim claim(mib * (t + 1));
                for (int k = 0; k < 8; ++k)
                    claim.update(mib * (t + 1 + k), mib * k);
                claim.availableBytes();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    QCOMPARE(MemoryGuard::claimCount(), 0);
    QCOMPARE(qint64(MemoryGuard::claimedBytes()), qint64(0));
    QCOMPARE(qint64(MemoryGuard::availableBytes()), qint64(gib));
}

QTEST_GUILESS_MAIN(TestMemoryGuard)
#include "tst_memoryguard.moc"
