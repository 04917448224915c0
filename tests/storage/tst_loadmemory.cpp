#include <algorithm>
#include <cstdint>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QTemporaryDir>
#include <QtCore/QWaitCondition>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "addresslimit.h"
#include "backgrounddisposal.h"
#include "cellrow.h"
#include "editabledatacontainer.h"
#include "hiddenrowsfile.h"
#include "memoryguard.h"
#include "readonlydatacontainer.h"
#include "rowarena.h"
#include "rowsample.h"
#include "storagetestutil.h"
#include "tabledata.h"

// Loads weighed against the memory the program can be given: a load that
// cannot fit is refused before anything of the table goes, judged by a sample
// of the whole file; one that grows past the room as it reads, or that the
// system refuses memory, ends as a failed load with its rows freed on the
// loader's thread, never by ending the process.
class TestLoadMemory : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void refusedBeforeLoading_data();
    void refusedBeforeLoading();
    void refusalKeepsTheTable_data();
    void refusalKeepsTheTable();
    void fileReadAgainWeighsTheRowsItMade_data();
    void fileReadAgainWeighsTheRowsItMade();
    void reloadCountsWhatItsGroupGetsBack_data();
    void reloadCountsWhatItsGroupGetsBack();
    void allocationFailureEndsTheLoad_data();
    void allocationFailureEndsTheLoad();
    void weighedByTheWholeFile_data();
    void weighedByTheWholeFile();
    void growthPastTheRoomEndsTheLoad_data();
    void growthPastTheRoomEndsTheLoad();
    void readOnlyTableStaysWhenEditableGrowsPastTheRoom_data();
    void readOnlyTableStaysWhenEditableGrowsPastTheRoom();
    void refusalSaysMoreThanIsAvailable_data();
    void estimateIsNearWhatTheRowsHold_data();
    void estimateIsNearWhatTheRowsHold();
    void refusalSaysMoreThanIsAvailable();
    void secondLoadCountsTheFirst_data();
    void secondLoadCountsTheFirst();
    void loadCountsAStepBegunMeanwhile();
    void findBesideALoad();
    void readOnlyIndexIsWeighed_data();
    void readOnlyIndexIsWeighed();
    void noRoomForALoadThread();

private:
    static constexpr std::int64_t kMb = 1024 * 1024;

    // A file of about `bytes` bytes, one line of four fields repeated.
    static bool writeRepeatedRows(QString const& path, qint64 bytes);
    static void load(TableData& table, QString const& path, bool threaded, TableData::DataContainerType type);
    // Appends `line` to file, again and again, until at least `bytes` are
    // written; the number of lines written.
    static qint64 appendLines(QFile& file, QByteArray const& line, qint64 bytes);
    // A table whose load is watched: its end signals, and the bytes that the
    // row arenas map before the load and when the table announces that its
    // load failed.
    struct WatchedLoad {
        WatchedLoad();
        WatchedLoad(WatchedLoad const&) = delete;
        WatchedLoad& operator=(WatchedLoad const&) = delete;
        TableData table;
        QSignalSpy finished {&table, &TableData::loadFinishedSignal};
        QSignalSpy failed {&table, &TableData::loadFailedSignal};
        std::size_t arenasBefore = 0;
        std::size_t mappedAtFailure = 0;
    };

    // What a load of m_file claims as it begins, editable.
    std::int64_t fileClaim() const;

    QTemporaryDir m_dir;
    // 128 MiB in two million rows: editable it takes about 190 MiB,
    // read-only about 30.
    QString m_file;
};

std::int64_t TestLoadMemory::fileClaim() const
{
    return EditableDataContainer::estimatedShownLoadBytes(QFileInfo(m_file).size(), RowSample::of(m_file).rows());
}

bool TestLoadMemory::writeRepeatedRows(QString const& path, qint64 bytes)
{
    QByteArray const row("12345,some text in a cell,678.90,\"a quoted cell, with a comma\"\n");
    QByteArray block;
    while (block.size() < kMb)
        block += row;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (qint64 written = 0; written < bytes; written += block.size()) {
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}

void TestLoadMemory::load(TableData& table, QString const& path, bool threaded, TableData::DataContainerType type)
{
    table.loadCSV(path, threaded, type, ",", ",", EncodingType::UTF_8, ParsingStandard::RFC_4180);
}

qint64 TestLoadMemory::appendLines(QFile& file, QByteArray const& line, qint64 bytes)
{
    qint64 const perBlock = std::max<qint64>(1, kMb / line.size());
    QByteArray const block = line.repeated(perBlock);
    qint64 lines = 0;
    for (qint64 written = 0; written < bytes;) {
        qint64 const count = std::min(perBlock, (bytes - written + line.size() - 1) / line.size());
        qint64 const size = count * line.size();
        if (file.write(block.constData(), size) != size)
            return -1;
        written += size;
        lines += count;
    }
    return lines;
}

TestLoadMemory::WatchedLoad::WatchedLoad()
{
    BackgroundDisposal::waitUntilDone();
    arenasBefore = RowArena::mappedBytesOfAll();
    QObject::connect(&table, &TableData::loadFailedSignal, &table,
                     [this] { mappedAtFailure = RowArena::mappedBytesOfAll(); });
}

void TestLoadMemory::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_file = m_dir.filePath(QStringLiteral("rows.csv"));
    QVERIFY(writeRepeatedRows(m_file, 128 * kMb));
}

void TestLoadMemory::cleanup()
{
    MemoryGuard::setAvailableBytesForTesting(-1);
    MemoryGuard::setCgroupFilesForTesting({}, {});
}

void TestLoadMemory::refusedBeforeLoading_data()
{
    QTest::addColumn<bool>("threaded");
    QTest::addColumn<qint64>("availableMb");
    QTest::addColumn<QString>("advice");
    QTest::newRow("direct, read-only fits") << false << qint64(100)
                                            << "It can be opened read-only, which keeps only an index of the file in "
                                               "memory.";
    QTest::newRow("threaded, nothing fits") << true << qint64(16) << "It does not fit read-only either.";
}

// A fresh table refused stands for the file it did not read: empty, not
// complete (so not saved over the file), the reason said.
void TestLoadMemory::refusedBeforeLoading()
{
    QFETCH(bool, threaded);
    QFETCH(qint64, availableMb);
    QFETCH(QString, advice);
    MemoryGuard::setAvailableBytesForTesting(availableMb * kMb);

    TableData table;
    QSignalSpy finished(&table, &TableData::loadFinishedSignal);
    QSignalSpy failed(&table, &TableData::loadFailedSignal);
    QSignalSpy started(&table, &TableData::startProgressUpdateSignal);
    load(table, m_file, threaded, TableData::DataContainerType::EDITABLE);

    // Refused at once, on either path: no load thread was started.
    QVERIFY(!table.isLoading());
    QCOMPARE(failed.count(), 1);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(started.count(), 0);
    QVERIFY(!table.isLoadComplete());
    QString const reason = table.getLastLoadError();
    QVERIFY2(reason.startsWith(QStringLiteral("The file needs about ")), qPrintable(reason));
    QVERIFY2(reason.contains(QStringLiteral("(%1 MB are available)").arg(availableMb)), qPrintable(reason));
    QVERIFY2(reason.endsWith(advice), qPrintable(reason));
    QCOMPARE(table.numRawRows(true), 0);
    QCOMPARE(table.getDataContainer()->numRows(), 0);
    QCOMPARE(table.getFilepath(), m_file);
    QVERIFY(!table.saveCSV(false, false));
}

void TestLoadMemory::refusalKeepsTheTable_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("editable table reloaded") << false;
    QTest::newRow("read-only table made editable") << true;
}

// A table that holds a file, weighed before anything of it goes, is kept
// whole when the load cannot fit: its cells, its edits, its mode.
void TestLoadMemory::refusalKeepsTheTable()
{
    QFETCH(bool, readOnly);
    TableData table;
    auto const type = readOnly ? TableData::DataContainerType::READ_ONLY : TableData::DataContainerType::EDITABLE;
    load(table, m_file, false, type);
    QVERIFY(table.isLoadComplete());
    int const rows = table.numRawRows(true);
    QVERIFY(rows > 1000000);
    if (!readOnly)
        QVERIFY(table.setValueRaw(1, 1, QStringLiteral("unsaved"), true));
    QString const second = table.getValueRaw(1, 1).toString();
    QString const last = table.getValueRaw(rows - 1, 3).toString();
    QCOMPARE(last, QStringLiteral("a quoted cell, with a comma"));

    MemoryGuard::setAvailableBytesForTesting(16 * kMb);
    QSignalSpy refused(&table, &TableData::loadRefusedSignal);
    QSignalSpy failed(&table, &TableData::loadFailedSignal);
    QSignalSpy finished(&table, &TableData::loadFinishedSignal);
    if (readOnly)
        table.setDataContainerType(TableData::DataContainerType::EDITABLE);
    else
        QVERIFY(table.refuseLoadThatCannotFit(m_file, TableData::DataContainerType::EDITABLE));

    QCOMPARE(refused.count(), 1);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(finished.count(), 0);
    QVERIFY(!table.isLoading());
    QVERIFY(table.getLastLoadError().startsWith(QStringLiteral("The file needs about ")));
    // A read-only table is not advised to be opened read-only.
    QCOMPARE(table.getLastLoadError().contains(QStringLiteral("read-only")), !readOnly);
    QVERIFY(table.isLoadComplete());
    QCOMPARE(table.isReadOnly(), readOnly);
    QCOMPARE(table.numRawRows(true), rows);
    QCOMPARE(table.getValueRaw(1, 1).toString(), second);
    QCOMPARE(table.getValueRaw(rows - 1, 3).toString(), last);
    if (!readOnly)
        QCOMPARE(second, QStringLiteral("unsaved"));
}

void TestLoadMemory::fileReadAgainWeighsTheRowsItMade_data()
{
    QTest::addColumn<bool>("rewritten");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<bool>("refused");
    QTest::newRow("file as read") << false << QStringLiteral(",") << false;
    QTest::newRow("other delimiter") << false << QStringLiteral(";") << true;
    QTest::newRow("file rewritten since") << true << QStringLiteral(",") << true;
}

// A table read again from its file, unchanged and read the same way, makes
// the rows it holds: what it adds beyond the rows it frees is its reading
// room alone, with no guess of a sample beside it. A file changed since, or
// read another way, is weighed by its sample.
void TestLoadMemory::fileReadAgainWeighsTheRowsItMade()
{
    QFETCH(bool, rewritten);
    QFETCH(QString, delimiter);
    QFETCH(bool, refused);
    TableData table;
    load(table, m_file, false, TableData::DataContainerType::EDITABLE);
    QVERIFY(table.isLoadComplete());
    int const rows = table.numRawRows(true);
    QVERIFY(table.setValueRaw(1, 1, QStringLiteral("an edit, which the file does not hold"), true));
    QString const path = m_dir.filePath(QStringLiteral("read-again.csv"));
    if (rewritten) {
        // The same rows under a new name: another file at the table's path.
        QFile::remove(path);
        QVERIFY(QFile::copy(m_file, path));
        QVERIFY(QFile::remove(m_file));
        QVERIFY(QFile::rename(path, m_file));
    }
    qint64 const size = QFileInfo(m_file).size();
    MemoryGuard::setAvailableBytesForTesting(
        MemoryGuard::withMargin(EditableDataContainer::weighedLoadBytes(0, 0, size)));
    AbstractDataContainer::ReadSettings const settings {delimiter, EncodingType::UTF_8, ParsingStandard::RFC_4180};
    QSignalSpy refusals(&table, &TableData::loadRefusedSignal);
    QCOMPARE(table.refuseLoadThatCannotFit(m_file, TableData::DataContainerType::EDITABLE, &settings), refused);
    QCOMPARE(refusals.count(), refused ? 1 : 0);
    // Weighed only: the table is as it was.
    QCOMPARE(table.numRawRows(true), rows);
    QCOMPARE(table.getValueRaw(1, 1).toString(), QStringLiteral("an edit, which the file does not hold"));
}

void TestLoadMemory::reloadCountsWhatItsGroupGetsBack_data()
{
    QTest::addColumn<bool>("joinedAfterTheLoad");
    QTest::addColumn<bool>("refused");
    QTest::newRow("in the group since before the load") << false << false;
    QTest::newRow("moved into the group after the load") << true << true;
}

// A reload frees the table's rows before it reads, but under a memory
// cgroup's limit their free gives back no more than the group holds: a
// process moved into a group after its load keeps those rows charged to the
// group it came from. The reload then weighs what it reads in full, and is
// refused with the table kept, rather than let go to have the process ended
// by the kernel.
void TestLoadMemory::reloadCountsWhatItsGroupGetsBack()
{
    QFETCH(bool, joinedAfterTheLoad);
    QFETCH(bool, refused);
    TableData table;
    load(table, m_file, false, TableData::DataContainerType::EDITABLE);
    QVERIFY(table.isLoadComplete());
    int const rows = table.numRawRows(true);
    QVERIFY(table.setValueRaw(1, 1, QStringLiteral("unsaved"), true));
    auto const* editable = dynamic_cast<EditableDataContainer const*>(table.getDataContainer());
    QVERIFY(editable);
    std::int64_t const tableBytes = editable->replaceableBytes();
    QVERIFY(tableBytes > 100 * kMb);

    // A group with the room that a reload giving its rows' room back needs,
    // and a little more. Its usage holds the table only when the process
    // was in it as the table was read.
    std::int64_t const room =
        MemoryGuard::withMargin(EditableDataContainer::weighedLoadBytes(0, 0, QFileInfo(m_file).size())) + 8 * kMb;
    std::int64_t const usage = 16 * kMb + (joinedAfterTheLoad ? 0 : tableBytes);
    QTemporaryDir groups;
    QVERIFY(groups.isValid());
    auto const write = [&groups](QString const& name, QByteArray const& text) {
        QString const path = groups.filePath(name);
        QFile file(path);
        return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly)
            && file.write(text) == text.size();
    };
    QVERIFY(write(QStringLiteral("memory/app/memory.limit_in_bytes"), QByteArray::number(qint64(usage + room))));
    QVERIFY(write(QStringLiteral("memory/app/memory.usage_in_bytes"), QByteArray::number(qint64(usage))));
    QVERIFY(write(QStringLiteral("memory/app/memory.stat"), "total_inactive_file 0\ntotal_active_file 0\n"));
    QVERIFY(write(QStringLiteral("self-cgroup"), "4:memory:/app\n0::/\n"));
    QVERIFY(write(QStringLiteral("mountinfo"),
                  "36 32 0:33 / " + groups.filePath(QStringLiteral("memory")).toUtf8()
                      + " rw,relatime - cgroup cgroup rw,memory\n"));
    // The machine has plenty: the group's limit is what counts.
    MemoryGuard::setAvailableBytesForTesting(std::int64_t(64) << 30);
    MemoryGuard::setCgroupFilesForTesting(groups.filePath(QStringLiteral("self-cgroup")),
                                          groups.filePath(QStringLiteral("mountinfo")));
    QVERIFY(MemoryGuard::availableBytes() <= room);

    AbstractDataContainer::ReadSettings const settings {QStringLiteral(","), EncodingType::UTF_8,
                                                        ParsingStandard::RFC_4180};
    QSignalSpy refusals(&table, &TableData::loadRefusedSignal);
    QSignalSpy failures(&table, &TableData::loadFailedSignal);
    QCOMPARE(table.refuseLoadThatCannotFit(m_file, TableData::DataContainerType::EDITABLE, &settings), refused);
    QCOMPARE(refusals.count(), refused ? 1 : 0);
    QCOMPARE(failures.count(), 0);
    if (refused)
        QVERIFY2(table.getLastLoadError().startsWith(QStringLiteral("The file needs about ")),
                 qPrintable(table.getLastLoadError()));
    // Weighed only, or refused: the table and its edit are as they were.
    QVERIFY(table.isLoadComplete());
    QCOMPARE(table.numRawRows(true), rows);
    QCOMPARE(table.getValueRaw(1, 1).toString(), QStringLiteral("unsaved"));
}

void TestLoadMemory::allocationFailureEndsTheLoad_data()
{
    QTest::addColumn<bool>("threaded");
    QTest::addColumn<TableData::DataContainerType>("type");
    QTest::addColumn<bool>("loads");
    QTest::newRow("editable, on its own thread") << true << TableData::DataContainerType::EDITABLE << false;
    QTest::newRow("editable, on the calling thread") << false << TableData::DataContainerType::EDITABLE << false;
    // What the refusal offers: the index of the same file fits.
    QTest::newRow("read-only, on its own thread") << true << TableData::DataContainerType::READ_ONLY << true;
}

// Past the weighing (told of memory without end), a load meets an
// address-space limit below what the file's rows take.
void TestLoadMemory::allocationFailureEndsTheLoad()
{
    QFETCH(bool, threaded);
    QFETCH(TableData::DataContainerType, type);
    QFETCH(bool, loads);
    if (!AddressSpaceLimit::supported())
        QSKIP("the sanitizers cannot run under an address-space limit");
    MemoryGuard::setAvailableBytesForTesting(std::int64_t(1) << 50);
    WatchedLoad watched;
    TableData& table = watched.table;
    {
        AddressSpaceLimit limit(64 * kMb);
        QVERIFY(limit.active());
        // What the table lets go of goes to the disposal thread, held here:
        // only what the loader freed itself is freed before the failure is
        // announced.
        StorageTest::DisposalHold gate;
        load(table, m_file, threaded, type);
        if (threaded)
            QTRY_VERIFY_WITH_TIMEOUT(!table.isLoading(), 30000);
    }

    QCOMPARE(watched.finished.count(), loads ? 1 : 0);
    QCOMPARE(watched.failed.count(), loads ? 0 : 1);
    QCOMPARE(table.isLoadComplete(), loads);
    if (loads) {
        QVERIFY(table.numRawRows(true) > 1000000);
        return;
    }
    QString const reason = table.getLastLoadError();
    QVERIFY2(reason.startsWith(QStringLiteral("The memory ran out while the file was read in edit mode.")),
             qPrintable(reason));
    QCOMPARE(table.numRawRows(true), 0);
    QCOMPARE(table.getDataContainer()->numRows(), 0);
    // What the load had read was freed on its thread before the owner heard
    // of the failure: its arena's blocks were gone by then.
    QCOMPARE(watched.mappedAtFailure, watched.arenasBefore);
    BackgroundDisposal::waitUntilDone();
    QCOMPARE(RowArena::mappedBytesOfAll(), watched.arenasBefore);
}

void TestLoadMemory::weighedByTheWholeFile_data()
{
    QTest::addColumn<QByteArray>("headLine");
    QTest::addColumn<qint64>("headBytes");
    QTest::addColumn<QByteArray>("restLine");
    QTest::addColumn<qint64>("restBytes");
    QTest::addColumn<qint64>("availableMb");
    QTest::addColumn<bool>("loads");
    QByteArray const longLine = QByteArray(999, 'x') + '\n';
    // 17 MB in 8.4 million rows, about 250 MB edited: a head of long lines
    // does not make it a file of few rows.
    QTest::newRow("long lines first, beyond the room")
        << longLine << qint64(512 * 1024) << QByteArray("a\n") << qint64(16 * kMb) << qint64(128) << false;
    // 17 MB in 150,000 rows, about 21 MB edited: a head of short lines does
    // not make it a file of millions.
    QTest::newRow("short lines first, within the room")
        << QByteArray("a,b\n") << qint64(512 * 1024) << longLine << qint64(16 * kMb) << qint64(96) << true;
    // Short lines throughout, about 250 MB edited: every row counts, each
    // with its bytes beyond the file's, and the rows of the whole file.
    QTest::newRow("short lines, beyond the room")
        << QByteArray("a\n") << qint64(8 * kMb) << QByteArray("a\n") << qint64(8 * kMb) << qint64(200) << false;
    QTest::newRow("short lines, within the room")
        << QByteArray("a\n") << qint64(8 * kMb) << QByteArray("a\n") << qint64(8 * kMb) << qint64(400) << true;
}

// The weighing before a load judges the file by more than its head: one that
// plainly cannot fit is not begun (refused at once, no load thread started),
// and one that fits loads whole in the same room.
void TestLoadMemory::weighedByTheWholeFile()
{
    QFETCH(QByteArray, headLine);
    QFETCH(qint64, headBytes);
    QFETCH(QByteArray, restLine);
    QFETCH(qint64, restBytes);
    QFETCH(qint64, availableMb);
    QFETCH(bool, loads);
    QString const path = m_dir.filePath(QStringLiteral("unlike.csv"));
    qint64 lines = 0;
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        qint64 const head = appendLines(file, headLine, headBytes);
        qint64 const rest = appendLines(file, restLine, restBytes);
        QVERIFY(head > 0 && rest > 0);
        lines = head + rest;
    }
    MemoryGuard::setAvailableBytesForTesting(availableMb * kMb);

    TableData table;
    QSignalSpy finished(&table, &TableData::loadFinishedSignal);
    QSignalSpy failed(&table, &TableData::loadFailedSignal);
    load(table, path, true, TableData::DataContainerType::EDITABLE);
    if (!loads) {
        QVERIFY(!table.isLoading());
        QCOMPARE(failed.count(), 1);
        QString const reason = table.getLastLoadError();
        QVERIFY2(reason.startsWith(QStringLiteral("The file needs about ")), qPrintable(reason));
        QVERIFY2(reason.contains(QStringLiteral("(%1 MB are available)").arg(availableMb)), qPrintable(reason));
        QCOMPARE(table.numRawRows(true), 0);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!table.isLoading(), 30000);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(finished.count(), 1);
    QVERIFY2(table.getLastLoadError().isEmpty(), qPrintable(table.getLastLoadError()));
    QCOMPARE(table.numRawRows(true), int(lines));
}

void TestLoadMemory::growthPastTheRoomEndsTheLoad_data()
{
    QTest::addColumn<bool>("threaded");
    QTest::newRow("on its own thread") << true;
    QTest::newRow("on the calling thread") << false;
}

// A file whose sample misses a run of a million empty lines is begun, and
// stops when what it reads cannot fit in the room it had when it began: it
// ends as refused, its rows freed on the loader's thread before the owner
// hears of it, nothing of a table left.
void TestLoadMemory::growthPastTheRoomEndsTheLoad()
{
    QFETCH(bool, threaded);
    QString const path = m_dir.filePath(QStringLiteral("dense.csv"));
    qint64 lines = 0;
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        lines = appendLines(file, QByteArray(999, 'x') + '\n', 32 * kMb);
        QVERIFY(lines > 0);
    }
    // The empty lines go over long ones between two of the places sampled.
    RowSample const sparse = RowSample::of(path);
    qint64 const dense = kMb;
    qint64 at = -1;
    auto const& windows = sparse.windows();
    for (std::size_t k = 0; k + 1 < windows.size() && at < 0; ++k) {
        qint64 const from = windows[k].offset + windows[k].bytes + 4096;
        if (from + dense + 4096 <= windows[k + 1].offset)
            at = from;
    }
    QVERIFY(at > 0);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(at));
        QCOMPARE(file.write(QByteArray(dense, '\n')), dense);
    }
    RowSample const missed = RowSample::of(path);
    QCOMPARE(missed.fileSize(), sparse.fileSize());
    QVERIFY2(missed.rows() < 2 * lines, qPrintable(QString::number(missed.rows())));
    // Room for the rows the sample tells of, not for a million more.
    qint64 const availableMb = 80;
    MemoryGuard::setAvailableBytesForTesting(availableMb * kMb);
    QVERIFY(TableData::memoryRefusal(path, TableData::DataContainerType::EDITABLE).isEmpty());

    WatchedLoad watched;
    TableData& table = watched.table;
    {
        StorageTest::DisposalHold gate;
        load(table, path, threaded, TableData::DataContainerType::EDITABLE);
        QTRY_VERIFY_WITH_TIMEOUT(!table.isLoading(), 30000);
    }

    QCOMPARE(watched.finished.count(), 0);
    QCOMPARE(watched.failed.count(), 1);
    QVERIFY(!table.isLoadComplete());
    QString const reason = table.getLastLoadError();
    QVERIFY2(reason.startsWith(QStringLiteral("The file needs about ")), qPrintable(reason));
    QVERIFY2(reason.contains(QStringLiteral("(%1 MB are available)").arg(availableMb)), qPrintable(reason));
    QVERIFY2(reason.endsWith(QStringLiteral("It can be opened read-only, which keeps only an index of the file in "
                                            "memory.")),
             qPrintable(reason));
    // What the whole table would need, not what the part read held when the
    // load stopped: at least the file's bytes and what its rows cost shown.
    qint64 const rows = lines - dense / 1000 + dense;
    qint64 const needsMb = reason.section(QLatin1Char(' '), 4, 4).toLongLong();
    QVERIFY2(needsMb * kMb >= sparse.fileSize() + rows * EditableDataContainer::kShownRowBytes, qPrintable(reason));
    QCOMPARE(table.numRawRows(true), 0);
    QCOMPARE(table.getDataContainer()->numRows(), 0);
    QCOMPARE(table.getFilepath(), path);
    QVERIFY(!table.saveCSV(false, false));
    QCOMPARE(watched.mappedAtFailure, watched.arenasBefore);
}

void TestLoadMemory::readOnlyTableStaysWhenEditableGrowsPastTheRoom_data()
{
    QTest::addColumn<bool>("threaded");
    QTest::newRow("on its own thread") << true;
    QTest::newRow("on the calling thread") << false;
}

// A read-only table made editable, whose file the sample tells to fit and
// which grows past the room as it is read: the switch ends as refused, the
// rows read freed, and the table is the read-only one it was, whole and
// usable; the reason does not advise opening the file read-only.
void TestLoadMemory::readOnlyTableStaysWhenEditableGrowsPastTheRoom()
{
    QFETCH(bool, threaded);
    QString const path = m_dir.filePath(QStringLiteral("dense-read-only.csv"));
    qint64 const lines = HiddenRowsFile::write(path, 32 * kMb, kMb);
    QVERIFY(lines > 1'000'000);
    TableData table;
    load(table, path, threaded, TableData::DataContainerType::READ_ONLY);
    QTRY_VERIFY_WITH_TIMEOUT(!table.isLoading(), 30000);
    QVERIFY(table.isLoadComplete());
    QVERIFY(table.isReadOnly());
    int const rows = table.numRawRows(true);
    QCOMPARE(qint64(rows), lines);
    QString const first = table.getValueRaw(0, 0).toString();
    QString const last = table.getValueRaw(rows - 1, 0).toString();
    QCOMPARE(first, QString(999, QLatin1Char('x')));

    MemoryGuard::setAvailableBytesForTesting(80 * kMb);
    QVERIFY(TableData::memoryRefusal(path, TableData::DataContainerType::EDITABLE).isEmpty());
    BackgroundDisposal::waitUntilDone();
    std::size_t const arenasBefore = RowArena::mappedBytesOfAll();
    std::size_t mappedAtRefusal = 0;
    QSignalSpy refused(&table, &TableData::loadRefusedSignal);
    QSignalSpy failed(&table, &TableData::loadFailedSignal);
    connect(&table, &TableData::loadRefusedSignal, this, [&] { mappedAtRefusal = RowArena::mappedBytesOfAll(); });
    load(table, path, threaded, TableData::DataContainerType::EDITABLE);
    QTRY_VERIFY_WITH_TIMEOUT(!table.isLoading() && refused.count() + failed.count() > 0, 30000);

    QCOMPARE(failed.count(), 0);
    QCOMPARE(refused.count(), 1);
    QString const reason = table.getLastLoadError();
    QVERIFY2(reason.startsWith(QStringLiteral("The file needs about ")), qPrintable(reason));
    QVERIFY2(!reason.contains(QStringLiteral("read-only")), qPrintable(reason));
    QVERIFY(table.isReadOnly());
    QVERIFY(table.isLoadComplete());
    QCOMPARE(table.numRawRows(true), rows);
    QCOMPARE(table.getValueRaw(0, 0).toString(), first);
    QCOMPARE(table.getValueRaw(rows - 1, 0).toString(), last);
    QCOMPARE(table.getFilepath(), path);
    // The rows the editable load had read are gone before the user hears.
    QVERIFY2(mappedAtRefusal <= arenasBefore,
             qPrintable(QStringLiteral("%1 mapped, %2 before").arg(mappedAtRefusal).arg(arenasBefore)));
}

void TestLoadMemory::refusalSaysMoreThanIsAvailable_data()
{
    QTest::addColumn<bool>("stoppedAsItReads");
    QTest::newRow("refused before it begins") << false;
    QTest::newRow("stopped as it reads") << true;
}

// A refusal tells what the load needs with the room the program keeps beside
// it, so that the need reads as more than what is available even where the
// load's own bytes alone would fit; and a load stopped as it reads tells what
// the whole file would take at the cost of what it read, not the part it had
// read with the rest at the cost that a sample which missed its rows told.
void TestLoadMemory::refusalSaysMoreThanIsAvailable()
{
    QFETCH(bool, stoppedAsItReads);
    QString path = m_file;
    qint64 rows = 0;
    qint64 availableMb = 0;
    if (stoppedAsItReads) {
        // 24 MB of one-byte lines, whose sample sees long lines only: the
        // weighing before the load takes it for about 24 MB in 25,000 rows.
        path = m_dir.filePath(QStringLiteral("short lines unseen.csv"));
        rows = HiddenRowsFile::writeLongWhereSampled(path, 24 * kMb);
        QVERIFY(rows > 12'000'000);
        availableMb = 80;
        MemoryGuard::setAvailableBytesForTesting(availableMb * kMb);
        QVERIFY(TableData::memoryRefusal(path, TableData::DataContainerType::EDITABLE).isEmpty());
    } else {
        // Room for the load's bytes and part of the margin beside them.
        RowSample const sample = RowSample::of(path);
        std::int64_t const needed = EditableDataContainer::estimatedShownLoadBytes(sample.fileSize(), sample.rows());
        availableMb = (needed + needed / 8) / kMb;
        rows = sample.rows();
        MemoryGuard::setAvailableBytesForTesting(availableMb * kMb);
    }

    TableData table;
    QSignalSpy failed(&table, &TableData::loadFailedSignal);
    load(table, path, stoppedAsItReads, TableData::DataContainerType::EDITABLE);
    QTRY_VERIFY_WITH_TIMEOUT(!table.isLoading(), 30000);
    QCOMPARE(failed.count(), 1);
    QString const reason = table.getLastLoadError();
    QVERIFY2(reason.startsWith(QStringLiteral("The file needs about ")), qPrintable(reason));
    QVERIFY2(reason.contains(QStringLiteral("(%1 MB are available)").arg(availableMb)), qPrintable(reason));
    qint64 const needsMb = reason.section(QLatin1Char(' '), 4, 4).toLongLong();
    QVERIFY2(needsMb > availableMb, qPrintable(reason));
    if (stoppedAsItReads) {
        // At the least the file's bytes, and the row list's entry and what
        // each row costs shown, for every row of the file.
        std::int64_t const least =
            QFileInfo(path).size() + rows * (std::int64_t(sizeof(CellRow)) + EditableDataContainer::kShownRowBytes);
        QVERIFY2(needsMb * kMb >= least, qPrintable(reason + QStringLiteral(" (at least %1 MB)").arg(least / kMb)));
    }
}

void TestLoadMemory::estimateIsNearWhatTheRowsHold_data()
{
    QTest::addColumn<QByteArray>("line");
    // How much more than the rows hold the estimate may say, in percent.
    QTest::addColumn<int>("mostOver");
    QTest::newRow("one-byte lines") << QByteArray("a\n") << 5;
    // Told a little high: the quotes of its quoted cell are not kept.
    QTest::newRow("ten cells a row") << QByteArray(
        "12345,some text,678.90,abc,defgh,2024-01-31,x,yz,\"quoted, with a comma\",last cell\n")
                                     << 10;
}

// What the weighing before a load takes a file's rows to hold, against what
// they hold once loaded (their blocks and the row list with its room): never
// less, and not much more, or a file that fits is refused.
void TestLoadMemory::estimateIsNearWhatTheRowsHold()
{
    QFETCH(QByteArray, line);
    QFETCH(int, mostOver);
    QString const path = m_dir.filePath(QStringLiteral("estimated.csv"));
    qint64 lines = 0;
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        lines = appendLines(file, line, 30 * kMb);
        QVERIFY(lines > 0);
    }
    RowSample const sample = RowSample::of(path);
    QVERIFY2(qAbs(sample.rows() - lines) <= lines / 100, qPrintable(QString::number(sample.rows())));

    TableData table;
    load(table, path, true, TableData::DataContainerType::EDITABLE);
    QTRY_VERIFY_WITH_TIMEOUT(!table.isLoading(), 30000);
    QVERIFY(table.isLoadComplete());
    QCOMPARE(table.numRawRows(true), int(lines));
    auto* container = dynamic_cast<EditableDataContainer*>(table.getDataContainer());
    QVERIFY(container && container->rowArena());
    std::int64_t const held = std::int64_t(container->rowArena()->usedBytes())
        + std::int64_t(container->storedRows().capacity() * sizeof(CellRow));
    std::int64_t const estimate = EditableDataContainer::estimatedLoadBytes(sample.fileSize(), sample.rows());
    QString const figures = QStringLiteral("%1 rows (sampled %2) held %3, estimated %4")
                                .arg(lines)
                                .arg(sample.rows())
                                .arg(held)
                                .arg(estimate);
    QVERIFY2(estimate >= held, qPrintable(figures));
    QVERIFY2(estimate <= held + held * mostOver / 100, qPrintable(figures));
}

void TestLoadMemory::secondLoadCountsTheFirst_data()
{
    QTest::addColumn<TableData::DataContainerType>("firstType");
    QTest::newRow("editable beside editable") << TableData::DataContainerType::EDITABLE;
    QTest::newRow("editable beside read-only") << TableData::DataContainerType::READ_ONLY;
}

// Two loads at once (two files opened one after the other): each fits in the
// room alone, both together do not. The second weighs itself against the
// room less what the first claimed as it began, and is refused at once with
// the memory message; the first loads whole, and once it is done the second
// goes through.
void TestLoadMemory::secondLoadCountsTheFirst()
{
    QFETCH(TableData::DataContainerType, firstType);
    std::int64_t const second = fileClaim();
    // The read-only index of the same file, with its rows shown.
    std::int64_t const first = firstType == TableData::DataContainerType::EDITABLE
        ? second
        : ReadOnlyDataContainer::estimatedIndexBytes(QFileInfo(m_file).size())
            + RowSample::of(m_file).rows() * EditableDataContainer::kShownRowBytes;
    // Room for either with its margin, not for both.
    std::int64_t const room = second + second / 4 + 32 * kMb + first / 2;
    QVERIFY(MemoryGuard::fits(first, room) && MemoryGuard::fits(second, room));
    QVERIFY(!MemoryGuard::fits(second, room - first));
    MemoryGuard::setAvailableBytesForTesting(room);

    TableData a;
    QSignalSpy aFinished(&a, &TableData::loadFinishedSignal);
    TableData b;
    QSignalSpy bFinished(&b, &TableData::loadFinishedSignal);
    QSignalSpy bFailed(&b, &TableData::loadFailedSignal);
    load(a, m_file, true, firstType);
    QVERIFY(a.isLoading());
    QCOMPARE(MemoryGuard::claimCount(), 1);
    load(b, m_file, true, TableData::DataContainerType::EDITABLE);

    QVERIFY(!b.isLoading());
    QCOMPARE(bFailed.count(), 1);
    QCOMPARE(b.numRawRows(true), 0);
    QString const reason = b.getLastLoadError();
    QVERIFY2(reason.startsWith(QStringLiteral("The file needs about ")), qPrintable(reason));
    QVERIFY2(reason.contains(QStringLiteral("(%1 MB are available)").arg((room - first) / kMb)), qPrintable(reason));

    QTRY_VERIFY_WITH_TIMEOUT(!a.isLoading(), 30000);
    QCOMPARE(aFinished.count(), 1);
    QVERIFY(a.isLoadComplete());
    QVERIFY(a.numRawRows(true) > 1000000);
    // Shown, the first lets go of its claim.
    QCOMPARE(MemoryGuard::claimCount(), 0);
    QCOMPARE(qint64(MemoryGuard::claimedBytes()), qint64(0));

    // The program goes on: alone, the second load goes through.
    load(b, m_file, true, TableData::DataContainerType::EDITABLE);
    QTRY_VERIFY_WITH_TIMEOUT(!b.isLoading(), 30000);
    QCOMPARE(bFinished.count(), 1);
    QVERIFY(b.isLoadComplete());
    QCOMPARE(b.numRawRows(true), a.numRawRows(true));
}

// A step begun after a load measured its room (another step's claim, as a
// background job holds while it builds) is counted when the load next weighs
// itself as it reads: the load stops with the memory message, its rows freed,
// where it would have gone through alone.
void TestLoadMemory::loadCountsAStepBegunMeanwhile()
{
    std::int64_t const claim = fileClaim();
    std::int64_t const room = claim + claim / 4 + 32 * kMb + 64 * kMb;
    QVERIFY(MemoryGuard::fits(claim, room));
    MemoryGuard::setAvailableBytesForTesting(room);

    WatchedLoad watched;
    TableData& table = watched.table;
    // The loader waits at its first report of progress until the other step
    // has begun.
    QMutex progress;
    QWaitCondition progressCondition;
    table.setProgressUpdateMutex(&progress, &progressCondition);
    {
        StorageTest::DisposalHold gate;
        progress.lock();
        load(table, m_file, true, TableData::DataContainerType::EDITABLE);
        MemoryGuard::Claim other(128 * kMb);
        progress.unlock();
        QTRY_VERIFY_WITH_TIMEOUT(!table.isLoading(), 30000);
        QCOMPARE(qint64(MemoryGuard::claimedBytes()), qint64(other.remainingBytes()));
    }

    QCOMPARE(watched.finished.count(), 0);
    QCOMPARE(watched.failed.count(), 1);
    QString const reason = table.getLastLoadError();
    QVERIFY2(reason.startsWith(QStringLiteral("The file needs about ")), qPrintable(reason));
    QVERIFY2(reason.contains(QStringLiteral("(%1 MB are available)").arg((room - 128 * kMb) / kMb)),
             qPrintable(reason));
    QCOMPARE(table.numRawRows(true), 0);
    QCOMPARE(watched.mappedAtFailure, watched.arenasBefore);
    QCOMPARE(MemoryGuard::claimCount(), 0);

    // Alone in the same room, the load goes through.
    load(table, m_file, true, TableData::DataContainerType::EDITABLE);
    QTRY_VERIFY_WITH_TIMEOUT(!table.isLoading(), 30000);
    QCOMPARE(watched.finished.count(), 1);
    QVERIFY(table.numRawRows(true) > 1000000);
}

// A Find All begun while a load reads weighs its list against the room less
// what the load still expects to add: a list that fits alone is refused
// beside the load (as a step out of memory), and goes through once the load
// is done.
void TestLoadMemory::findBesideALoad()
{
    QString const path = m_dir.filePath(QStringLiteral("matches.csv"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (int r = 0; r < 400'000; ++r)
            file.write("example " + QByteArray::number(r) + ",x\n");
    }
    TableData searched;
    load(searched, path, false, TableData::DataContainerType::EDITABLE);
    QVERIFY(searched.isLoadComplete());
    FindReplaceQuery const query = StorageTest::findQuery(QStringLiteral("example"), QString());

    std::int64_t const claim = fileClaim();
    std::int64_t const room = claim + claim / 4 + 32 * kMb + 16 * kMb;
    MemoryGuard::setAvailableBytesForTesting(room);
    TableData loading;
    QMutex progress;
    QWaitCondition progressCondition;
    loading.setProgressUpdateMutex(&progress, &progressCondition);
    bool refused = false;
    {
        progress.lock();
        load(loading, m_file, true, TableData::DataContainerType::EDITABLE);
        try {
            searched.findAll(query);
        } catch (std::bad_alloc const&) {
            refused = true;
        }
        progress.unlock();
    }
    QVERIFY(refused);
    QTRY_VERIFY_WITH_TIMEOUT(!loading.isLoading(), 30000);
    QVERIFY(loading.isLoadComplete());

    QCOMPARE(searched.findAll(query).size(), std::size_t(400'000));
}

void TestLoadMemory::readOnlyIndexIsWeighed_data()
{
    QTest::addColumn<bool>("threaded");
    QTest::addColumn<qint64>("availableMb");
    QTest::addColumn<bool>("scanned");
    QTest::addColumn<bool>("loads");
    // 64 MiB of empty fields: an index of about 11 MB, a sixth of the file,
    // where fields of a common size would make one of about 1.3 MB.
    QTest::newRow("room for the index") << true << qint64(80) << true << true;
    // The room the index reserves ahead is not taken for a part of its
    // growth: early in the scan it is several times what the index fills.
    QTest::newRow("room for the index, little to spare") << true << qint64(60) << true << true;
    QTest::newRow("the index outgrows the room") << true << qint64(44) << true << false;
    QTest::newRow("the index outgrows the room, on the calling thread") << false << qint64(44) << true << false;
    QTest::newRow("no room for an index") << true << qint64(16) << false << false;
}

// A read-only load weighs its index before the scan and as it grows, against
// the room there was when it began: one that will not fit ends as a failed
// load with the reason said, its index freed, nothing of a table left.
void TestLoadMemory::readOnlyIndexIsWeighed()
{
    QFETCH(bool, threaded);
    QFETCH(qint64, availableMb);
    QFETCH(bool, scanned);
    QFETCH(bool, loads);
    QString const path = m_dir.filePath(QStringLiteral("empty-fields.csv"));
    qint64 lines = 0;
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        lines = appendLines(file, QByteArray(999, ',') + '\n', 64 * kMb);
        QVERIFY(lines > 0);
    } else {
        lines = QFileInfo(path).size() / 1000;
    }
    MemoryGuard::setAvailableBytesForTesting(availableMb * kMb);

    TableData table;
    QSignalSpy finished(&table, &TableData::loadFinishedSignal);
    QSignalSpy failed(&table, &TableData::loadFailedSignal);
    QSignalSpy started(&table, &TableData::startProgressUpdateSignal);
    load(table, path, threaded, TableData::DataContainerType::READ_ONLY);
    QTRY_VERIFY_WITH_TIMEOUT(!table.isLoading(), 30000);

    // The progress of a load on its own thread shows once its scan begins.
    if (threaded)
        QCOMPARE(started.count(), scanned ? 1 : 0);
    QCOMPARE(finished.count(), loads ? 1 : 0);
    QCOMPARE(failed.count(), loads ? 0 : 1);
    QCOMPARE(table.isLoadComplete(), loads);
    if (loads) {
        QCOMPARE(table.numRawRows(true), int(lines));
        QCOMPARE(table.numRawCols(true), 1000);
        return;
    }
    QString const reason = table.getLastLoadError();
    QVERIFY2(reason.startsWith(QStringLiteral("The file's index needs about ")), qPrintable(reason));
    QVERIFY2(reason.contains(QStringLiteral("(%1 MB are available)").arg(availableMb)), qPrintable(reason));
    // What the whole index would need, not what the part read held: at
    // least four bytes a checkpoint, one every 25 fields.
    if (scanned) {
        qint64 const needsMb = reason.section(QLatin1Char(' '), 5, 5).toLongLong();
        QVERIFY2(needsMb * kMb >= lines * 1000 / 25 * 4, qPrintable(reason));
    }
    QCOMPARE(table.numRawRows(true), 0);
    QCOMPARE(table.getDataContainer()->numRows(), 0);
    QVERIFY(!table.saveCSV(false, false));
}

// A load meant for a thread of its own (a reload, a small file reloaded
// after a change on disk) where the room left cannot hold a thread's stack:
// it loads on the calling thread, whole, rather than start a thread that the
// system may not give (the table would stay loading for ever) or whose own
// start runs out of memory (which ends the process). With room, the same
// load runs on its thread again. (A read-only load keeps more room than a
// thread's for its index, or is refused.)
void TestLoadMemory::noRoomForALoadThread()
{
    TableData::DataContainerType const type = TableData::DataContainerType::EDITABLE;
    QString const path = m_dir.filePath(QStringLiteral("small.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write("a,b\n1,2\n3,4\n"), qint64(12));
    file.close();

    TableData table;
    QSignalSpy finished(&table, &TableData::loadFinishedSignal);
    QSignalSpy failed(&table, &TableData::loadFailedSignal);
    // Room for the table, not for a thread.
    MemoryGuard::setAvailableBytesForTesting(kMb);
    load(table, path, true, type);
    QString const error = table.getLastLoadError();
    MemoryGuard::setAvailableBytesForTesting(-1);
    QVERIFY(!table.isLoading());
    QVERIFY2(failed.isEmpty(), qPrintable(error));
    QCOMPARE(finished.count(), 1);
    QVERIFY(table.isLoadComplete());
    QCOMPARE(table.numRawRows(true), 3);

    load(table, path, true, type);
    QVERIFY(table.isLoading());
    QTRY_VERIFY_WITH_TIMEOUT(!table.isLoading(), 30000);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(finished.count(), 2);
    QCOMPARE(table.numRawRows(true), 3);
}

QTEST_MAIN(TestLoadMemory)
#include "tst_loadmemory.moc"
