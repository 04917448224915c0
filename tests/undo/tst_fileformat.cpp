/*
 * Tests the commands that set the delimiter, line ending, encoding and parsing standard for
 * saving, and the one that transposes the table. Every test run gets a new temporary directory
 * with a small CSV file and a model loaded from it, set to save after each edit. The four format
 * commands share one templated check, which deletes the file first to prove that they do not write
 * it. Transposing is checked on a larger grid in memory for its effect on the model, and on the
 * loaded file for what gets saved.
 */
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "modeltestaccess.h"
#include "setdelimitercommand.h"
#include "setencodingcommand.h"
#include "setlineendingcommand.h"
#include "setparsingstandardcommand.h"
#include "transposetablecommand.h"
#include "undotestutil.h"

using UndoTest::formatRanges;
using UndoTest::parseRanges;

class TestFileFormat : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void saveFormatCommands_data();
    void saveFormatCommands();
    void transpose_data();
    void transpose();
    void transposeSaves();

private:
    // One save-format command on the loaded model: the signal carries the new
    // value on redo and the old one on undo, the chosen mark is set and then
    // restored, and nothing else changes.
    template <typename Command, typename Value, typename Signal>
    void checkSaveFormat(Value new_value, Value old_value, bool& chosen, Signal signal, bool recounts);

    // Held by pointer so that init() can make a new one each time. Members are destroyed in
    // reverse order, so the model goes before its directory even without cleanup().
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
    std::unique_ptr<TableModel> model;
};

// Runs before every test function and again for each row of a data table, so no run sees the file
// or marks left by another.
void TestFileFormat::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    path = dir->filePath(QStringLiteral("t.csv"));
    model = UndoTest::loadFile(path, "a,b,c\nd,e,f\n");
    QVERIFY(model);
    // With this on, edits write the file. transposeSaves() depends on it, and without it the
    // missing file in checkSaveFormat() would prove nothing.
    model->setSaveAfterEachEdit(true);
    UndoTest::select(*model, QStringLiteral("c1.1*"));
    model->row_sort_data = {SortType::ASCENDING, Axis::VERTICAL, 1};
}

void TestFileFormat::cleanup()
{
    // The model goes first, since its file lies in the directory that QTemporaryDir deletes when
    // destroyed.
    model.reset();
    dir.reset();
}

// The mark comes in by reference because the command changes it inside the model while the check
// runs; a copy would never show that. A failed check returns from this function only, so callers
// should do nothing after it.
template <typename Command, typename Value, typename Signal>
void TestFileFormat::checkSaveFormat(Value new_value, Value old_value, bool& chosen, Signal signal, bool recounts)
{
    QSignalSpy values(model.get(), signal);
    QSignalSpy recount(model.get(), &TableModel::updateFindReplaceMatchesSignal);
    const QStringList before = UndoTest::snapshot(*model);
    // Kept as a copy, since the reference follows the model.
    bool const chosen_before = chosen;
    // Saving would write the file again: it must stay away.
    QVERIFY(QFile::remove(path));

    QUndoStack stack;
    auto* command = new Command(model.get(), model->selection, new_value, true);
    QVERIFY(command->text().isEmpty());
    // The push must make a step even when the new value equals the old one, which the "same value"
    // rows try.
    QVERIFY(UndoTest::push(stack, command));
    QCOMPARE(values.count(), 1);
    QCOMPARE(values.at(0).at(0).template value<Value>(), new_value);
    QVERIFY(chosen);
    QCOMPARE(UndoTest::snapshot(*model), before);

    stack.undo();
    QCOMPARE(values.count(), 2);
    QCOMPARE(values.at(1).at(0).template value<Value>(), old_value);
    // Undo restores the mark and does not just clear it: if it was set before the command, it has
    // to be set still.
    QCOMPARE(chosen, chosen_before);
    QCOMPARE(UndoTest::snapshot(*model), before);
    // Counted once at the end: one signal from the push and one from the undo, or none for a
    // command that does not affect the matches.
    QCOMPARE(recount.count(), recounts ? 2 : 0);
    QVERIFY(!QFile::exists(path));
}

void TestFileFormat::saveFormatCommands_data()
{
    QTest::addColumn<int>("property");
    QTest::addColumn<bool>("chosenBefore");
    QTest::addColumn<bool>("sameValue");
    // Gives 4 x 2 x 2 = 16 rows. The property is a plain number because the commands are different
    // types, which a table column cannot hold; the switch in the test turns it into one.
    for (int property = 0; property < 4; ++property) {
        for (bool chosen : {false, true}) {
            for (bool same : {false, true})
                QTest::addRow("property %d%s%s", property, chosen ? ", chosen before" : "", same ? ", same value" : "")
                    << property << chosen << same;
        }
    }
}

void TestFileFormat::saveFormatCommands()
{
    QFETCH(int, property);
    QFETCH(bool, chosenBefore);
    QFETCH(bool, sameValue);

    switch (property) {
    case 0:
        // The mark has to be set before the check starts, which takes its value then as the one
        // undo must bring back.
        access(*model).delimiterChangedByCommand() = chosenBefore;
        // Both values are read from the model before the command exists, so the old one is what
        // the file was loaded with.
        checkSaveFormat<SetDelimiterCommand>(sameValue ? access(*model).saveDelimiter() : QStringLiteral(";"),
                                             access(*model).saveDelimiter(), access(*model).delimiterChangedByCommand(),
                                             &TableModel::setDelimiterSignal, true);
        break;
    case 1:
        access(*model).lineEndingChangedByCommand() = chosenBefore;
        // The only one of the four that expects no update of the find and replace matches.
        checkSaveFormat<SetLineEndingCommand>(sameValue ? access(*model).lineEnding() : LineEndingType::WINDOWS,
                                              access(*model).lineEnding(), access(*model).lineEndingChangedByCommand(),
                                              &TableModel::setLineEndingSignal, false);
        break;
    case 2:
        access(*model).encodingChangedByCommand() = chosenBefore;
        checkSaveFormat<SetEncodingCommand>(sameValue ? access(*model).encoding() : EncodingType::UTF_16LE,
                                            access(*model).encoding(), access(*model).encodingChangedByCommand(),
                                            &TableModel::setEncodingSignal, true);
        break;
    case 3:
        access(*model).parsingStandardChangedByCommand() = chosenBefore;
        checkSaveFormat<SetParsingStandardCommand>(
            sameValue ? access(*model).parsingStandard() : ParsingStandard::DELIMITER_ONLY,
            access(*model).parsingStandard(), access(*model).parsingStandardChangedByCommand(),
            &TableModel::setParsingStandardSignal, true);
        break;
    }
}

void TestFileFormat::transpose_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("transposed");

    QTest::newRow("cell") << "c2.5*"
                          << "c5.2*";
    // The main cell is 2 along row 3, at 3.2. It becomes 2 down column 3, at 2.3, so the offset
    // stays the same.
    QTest::newRow("whole row") << "r3.0*2"
                               << "k0.3*2";
    // The block's main cell is 1 down from 1.2, at 2.2. Turned, the block starts at 2.1 and the
    // offset becomes 1 to the right, which is 2.2 again.
    QTest::newRow("block and cell") << "t1.2*1.0 c0.0"
                                    << "c0.0 t2.1*0.1";
}

void TestFileFormat::transpose()
{
    QFETCH(QString, selection);
    QFETCH(QString, transposed);

    auto table = UndoTest::grid(8, 6);
    // With row 6 of 8 hidden, 7 rows and 6 columns are shown. Afterwards 6 rows and 7 columns must
    // be, so the hidden line has to turn into a column.
    table->setAndApplyHiddenRowsList({6});
    UndoTest::select(*table, selection);
    table->row_sort_data = {SortType::ASCENDING, Axis::VERTICAL, 1};
    table->col_sort_data = {SortType::DESCENDING, Axis::HORIZONTAL, 0};
    const QStringList before = UndoTest::snapshot(*table);
    const QStringList cells = UndoTest::rawCells(*table);

    QSignalSpy refreshed(table.get(), &TableModel::dataChanged);
    QUndoStack stack;
    // The select flag is ignored: the selection always turns.
    auto* command = new TransposeTableCommand(table.get(), table->selection, false);
    QCOMPARE(command->text(), QStringLiteral("TransposeTableCommand"));
    QVERIFY(UndoTest::push(stack, command));
    QCOMPARE(formatRanges(table->selection), transposed);
    QCOMPARE(table->rowCount(), 6);
    QCOMPARE(table->columnCount(), 7);
    QCOMPARE(table->data(table->index(5, 2)).toString(), QStringLiteral("r2c5"));
    // The extra parentheses keep the commas within the braces from splitting the macro's
    // arguments.
    QCOMPARE(table->row_sort_data, (SortData {SortType::NONE, Axis::HORIZONTAL, -1}));
    QCOMPARE(table->col_sort_data, (SortData {SortType::NONE, Axis::VERTICAL, -1}));
    // One repaint of everything shown.
    QVERIFY(!refreshed.isEmpty());
    // last() needs a non-empty list, hence the check before it. Argument 1 of dataChanged is the
    // bottom right index, here the last of 6 rows and 7 columns.
    const QModelIndex bottom_right = refreshed.last().at(1).toModelIndex();
    QCOMPARE(bottom_right.row(), 5);
    QCOMPARE(bottom_right.column(), 6);
    const QStringList after = UndoTest::snapshot(*table);

    stack.undo();
    QCOMPARE(UndoTest::snapshot(*table), before);
    QCOMPARE(UndoTest::rawCells(*table), cells);
    stack.redo();
    QCOMPARE(UndoTest::snapshot(*table), after);
}

void TestFileFormat::transposeSaves()
{
    QUndoStack stack;
    // Uses the 2 x 3 file from init(). The file is read straight after the push and after the
    // undo, so both must have written it by the time they return.
    QVERIFY(UndoTest::push(stack, new TransposeTableCommand(model.get(), model->selection, true)));
    QCOMPARE(UndoTest::readFile(path), QByteArray("a,d\nb,e\nc,f\n"));
    stack.undo();
    QCOMPARE(UndoTest::readFile(path), QByteArray("a,b,c\nd,e,f\n"));
}

QTEST_MAIN(TestFileFormat)
#include "tst_fileformat.moc"
