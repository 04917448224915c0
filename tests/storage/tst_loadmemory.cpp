#include <cstdint>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "addresslimit.h"
#include "backgrounddisposal.h"
#include "memoryguard.h"
#include "rowarena.h"
#include "tabledata.h"

// Loads weighed against the memory the program can be given: a load that
// cannot fit is refused before anything of the table goes, and one that the
// system refuses memory while it reads ends as a failed load with its rows
// freed, never by ending the process.
class TestLoadMemory : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void refusedBeforeLoading_data();
    void refusedBeforeLoading();
    void refusalKeepsTheTable_data();
    void refusalKeepsTheTable();
    void allocationFailureEndsTheLoad_data();
    void allocationFailureEndsTheLoad();

private:
    static constexpr std::int64_t kMb = 1024 * 1024;

    // A file of about `bytes` bytes, one line of four fields repeated.
    static bool writeRepeatedRows(QString const& path, qint64 bytes);
    static void load(TableData& table, QString const& path, bool threaded, TableData::DataContainerType type);

    QTemporaryDir m_dir;
    // 128 MiB in two million rows: editable it takes about 190 MiB,
    // read-only about 30.
    QString m_file;
};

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

void TestLoadMemory::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_file = m_dir.filePath(QStringLiteral("rows.csv"));
    QVERIFY(writeRepeatedRows(m_file, 128 * kMb));
}

void TestLoadMemory::cleanup()
{
    MemoryGuard::setAvailableBytesForTesting(-1);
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
    QVERIFY(table.isLoadComplete());
    QCOMPARE(table.isReadOnly(), readOnly);
    QCOMPARE(table.numRawRows(true), rows);
    QCOMPARE(table.getValueRaw(1, 1).toString(), second);
    QCOMPARE(table.getValueRaw(rows - 1, 3).toString(), last);
    if (!readOnly)
        QCOMPARE(second, QStringLiteral("unsaved"));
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
    BackgroundDisposal::waitUntilDone();
    std::size_t const arenasBefore = RowArena::mappedBytesOfAll();

    TableData table;
    QSignalSpy finished(&table, &TableData::loadFinishedSignal);
    QSignalSpy failed(&table, &TableData::loadFailedSignal);
    {
        AddressSpaceLimit limit(64 * kMb);
        QVERIFY(limit.active());
        load(table, m_file, threaded, type);
        if (threaded)
            QTRY_VERIFY_WITH_TIMEOUT(!table.isLoading(), 30000);
    }

    QCOMPARE(finished.count(), loads ? 1 : 0);
    QCOMPARE(failed.count(), loads ? 0 : 1);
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
    // What the load had read is freed: its arena's blocks are gone.
    BackgroundDisposal::waitUntilDone();
    QCOMPARE(RowArena::mappedBytesOfAll(), arenasBefore);
}

QTEST_MAIN(TestLoadMemory)
#include "tst_loadmemory.moc"
