/*
 * Checks how TableModel loads, reloads and saves CSV files, and how it passes file settings on to
 * its data and to the view. The tests that touch the disk write bytes into a temporary directory,
 * load them through loadPlain(), and then compare the table, the signals caught by QSignalSpy, or
 * the bytes read back. Most loads are finished when the call returns, while a reload with a new
 * setting ends through the event loop and has to be waited for. A spy counts from its creation on,
 * so it is set up after the loads it should ignore.
 */
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "modeltestaccess.h"
#include "tablemodel.h"

namespace {

// Replaces a file that already exists. The helper returns void because QVERIFY and QCOMPARE leave
// the current function with a plain return. Without the Text flag the line ends reach the disk
// unchanged on every platform.
void writeFile(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// A file that cannot be opened gives an empty array, so a comparison with expected content fails.
QByteArray readFile(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The load is complete on return, so callers can check cells and signal counts at once, without an
// event loop.
void loadPlain(TableModel& model, QString const& path, bool read_only = false)
{
    model.loadCSV(path, false, read_only, QStringLiteral(","), QStringLiteral(","), EncodingType::UTF_8,
                  ParsingStandard::RFC_4180);
}

} // namespace

class TestFiles : public QObject {
    Q_OBJECT

private slots:
    void init();

    void loadGrowsDisplayByBuffer_data();
    void loadGrowsDisplayByBuffer();
    void loadClearsFiltersHiddenAndSortMarks();
    void failedLoadLeavesEmptyTableWithReason();
    void reloadWithDelimiterRunsThreaded();
    void reloadUnchangedOrWithoutFile();
    void saveAfterEdit();
    void autoSaveFailureReportsReason();
    void saveAsMovesTableName();
    void fileSettings();
    void refusedEncodingKeepsOldOne();
    void settingsForNextSaveGoToView();

private:
    // Filled by init(), so path() may be called only after that has run.
    std::unique_ptr<QTemporaryDir> dir;
    QString path(QString const& name) const { return dir->filePath(name); }
};

// Qt Test calls this before each test function and each data row. Replacing the pointer deletes
// the previous directory with its files, so no test sees the files of another.
void TestFiles::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

// The file has 3 rows and 4 columns. With a buffer of 2 rows and 1 column an editable table shows
// 5 x 5, while a read-only one gets no buffer and stays at 3 x 4.
void TestFiles::loadGrowsDisplayByBuffer_data()
{
    QTest::addColumn<bool>("read_only");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::newRow("editable") << false << 5 << 5;
    QTest::newRow("read-only") << true << 3 << 4;
}

void TestFiles::loadGrowsDisplayByBuffer()
{
    QFETCH(bool, read_only);
    QFETCH(int, rows);
    QFETCH(int, cols);
    writeFile(path("t.csv"), "a,b,c,d\n1,2,3,4\n5,6,7,8\n");
    TableModel model(true);
    access(model).numBufferRows() = 2;
    access(model).numBufferCols() = 1;
    QSignalSpy finished(&model, &TableModel::loadFinishedSignal);
    loadPlain(model, path("t.csv"), read_only);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(model.rowCount(), rows);
    QCOMPARE(model.columnCount(), cols);
    // The saved size counts the rows and columns of the file, without the buffer, in both cases.
    QCOMPARE(access(model).savedNumRows(), 3);
    QCOMPARE(access(model).savedNumCols(), 4);
    QCOMPARE(access(model).readOnly(), read_only);
    QCOMPARE(model.data(model.index(2, 3)).toString(), QStringLiteral("8"));
    QCOMPARE(model.getTableName(), QStringLiteral("t.csv"));
}

void TestFiles::loadClearsFiltersHiddenAndSortMarks()
{
    writeFile(path("t.csv"), "h\nx\ny\n");
    TableModel model(true);
    loadPlain(model, path("t.csv"));
    FilterData filter;
    filter.range = Range(0, RangeType::COLUMN, RangeIndexType::RAW);
    filter.filter_string = QStringLiteral("x");
    // Turns the filter string into the regex list before the filter is handed to the model.
    filter.convertFilterStrToRegexList();
    model.setAndApplyFilterAndHiddenArraysList({filter}, {1}, {});
    model.row_sort_data = SortData {SortType::ASCENDING, Axis::VERTICAL, 0};
    model.col_sort_data = SortData {SortType::DESCENDING, Axis::HORIZONTAL, 0};
    // Just the header h is left: x goes because raw row 1 is hidden, and y because it does not
    // match the filter.
    QCOMPARE(model.rowCountModel(), 1);

    QSignalSpy headers(&model, &TableModel::refreshHeadersSignal);
    QSignalSpy removed(&model, &TableModel::removeContextSignal);
    loadPlain(model, path("t.csv"));
    // Loading the same file again must drop the filter, the hidden row and both sort marks, so
    // that all 3 rows show.
    QVERIFY(model.filter_list.empty());
    QVERIFY(access(model).hidden_rows().empty());
    QCOMPARE(model.row_sort_data, SortData());
    QCOMPARE(model.col_sort_data, SortData());
    QVERIFY(headers.count() >= 2);
    QCOMPARE(removed.count(), 2);
    QCOMPARE(model.rowCountModel(), 3);
}

void TestFiles::failedLoadLeavesEmptyTableWithReason()
{
    writeFile(path("t.csv"), "a,b\n1,2\n");
    TableModel model(true);
    access(model).numBufferRows() = 2;
    access(model).numBufferCols() = 1;
    loadPlain(model, path("t.csv"));
    // Two rows from the file and two from the buffer.
    QCOMPARE(model.rowCount(), 4);

    QSignalSpy finished(&model, &TableModel::loadFinishedSignal);
    QSignalSpy failed(&model, &TableModel::loadFailedSignal);
    loadPlain(model, path("missing.csv"));
    QCOMPARE(finished.count(), 0);
    QCOMPARE(failed.count(), 1);
    // The signal carries the path first and the reason second.
    QCOMPARE(failed.at(0).at(0).toString(), path("missing.csv"));
    QCOMPARE(failed.at(0).at(1).toString(), QStringLiteral("The file does not exist."));
    QCOMPARE(access(model).savedNumRows(), 0);
    QCOMPARE(model.rowCountRaw(), 0);
    // The table shows what an empty file shows, and nothing of the old one.
    writeFile(path("empty.csv"), "");
    // The buffer sizes must equal those of the first model, or the two row and column counts could
    // not be compared.
    TableModel empty(true);
    access(empty).numBufferRows() = 2;
    access(empty).numBufferCols() = 1;
    loadPlain(empty, path("empty.csv"));
    QCOMPARE(model.rowCount(), empty.rowCount());
    QCOMPARE(model.columnCount(), empty.columnCount());
    QVERIFY(model.rowCount() < 4);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QString());
}

void TestFiles::reloadWithDelimiterRunsThreaded()
{
    // Both delimiters split this into two columns: a comma gives "a;b" and "c", a semicolon "a"
    // and "b,c". The column count therefore proves nothing about the reload, and the cells are
    // compared instead.
    writeFile(path("t.csv"), "a;b,c\n1;2,3\n");
    TableModel model(true);
    loadPlain(model, path("t.csv"));
    model.setReadOnly(false);
    QCOMPARE(model.columnCountRaw(), 2);

    QSignalSpy finished(&model, &TableModel::loadFinishedSignal);
    QVERIFY(model.reloadFileWithDelimiter(QStringLiteral(";")));
    // The load runs on its own thread and ends through the event loop.
    QCOMPARE(finished.count(), 0);
    QVERIFY(finished.wait(5000));
    QCOMPARE(access(model).delimiter(), QStringLiteral(";"));
    QCOMPARE(access(model).saveDelimiter(), QStringLiteral(";"));
    QCOMPARE(model.columnCountRaw(), 2);
    QCOMPARE(model.tableData.getValueRaw(0, 1).toString(), QStringLiteral("b,c"));
    QCOMPARE(model.tableData.getValueRaw(1, 0).toString(), QStringLiteral("1"));

    // A read-only table stays read-only through a reload.
    loadPlain(model, path("t.csv"), true);
    // The plain load before this set the delimiter back to a comma, so the semicolon is a change
    // again and a reload starts.
    QVERIFY(model.reloadFileWithDelimiter(QStringLiteral(";")));
    QVERIFY(finished.wait(5000));
    QVERIFY(access(model).readOnly());
    QVERIFY(model.tableData.isReadOnly());
    QCOMPARE(model.rowCount(), 2);
}

// Asking for the encoding or standard already in use returns false and starts no load.
void TestFiles::reloadUnchangedOrWithoutFile()
{
    writeFile(path("t.csv"), "a,b\n");
    TableModel model(true);
    loadPlain(model, path("t.csv"));
    QSignalSpy finished(&model, &TableModel::loadFinishedSignal);
    QVERIFY(!model.reloadFileWithEncoding(EncodingType::UTF_8));
    QVERIFY(!model.reloadFileWithParsingStandard(ParsingStandard::RFC_4180));
    // Gives a load that was started by mistake the chance to deliver its signal before the count
    // is checked.
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 0);

    // A table never saved keeps the new settings but has nothing to reload.
    TableModel untitled(true);
    QVERIFY(!untitled.reloadFile(QStringLiteral("\t"), EncodingType::UTF_16LE, ParsingStandard::ALL_QUOTES));
    QCOMPARE(access(untitled).delimiter(), QStringLiteral("\t"));
    QCOMPARE(access(untitled).saveDelimiter(), QStringLiteral("\t"));
    QCOMPARE(access(untitled).encoding(), EncodingType::UTF_16LE);
    QCOMPARE(access(untitled).parsingStandard(), ParsingStandard::ALL_QUOTES);
    QCOMPARE(untitled.getTableName(), QStringLiteral("untitled"));
}

void TestFiles::saveAfterEdit()
{
    writeFile(path("t.csv"), "a,b\n");
    TableModel model(true);
    loadPlain(model, path("t.csv"));
    model.setData(model.index(0, 1), QStringLiteral("z"));
    QSignalSpy clean(&model, &TableModel::undoStackCleanChangedSignal);
    QSignalSpy failed(&model, &TableModel::autoSaveFailedSignal);

    // The edit stays in memory here, and the save further down writes it once the setting is on.
    model.saveAfterEdit(); // the setting is off
    QCOMPARE(clean.count(), 0);
    QCOMPARE(readFile(path("t.csv")), QByteArray("a,b\n"));

    access(model).saveAfterEachEdit() = true;
    model.saveAfterEdit();
    QCOMPARE(clean.count(), 1);
    // The argument true tells the view that the table now matches its file.
    QCOMPARE(clean.at(0).at(0).toBool(), true);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(readFile(path("t.csv")), QByteArray("a,z\n"));

    // A table without a file has nothing to save to.
    TableModel untitled(true);
    access(untitled).saveAfterEachEdit() = true;
    QSignalSpy untitled_clean(&untitled, &TableModel::undoStackCleanChangedSignal);
    QSignalSpy untitled_failed(&untitled, &TableModel::autoSaveFailedSignal);
    untitled.saveAfterEdit();
    // Counts cannot be negative, so a sum of 0 means that neither signal came.
    QCOMPARE(untitled_clean.count() + untitled_failed.count(), 0);
}

void TestFiles::autoSaveFailureReportsReason()
{
    // A folder inside the temporary directory, so that it can be removed while the directory
    // itself remains.
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("gone")));
    const QString file = path("gone/t.csv");
    writeFile(file, "a,b\n");
    TableModel model(true);
    loadPlain(model, file);
    access(model).saveAfterEachEdit() = true;
    // The folder disappears under the open file: the save cannot be written.
    QVERIFY(QDir(path("gone")).removeRecursively());

    QSignalSpy clean(&model, &TableModel::undoStackCleanChangedSignal);
    QSignalSpy failed(&model, &TableModel::autoSaveFailedSignal);
    model.saveAfterEdit();
    QCOMPARE(clean.count(), 0);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), file);
    QVERIFY(!failed.at(0).at(1).toString().isEmpty());
    // The reason sent with the signal is the one the table data keeps as its last save error.
    QCOMPARE(failed.at(0).at(1).toString(), model.tableData.getLastSaveError());
}

void TestFiles::saveAsMovesTableName()
{
    writeFile(path("t.csv"), "a,b\n1,2\n");
    TableModel model(true);
    loadPlain(model, path("t.csv"));
    model.setAndApplyHiddenRowsList({1});
    QSignalSpy finished(&model, &TableModel::saveFinishedSignal);
    // This save leaves out the hidden raw row 1, and it makes list.tsv the file of the table. The
    // comma stays the delimiter in spite of the new extension.
    QVERIFY(model.saveCSV(path("list.tsv"), false, true));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(readFile(path("list.tsv")), QByteArray("a,b\n"));
    QCOMPARE(model.getTableName(), QStringLiteral("list.tsv"));
    // Without a path the save goes to list.tsv. The hidden row is written this time, which shows
    // that the save before did not remove it from the table.
    QVERIFY(model.saveCSV(false, false));
    QCOMPARE(readFile(path("list.tsv")), QByteArray("a,b\n1,2\n"));
}

void TestFiles::fileSettings()
{
    TableModel model(false);
    // The comparison is case-sensitive: "csv" is no change and returns false, "CSV" is one.
    QVERIFY(!model.setExtension(QStringLiteral("csv")));
    QVERIFY(model.setExtension(QStringLiteral("CSV")));
    QCOMPARE(access(model).extension(), QStringLiteral("CSV"));
    QCOMPARE(model.tableData.getExtension(), QStringLiteral("CSV"));

    // The first delimiter is for reading, the second for saving. As with the other settings here,
    // the value has to arrive in tableData as well.
    QVERIFY(model.setDelimiter(QStringLiteral(";"), QStringLiteral("|")));
    QCOMPARE(model.tableData.getDelimiter(), QStringLiteral(";"));
    QCOMPARE(model.tableData.getSaveDelimiter(), QStringLiteral("|"));
    QVERIFY(model.setLineEnding(LineEndingType::WINDOWS));
    QCOMPARE(access(model).lineEnding(), LineEndingType::WINDOWS);
    QCOMPARE(model.tableData.getLineEnding(), LineEndingType::WINDOWS);
    QVERIFY(model.setParsingStandard(ParsingStandard::DELIMITER_ONLY));
    QCOMPARE(model.tableData.getParsingStandard(), ParsingStandard::DELIMITER_ONLY);
    model.setSaveWithTrailingDelimiters(false);
    QVERIFY(!model.tableData.getSaveWithTrailingDelimiters());

    // The cells are re-encoded with the table.
    model.tableData.setValueRaw(0, 0, QStringLiteral("é"), false);
    QVERIFY(model.setEncoding(EncodingType::UTF_16LE));
    QCOMPARE(access(model).encoding(), EncodingType::UTF_16LE);
    // In UTF-16LE é is U+00E9, stored as the bytes E9 00. Had just the setting changed, the UTF-8
    // bytes C3 A9 would now be read as the single character U+A9C3.
    QCOMPARE(model.tableData.getValueRawCharVec(0, 0, false), (std::vector<char> {char(0xE9), 0}));
    QCOMPARE(model.tableData.getValueRaw(0, 0).toString(), QStringLiteral("é"));
}

// ISO 8859-1 ends at U+00FF, so these characters have no place in it. The change is refused as a
// whole, and both the setting and the cell text stay as they were.
void TestFiles::refusedEncodingKeepsOldOne()
{
    TableModel model(false);
    model.tableData.setValueRaw(0, 0, QStringLiteral("日本"), false);
    QVERIFY(!model.setEncoding(EncodingType::ISO_8859_1));
    QCOMPARE(access(model).encoding(), EncodingType::UTF_8);
    QCOMPARE(model.tableData.getValueRaw(0, 0).toString(), QStringLiteral("日本"));
}

// These calls announce a setting through a signal and leave the model's own value alone, as the
// delimiter shows: the signal carries a tab while model and table data still hold the comma.
void TestFiles::settingsForNextSaveGoToView()
{
    TableModel model(false);
    QSignalSpy delimiter(&model, &TableModel::setDelimiterSignal);
    QSignalSpy line_ending(&model, &TableModel::setLineEndingSignal);
    QSignalSpy encoding(&model, &TableModel::setEncodingSignal);
    QSignalSpy standard(&model, &TableModel::setParsingStandardSignal);
    QVERIFY(model.setDelimiterForFileSaveCommand(QStringLiteral("\t")));
    QVERIFY(model.setLineEndingForFileSaveCommand(LineEndingType::WINDOWS));
    QVERIFY(model.setEncodingForFileSaveCommand(EncodingType::UTF_16BE));
    QVERIFY(model.setParsingStandardForFileSaveCommand(ParsingStandard::ALL_QUOTES));
    QCOMPARE(delimiter.at(0).at(0).toString(), QStringLiteral("\t"));
    QCOMPARE(line_ending.at(0).at(0).value<LineEndingType>(), LineEndingType::WINDOWS);
    QCOMPARE(encoding.at(0).at(0).value<EncodingType>(), EncodingType::UTF_16BE);
    QCOMPARE(standard.at(0).at(0).value<ParsingStandard>(), ParsingStandard::ALL_QUOTES);
    // Only the view takes them over.
    QCOMPARE(access(model).delimiter(), QStringLiteral(","));
    QCOMPARE(model.tableData.getDelimiter(), QStringLiteral(","));
}

// The application object made here is what QSignalSpy::wait() and processEvents() need to deliver
// events.
QTEST_MAIN(TestFiles)
#include "tst_files.moc"
