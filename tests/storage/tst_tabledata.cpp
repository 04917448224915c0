#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "addresslimit.h"
#include "backgrounddisposal.h"
#include "editabledatacontainer.h"
#include "fileidentity.h"
#include "heldrows.h"
#include "linecopy.h"
#include "memoryguard.h"
#include "peakresident.h"
#include "rowarena.h"
#include "storagetestutil.h"
#include "tabledata.h"
#include "waitbeginhook.h"

using Lines = std::vector<std::vector<std::vector<char>>>;
using Ints = std::vector<int>;

// Reaches the private steps of an editable container.
class EditableDataContainerTestAccess {
public:
    static void releaseRows(EditableDataContainer& container) { container.releaseRows(); }
};

namespace {

// Lines of four short cells, repeated to at least `size` bytes.
QByteArray repeatedLines(qsizetype size)
{
    QByteArray const line("0123456789,abcdefghij,0123456789,abcdefghij\n");
    QByteArray bytes;
    while (bytes.size() < size)
        bytes += line;
    return bytes;
}

// The bytes that an arena's blocks map.
std::size_t blockBytes(RowArena const& arena)
{
    std::size_t bytes = 0;
    for (RowArena::Range const& block : arena.blockRanges())
        bytes += block.end - block.start;
    return bytes;
}

// Loads the comma-separated UTF-8 file at path into table, editable.
void loadEditable(TableData& table, QString const& path)
{
    table.loadCSV(path, false, TableData::DataContainerType::EDITABLE, ",", ",", EncodingType::UTF_8,
                  ParsingStandard::RFC_4180);
}

// One letter per line: line i of the table as the view sees it, column 0 of
// each row, or on a transposed table row 0 of each stored column.
void fillLines(TableData& table, QString const& letters, bool transposed)
{
    for (int i = 0; i < letters.size(); ++i) {
        if (transposed)
            table.setValueRaw(0, i, letters.mid(i, 1), true);
        else
            table.setValueRaw(i, 0, letters.mid(i, 1), true);
    }
    if (transposed)
        table.toggleTranspose();
}

// The lines as the view sees them, "_" for an empty one.
QString lines(TableData const& table)
{
    QString out;
    for (int r = 0; r < table.numRawRows(false); ++r) {
        QString const cell = table.getValueRaw(r, 0).toString();
        out += cell.isEmpty() ? QStringLiteral("_") : cell;
    }
    return out;
}

// A file of about `bytes` bytes: a header and rows of four fields. Returns
// the number of rows.
int writeLargeCsv(QString const& path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return -1;
    std::string chunk = "id,name,amount,note\n";
    chunk.reserve(std::size_t(1) << 21);
    qint64 written = 0;
    int rows = 1;
    for (int i = 0; written + qint64(chunk.size()) < bytes; ++i) {
        chunk += std::to_string(i) + ",name " + std::to_string(i % 977) + "," + std::to_string(i * 7 % 1000)
            + ".25,\"a quoted note, with a comma, to make the row longer than most\"\n";
        ++rows;
        if (chunk.size() > (std::size_t(1) << 20)) {
            written += file.write(chunk.data(), qint64(chunk.size()));
            chunk.clear();
        }
    }
    file.write(chunk.data(), qint64(chunk.size()));
    return rows;
}

// The modification time of a file, to the nanosecond.
timespec modificationTimeOf(QString const& path)
{
    struct stat info { };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mtim;
}

bool setModificationTime(QString const& path, timespec when)
{
    timespec const times[2] = {when, when};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Another program changes the file: rewritten in place with other bytes and a
// later time, rewritten in place with bytes of the same size and the old time
// put back (only the content tells), or replaced by a file renamed over it
// that has the same size and time (only the file tells).
bool changeFileOutside(QString const& path, QString const& how)
{
    timespec const before = modificationTimeOf(path);
    if (how == QLatin1String("rewritten")) {
        timespec later = before;
        later.tv_sec += 10;
        return StorageTest::writeFile(path, "x,y\nOUTSIDE,CHANGE\n") && setModificationTime(path, later);
    }
    QByteArray const old = StorageTest::readFile(path);
    QByteArray other = old;
    for (char& c : other) {
        if (c >= '0' && c <= '9')
            c = char('0' + (c - '0' + 1) % 10);
    }
    if (how == QLatin1String("same size and time"))
        return StorageTest::writeFile(path, other) && setModificationTime(path, before);
    QString const temporary = path + QStringLiteral(".outside");
    return StorageTest::writeFile(temporary, other) && setModificationTime(temporary, before)
        && std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0;
}

// A group other than the process's own that a file of the process can be
// given: any group for root, else one of the supplementary groups; -1 when
// there is none.
gid_t otherGroupForFiles()
{
    gid_t const own = ::getegid();
    if (::geteuid() == 0) {
        if (group const* nogroup = ::getgrnam("nogroup"); nogroup && nogroup->gr_gid != own)
            return nogroup->gr_gid;
        return own == 1 ? 2 : 1;
    }
    int const count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(std::size_t(std::max(count, 0)));
    if (count > 0 && ::getgroups(count, groups.data()) == count) {
        for (gid_t g : groups) {
            if (g != own)
                return g;
        }
    }
    return gid_t(-1);
}

// Bands written as "rows:runs" separated by ";", each line range and run
// "first-last" or one index ("0-1:0,2-3;3:1-4").
CellBands bandsOf(QString const& text)
{
    auto range = [](QString const& part) {
        QStringList const ends = part.split(QLatin1Char('-'));
        return std::pair {ends.front().toInt(), ends.back().toInt()};
    };
    CellBands bands;
    for (QString const& band : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QStringList const halves = band.split(QLatin1Char(':'));
        auto const [first, last] = range(halves.front());
        CellBand& added = bands.emplace_back(CellBand {first, last, {}});
        for (QString const& run : halves.back().split(QLatin1Char(',')))
            added.runs.push_back(range(run));
    }
    return bands;
}

// The table's counts as the view sees them, then the stored bytes of each
// cell that holds any (concealed lines too), as "row,col=bytes".
QList<QByteArray> storedCells(TableData const& table)
{
    QList<QByteArray> out;
    out << QByteArray::number(table.numRawRows(false)) + 'x' + QByteArray::number(table.numRawCols(false));
    out << QByteArray::number(table.numModelRows(false)) + 'x' + QByteArray::number(table.numModelCols(false));
    for (int r = 0; r < table.numRawRows(false); ++r) {
        for (int c = 0; c < table.numRawCols(false); ++c) {
            QByteArray const bytes = StorageTest::toBytes(table.getValueRawCharVec(r, c, true));
            if (!bytes.isEmpty())
                out << QByteArray::number(r) + ',' + QByteArray::number(c) + '=' + bytes;
        }
    }
    return out;
}

} // namespace

class TestTableData : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void rewriteWithinRowBlocks_data();
    void rewriteWithinRowBlocks();
    void rewriteWithinRowsOfAnotherLength_data();
    void rewriteWithinRowsOfAnotherLength();
    void rewriteWithinRowsLeftWithoutCells();
    void exchangeRefusedPartwayChangesNothing();
    void rewriteKeepsCheaperForm_data();
    void rewriteKeepsCheaperForm();
    void rowsFreedBesideTheWindow_data();
    void rowsFreedBesideTheWindow();
    void newTable();
    void mapping_data();
    void mapping();
    void transposedCountsAndConcealment();
    void structuralEdits_data();
    void structuralEdits();
    void scatteredLinesOutAndBack_data();
    void scatteredLinesOutAndBack();
    void columnsBackIntoRowsLetGo_data();
    void columnsBackIntoRowsLetGo();
    void nextBlockLocation_data();
    void nextBlockLocation();
    void writeGrowsTable();
    void wholeRowWrites_data();
    void wholeRowWrites();
    void cellPastRowEndWrittenBack_data();
    void cellPastRowEndWrittenBack();
    void transposedWrites_data();
    void transposedWrites();
    void populatedAndKeyStrings();
    void emptyRowsInModelSpace();
    void saveLeavesOutConcealed();
    void directLoad();
    void threadedLoad();
    void twoLoadsBackToBack();
    void failedLoad_data();
    void failedLoad();
    void emptyFileLoads_data();
    void emptyFileLoads();
    void stoppedLoadIsNotSaved();
    void failedLoadEndsStepsBegunForItsRows();
    void emptyingDuringASaveIsNotWritten_data();
    void emptyingDuringASaveIsNotWritten();
    void reencode_data();
    void reencode();
    void readOnlyRefusesReencode();
    void rewriteOfATurnedTable_data();
    void rewriteOfATurnedTable();
    void rewriteRefusedOnlyWhenItCannotFit_data();
    void rewriteRefusedOnlyWhenItCannotFit();
    void outsideChangeRefusesSave_data();
    void outsideChangeRefusesSave();
    void ownWritesAreNoOutsideChange();
    void fileIdentityTakesLittleMemory_data();
    void fileIdentityTakesLittleMemory();
    void saveGivesItsMemoryBack_data();
    void saveGivesItsMemoryBack();
    void saveWithoutRoomForAThreadWritesHere_data();
    void saveWithoutRoomForAThreadWritesHere();
    void saveKeepsGroupAndMode_data();
    void saveKeepsGroupAndMode();

private:
    QTemporaryDir m_dir;
    // A file above the size from which loaders report progress.
    QString m_large;
    int m_largeRows = 0;
};

void TestTableData::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_large = m_dir.filePath(QStringLiteral("large.csv"));
    m_largeRows = writeLargeCsv(m_large, 30 * 1024 * 1024);
    QVERIFY(m_largeRows > 0);
}

void TestTableData::newTable()
{
    TableData table;
    QCOMPARE(table.numRawRows(false), 0);
    QCOMPARE(table.numRawCols(false), 0);
    QCOMPARE(table.getDataContainerType(), TableData::DataContainerType::NONE);
    QVERIFY(!table.isReadOnly());
    QCOMPARE(table.getExtension(), QStringLiteral("csv"));
    QCOMPARE(table.getDelimiter(), QStringLiteral(","));
    QCOMPARE(table.getSaveDelimiter(), QStringLiteral(","));
    QCOMPARE(table.getEncoding(), EncodingType::UTF_8);
    QCOMPARE(table.getLineEnding(), LineEndingType::UNIX);
    QCOMPARE(table.getParsingStandard(), ParsingStandard::RFC_4180);
    QVariant const value = table.getValueRaw(0, 0);
    QCOMPARE(value.metaType(), QMetaType::fromType<QString>());
    QVERIFY(value.toString().isEmpty());
}

void TestTableData::mapping_data()
{
    QTest::addColumn<Ints>("concealed");
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("expected");

    Ints const c237 {2, 3, 7};
    int const models[] = {0, 1, 4, 5, 6, 8, 9};
    for (int m = 0; m < 7; ++m)
        QTest::addRow("model %d", m) << c237 << "raw" << m << models[m];
    QTest::newRow("model past end") << c237 << "raw" << 8 << 11;
    QTest::newRow("negative model") << c237 << "raw" << -1 << -1;
    QTest::newRow("raw 3 concealed") << c237 << "model" << 3 << -1;
    QTest::newRow("raw 3 nearest") << c237 << "nearest" << 3 << 1;
    QTest::newRow("raw 2 nearest") << c237 << "nearest" << 2 << 1;
    QTest::newRow("raw 7 nearest") << c237 << "nearest" << 7 << 4;
    QTest::newRow("raw 8") << c237 << "model" << 8 << 5;
    QTest::newRow("raw 4") << c237 << "model" << 4 << 2;
    QTest::newRow("raw 12 nearest") << c237 << "nearest" << 12 << 6;
    QTest::newRow("raw 12") << c237 << "model" << 12 << 9;
    QTest::newRow("negative raw") << c237 << "nearest" << -1 << -1;
    QTest::newRow("{0,1} raw 1 nearest") << Ints {0, 1} << "nearest" << 1 << 0;
    QTest::newRow("{0,1} model 0") << Ints {0, 1} << "raw" << 0 << 2;
    QTest::newRow("nothing concealed") << Ints {} << "raw" << 5 << 5;
}

void TestTableData::mapping()
{
    QFETCH(Ints, concealed);
    QFETCH(QString, op);
    QFETCH(int, in);
    QFETCH(int, expected);

    TableData table;
    fillLines(table, QStringLiteral("ABCDEFGHIJ"), false);
    table.concealRawRows(concealed, false);
    QCOMPARE(table.numModelRows(false), 10 - int(concealed.size()));
    int const got = op == "raw" ? table.getRawFromModelRow(in, false)
        : op == "model"         ? table.getModelFromRawRow(in, false, false)
                                : table.getModelFromRawRow(in, true, false);
    QCOMPARE(got, expected);

    // The column twin answers the same on a transposed table.
    table.toggleTranspose();
    table.showAllCols(false);
    table.concealRawCols(concealed, false);
    int const twin = op == "raw" ? table.getRawFromModelCol(in, false)
        : op == "model"          ? table.getModelFromRawCol(in, false, false)
                                 : table.getModelFromRawCol(in, true, false);
    QCOMPARE(twin, expected);
}

void TestTableData::transposedCountsAndConcealment()
{
    TableData table;
    table.setValueRaw(2, 6, QStringLiteral("x"), true);
    table.toggleTranspose();
    QCOMPARE(table.numRawRows(false), 7);
    QCOMPARE(table.numRawCols(false), 3);
    QCOMPARE(table.numRawRows(true), 3);

    QSignalSpy size(&table, &TableData::tableSizeChangedSignal);
    table.concealRawRow(4, false);
    QVERIFY(table.isColConcealed(4, true));
    QVERIFY(!table.isRowConcealed(4, true));
    QCOMPARE(size.count(), 1);
    QCOMPARE(size.at(0), (QVariantList {7, 3, 6, 3}));

    Range const model = table.getModelFromRawRange(Range(5, 1, RangeIndexType::RAW), false);
    QCOMPARE(model.row, 4);
    QCOMPARE(model.col, 1);
    QCOMPARE(model.index_type, RangeIndexType::MODEL);
    Range const raw = table.getRawFromModelRange(model);
    QCOMPARE(raw.row, 5);
    QCOMPARE(raw.index_type, RangeIndexType::RAW);

    table.showRawRows({4}, false);
    QCOMPARE(table.numConcealedRows(false), 0);
}

void TestTableData::structuralEdits_data()
{
    QTest::addColumn<bool>("transposed");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<Ints>("concealed");
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<Ints>("expectedConcealed");
    QTest::addColumn<bool>("signal");

    struct Case {
        char const* name;
        char const* initial;
        Ints concealed;
        char const* op;
        int a;
        int b;
        char const* expected;
        Ints expectedConcealed;
        bool signal;
    };
    Case const cases[] = {
        {"insert raw", "ABCDEFGHIJ", {1, 5}, "insertRaw", 2, 3, "AB___CDEFGHIJ", {1, 8}, true},
        {"insert raw at end", "ABCD", {}, "insertRaw", 4, 2, "ABCD__", {}, true},
        {"insert raw past end", "ABCD", {1}, "insertRaw", 6, 2, "ABCD", {1}, false},
        {"insert raw count 0", "ABCD", {1}, "insertRaw", 1, 0, "ABCD", {1}, false},
        {"insert model", "ABCDE", {1}, "insertModel", 2, 1, "ABC_DE", {1}, true},
        {"insert given", "ABCDE", {3}, "insertGiven", 1, 2, "AXXBCDE", {5}, false},
        {"remove raw", "ABCDEFGHIJ", {7}, "removeRaw", 2, 3, "ABFGHIJ", {4}, false},
        {"remove raw past end", "ABCDEFGHIJ", {}, "removeRaw", 8, 5, "ABCDEFGH", {}, false},
        {"remove model", "ABCDEFGHIJ", {2}, "removeModel", 1, 3, "ACFGHIJ", {1}, true},
        {"remove model past end", "ABCDEFGHIJ", {}, "removeModel", 5, 10, "ABCDE", {}, true},
        {"remove model around two", "ABCDEFGHIJ", {2, 5}, "removeModel", 1, 4, "ACFHIJ", {1, 2}, true},
        {"remove model beyond", "ABCD", {}, "removeModel", 6, 2, "ABCD", {}, false},
        {"move down", "ABCD", {}, "move", 0, 2, "BCAD", {}, false},
        {"move down across concealed", "ABCD", {1}, "move", 0, 2, "CBDA", {1}, false},
        {"move up", "ABCD", {}, "move", 2, -2, "CABD", {}, false},
        {"move up across concealed", "ABCDE", {2}, "move", 3, -2, "AECBD", {2}, false},
        {"move by 0", "ABCD", {}, "move", 1, 0, "ABCD", {}, false},
        {"move past end grows", "ABCD", {}, "move", 3, 1, "ABC_D", {}, true},
        {"duplicate down", "ABCD", {}, "duplicate", 0, 2, "ABAD", {}, false},
        {"duplicate past end", "ABCD", {}, "duplicate", 1, 4, "ABCD_B", {}, false},
        {"duplicate before first", "ABCD", {0}, "duplicate", 2, -5, "ADCD", {0}, false},
        // An empty line past the stored ones copied: nothing grows.
        {"duplicate from past end", "ABCD", {}, "duplicate", 5, 1, "ABCD", {}, false},
        {"duplicate from past end onto a row", "ABCD", {}, "duplicate", 5, -3, "AB_D", {}, false},
    };
    for (bool transposed : {false, true}) {
        for (Case const& c : cases) {
            QTest::addRow("%s%s", c.name, transposed ? " (transposed)" : "")
                << transposed << QString::fromLatin1(c.initial) << c.concealed << QString::fromLatin1(c.op) << c.a
                << c.b << QString::fromLatin1(c.expected) << c.expectedConcealed << c.signal;
        }
    }
}

void TestTableData::scatteredLinesOutAndBack_data()
{
    QTest::addColumn<bool>("transposed");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<Ints>("concealed");
    QTest::addColumn<Ints>("removed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<Ints>("expectedConcealed");
    QTest::addColumn<Ints>("concealedBack");

    QTest::newRow("scattered") << false << "abcdefghij" << Ints {1, 5} << Ints {0, 2, 3, 7, 9} << "befgi" << Ints {0, 2}
                               << Ints {1, 5};
    QTest::newRow("transposed, at the end")
        << true << "abcdef" << Ints {1} << Ints {4, 5} << "abcd" << Ints {1} << Ints {1};
    // A listed concealed line goes, and comes back shown.
    QTest::newRow("a concealed line listed")
        << false << "abcdef" << Ints {2, 3} << Ints {3, 4} << "abcf" << Ints {2} << Ints {2};
}

// The list forms remove scattered lines in one pass and put them back at the
// same raw positions; concealed lines keep naming the same lines.
void TestTableData::scatteredLinesOutAndBack()
{
    QFETCH(bool, transposed);
    QFETCH(QString, initial);
    QFETCH(Ints, concealed);
    QFETCH(Ints, removed);
    QFETCH(QString, expected);
    QFETCH(Ints, expectedConcealed);
    QFETCH(Ints, concealedBack);

    TableData table;
    fillLines(table, initial, transposed);
    table.concealRawRows(concealed, false);
    QSignalSpy size(&table, &TableData::tableSizeChangedSignal);

    QVERIFY(table.removeRowsRaw(removed, false));
    QCOMPARE(lines(table), expected);
    Ints got;
    table.getConcealedRowsRaw(got, false);
    QCOMPARE(got, expectedConcealed);
    QCOMPARE(size.count(), 1);

    Lines back;
    for (int raw : removed)
        back.push_back({StorageTest::bytes(initial.mid(raw, 1).toUtf8())});
    QVERIFY(table.insertRowsRaw(removed, back, false));
    QCOMPARE(lines(table), initial);
    got.clear();
    table.getConcealedRowsRaw(got, false);
    QCOMPARE(got, concealedBack);
    QCOMPARE(size.count(), 2);

    // A position past the lines it would follow is refused.
    Lines gap {{StorageTest::bytes("z")}};
    QVERIFY(!table.insertRowsRaw(Ints {int(initial.size()) + 1}, gap, false));
    QCOMPARE(lines(table), initial);
}

void TestTableData::columnsBackIntoRowsLetGo_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("copies of the columns") << QStringLiteral("copies");
    QTest::newRow("cells at their places") << QStringLiteral("list");
    QTest::newRow("cells at one place") << QStringLiteral("one place");
}

// Every column taken out, which leaves the rows without cells, then the rows
// sorted: the sort lets go of the stored rows without cells at the table's
// end, which read as empty. The columns put back, from copies or from their
// cells, bring back every cell of those rows too, and the file saves as it
// was.
void TestTableData::columnsBackIntoRowsLetGo()
{
    QFETCH(QString, how);
    QString const path = m_dir.filePath(QStringLiteral("letgo.csv"));
    QByteArray const file = "h0,h1\na,b\nc,d\n";
    QVERIFY(StorageTest::writeFile(path, file));
    TableData table;
    loadEditable(table, path);
    int const rows = table.numRawRows(false);
    Ints const all {0, 1};
    std::vector<LineCopy> copies;
    QVERIFY(table.copyLinesRaw(false, all, copies));
    Lines cols(all.size());
    for (int c : all) {
        for (int r = 0; r < rows; ++r)
            cols[std::size_t(c)].push_back(table.getValueRawCharVec(r, c, true));
    }

    QVERIFY(table.removeColsRaw(all, false));
    Ints order {0, 1, 2};
    table.sortRows(order, false, false);
    QCOMPARE(table.numRawRows(false), rows);
    QCOMPARE(table.numRawCols(false), 0);

    if (how == QLatin1String("copies"))
        QVERIFY(table.insertLineCopiesRaw(false, all, copies));
    else if (how == QLatin1String("list"))
        QVERIFY(table.insertColsRaw(all, cols, false));
    else
        QVERIFY(table.insertColsRaw(0, cols, false));
    QCOMPARE(table.numRawCols(false), 2);
    QString const out = m_dir.filePath(QStringLiteral("letgo-back.csv"));
    QVERIFY(table.saveCSV(out, false, false));
    QCOMPARE(StorageTest::readFile(out), file);
}

void TestTableData::structuralEdits()
{
    QFETCH(bool, transposed);
    QFETCH(QString, initial);
    QFETCH(Ints, concealed);
    QFETCH(QString, op);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(QString, expected);
    QFETCH(Ints, expectedConcealed);
    QFETCH(bool, signal);

    TableData table;
    fillLines(table, initial, transposed);
    table.concealRawRows(concealed, false);
    QSignalSpy size(&table, &TableData::tableSizeChangedSignal);

    if (op == "insertRaw") {
        QVERIFY(table.insertRowsRaw(a, b, false));
    } else if (op == "insertModel") {
        QVERIFY(table.insertRowsModel(a, b, false));
    } else if (op == "insertGiven") {
        Lines given(std::size_t(b), std::vector<std::vector<char>> {{'X'}});
        QVERIFY(table.insertRowsRaw(a, given, false));
    } else if (op == "removeRaw") {
        QVERIFY(table.removeRowsRaw(a, b, false));
    } else if (op == "removeModel") {
        QVERIFY(table.removeRowsModel(a, b, false));
    } else if (op == "move") {
        QVERIFY(table.moveRowRelative(a, b, false));
    } else if (op == "duplicate") {
        QVERIFY(table.duplicateRow(a, b, false));
    } else {
        QFAIL("unknown operation");
    }

    QCOMPARE(lines(table), expected);
    QCOMPARE(table.numRawRows(false), int(expected.size()));
    Ints got;
    table.getConcealedRowsRaw(got, false);
    QCOMPARE(got, expectedConcealed);
    QCOMPARE(size.count() > 0, signal);
    // The other axis is untouched.
    Ints across;
    table.getConcealedColsRaw(across, false);
    QVERIFY(across.empty());
}

void TestTableData::nextBlockLocation_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("expected");

    QString const p = QStringLiteral("XXX__XX___");
    QTest::newRow("inside block, forward") << p << 0 << true << 2;
    QTest::newRow("block edge facing gap") << p << 2 << true << 5;
    QTest::newRow("inside gap") << p << 3 << true << 5;
    QTest::newRow("before a block") << p << 4 << true << 5;
    QTest::newRow("last block to the edge") << p << 6 << true << 9;
    QTest::newRow("in the trailing gap") << p << 7 << true << 9;
    QTest::newRow("at the last line") << p << 9 << true << 9;
    QTest::newRow("back to block start") << p << 6 << false << 5;
    QTest::newRow("back across gap") << p << 5 << false << 2;
    QTest::newRow("back inside block") << p << 1 << false << 0;
    QTest::newRow("back at the first line") << p << 0 << false << 0;
    QTest::newRow("back with only gap before") << QStringLiteral("___X") << 3 << false << 0;
    QTest::newRow("back from a gap") << p << 9 << false << 6;
}

void TestTableData::nextBlockLocation()
{
    QFETCH(QString, pattern);
    QFETCH(int, start);
    QFETCH(bool, forward);
    QFETCH(int, expected);

    int const last = int(pattern.size()) - 1;
    for (bool vertical : {true, false}) {
        TableData table;
        for (int i = 0; i < pattern.size(); ++i) {
            if (pattern.at(i) == QLatin1Char('X'))
                vertical ? table.setValueRaw(i, 0, QStringLiteral("x"), true)
                         : table.setValueRaw(0, i, QStringLiteral("x"), true);
        }
        // Sets the table's extent along the moving axis away from the tested line.
        vertical ? table.setValueRaw(last, 1, QStringLiteral("z"), true)
                 : table.setValueRaw(1, last, QStringLiteral("z"), true);
        Range const cell = vertical ? Range(start, 0, RangeIndexType::MODEL) : Range(0, start, RangeIndexType::MODEL);
        Direction const direction =
            vertical ? (forward ? Direction::DOWN : Direction::UP) : (forward ? Direction::RIGHT : Direction::LEFT);
        Range const got = table.getNextBlockLocation(cell, direction);
        QCOMPARE(vertical ? got.row : got.col, expected);
        QCOMPARE(vertical ? got.col : got.row, 0);
    }
}

void TestTableData::writeGrowsTable()
{
    TableData table;
    QSignalSpy size(&table, &TableData::tableSizeChangedSignal);
    QVERIFY(table.setValueRaw(5, 2, QStringLiteral("a"), false));
    QCOMPARE(size.count(), 1);
    QCOMPARE(size.at(0), (QVariantList {6, 3, 6, 3}));
    QVERIFY(!table.setValueRaw(5, 2, QStringLiteral("a"), false));
    QVERIFY(!table.setValueRaw(9, 9, QString(), false));
    QVERIFY(!table.setValueRaw(1, 7, QString(), false));
    QCOMPARE(size.count(), 1);
    QCOMPARE(table.numRawRows(false), 6);
    // Inside the table an empty text is a write like any other.
    QVERIFY(table.setValueRaw(5, 2, QString(), false));
    QVERIFY(table.setValueRaw(1, 7, QStringLiteral("b"), false));
    QCOMPARE(table.numRawCols(false), 8);
    QCOMPARE(size.count(), 2);
}

// A whole row written at once reads back like cells written one by one, and
// a table that maps or converts its cells refuses it without writing.
void TestTableData::cellPastRowEndWrittenBack_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("transposed");
    QTest::newRow("model cell") << QStringLiteral("model") << false;
    QTest::newRow("raw cell") << QStringLiteral("raw") << false;
    QTest::newRow("cells at once") << QStringLiteral("batch") << false;
    QTest::newRow("model cell, transposed") << QStringLiteral("model") << true;
    QTest::newRow("cells at once, transposed") << QStringLiteral("batch") << true;
}

// A cell past the end of a short row, read as an edit keeps it, written,
// then written back as the edit's undo writes it: the row has its own
// length again (saved without trailing delimiters, a UTF-16 row keeps its
// stored cells). Written into another row, the value leaves that row's
// length alone.
void TestTableData::cellPastRowEndWrittenBack()
{
    QFETCH(QString, way);
    QFETCH(bool, transposed);

    TableData table;
    // Stored rows: [h0,h1,h2], [a], [b,,] (an empty cell written at its end).
    table.setValueRaw(0, 0, QStringLiteral("h0"), true);
    table.setValueRaw(0, 1, QStringLiteral("h1"), true);
    table.setValueRaw(0, 2, QStringLiteral("h2"), true);
    table.setValueRaw(1, 0, QStringLiteral("a"), true);
    table.setValueRaw(2, 0, QStringLiteral("b"), true);
    table.setValueRaw(2, 2, QStringLiteral("x"), true);
    table.setValueRaw(2, 2, QString(), true);
    if (transposed)
        table.toggleTranspose();
    auto const* container = static_cast<EditableDataContainer const*>(table.getDataContainer());
    auto length = [&](int row) { return container->storedRows()[std::size_t(row)].size(); };
    QCOMPARE(length(1), 1);
    QCOMPARE(length(2), 3);

    // The model place of storage cell (row, col).
    auto at = [&](int row, int col) { return transposed ? std::pair {col, row} : std::pair {row, col}; };
    auto write = [&](int row, int col, QVariant const& value) {
        auto const [r, c] = at(row, col);
        if (way == QStringLiteral("model")) {
            table.setStoredValueModel(r, c, value);
        } else if (way == QStringLiteral("raw")) {
            table.setStoredValueRaw(r, c, value, false);
        } else {
            // With a cell of the row's own beside it, as a run of cells.
            QVariant const own = table.getStoredValueModel(at(row, 0).first, at(row, 0).second);
            auto const [r0, c0] = at(row, 0);
            table.setStoredValuesModel({{r0, c0, &own}, {r, c, &value}});
        }
    };
    auto const [r, c] = at(1, 2);
    QVariant const old = table.getStoredValueModel(r, c);
    QCOMPARE(old.toString(), QString());
    write(1, 2, QStringLiteral("typed"));
    QCOMPARE(length(1), 3);
    write(1, 2, old);
    QCOMPARE(table.getValueModel(r, c).toString(), QString());
    QCOMPARE(length(1), 1);

    // The same value in another row: an empty cell, the row as it was.
    write(2, 2, old);
    QCOMPARE(length(2), 3);
    write(2, 1, old);
    QCOMPARE(length(2), 3);
}

void TestTableData::wholeRowWrites_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("cells");
    QTest::addColumn<bool>("written");

    QTest::newRow("plain") << QStringLiteral("plain") << 1 << 3 << true;
    QTest::newRow("fewer cells") << QStringLiteral("plain") << 2 << 2 << true;
    QTest::newRow("row past the end") << QStringLiteral("plain") << 4 << 3 << false;
    QTest::newRow("more cells than columns") << QStringLiteral("plain") << 1 << 4 << false;
    QTest::newRow("transposed") << QStringLiteral("transposed") << 1 << 3 << false;
    QTest::newRow("concealed row") << QStringLiteral("concealed") << 1 << 3 << false;
    QTest::newRow("Latin-1") << QStringLiteral("latin1") << 1 << 3 << false;
}

void TestTableData::wholeRowWrites()
{
    QFETCH(QString, kind);
    QFETCH(int, row);
    QFETCH(int, cells);
    QFETCH(bool, written);

    TableData table;
    table.setValueRaw(3, 2, QStringLiteral("corner"), true);
    table.setValueRaw(1, 2, QStringLiteral("old"), true);
    if (kind == QStringLiteral("transposed"))
        table.toggleTranspose();
    if (kind == QStringLiteral("concealed"))
        table.concealRawRows({0}, true);
    if (kind == QStringLiteral("latin1"))
        QVERIFY(table.setEncoding(EncodingType::ISO_8859_1, true));

    auto const snapshot = [&table] {
        QList<QByteArray> cells;
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c)
                cells << StorageTest::toBytes(table.getValueRawCharVec(r, c, true));
        }
        return cells;
    };
    QList<QByteArray> const before = snapshot();
    QVERIFY(before.contains("old"));

    // "é" as UTF-8, an empty middle cell and an empty last one.
    std::vector<std::string_view> const texts {"\xc3\xa9", "", "z", ""};
    std::vector<std::string_view> const row_cells(texts.begin(), texts.begin() + cells);
    QCOMPARE(table.setRowUtf8(row, row_cells), written);
    if (!written) {
        QCOMPARE(snapshot(), before);
        return;
    }
    QCOMPARE(table.getValueModel(row, 0).toString(), QStringLiteral("\u00e9"));
    QCOMPARE(table.getValueModel(row, 1).toString(), QString());
    QCOMPARE(table.getValueModel(row, 2).toString(), cells > 2 ? QStringLiteral("z") : QString());
    QCOMPARE(table.numRawRows(false), 4);
    QCOMPARE(table.numRawCols(false), 3);
    // Stored like cells written one by one: no trailing empty cell.
    std::vector<std::vector<char>> stored;
    table.getRow(stored, row, false, GetRowColMaskType::ALL, {});
    QCOMPARE(int(stored.size()), cells > 2 ? 3 : 1);
}

void TestTableData::transposedWrites_data()
{
    QTest::addColumn<bool>("model");
    QTest::addColumn<Ints>("concealedRows");
    QTest::addColumn<Ints>("concealedCols");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("storedRow");
    QTest::addColumn<int>("storedCol");

    QTest::newRow("raw") << false << Ints {} << Ints {} << 1 << 4 << 4 << 1;
    QTest::newRow("model") << true << Ints {} << Ints {} << 1 << 4 << 4 << 1;
    // Stored row 2 is the view's column 2; stored column 0 the view's row 0.
    QTest::newRow("model, concealed") << true << Ints {2} << Ints {0} << 1 << 4 << 5 << 2;
    QTest::newRow("raw ignores concealment") << false << Ints {2} << Ints {0} << 1 << 4 << 4 << 1;
}

void TestTableData::transposedWrites()
{
    QFETCH(bool, model);
    QFETCH(Ints, concealedRows);
    QFETCH(Ints, concealedCols);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, storedRow);
    QFETCH(int, storedCol);

    TableData table;
    table.setValueRaw(7, 7, QStringLiteral("corner"), true);
    table.concealRawRows(concealedRows, true);
    table.concealRawCols(concealedCols, true);
    table.toggleTranspose();
    QString const text = QStringLiteral("new");
    QVERIFY(model ? table.setValueModel(row, col, text) : table.setValueRaw(row, col, text, false));
    std::vector<std::vector<char>> stored;
    table.getRow(stored, storedRow, false, GetRowColMaskType::ALL, {});
    QVERIFY(int(stored.size()) > storedCol);
    QCOMPARE(StorageTest::toBytes(stored[std::size_t(storedCol)]), QByteArray("new"));
    // Read back the way it was written.
    QCOMPARE(model ? table.getValueModel(row, col).toString() : table.getValueRaw(row, col).toString(), text);
}

void TestTableData::populatedAndKeyStrings()
{
    TableData table;
    table.setValueRaw(0, 0, QStringLiteral(" "), true);
    table.setValueRaw(0, 4, QStringLiteral("e"), true);
    for (int c = 1; c < 4; ++c)
        table.setValueRaw(0, c, QString(QChar('a' + c)), true);
    table.setValueRaw(1, 0, QStringLiteral("x"), true);
    table.setValueRaw(1, 0, QString(), true);
    QVERIFY(table.isCellPopulated(0, 0));
    QVERIFY(!table.isCellPopulated(1, 0));
    QVERIFY(!table.isCellPopulated(1, 3));

    table.concealRawCols({1, 3}, true);
    std::string key;
    table.getRowString(key, 0, GetRowColMaskType::ALL_EXCEPT_CONCEALED, {}, false);
    QCOMPARE(QByteArray::fromStdString(key), QByteArray(" ce"));
    table.getRowString(key, 0, GetRowColMaskType::ONLY_LISTED, {4, 2}, false);
    QCOMPARE(QByteArray::fromStdString(key), QByteArray("ec"));
    // On a transposed table the row form reads a stored column.
    table.toggleTranspose();
    table.getRowString(key, 0, GetRowColMaskType::ALL, {}, false);
    QCOMPARE(QByteArray::fromStdString(key), QByteArray(" "));
    table.getColString(key, 0, GetRowColMaskType::ALL, {}, false);
    QCOMPARE(QByteArray::fromStdString(key), QByteArray(" bcde"));

    QVERIFY(table.areColumnsInRowBlank({"", "", "x"}, 0, 1));
    QVERIFY(!table.areColumnsInRowBlank({"", "", "x"}, 5, 0));
    QVERIFY(!table.areColumnsInRowBlank({"", "", "x"}, 0, -5));
}

void TestTableData::emptyRowsInModelSpace()
{
    TableData table;
    for (int r : {0, 1, 3, 4, 6})
        table.setValueRaw(r, 0, QStringLiteral("x"), true);
    table.setValueRaw(6, 0, QString(), true);
    table.concealRawRow(2, true);
    QCOMPARE(table.getEmptyRows(0, RangeIndexType::RAW, GetRowColMaskType::ALL, {}, true), (Ints {2, 5, 6}));
    QCOMPARE(table.getEmptyRows(0, RangeIndexType::MODEL, GetRowColMaskType::ALL, {}, true), (Ints {4, 5}));
    // On a transposed table the row form asks about stored columns.
    table.toggleTranspose();
    QCOMPARE(table.getEmptyRows(0, RangeIndexType::RAW, GetRowColMaskType::ALL, {}, false), (Ints {}));
    QCOMPARE(table.getEmptyCols(0, RangeIndexType::MODEL, GetRowColMaskType::ALL, {}, false), (Ints {4, 5}));
}

void TestTableData::saveLeavesOutConcealed()
{
    QString const path = m_dir.filePath(QStringLiteral("concealed.csv"));
    QVERIFY(StorageTest::writeFile(path, "a,1\nb,2\nc,3\n"));
    TableData table;
    loadEditable(table, path);
    table.concealRawRows({1}, true);
    QSignalSpy started(&table, &TableData::saveStartedSignal);
    QSignalSpy finished(&table, &TableData::saveFinishedSignal);

    QString const out = m_dir.filePath(QStringLiteral("concealed-out.csv"));
    QVERIFY(table.saveCSV(out, false, true));
    QCOMPARE(StorageTest::readFile(out), QByteArray("a,1\nc,3\n"));
    QCOMPARE(started.at(0).at(0).toString(), path);
    QCOMPARE(finished.at(0).at(0).toString(), out);
    QVERIFY(table.saveCSV(false, false));
    QCOMPARE(StorageTest::readFile(out), QByteArray("a,1\nb,2\nc,3\n"));
}

void TestTableData::directLoad()
{
    QString const path = m_dir.filePath(QStringLiteral("direct.csv"));
    QVERIFY(StorageTest::writeFile(path, "a,b,c\n1,2\n"));
    for (auto type : {TableData::DataContainerType::EDITABLE, TableData::DataContainerType::READ_ONLY}) {
        TableData table;
        table.setValueRaw(4, 4, QStringLiteral("old"), true);
        table.toggleTranspose();
        QSignalSpy finished(&table, &TableData::loadFinishedSignal);
        QSignalSpy size(&table, &TableData::tableSizeChangedSignal);
        table.loadCSV(path, false, type, ",", ",", EncodingType::UTF_8, ParsingStandard::RFC_4180);
        QCOMPARE(finished.count(), 1);
        QVERIFY(table.isLoadComplete());
        QVERIFY(!table.isTransposed());
        QCOMPARE(size.count(), 1);
        QCOMPARE(size.at(0), (QVariantList {2, 3, 2, 3}));
        QCOMPARE(table.getValueRaw(0, 2).toString(), QStringLiteral("c"));
        QCOMPARE(table.isReadOnly(), type == TableData::DataContainerType::READ_ONLY);
    }
}

void TestTableData::threadedLoad()
{
    QString const path = m_large;
    int const rows = m_largeRows;

    TableData table;
    QSignalSpy finished(&table, &TableData::loadFinishedSignal);
    QSignalSpy failed(&table, &TableData::loadFailedSignal);
    QSignalSpy startProgress(&table, &TableData::startProgressUpdateSignal);
    QSignalSpy progress(&table, &TableData::loadProgressUpdateSignal);
    table.loadCSV(path, true, TableData::DataContainerType::EDITABLE, ",", ",", EncodingType::UTF_8,
                  ParsingStandard::RFC_4180);
    QVERIFY(table.isLoading());
    // Cells are not read while the load thread fills the container.
    QVERIFY(table.getValueRaw(0, 0).toString().isEmpty());
    QVERIFY(!table.setValueRaw(0, 0, QStringLiteral("x"), true));
    QVERIFY(!table.saveCSV(false, false));
    QVERIFY(finished.wait(30000));
    QVERIFY(!table.isLoading());
    QVERIFY(table.isLoadComplete());
    QCOMPARE(failed.count(), 0);
    QCOMPARE(table.numRawRows(true), rows);
    QCOMPARE(table.numRawCols(true), 4);
    QCOMPARE(table.getValueRaw(rows - 1, 0).toString(), QString::number(rows - 2));
    QCOMPARE(startProgress.count(), 1);
    QVERIFY(progress.count() >= 1);
    // The container is back on the table's thread and takes edits.
    QCOMPARE(table.getDataContainer()->thread(), table.thread());
    QVERIFY(table.setValueRaw(0, 0, QStringLiteral("key"), true));
    QCOMPARE(table.getValueRaw(0, 0).toString(), QStringLiteral("key"));
}

void TestTableData::twoLoadsBackToBack()
{
    QString const large = m_large;
    QString const small = m_dir.filePath(QStringLiteral("second.csv"));
    QVERIFY(StorageTest::writeFile(small, "a,b\nc,d\ne,f\n"));

    TableData table;
    QSignalSpy finished(&table, &TableData::loadFinishedSignal);
    QSignalSpy failed(&table, &TableData::loadFailedSignal);
    table.loadCSV(large, true, TableData::DataContainerType::EDITABLE, ",", ",", EncodingType::UTF_8,
                  ParsingStandard::RFC_4180);
    table.loadCSV(small, true, TableData::DataContainerType::EDITABLE, ",", ",", EncodingType::UTF_8,
                  ParsingStandard::RFC_4180);
    QVERIFY(finished.wait(30000));
    // Whatever the first load still had on its way arrives and is ignored.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(table.numRawRows(true), 3);
    QCOMPARE(table.numRawCols(true), 2);
    QCOMPARE(table.getFilepath(), small);
    QCOMPARE(table.getValueRaw(2, 1).toString(), QStringLiteral("f"));
}

void TestTableData::failedLoad_data()
{
    QTest::addColumn<bool>("threaded");
    QTest::addColumn<TableData::DataContainerType>("type");
    QTest::newRow("direct, editable") << false << TableData::DataContainerType::EDITABLE;
    QTest::newRow("threaded, editable") << true << TableData::DataContainerType::EDITABLE;
    QTest::newRow("direct, read-only") << false << TableData::DataContainerType::READ_ONLY;
    QTest::newRow("threaded, read-only") << true << TableData::DataContainerType::READ_ONLY;
}

void TestTableData::failedLoad()
{
    QFETCH(bool, threaded);
    QFETCH(TableData::DataContainerType, type);

    QString const path = m_dir.filePath(QStringLiteral("missing.csv"));
    TableData table;
    table.setValueRaw(1, 1, QStringLiteral("before"), true);
    QSignalSpy finished(&table, &TableData::loadFinishedSignal);
    QSignalSpy failed(&table, &TableData::loadFailedSignal);
    table.loadCSV(path, threaded, type, ",", ",", EncodingType::UTF_8, ParsingStandard::RFC_4180);
    if (threaded)
        QVERIFY(failed.wait(10000));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(finished.count(), 0);
    QVERIFY(!table.isLoading());
    QVERIFY(!table.isLoadComplete());
    QCOMPARE(table.getLastLoadError(), QStringLiteral("The file does not exist."));
    QCOMPARE(table.numRawRows(true), 0);
    QCOMPARE(table.getFilepath(), path);
    // Saving over the file the load could not read is refused.
    QVERIFY(!table.saveCSV(false, false));
    QVERIFY(!table.getLastSaveError().isEmpty());
    QVERIFY(!QFile::exists(path));
}

void TestTableData::emptyFileLoads_data()
{
    failedLoad_data();
}

// An empty file is an empty table that loaded fine, whichever container reads
// it (the read-only indexer ends such a file without its finished signal).
void TestTableData::emptyFileLoads()
{
    QFETCH(bool, threaded);
    QFETCH(TableData::DataContainerType, type);

    QString const path = m_dir.filePath(QStringLiteral("empty.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    TableData table;
    QSignalSpy finished(&table, &TableData::loadFinishedSignal);
    QSignalSpy failed(&table, &TableData::loadFailedSignal);
    table.loadCSV(path, threaded, type, ",", ",", EncodingType::UTF_8, ParsingStandard::RFC_4180);
    if (threaded)
        QVERIFY(finished.wait(10000));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(failed.count(), 0);
    QVERIFY(table.isLoadComplete());
    QVERIFY(table.getLastLoadError().isEmpty());
    QCOMPARE(table.numRawRows(true), 0);
}

void TestTableData::stoppedLoadIsNotSaved()
{
    QString const path = m_dir.filePath(QStringLiteral("stopped.csv"));
    QVERIFY(QFile::copy(m_large, path));
    QByteArray const original = StorageTest::readFile(path);

    TableData table;
    QSignalSpy finished(&table, &TableData::loadFinishedSignal);
    table.loadCSV(path, true, TableData::DataContainerType::EDITABLE, ",", ",", EncodingType::UTF_8,
                  ParsingStandard::RFC_4180);
    table.stopLoadThread(true);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(finished.count(), 0);
    QVERIFY(!table.isLoading());
    QVERIFY(!table.isLoadComplete());
    QCOMPARE(table.numRawRows(true), 0);
    QVERIFY(table.getValueRaw(0, 0).toString().isEmpty());
    QVERIFY(!table.saveCSV(false, false));
    QVERIFY(StorageTest::readFile(path) == original);
    // Saving elsewhere is still possible, and a new load lifts the refusal.
    QVERIFY(table.saveCSV(m_dir.filePath(QStringLiteral("elsewhere.csv")), false, false));
    loadEditable(table, path);
    QVERIFY(table.isLoadComplete());
    QVERIFY(table.saveCSV(path, false, false));
}

// The window begins work on the rows as their load is announced (a whole
// column rewritten beside the window, say). When taking them in then runs out
// of memory, the load ends as failed and its rows go: the step begun for them
// must see that the table it was built for is gone, and write nothing into
// the empty table left in its place.
void TestTableData::failedLoadEndsStepsBegunForItsRows()
{
    QString const path = m_dir.filePath(QStringLiteral("announced.csv"));
    QVERIFY(StorageTest::writeFile(path, "a,b\nc,d\ne,f\n"));
    TableData table;
    HeldRows held;
    RewriteOutcome built = RewriteOutcome::Unsupported;
    QObject::connect(
        &table, &TableData::loadFinishedSignal, &table,
        [&] {
            CellBands const column {CellBand {0, 2, {{1, 1}}}};
            built = table.rewriteModelCells(CellRewrite::oneText(QStringLiteral("new")), &column, held);
            throw std::bad_alloc();
        },
        Qt::SingleShotConnection);
    QSignalSpy failed(&table, &TableData::loadFailedSignal);
    loadEditable(table, path);

    QCOMPARE(built, RewriteOutcome::Built);
    QCOMPARE(failed.count(), 1);
    QVERIFY(!table.isLoadComplete());
    QCOMPARE(table.numRawRows(true), 0);
    QVERIFY(!table.exchangeHeldRows(held));
    QCOMPARE(table.numRawRows(true), 0);
    QCOMPARE(table.numRawCols(true), 0);
    QVERIFY(table.getValueRaw(1, 1).toString().isEmpty());
}

void TestTableData::emptyingDuringASaveIsNotWritten_data()
{
    QTest::addColumn<bool>("saveAs");
    QTest::newRow("save") << false;
    QTest::newRow("save as") << true;
}

// A reload first empties the table, then reads the file again. A save whose
// write on its own thread comes after that emptying writes the table it was
// asked to save, or nothing and says that the table was reloaded: the file
// never holds the emptied rows.
void TestTableData::emptyingDuringASaveIsNotWritten()
{
    QFETCH(bool, saveAs);
    QByteArray original;
    for (int row = 0; row < TableData::kOffThreadRows + 1000; ++row)
        original += "r" + QByteArray::number(row) + "," + QByteArray::number(row) + "\n";
    QByteArray const edited = "r0,edited\n" + original.mid(original.indexOf('\n') + 1);
    QString const tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    QString const path = m_dir.filePath(QStringLiteral("emptied-%1.csv").arg(tag));
    QString const target = saveAs ? m_dir.filePath(QStringLiteral("emptied-%1-copy.csv").arg(tag)) : path;
    QVERIFY(StorageTest::writeFile(path, original));
    TableData table;
    loadEditable(table, path);
    QVERIFY(table.isLoadComplete());
    table.setValueRaw(0, 1, QStringLiteral("edited"), true);

    // The emptying comes after the save has looked at the table and before
    // its write has begun.
    WaitBeginHook const hook([&] { table.clear(); });
    bool const saved = saveAs ? table.saveCSV(target, true, false) : table.saveCSV(true, false);
    QVERIFY(hook.ran());
    if (saved) {
        QCOMPARE(StorageTest::readFile(target), edited);
    } else {
        QVERIFY(table.getLastSaveError().contains(QStringLiteral("reloaded")));
        if (saveAs)
            QVERIFY(!QFile::exists(target));
        else
            QCOMPARE(StorageTest::readFile(path), original);
        QCOMPARE(table.getFilepath(), path);
    }
}

void TestTableData::reencode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<EncodingType>("from");
    QTest::addColumn<EncodingType>("to");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after"); // empty: the change is refused

    QString const e = QString(QChar(0xE9));
    QString const euro = QString(QChar(0x20AC));
    QString const han = QString(QChar(0x6F22));
    QTest::newRow("é to ISO 8859-1") << e << EncodingType::UTF_8 << EncodingType::ISO_8859_1 << QByteArray("\xC3\xA9")
                                     << QByteArray("\xE9");
    QTest::newRow("é to UTF-8") << e << EncodingType::ISO_8859_1 << EncodingType::UTF_8 << QByteArray("\xE9")
                                << QByteArray("\xC3\xA9");
    QTest::newRow("€ to Windows-1252") << euro << EncodingType::UTF_8 << EncodingType::WINDOWS_1252
                                       << QByteArray("\xE2\x82\xAC") << QByteArray("\x80");
    QTest::newRow("€ to UTF-16LE") << euro << EncodingType::UTF_8 << EncodingType::UTF_16LE
                                   << QByteArray("\xE2\x82\xAC") << QByteArray("\xAC\x20");
    QTest::newRow("€ to ISO 8859-1 refused")
        << euro << EncodingType::UTF_8 << EncodingType::ISO_8859_1 << QByteArray("\xE2\x82\xAC") << QByteArray();
    QTest::newRow("漢 to Windows-1252 refused")
        << han << EncodingType::UTF_8 << EncodingType::WINDOWS_1252 << QByteArray("\xE6\xBC\xA2") << QByteArray();
}

void TestTableData::reencode()
{
    QFETCH(QString, text);
    QFETCH(EncodingType, from);
    QFETCH(EncodingType, to);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    TableData table;
    QVERIFY(table.setEncoding(from, false));
    table.setValueRaw(0, 0, QStringLiteral("plain"), true);
    table.setValueRaw(1, 2, text, true);
    QCOMPARE(StorageTest::toBytes(table.getValueRawCharVec(1, 2, false)), before);

    bool const ok = table.setEncoding(to, true);
    QCOMPARE(ok, !after.isEmpty());
    if (ok) {
        QVERIFY(table.getLastEncodingError().isEmpty());
        QCOMPARE(table.getEncoding(), to);
        QCOMPARE(StorageTest::toBytes(table.getValueRawCharVec(1, 2, false)), after);
        // And back again.
        QVERIFY(table.setEncoding(from, true));
    } else {
        QVERIFY(!table.getLastEncodingError().isEmpty());
        QCOMPARE(table.getEncoding(), from);
    }
    QCOMPARE(StorageTest::toBytes(table.getValueRawCharVec(1, 2, false)), before);
    QCOMPARE(table.getValueRaw(1, 2).toString(), text);
    QCOMPARE(table.getValueRaw(0, 0).toString(), QStringLiteral("plain"));
}

void TestTableData::readOnlyRefusesReencode()
{
    QString const path = m_dir.filePath(QStringLiteral("readonly.csv"));
    QVERIFY(StorageTest::writeFile(path, "caf\xC3\xA9,b\n"));
    TableData table;
    table.loadCSV(path, false, TableData::DataContainerType::READ_ONLY, ",", ",", EncodingType::UTF_8,
                  ParsingStandard::RFC_4180);
    QVERIFY(!table.setEncoding(EncodingType::ISO_8859_1, true));
    QVERIFY(!table.getLastEncodingError().isEmpty());
    QCOMPARE(table.getEncoding(), EncodingType::UTF_8);
    QCOMPARE(table.getValueRaw(0, 0).toString(), QStringLiteral("caf") + QChar(0xE9));
}

void TestTableData::rewriteOfATurnedTable_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("bands");
    QTest::addColumn<bool>("concealed");
    struct Case {
        char const* edit;
        char const* bands;
    };
    // Bands left empty reach every data cell of the model. The turned table
    // shows 4 rows (5 with nothing concealed) and 6 columns.
    const Case cases[] = {
        {"one text", ""},
        {"one text", "0-1:0,2-3;3:1-4"},
        {"emptied", "0-2:1-5"},
        {"upper case", ""},
        {"drawn in order", ""},
        {"drawn in order", "0:2-4;1-3:0,3;5-6:1-7"},
        {"by place, up to a limit", "0-3:0-5"},
        {"pasted", "1-2:0-1,4-8"},
        {"one text past the table", "2-7:3-9"},
        {"empty text past the table", "1-7:2-9"},
        {"moved along", "0-3:0-4"},
        {"made from cells", "0-3:0-5"},
        {"made from cells", "1;3:0-1,3"},
    };
    for (bool const concealed : {false, true}) {
        for (Case const& c : cases) {
            QTest::addRow("%s, %s%s", c.edit, *c.bands ? c.bands : "every cell", concealed ? ", concealed lines" : "")
                << QString::fromLatin1(c.edit) << QString::fromLatin1(c.bands) << concealed;
        }
    }
}

void TestTableData::rewriteOfATurnedTable()
{
    // A turned table stores the columns it shows as rows: a rewrite of its
    // model cells builds the stored rows of the model columns it reaches
    // and, swapped in, leaves every cell, count and byte as a write of each
    // cell in the rewrite's order leaves them; swapped out, the table as it
    // was.
    QFETCH(QString, edit);
    QFETCH(QString, bands);
    QFETCH(bool, concealed);
    QString const path = m_dir.filePath(QStringLiteral("turned.csv"));
    QVERIFY(StorageTest::writeFile(path,
                                   "id,name,note\n"
                                   "1,\"Ann, B\",\"two\nlines\"\n"
                                   "2,bo\n"
                                   "3,,x,extra\n"
                                   "4,\xff\xfe,\"q\"\"t\"\n"
                                   ",,\n"));
    TableData table;
    TableData cellByCell;
    for (TableData* each : {&table, &cellByCell}) {
        loadEditable(*each, path);
        if (concealed) {
            each->concealRawRows({2}, true);
            each->concealRawCols({1}, true);
        }
        each->toggleTranspose();
    }
    QList<QByteArray> const before = storedCells(table);

    // A draw as a random writer makes it: each text the next.
    int drawn = 0;
    QList<QByteArray> const pasted {"p", "", "\xc3\xa9t\xc3\xa9"};
    CellRewrite rewrite;
    if (edit == QLatin1String("one text") || edit == QLatin1String("one text past the table")) {
        rewrite = CellRewrite::oneText(QStringLiteral("z"));
    } else if (edit == QLatin1String("empty text past the table")) {
        rewrite = CellRewrite::oneText(QString());
    } else if (edit == QLatin1String("upper case")) {
        rewrite.make = [](std::int64_t, QString const& text) { return text.toUpper(); };
    } else if (edit == QLatin1String("drawn in order")) {
        rewrite.make = [&drawn](std::int64_t, QString const&) { return QString::number(drawn++); };
        rewrite.readsOldText = false;
    } else if (edit == QLatin1String("by place, up to a limit")) {
        rewrite.make = [](std::int64_t k, QString const& text) { return text + QString::number(k); };
        rewrite.limit = 9;
    } else if (edit == QLatin1String("pasted")) {
        rewrite.makeUtf8 = [&pasted](std::int64_t k) { return QByteArrayView(pasted[k % pasted.size()]); };
    } else if (edit == QLatin1String("moved along")) {
        // Each cell takes the bytes of the one two columns on; every
        // second row's last two take nothing.
        rewrite.sourceOf = [](std::size_t, int row, int col) {
            return row % 2 == 1 && col >= 3 ? std::pair {-1, -1} : std::pair {row, col + 2};
        };
    } else if (edit == QLatin1String("made from cells")) {
        rewrite.makeFromCells = [](std::size_t band, int row, int col, CellRewrite::TextOfCell const& text,
                                   QString& out, std::pair<int, int>& from) {
            if (col == 0) {
                out = text(row, 0) + QLatin1Char(';') + text(row + 1, 2) + QString::number(band);
                return CellRewrite::Made::Text;
            }
            if (row % 2 == 0) {
                from = {row + 1, col - 1};
                return CellRewrite::Made::Copied;
            }
            return CellRewrite::Made::Kept;
        };
    }

    // The same rewrite, a cell at a time in its order: band by band, row by
    // row, left to right; moved bytes read from the table as it was.
    drawn = 0;
    CellBands const listed = bands.isEmpty()
        ? CellBands {CellBand {0, table.numModelRows(false) - 1, {{0, table.numModelCols(false) - 1}}}}
        : bandsOf(bands);
    TableData original;
    loadEditable(original, path);
    if (concealed) {
        original.concealRawRows({2}, true);
        original.concealRawCols({1}, true);
    }
    original.toggleTranspose();
    auto bytesAt = [&original](int row, int col) {
        if (row < 0 || col < 0)
            return QByteArray();
        int const raw_row = original.getRawFromModelRow(row, false);
        int const raw_col = original.getRawFromModelCol(col, false);
        return StorageTest::toBytes(original.getValueRawCharVec(raw_row, raw_col, true));
    };
    CellRewrite::TextOfCell const textOf = [&original](int row, int col) {
        return row < original.numModelRows(false) && col < original.numModelCols(false)
            ? original.getValueModel(row, col).toString()
            : QString();
    };
    std::int64_t k = 0;
    for (std::size_t b = 0; b < listed.size(); ++b) {
        for (int row = listed[b].firstRow; row <= listed[b].lastRow; ++row) {
            for (auto const& [from, to] : listed[b].runs) {
                for (int col = from; col <= to; ++col, ++k) {
                    if (rewrite.limit >= 0 && k >= rewrite.limit)
                        continue;
                    QString const old = textOf(row, col);
                    if (rewrite.make) {
                        cellByCell.setValueModel(row, col, rewrite.make(k, old));
                    } else if (rewrite.makeUtf8) {
                        cellByCell.setValueModel(row, col, QString::fromUtf8(rewrite.makeUtf8(k)));
                    } else if (rewrite.sourceOf) {
                        auto const [source_row, source_col] = rewrite.sourceOf(b, row, col);
                        QByteArray const moved = bytesAt(source_row, source_col);
                        cellByCell.setBytesModel(row, col, std::string_view(moved.constData(), moved.size()));
                    } else if (rewrite.makeFromCells) {
                        QString made;
                        std::pair<int, int> source {-1, -1};
                        CellRewrite::Made const kind = rewrite.makeFromCells(b, row, col, textOf, made, source);
                        if (kind == CellRewrite::Made::Text) {
                            cellByCell.setValueModel(row, col, made);
                        } else if (kind == CellRewrite::Made::Copied) {
                            QByteArray const moved = bytesAt(source.first, source.second);
                            cellByCell.setBytesModel(row, col, std::string_view(moved.constData(), moved.size()));
                        }
                    } else {
                        cellByCell.setValueModel(row, col, QString());
                    }
                }
            }
        }
    }
    QList<QByteArray> const expected = storedCells(cellByCell);
    QVERIFY(expected != before);

    drawn = 0;
    HeldRows held;
    QCOMPARE(table.rewriteModelCells(rewrite, bands.isEmpty() ? nullptr : &listed, held), RewriteOutcome::Built);
    QCOMPARE(storedCells(table), before);
    QVERIFY(table.exchangeHeldRows(held));
    QCOMPARE(storedCells(table), expected);
    // Swapped out and in again (an undo takes away the lines the table grew
    // by itself): the cells as they were, and again as written.
    QVERIFY(table.exchangeHeldRows(held));
    QCOMPARE(storedCells(table).mid(2), before.mid(2));
    QVERIFY(table.exchangeHeldRows(held));
    QCOMPARE(storedCells(table), expected);
}

void TestTableData::rewriteRefusedOnlyWhenItCannotFit_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("rows");
    QTest::addColumn<qint64>("availableMb");
    QTest::addColumn<bool>("built");
    // Writes of 100,000 cells that hold a few megabytes go through with a
    // few hundred megabytes free; ten million UUIDs would hold more than that.
    QTest::newRow("delete, 300 MB free") << QStringLiteral("delete") << 100000 << qint64(300) << true;
    QTest::newRow("upper case, 300 MB free") << QStringLiteral("upper") << 100000 << qint64(300) << true;
    QTest::newRow("stamp, 300 MB free") << QStringLiteral("stamp") << 100000 << qint64(300) << true;
    QTest::newRow("uuids into ten million cells, 300 MB free")
        << QStringLiteral("uuid") << 10000000 << qint64(300) << false;
    QTest::newRow("delete, 1 MB free") << QStringLiteral("delete") << 100000 << qint64(1) << false;
}

void TestTableData::rewriteRefusedOnlyWhenItCannotFit()
{
    QFETCH(QString, edit);
    QFETCH(int, rows);
    QFETCH(qint64, availableMb);
    QFETCH(bool, built);
    // 100,000 rows of two cells; the band reaches the second column of the
    // given rows, those past the table being the empty lines after it.
    QString const path = m_dir.filePath(QStringLiteral("fit.csv"));
    QByteArray file;
    for (int r = 0; r < 100000; ++r)
        file += QByteArray::number(r) + ",text " + QByteArray::number(r % 97) + '\n';
    QVERIFY(StorageTest::writeFile(path, file));
    TableData table;
    loadEditable(table, path);
    QCOMPARE(table.numModelRows(false), 100000);

    CellRewrite rewrite;
    if (edit == QLatin1String("stamp")) {
        rewrite = CellRewrite::oneText(QStringLiteral("2026-12-16T04:00:00"));
    } else if (edit == QLatin1String("upper")) {
        rewrite.make = [](std::int64_t, QString const& text) { return text.toUpper(); };
    } else if (edit == QLatin1String("uuid")) {
        rewrite.make = [](std::int64_t, QString const&) {
            return QStringLiteral("{00000000-0000-0000-0000-000000000000}");
        };
        rewrite.readsOldText = false;
        rewrite.bytesPerCell = 38;
    }
    CellBands const column {CellBand {0, rows - 1, {{1, 1}}}};
    HeldRows held;
    MemoryGuard::setAvailableBytesForTesting(availableMb * 1024 * 1024);
    RewriteOutcome const outcome = table.rewriteModelCells(rewrite, &column, held);
    MemoryGuard::setAvailableBytesForTesting(-1);
    QCOMPARE(outcome, built ? RewriteOutcome::Built : RewriteOutcome::OutOfMemory);
    QCOMPARE(held.empty(), !built);
    if (!built)
        return;
    QVERIFY(table.exchangeHeldRows(held));
    QString const expected = edit == QLatin1String("delete") ? QString()
        : edit == QLatin1String("upper")                     ? QStringLiteral("TEXT 5")
                                                             : QStringLiteral("2026-12-16T04:00:00");
    QCOMPARE(table.getValueModel(5, 1).toString(), expected);
    QCOMPARE(table.getValueModel(99999, 0).toString(), QStringLiteral("99999"));
}

QTEST_GUILESS_MAIN(TestTableData)
void TestTableData::rewriteWithinRowBlocks_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("cell");
    // Whether the other write also leaves each row an empty cell more at its
    // end (a text written past the row's end, then emptied): the row reads
    // as before, with more cells than the rewrite left it.
    QTest::addColumn<bool>("padded");
    for (bool const padded : {false, true}) {
        char const* const suffix = padded ? ", an empty cell more" : "";
        // Rows whose byte count takes one, two and four bytes an end offset.
        QTest::addRow("short rows%s", suffix) << QByteArray("a,bb,ccc\ndd,eeee,f\n") << QStringLiteral("x") << padded;
        QTest::addRow("rows over 255 bytes%s", suffix)
            << (QByteArray(300, 'a') + ",bb," + QByteArray(20, 'c') + "\nd,e,f\n") << QStringLiteral("") << padded;
        // The long cells come before the changed one: a row whose long cell
        // shrank would be held whole instead.
        QTest::addRow("rows over 65535 bytes%s", suffix)
            << (QByteArray(70000, 'a') + ",bb,c\n" + QByteArray(66000, 'd') + ",eee,f\n") << QStringLiteral("y")
            << padded;
    }
}

void TestTableData::rewriteWithinRowBlocks()
{
    // The middle column of every row emptied or made shorter: each row is
    // rewritten within its own block. Another write moves the rows to blocks
    // of their own (a longer text, then the text back) while the rewrite is
    // in and while it is out; each exchange still leaves exactly the bytes.
    QFETCH(QByteArray, file);
    QFETCH(QString, cell);
    QFETCH(bool, padded);
    QString const path = m_dir.filePath(QStringLiteral("within.csv"));
    QVERIFY(StorageTest::writeFile(path, file));
    TableData table;
    loadEditable(table, path);
    int const rows = table.numModelRows(false);
    auto texts = [&table, rows] {
        QStringList out;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < 3; ++c)
                out << table.getValueModel(r, c).toString();
        }
        return out;
    };
    auto moveRows = [&table, rows, padded] {
        for (int r = 0; r < rows; ++r) {
            QString const kept = table.getValueModel(r, 0).toString();
            QVERIFY(table.setValueModel(r, 0, kept + QString(400, QLatin1Char('z'))));
            QVERIFY(table.setValueModel(r, 0, kept));
            if (padded) {
                QVERIFY(table.setValueModel(r, 3, QStringLiteral("z")));
                QVERIFY(table.setValueModel(r, 3, QString()));
            }
        }
    };
    QStringList const before = texts();

    CellRewrite rewrite = CellRewrite::oneText(cell);
    CellBands const column {CellBand {0, rows - 1, {{1, 1}}}};
    HeldRows held;
    QCOMPARE(table.rewriteModelCells(rewrite, &column, held), RewriteOutcome::Built);
    QCOMPARE(int(held.shrunk.size()), rows);
    QVERIFY(held.rows.empty() && held.spans.empty());
    QStringList after = before;
    for (int r = 0; r < rows; ++r)
        after[r * 3 + 1] = cell;

    QVERIFY(table.exchangeHeldRows(held));
    QCOMPARE(texts(), after);
    moveRows();
    QCOMPARE(texts(), after);
    QVERIFY(table.exchangeHeldRows(held));
    QCOMPARE(texts(), before);
    moveRows();
    QVERIFY(table.exchangeHeldRows(held));
    QCOMPARE(texts(), after);
    QVERIFY(table.exchangeHeldRows(held));
    QCOMPARE(texts(), before);
}

void TestTableData::rewriteWithinRowsOfAnotherLength_data()
{
    QTest::addColumn<bool>("longer");
    QTest::newRow("empty cells added at the rows' ends") << true;
    QTest::newRow("empty cells at the rows' ends taken away") << false;
}

void TestTableData::rewriteWithinRowsOfAnotherLength()
{
    // The middle column of every row made shorter, each row rewritten within
    // its own block; meanwhile another step changes how many cells the rows
    // store but not their texts: a text written past a row's end and emptied
    // again leaves it empty cells at its end, and the columns that held such
    // cells taken away take them. Each exchange still leaves every text.
    QFETCH(bool, longer);
    QString const path = m_dir.filePath(QStringLiteral("lengths.csv"));
    QVERIFY(StorageTest::writeFile(path, "a,bbbb,ccc\ndd,eeee,f\n"));
    TableData table;
    loadEditable(table, path);
    int const rows = table.numModelRows(false);
    auto texts = [&table, rows] {
        QStringList out;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < 3; ++c)
                out << table.getValueModel(r, c).toString();
        }
        return out;
    };
    auto emptyCellsAtTheEnds = [&table, rows] {
        for (int r = 0; r < rows; ++r) {
            QVERIFY(table.setValueModel(r, 5, QStringLiteral("q")));
            QVERIFY(table.setValueModel(r, 5, QString()));
        }
    };
    auto changeLengths = [&] {
        if (longer)
            emptyCellsAtTheEnds();
        else
            QVERIFY(table.removeColsModel(3, 3, false));
    };
    if (!longer)
        emptyCellsAtTheEnds();
    QStringList const before = texts();

    CellBands const column {CellBand {0, rows - 1, {{1, 1}}}};
    HeldRows held;
    QCOMPARE(table.rewriteModelCells(CellRewrite::oneText(QStringLiteral("x")), &column, held), RewriteOutcome::Built);
    QVERIFY(!held.shrunk.empty());
    QStringList after = before;
    for (int r = 0; r < rows; ++r)
        after[r * 3 + 1] = QStringLiteral("x");

    QVERIFY(table.exchangeHeldRows(held));
    QCOMPARE(texts(), after);
    changeLengths();
    QCOMPARE(texts(), after);
    QVERIFY(table.exchangeHeldRows(held));
    QCOMPARE(texts(), before);
    QVERIFY(table.exchangeHeldRows(held));
    QCOMPARE(texts(), after);
}

void TestTableData::rewriteWithinRowsLeftWithoutCells()
{
    // Every cell of short rows emptied: each row is rewritten within its own
    // block, with no bytes left. The rows are then removed and put back
    // empty, as the undo of a removal of empty lines puts them: counted, not
    // stored. The exchange back stores them again and first gives each a
    // block of its old size with as many cells as the held stretches expect,
    // and every text comes back; the next exchange empties them again.
    QString const path = m_dir.filePath(QStringLiteral("emptied.csv"));
    QByteArray const file = "a,b\nc,d\n";
    QVERIFY(StorageTest::writeFile(path, file));
    TableData table;
    loadEditable(table, path);
    int const rows = table.numModelRows(false);
    auto texts = [&table, rows] {
        QStringList out;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < 2; ++c)
                out << table.getValueModel(r, c).toString();
        }
        return out;
    };
    QStringList const before = texts();
    QStringList const emptied(before.size(), QString());

    CellBands const cells {CellBand {0, rows - 1, {{0, 1}}}};
    HeldRows held;
    QCOMPARE(table.rewriteModelCells(CellRewrite::oneText(QString()), &cells, held), RewriteOutcome::Built);
    QCOMPARE(int(held.shrunk.size()), rows);
    QVERIFY(table.exchangeHeldRows(held));
    QCOMPARE(texts(), emptied);
    QVERIFY(table.removeRowsRaw(0, rows, false));
    QVERIFY(table.insertRowsRaw(0, rows, false));
    QCOMPARE(texts(), emptied);

    QVERIFY(table.exchangeHeldRows(held));
    QCOMPARE(texts(), before);
    QString const out = m_dir.filePath(QStringLiteral("emptied-undone.csv"));
    QVERIFY(table.saveCSV(out, false, false));
    QCOMPARE(StorageTest::readFile(out), file);
    QVERIFY(table.exchangeHeldRows(held));
    QCOMPARE(texts(), emptied);
}

void TestTableData::exchangeRefusedPartwayChangesNothing()
{
    // Rows rewritten within their own blocks, then moved to blocks of their
    // own by another write: the exchange back gives each a block of its old
    // size again as it swaps it. Under an address-space limit the system
    // gives the small first row its block and refuses the large second
    // row's; the first row, swapped by then, is swapped back, and the table
    // keeps every byte. Without the limit the exchange goes through.
    if (!AddressSpaceLimit::supported())
        QSKIP("the sanitizers cannot run under an address-space limit");
    // The second row's block is larger than any the allocator can place in
    // memory the process maps already (a thread's heap holds up to 64 MiB)
    // and than the headroom; its middle cell, emptied, is the held stretch,
    // fewer bytes than the new row would take.
    constexpr std::int64_t headroom = std::int64_t(8) << 20;
    constexpr int first_cell = 60 << 20;
    constexpr int middle_cell = 12 << 20;
    QString const path = m_dir.filePath(QStringLiteral("partway.csv"));
    {
        // Made in one piece, which the allocator maps on its own too.
        QByteArray const head = "aaaaaaaa,bbbb,c\n";
        QByteArray file(head.size() + first_cell + 1 + middle_cell + 3, 'a');
        std::memcpy(file.data(), head.constData(), std::size_t(head.size()));
        char* const middle = file.data() + head.size() + first_cell;
        *middle = ',';
        std::memset(middle + 1, 'b', middle_cell);
        std::memcpy(middle + 1 + middle_cell, ",c\n", 3);
        QVERIFY(StorageTest::writeFile(path, file));
    }
    TableData table;
    loadEditable(table, path);
    constexpr int rows = 2;
    QCOMPARE(table.numModelRows(false), rows);
    // Each row's cells, by their length and a hash.
    auto cells = [&table] {
        std::vector<std::string> keys;
        table.getRowKeys(keys, {0, 1}, GetRowColMaskType::ALL, {}, false);
        std::vector<std::size_t> out;
        for (std::string const& key : keys)
            out.insert(out.end(), {key.size(), std::hash<std::string> {}(key)});
        return out;
    };
    std::vector<std::size_t> const before = cells();
    CellBands const column {CellBand {0, rows - 1, {{1, 1}}}};
    HeldRows held;
    QCOMPARE(table.rewriteModelCells(CellRewrite::oneText(QString()), &column, held), RewriteOutcome::Built);
    QCOMPARE(int(held.shrunk.size()), rows);
    QVERIFY(table.exchangeHeldRows(held));
    std::vector<std::size_t> const after = cells();
    QVERIFY(after != before);
    for (int r = 0; r < rows; ++r) {
        QVERIFY(table.setValueModel(r, 2, QString(400, QLatin1Char('z'))));
        QVERIFY(table.setValueModel(r, 2, QStringLiteral("c")));
    }
    QCOMPARE(cells(), after);
    std::vector<char const*> blocks;
    for (HeldRows::Shrunk const& row : held.shrunk)
        blocks.push_back(row.block);

    bool refused = false;
    {
        AddressSpaceLimit const limit(headroom);
        QVERIFY(limit.active());
        try {
            table.exchangeHeldRows(held);
        } catch (std::bad_alloc const&) {
            refused = true;
        }
    }
    QVERIFY(refused);
    QCOMPARE(cells(), after);
    // The first row had its block again before the second was refused.
    QVERIFY(held.shrunk[0].block != blocks[0]);
    QCOMPARE(held.shrunk[1].block, blocks[1]);

    QVERIFY(table.exchangeHeldRows(held));
    QCOMPARE(cells(), before);
    QVERIFY(table.exchangeHeldRows(held));
    QCOMPARE(cells(), after);
}

void TestTableData::rewriteKeepsCheaperForm_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("firstColumn");
    QTest::addColumn<int>("lastColumn");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("heldWhole");
    // A row held whole keeps its old row after the exchange, which costs
    // nothing new; a copy of its changed bytes would take the whole row's.
    QByteArray const rows = "identifier,full name,a note\n1,alpha beta,a first note\n22,gamma delta,second\n"
                            "333,\"epsilon, zeta\",third note\n";
    QTest::newRow("every cell emptied") << rows << 0 << 2 << QString() << true;
    QTest::newRow("every cell made one letter") << rows << 0 << 2 << QStringLiteral("x") << true;
    QTest::newRow("rows over 255 bytes emptied")
        << (QByteArray(200, 'a') + "," + QByteArray(100, 'b') + ",c\nd," + QByteArray(300, 'e') + ",f\n") << 0 << 2
        << QString() << true;
    QTest::newRow("first cell cut to less than half")
        << (QByteArray(60, 'a') + ",b,c\n" + QByteArray(40, 'd') + ",e,f\n") << 0 << 0 << QStringLiteral("z") << true;
    // Only a short tail behind long cells changes: its copy is cheaper than
    // a new row.
    QByteArray const longFirst =
        QByteArray(60, 'a') + "," + QByteArray(60, 'b') + ",ccc\n" + QByteArray(70, 'd') + ",e,ff\n";
    QTest::newRow("last cell emptied") << longFirst << 2 << 2 << QString() << false;
    QTest::newRow("last cell shortened") << longFirst << 2 << 2 << QStringLiteral("z") << false;
}

void TestTableData::rewriteKeepsCheaperForm()
{
    // Each changed row is held in the form that needs less new memory: the
    // new row whole, with the old row (in the load's arena) kept by the
    // exchange, or a copy of the changed end offsets and bytes. Undo and
    // redo give back the file and the edit byte for byte either way.
    QFETCH(QByteArray, file);
    QFETCH(int, firstColumn);
    QFETCH(int, lastColumn);
    QFETCH(QString, cell);
    QFETCH(bool, heldWhole);
    QString const path = m_dir.filePath(QStringLiteral("cheaper.csv"));
    QVERIFY(StorageTest::writeFile(path, file));
    TableData table;
    loadEditable(table, path);
    int const rows = table.numModelRows(false);
    int const cols = table.numModelCols(false);
    QVERIFY(rows >= 2 && cols > lastColumn);
    auto texts = [&table, rows, cols] {
        QStringList out;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c)
                out << table.getValueModel(r, c).toString();
        }
        return out;
    };
    auto saved = [&table, this](QString const& name) {
        QString const out = m_dir.filePath(name);
        return table.saveCSV(out, false, false) ? StorageTest::readFile(out) : QByteArray();
    };
    QStringList const before = texts();
    QStringList after = before;
    for (int r = 0; r < rows; ++r) {
        for (int c = firstColumn; c <= lastColumn; ++c)
            after[r * cols + c] = cell;
    }

    CellRewrite const rewrite = CellRewrite::oneText(cell);
    CellBands const columns {CellBand {0, rows - 1, {{firstColumn, lastColumn}}}};
    HeldRows held;
    QCOMPARE(table.rewriteModelCells(rewrite, &columns, held), RewriteOutcome::Built);
    QVERIFY(held.spans.empty());
    QCOMPARE(int(held.rows.size()), heldWhole ? rows : 0);
    QCOMPARE(int(held.shrunk.size()), heldWhole ? 0 : rows);
    QVERIFY(!held.arenas.empty());
    std::vector<RowArena::Range> const loaded = held.arenas.front()->blockRanges();
    auto inLoad = [&loaded](CellRow const& row) {
        auto const at = reinterpret_cast<std::uintptr_t>(row.blockAddress());
        return std::any_of(loaded.begin(), loaded.end(),
                           [at](RowArena::Range const& range) { return at >= range.start && at < range.end; });
    };

    for (int round = 0; round < 2; ++round) {
        QVERIFY(table.exchangeHeldRows(held));
        QCOMPARE(texts(), after);
        // The rows taken out are the ones the load made, not copies.
        for (CellRow const& row : held.rows)
            QVERIFY(inLoad(row));
        QVERIFY(table.exchangeHeldRows(held));
        QCOMPARE(texts(), before);
        QCOMPARE(saved(QStringLiteral("undone.csv")), file);
    }
}

void TestTableData::rowsFreedBesideTheWindow_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("table deleted") << QStringLiteral("deleted");
    QTest::newRow("another file loaded") << QStringLiteral("reloaded");
    QTest::newRow("rows let go, container kept") << QStringLiteral("released");
}

void TestTableData::rowsFreedBesideTheWindow()
{
    // The rows of a table that goes (those of the load's arena and a row
    // edited since, on the heap) are freed on the disposal thread, not on
    // the thread that lets the table go. The arena goes with them, handed
    // over rather than shared: the container keeps no hold on it, so that
    // its blocks are unmapped there, as soon as the rows are freed, and
    // never by the thread that lets go of the container.
    QFETCH(QString, how);
    QString const path = m_dir.filePath(QStringLiteral("freed.csv"));
    QVERIFY(StorageTest::writeFile(path, "a,b\nc,d\ne,f\n"));
    auto table = std::make_unique<TableData>();
    loadEditable(*table, path);
    QVERIFY(table->setValueModel(1, 1, QStringLiteral("a longer text")));
    auto* container = dynamic_cast<EditableDataContainer*>(table->getDataContainer());
    QVERIFY(container);
    std::weak_ptr<RowArena> const arena = container->rowArena();
    QVERIFY(!arena.expired());
    std::size_t const arena_bytes = blockBytes(*arena.lock());
    QVERIFY(arena_bytes > 0);
    BackgroundDisposal::waitUntilDone();
    std::int64_t const before = BackgroundDisposal::disposedCount();
    std::size_t const mapped_before = RowArena::mappedBytesOfAll();
    std::size_t new_bytes = 0;
    {
        StorageTest::DisposalHold gate;
        if (how == QLatin1String("deleted")) {
            table.reset();
        } else if (how == QLatin1String("reloaded")) {
            QString const other = m_dir.filePath(QStringLiteral("other.csv"));
            QVERIFY(StorageTest::writeFile(other, "g,h\n"));
            loadEditable(*table, other);
            QCOMPARE(table->getValueModel(0, 1).toString(), QStringLiteral("h"));
            auto const* loaded = dynamic_cast<EditableDataContainer*>(table->getDataContainer());
            QVERIFY(loaded && loaded->rowArena());
            new_bytes = blockBytes(*loaded->rowArena());
        } else {
            EditableDataContainerTestAccess::releaseRows(*container);
            QVERIFY(!container->rowArena());
        }
        // The value waiting on the held disposal thread is the arena's one
        // owner, and none of its blocks was unmapped here.
        QCOMPARE(arena.use_count(), 1L);
        QCOMPARE(RowArena::mappedBytesOfAll(), mapped_before + new_bytes);
        gate.open();
    }
    BackgroundDisposal::waitUntilDone();
    QVERIFY(arena.expired());
    QCOMPARE(RowArena::mappedBytesOfAll(), mapped_before + new_bytes - arena_bytes);
    // The gate, then the table's rows with their arena, as one value.
    QCOMPARE(BackgroundDisposal::disposedCount() - before, std::int64_t(2));
}

#include "tst_tabledata.moc"

void TestTableData::outsideChangeRefusesSave_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("change");
    int const editable = int(TableData::DataContainerType::EDITABLE);
    for (char const* change : {"rewritten", "same size and time", "replaced by rename"})
        QTest::addRow("editable, %s", change) << editable << QString::fromLatin1(change);
    // A file rewritten in place cannot be saved from a read-only table at all.
    QTest::newRow("read-only, replaced by rename")
        << int(TableData::DataContainerType::READ_ONLY) << QStringLiteral("replaced by rename");
}

// A file changed by another program since the table read it is not written
// over: the save is refused and says why, until the table takes the file on
// disk as the one it read.
void TestTableData::outsideChangeRefusesSave()
{
    QFETCH(int, type);
    QFETCH(QString, change);
    QString const path = m_dir.filePath(QStringLiteral("outside.csv"));
    QVERIFY(StorageTest::writeFile(path, "x,y\n1,2\n"));
    TableData table;
    table.loadCSV(path, false, TableData::DataContainerType(type), ",", ",", EncodingType::UTF_8,
                  ParsingStandard::RFC_4180);
    QVERIFY(table.isLoadComplete());
    bool const editable = !table.isReadOnly();
    if (editable)
        table.setValueRaw(1, 0, QStringLiteral("9"), true);
    QVERIFY(!table.fileChangedOnDisk());

    QVERIFY(changeFileOutside(path, change));
    QByteArray const outside = StorageTest::readFile(path);
    QVERIFY(table.fileChangedOnDisk());
    QVERIFY(!table.saveCSV(true, false));
    QVERIFY(table.lastSaveMetOutsideChange());
    QVERIFY(table.getLastSaveError().contains(QStringLiteral("changed")));
    QCOMPARE(StorageTest::readFile(path), outside);

    table.acceptFileOnDisk();
    QVERIFY(!table.fileChangedOnDisk());
    QVERIFY(table.saveCSV(true, false));
    QVERIFY(!table.lastSaveMetOutsideChange());
    QCOMPARE(StorageTest::readFile(path), QByteArray(editable ? "x,y\n9,2\n" : "x,y\n1,2\n"));
}

// The table's own writes, also in quick succession and through another
// path, are the files it knows; a file that is gone is written again.
void TestTableData::ownWritesAreNoOutsideChange()
{
    QString const path = m_dir.filePath(QStringLiteral("own.csv"));
    QVERIFY(StorageTest::writeFile(path, "a,1\n"));
    TableData table;
    loadEditable(table, path);
    for (int i = 2; i < 5; ++i) {
        table.setValueRaw(0, 1, QString::number(i), true);
        QVERIFY(!table.fileChangedOnDisk());
        QVERIFY(table.saveCSV(true, false));
    }
    QCOMPARE(StorageTest::readFile(path), QByteArray("a,4\n"));

    // A copy written elsewhere, with the table put back on its own file, as
    // a save of the visible data does: its own file is still known.
    QString const copy = m_dir.filePath(QStringLiteral("own-copy.csv"));
    QVERIFY(table.saveCSV(copy, true, false));
    table.getDataContainer()->setFilepath(path);
    QVERIFY(!table.fileChangedOnDisk());
    QVERIFY(changeFileOutside(path, QStringLiteral("rewritten")));
    QVERIFY(table.fileChangedOnDisk());
    QVERIFY(!table.saveCSV(true, false));

    // Nothing to lose: a deleted file is written again.
    QVERIFY(QFile::remove(path));
    QVERIFY(!table.fileChangedOnDisk());
    QVERIFY(table.saveCSV(true, false));
    QCOMPARE(StorageTest::readFile(path), QByteArray("a,4\n"));

    // The file renamed along with the table is still the one it wrote.
    QString const renamed = m_dir.filePath(QStringLiteral("own-renamed.csv"));
    QVERIFY(QFile::rename(path, renamed));
    table.getDataContainer()->setFilepath(renamed);
    QVERIFY(!table.fileChangedOnDisk());
    QVERIFY(changeFileOutside(renamed, QStringLiteral("same size and time")));
    QVERIFY(table.fileChangedOnDisk());
}

void TestTableData::fileIdentityTakesLittleMemory_data()
{
    QTest::addColumn<bool>("compare");
    QTest::newRow("taken") << false;
    QTest::newRow("compared") << true;
}

// A file written a moment ago is told by its bytes' hash, read through a
// small buffer: taken after every save, at the end of a step that may have
// been given no more room than it needed.
void TestTableData::fileIdentityTakesLittleMemory()
{
    QFETCH(bool, compare);
    QString const path = m_dir.filePath(QStringLiteral("hashed.csv"));
    QByteArray const bytes = repeatedLines(8 * 1024 * 1024);
    QVERIFY(StorageTest::writeFile(path, bytes));
    std::optional<FileIdentity> identity;
    if (compare) {
        identity = FileIdentity::ofPath(path);
        QVERIFY(identity && identity->hashed);
    }
    PeakResident const measure;
    if (!measure.active())
        QSKIP("the resident high-water mark cannot be set back here");
    if (compare) {
        QVERIFY(!identity->differsFromFileAt(path));
    } else {
        identity = FileIdentity::ofPath(path);
        QVERIFY(identity && identity->hashed);
    }
    std::int64_t const grown = measure.grownBytes();
    QVERIFY2(grown < 256 * 1024, qPrintable(QStringLiteral("grew %1 KiB").arg(grown / 1024)));
}

void TestTableData::saveGivesItsMemoryBack_data()
{
    QTest::addColumn<int>("savesBefore");
    QTest::newRow("first save") << 0;
    QTest::newRow("after a save") << 1;
}

// The room a save gathers its lines in goes back to the system as the save
// ends, every time: what follows a save (the table a visible-only save opens)
// is weighed against the room the system reports.
void TestTableData::saveGivesItsMemoryBack()
{
    QFETCH(int, savesBefore);
    QString const path = m_dir.filePath(QStringLiteral("blocks.csv"));
    QByteArray const bytes = repeatedLines(6 * 1024 * 1024);
    QVERIFY(StorageTest::writeFile(path, bytes));
    TableData table;
    loadEditable(table, path);
    QVERIFY(table.isLoadComplete());
    QString const copy = m_dir.filePath(QStringLiteral("blocks-copy.csv"));
    for (int i = 0; i < savesBefore; ++i)
        QVERIFY(table.saveCSV(copy, true, false));
    if (!PeakResident().active())
        QSKIP("the resident size does not tell what a save keeps here");
    malloc_trim(0);
    std::int64_t const before = PeakResident::statusBytes("VmRSS:");
    QVERIFY(table.saveCSV(copy, true, false));
    std::int64_t const kept = PeakResident::statusBytes("VmRSS:") - before;
    QCOMPARE(StorageTest::readFile(copy), bytes);
    QVERIFY2(kept < 1024 * 1024, qPrintable(QStringLiteral("kept %1 KiB").arg(kept / 1024)));
}

void TestTableData::saveWithoutRoomForAThreadWritesHere_data()
{
    QTest::addColumn<std::int64_t>("room");
    QTest::addColumn<bool>("ownThread");
    QTest::newRow("room unknown") << std::int64_t(-1) << true;
    QTest::newRow("room for a thread") << std::int64_t(1) << true;
    QTest::newRow("no room for a thread") << std::int64_t(0) << false;
}

// A large save writes on a thread of its own while the window waits; with
// too little room left for a thread's stack it writes on the caller's, as a
// load does, and writes the same file.
void TestTableData::saveWithoutRoomForAThreadWritesHere()
{
    QFETCH(std::int64_t, room);
    QFETCH(bool, ownThread);
    QByteArray original;
    for (int row = 0; row < TableData::kOffThreadRows + 1000; ++row)
        original += "r" + QByteArray::number(row) + "," + QByteArray::number(row) + "\n";
    QString const path = m_dir.filePath(QStringLiteral("threadroom.csv"));
    QString const copy = m_dir.filePath(QStringLiteral("threadroom-copy.csv"));
    QFile::remove(copy);
    QVERIFY(StorageTest::writeFile(path, original));
    TableData table;
    loadEditable(table, path);
    QVERIFY(table.isLoadComplete());
    // Room for the save's lines in small blocks; a thread's room beside
    // them or not.
    if (room >= 0)
        MemoryGuard::setAvailableBytesForTesting(room > 0 ? std::int64_t(64) << 20 : std::int64_t(1) << 20);
    WaitBeginHook const hook([] {});
    bool const saved = table.saveCSV(copy, true, false);
    MemoryGuard::setAvailableBytesForTesting(-1);
    QVERIFY(saved);
    QCOMPARE(hook.ran(), ownThread);
    QCOMPARE(StorageTest::readFile(copy), original);
}

void TestTableData::saveKeepsGroupAndMode_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("editable") << int(TableData::DataContainerType::EDITABLE);
    QTest::newRow("read-only") << int(TableData::DataContainerType::READ_ONLY);
}

// The file a save replaces keeps its group and its permission bits: a file
// shared with a group stays readable by that group.
void TestTableData::saveKeepsGroupAndMode()
{
    QFETCH(int, type);
    gid_t const group = otherGroupForFiles();
    if (group == gid_t(-1))
        QSKIP("The process has no second group to give a file.");
    QString const path = m_dir.filePath(QStringLiteral("shared.csv"));
    QVERIFY(StorageTest::writeFile(path, "a,1\n"));
    QByteArray const name = QFile::encodeName(path);
    QVERIFY(::chown(name.constData(), uid_t(-1), group) == 0);
    QVERIFY(::chmod(name.constData(), 0640) == 0);

    TableData table;
    table.loadCSV(path, false, TableData::DataContainerType(type), ",", ";", EncodingType::UTF_8,
                  ParsingStandard::RFC_4180);
    if (!table.isReadOnly())
        table.setValueRaw(0, 1, QStringLiteral("2"), true);
    QVERIFY(table.saveCSV(true, false));
    QCOMPARE(StorageTest::readFile(path), QByteArray(table.isReadOnly() ? "a;1\n" : "a;2\n"));
    QVERIFY(table.getLastSaveWarning().isEmpty());
    struct stat info { };
    QVERIFY(::stat(name.constData(), &info) == 0);
    QCOMPARE(info.st_gid, group);
    QCOMPARE(info.st_mode & 07777, mode_t(0640));
}
