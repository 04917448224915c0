/*
 * Exercises the undoable commands that write cell values into a table: single edits, pastes, line
 * break replacement and column lookups. Most tests build an 8 x 5 grid, hand a freshly made
 * command to an undo stack, and compare full text snapshots of the model around push, undo and
 * redo. Cells to write are spelled in the selection notation, which counts displayed rows, whereas
 * expected results are spelled in raw positions, so the two differ below a hidden row. Sort marks
 * are set beforehand because the commands must clear them and undo must bring them back.
 */
#include <QtCore/QStringEncoder>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "columnlookupcommand.h"
#include "coremetatypes.h"
#include "pastecommand.h"
#include "replacelinebreakscommand.h"
#include "setmodeldatacommand.h"
#include "undotestutil.h"

using UndoTest::formatRanges;
using UndoTest::parseRanges;

namespace {

using UndoTest::colMark;
using UndoTest::rowMark;

// Ranges with values to write: each word is a range of the selection
// notation, then "=" and the value (a whole line or block is filled with it),
// for example "c2.1*=x r3.0=y".
RangeVector rangesWithValues(QString const& text)
{
    RangeVector out;
    for (QString const& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Only the first "=" splits the word, so a value may itself contain "=", but not a space,
        // since spaces separate the words. "c2.1*=x" gives the range "c2.1*" and the value "x".
        const qsizetype eq = word.indexOf(QLatin1Char('='));
        // A word without "=" is parsed whole and its range keeps the value it got from the parser.
        Range range = UndoTest::parseRange(eq < 0 ? word : word.left(eq));
        if (eq >= 0)
            range.value = word.mid(eq + 1);
        out.push_back(range);
    }
    return out;
}

// Checks "row.col=value" words against the stored cells (raw positions).
void compareCells(TableModel const& model, QString const& expected)
{
    for (QString const& word : expected.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Nothing after "=" expects an empty cell: "9.0=" passes when raw row 9, column 0 reads
        // back as an empty text.
        const qsizetype eq = word.indexOf(QLatin1Char('='));
        const QStringList at = word.left(eq).split(QLatin1Char('.'));
        // The word is rebuilt from the stored text and compared as a whole, so a failure message
        // shows the position together with both values. Passing both arguments in one arg() call
        // keeps a "%1" inside a cell text from being substituted.
        QCOMPARE(QStringLiteral("%1=%2").arg(word.left(eq),
                                             model.tableData.getValueRaw(at[0].toInt(), at[1].toInt()).toString()),
                 word);
    }
}

QString rawSize(TableModel const& model)
{
    return QStringLiteral("%1x%2").arg(model.rowCountRaw()).arg(model.columnCountRaw());
}

// An 8 x 5 grid with both sort marks set, row `hidden` hidden (none for -1)
// and the given selection.
std::unique_ptr<TableModel> fixture(int hidden, QString const& selection)
{
    auto model = UndoTest::grid(8, 5);
    // Hiding comes before selecting because the selection counts displayed rows: with row 2
    // hidden, displayed row 3 is raw row 4.
    if (hidden >= 0)
        model->setAndApplyHiddenRowsList({hidden});
    UndoTest::select(*model, selection);
    // The display holds the selection, as it does in a view.
    model->enforceTableSize();
    // The marks are assigned directly and no sort runs, so the cells keep the order their texts
    // spell out, such as r2c0 in raw row 2, column 0.
    model->row_sort_data = rowMark;
    model->col_sort_data = colMark;
    return model;
}

bool marksCleared(TableModel const& model)
{
    // A cleared mark is more than type NONE: the axis and the index -1 must match too, and the
    // axis differs between the row mark and the column mark.
    return model.row_sort_data == SortData {SortType::NONE, Axis::HORIZONTAL, -1}
    && model.col_sort_data == SortData {SortType::NONE, Axis::VERTICAL, -1};
}

// Push, undo and redo of a command; the undo must give back the snapshot
// taken before the push and the redo the one taken after it.
void pushUndoRedo(QUndoStack& stack, TableModel& model, TableUndoCommand* command, QStringList* after = nullptr)
{
    // Taken after the command was constructed but before it runs, so a test must finish preparing
    // the model before calling this helper.
    const QStringList before_push = UndoTest::snapshot(model);
    // A failing QVERIFY or QCOMPARE returns from this helper only, not from the test. Callers
    // therefore check currentTestFailed() before they go on.
    QVERIFY(UndoTest::push(stack, command));
    const QStringList after_push = UndoTest::snapshot(model);
    stack.undo();
    QCOMPARE(UndoTest::snapshot(model), before_push);
    stack.redo();
    QCOMPARE(UndoTest::snapshot(model), after_push);
    // Filled only when every check above has passed. The command is left in its redone state, so
    // callers can look at the written cells and then undo once more.
    if (after)
        *after = after_push;
}

// Records that it ran or was deleted.
class ProbeLookup : public ColumnLookupCommand {
public:
    // The flags are pointers into the test because they are read after the command may be gone;
    // they must outlive the command and the stack that owns it.
    ProbeLookup(TableModel* model, RangeVector cells, bool* ran, bool* deleted)
        : ColumnLookupCommand(model, cells, {}, true, false)
        , ran(ran)
        , deleted(deleted)
    {
    }
    ~ProbeLookup() override { *deleted = true; }
    void redo() override
    {
        *ran = true;
        // The base still does its work, so a pushed probe really changes the model.
        ColumnLookupCommand::redo();
    }

private:
    bool* ran;
    bool* deleted;
};

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name with the suffix _data
// creates, and QFETCH reads the columns of that row by name.
class TestCellValues : public QObject {
    Q_OBJECT

private slots:
    void setModelData_data();
    void setModelData();
    void twoVectors_data();
    void twoVectors();
    void emptyUndoSelectionUsesRedoSelection();
    void liveWriteGrowthIsUndone();
    void growthUndoneKeepsLinesAfterTheData_data();
    void growthUndoneKeepsLinesAfterTheData();
    void paste_data();
    void paste();
    void pasteKeepsTextsOfEveryEncoding_data();
    void pasteKeepsTextsOfEveryEncoding();
    void replaceLineBreaks();
    void columnLookup_data();
    void columnLookup();
    void emptyCommandsAreNotPushed();
};

void TestCellValues::setModelData_data()
{
    QTest::addColumn<QString>("cells");
    QTest::addColumn<bool>("select");
    QTest::addColumn<int>("hidden");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("size");

    // The neighbour 2.0 is listed to show that the edit stays within its cell.
    QTest::newRow("one cell") << "c2.1*=x" << true << -1 << "2.1=x 2.0=r2c0"
                              << "8x5";
    QTest::newRow("select clear") << "c2.1*=x" << false << -1 << "2.1=x"
                                  << "8x5";
    // The range starts at column 2 of row 3 and runs to the row's end, so 3.1 keeps its text.
    QTest::newRow("whole row from column 2") << "r3.2*0=y" << true << -1 << "3.1=r3c1 3.2=y 3.4=y"
                                             << "8x5";
    // Row 2 is hidden, so displayed row 3 is raw row 4, and raw row 3 must stay untouched.
    QTest::newRow("model cell below a hidden row") << "c3.1*=x" << true << 2 << "3.1=r3c1 4.1=x"
                                                   << "8x5";
    // Writing to row 9, column 6 needs 10 rows and 7 columns. The cells that only fill the gap,
    // such as 9.0 and 8.6, are empty.
    QTest::newRow("past the end grows rows and columns") << "c1.1=w c9.6*=z" << true << -1 << "9.6=z 1.1=w 9.0= 8.6="
                                                         << "10x7";
    // Displayed row 8 is raw row 9 because of hidden row 2, so the table grows to 10 rows, not 9.
    QTest::newRow("past the end with a hidden row") << "c8.1*=z" << true << 2 << "9.1=z 8.1="
                                                    << "10x5";
}

void TestCellValues::setModelData()
{
    QFETCH(QString, cells);
    QFETCH(bool, select);
    QFETCH(int, hidden);
    QFETCH(QString, expected);
    QFETCH(QString, size);

    // The view builds its edits from the selection; a command without the
    // select flag must leave another selection alone.
    const QString cell_ranges = QString(cells).remove(QRegularExpression(QStringLiteral("=\\S*")));
    // With the select flag clear, the selection c5.3* lies apart from the edited cells, so a
    // command that wrongly moved it would be noticed.
    auto model = fixture(hidden, select ? cell_ranges : QStringLiteral("c5.3*"));
    // A long old value must come back whole, not in its shortened display
    // form.
    const QString long_text(5000, QLatin1Char('L'));
    // Some data rows overwrite these cells: "one cell" hits 2.1, and the row range from 3.2 covers
    // 3.3. In the others the long texts only have to survive.
    model->tableData.setValueRaw(2, 1, long_text, false);
    model->tableData.setValueRaw(3, 3, long_text, false);
    const QString selection_before = formatRanges(model->selection);

    auto* command = new SetModelDataCommand(model.get(), rangesWithValues(cells), select, true);
    // Built from one vector the command has no undo text; the form with two vectors is named, as
    // twoVectors() checks.
    QVERIFY(command->text().isEmpty());
    QUndoStack stack;
    QStringList after;
    pushUndoRedo(stack, *model, command, &after);
    if (QTest::currentTestFailed())
        return;
    compareCells(*model, expected);
    QCOMPARE(rawSize(*model), size);
    QVERIFY(marksCleared(*model));
    // The selection is compared after the redo: either the command's own ranges, stripped of their
    // values, or the selection from before the push.
    QCOMPARE(formatRanges(model->selection), select ? formatRanges(parseRanges(cell_ranges)) : selection_before);

    // The helper ended with a redo, so this undo goes back to the state before the push, where the
    // sort marks are set again.
    stack.undo();
    QCOMPARE(model->tableData.getValueRaw(2, 1).toString(), long_text);
    QCOMPARE(model->tableData.getValueRaw(3, 3).toString(), long_text);
    QCOMPARE(model->row_sort_data, rowMark);
    QCOMPARE(model->col_sort_data, colMark);
}

void TestCellValues::twoVectors_data()
{
    QTest::addColumn<bool>("writeSecond");
    QTest::addColumn<QString>("expected");

    // The command cells win where both vectors cover a cell.
    QTest::newRow("write second") << true << "1.1=a 2.2=b 3.3=t";
    // Cell 3.3 is covered by the second vector alone, so it keeps r3c3 when that vector is not
    // written.
    QTest::newRow("command cells only") << false << "1.1=a 2.2=b 3.3=r3c3";
}

void TestCellValues::twoVectors()
{
    QFETCH(bool, writeSecond);
    QFETCH(QString, expected);

    auto model = fixture(-1, QStringLiteral("c2.2* c3.3"));
    // Cell 2.2 is in both vectors with different values, b and s; b comes from the first vector
    // and must win.
    auto* command = new SetModelDataCommand(model.get(), rangesWithValues(QStringLiteral("c1.1*=a c2.2=b")),
                                            rangesWithValues(QStringLiteral("c2.2*=s c3.3=t")), writeSecond, true);
    QCOMPARE(command->text(), QStringLiteral("SetModelDataCommand"));
    QUndoStack stack;
    pushUndoRedo(stack, *model, command);
    if (QTest::currentTestFailed())
        return;
    compareCells(*model, expected);
    // After the redo only the first vector is selected; c3.3 is not part of it even when it was
    // written.
    QCOMPARE(formatRanges(model->selection), QStringLiteral("c1.1* c2.2"));
    stack.undo();
    compareCells(*model, QStringLiteral("1.1=r1c1 2.2=r2c2 3.3=r3c3"));
    QCOMPARE(formatRanges(model->selection), QStringLiteral("c2.2* c3.3"));
}

void TestCellValues::emptyUndoSelectionUsesRedoSelection()
{
    auto model = fixture(-1, QStringLiteral("c5.3*"));
    auto* command = new SetModelDataCommand(model.get(), rangesWithValues(QStringLiteral("c1.1*=a")), true, true);
    // The first argument is the selection for redo, the second the one for undo. With the second
    // empty, undo falls back to the first.
    command->setSelectionCells(parseRanges(QStringLiteral("c1.1* c1.2")), RangeVector());
    QUndoStack stack;
    QVERIFY(UndoTest::push(stack, command));
    // Moves the selection away after the push, so that undo has to set it and cannot pass by
    // leaving it alone.
    UndoTest::select(*model, QStringLiteral("c6.0*"));
    stack.undo();
    QCOMPARE(formatRanges(model->selection), QStringLiteral("c1.1* c1.2"));
    QCOMPARE(model->tableData.getValueRaw(1, 1).toString(), QStringLiteral("r1c1"));
}

// Typing into the buffer lines writes into the table before the command
// exists; the command is told the stored size from when the typing started.
void TestCellValues::liveWriteGrowthIsUndone()
{
    auto model = fixture(-1, QStringLiteral("c9.6*"));
    // With 8 x 5 cells stored, three buffer lines each way make row 9 and column 6 editable
    // although they are not stored yet.
    model->setNumBufferRows(3);
    model->setNumBufferCols(3);
    // The snapshot and the counts must be taken before setData(), which itself grows the table
    // from 8x5 to 10x7.
    const QStringList before_edit = UndoTest::snapshot(*model);
    int const rows = model->rowCountRaw();
    int const cols = model->columnCountRaw();

    QVERIFY(model->setData(model->index(9, 6), QStringLiteral("typed")));
    QCOMPARE(rawSize(*model), QStringLiteral("10x7"));

    RangeVector cells = rangesWithValues(QStringLiteral("c9.6*=typed"));
    // The table already holds "typed" when the command is built, so the test supplies the empty
    // old text itself.
    cells.front().prev_value = QString();
    auto* command = new SetModelDataCommand(model.get(), cells, true, false);
    // Hands over 8 and 5, the size undo has to return to. The counts at push time are already 10
    // and 7, so without these undo would have no trace of the growth.
    command->setRawCountsAtEditStart(rows, cols);
    QUndoStack stack;
    QVERIFY(UndoTest::push(stack, command));
    const QStringList after_push = UndoTest::snapshot(*model);
    QCOMPARE(rawSize(*model), QStringLiteral("10x7"));
    stack.undo();
    // Compared with the state before typing, not before the push, which is why pushUndoRedo() does
    // not fit here.
    QCOMPARE(UndoTest::snapshot(*model), before_edit);
    stack.redo();
    QCOMPARE(UndoTest::snapshot(*model), after_push);
    compareCells(*model, QStringLiteral("9.6=typed"));
}

// A filter or a hidden line on an empty line after the data stays where it
// is when an edit writes past it and is undone, or writes short of it: the
// lines the edit appended only stop being stored, they are not removed as
// lines of the table (which dropped a filter among them and moved one after
// them back).
void TestCellValues::growthUndoneKeepsLinesAfterTheData_data()
{
    QTest::addColumn<QString>("cells");
    QTest::addColumn<QString>("lineOf");
    QTest::addColumn<int>("line");
    // The snapshot's line that must stay as it was before the edit.
    QTest::addColumn<QString>("kept");

    QString const passing = QStringLiteral("='#^(?!zz)' except[]");
    QTest::newRow("column filter among the appended columns")
        << "c1.8*=z"
        << "column filter" << 6 << QStringLiteral("filters k6") + passing;
    QTest::newRow("column filter after the appended columns")
        << "c1.8*=z"
        << "column filter" << 12 << QStringLiteral("filters k12") + passing;
    QTest::newRow("row filter among the appended rows")
        << "c12.1*=z"
        << "row filter" << 10 << QStringLiteral("filters r10") + passing;
    QTest::newRow("hidden column among the appended columns")
        << "c1.8*=z"
        << "hidden column" << 6 << QStringLiteral("hidden cols 6");
    QTest::newRow("hidden row after the appended rows") << "c12.1*=z"
                                                        << "hidden row" << 15 << QStringLiteral("hidden rows 15");
}

void TestCellValues::growthUndoneKeepsLinesAfterTheData()
{
    QFETCH(QString, cells);
    QFETCH(QString, lineOf);
    QFETCH(int, line);
    QFETCH(QString, kept);

    const QString cell_ranges = QString(cells).remove(QRegularExpression(QStringLiteral("=\\S*")));
    auto model = fixture(-1, cell_ranges);
    // A filter that every text passes: it conceals nothing, so the cells
    // stay where the edit writes them.
    if (lineOf.endsWith(QLatin1String("filter"))) {
        // The pattern rejects only texts starting with "zz". The written value "z" passes, so the
        // edited row or column stays visible.
        RangeType const type = lineOf.startsWith(QLatin1String("row")) ? RangeType::ROW : RangeType::COLUMN;
        model->setAndApplyFilterList({UndoTest::filter(type, line, QStringLiteral("#^(?!zz)"))});
    } else if (lineOf == QLatin1String("hidden row")) {
        model->setAndApplyHiddenRowsList({line});
    } else {
        model->setAndApplyHiddenColsList({line});
    }
    model->enforceTableSize();
    // Makes sure the filter or hidden line is in the snapshot to begin with; otherwise the
    // comparison after undo could pass without it.
    QVERIFY(UndoTest::snapshot(*model).contains(kept));

    // Undo gives the snapshot from before the edit back, redo the one after.
    QUndoStack stack;
    QStringList after;
    pushUndoRedo(stack, *model, new SetModelDataCommand(model.get(), rangesWithValues(cells), true, true), &after);
    if (QTest::currentTestFailed())
        return;
    // Turns "c1.8*=z" into the raw form "1.8=z" by dropping the leading letter and the star. That
    // works because no row above the edited one is hidden.
    compareCells(*model, cells.mid(1).replace(QLatin1Char('*'), QString()));
    QVERIFY(after.contains(kept));
}

void TestCellValues::paste_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<int>("hidden");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("size");

    // Pasted positions count from the block's top left corner, which lands on the main cell 5.3.
    // Columns 3 to 5 are written, so the table grows from 5 to 6 columns.
    QTest::newRow("block at the main cell") << "c5.3*"
                                            << "c0.0=a c0.1=b c0.2=c c1.0=d c1.1=e c1.2=f" << -1
                                            << "5.2=r5c2 5.3=a 5.4=b 5.5=c 6.3=d 6.5=f 7.3=r7c3 4.4=r4c4"
                                            << "8x6";
    // Displayed row 6 is raw row 7 because row 2 is hidden. Three values fill raw rows 7 to 9, two
    // of them past the last stored row.
    QTest::newRow("block past the last row, a row hidden")
        << "c6.0*"
        << "c0.0=a c1.0=b c2.0=c" << 2 << "7.0=a 8.0=b 9.0=c 9.1= 6.0=r6c0"
        << "10x5";
    // A single value is repeated into each selected cell instead of being placed at the main cell
    // only.
    QTest::newRow("one value into three cells") << "c1.1 c3.2 c5.0*"
                                                << "c0.0=v" << -1 << "1.1=v 3.2=v 5.0=v 1.2=r1c2 5.1=r5c1"
                                                << "8x5";
    QTest::newRow("one value into a whole row") << "r2.1*0"
                                                << "c0.0=v" << -1 << "2.0=r2c0 2.1=v 2.4=v 1.1=r1c1"
                                                << "8x5";
    // The selection reaches from 6.3 to the last cell, 7.4; the cells just above and to the left
    // of it must keep their texts.
    QTest::newRow("one value into a block") << "t6.3*0.0"
                                            << "c0.0=v" << -1 << "6.3=v 7.4=v 5.3=r5c3 6.2=r6c2"
                                            << "8x5";
}

void TestCellValues::paste()
{
    QFETCH(QString, selection);
    QFETCH(QString, pasted);
    QFETCH(int, hidden);
    QFETCH(QString, expected);
    QFETCH(QString, size);

    auto model = fixture(hidden, selection);
    const QString selection_before = formatRanges(model->selection);
    auto* command = new PasteCommand(model.get(), model->selection, rangesWithValues(pasted), true);
    QCOMPARE(command->text(), QStringLiteral("PasteCommand"));
    // Attached before the push so that signals sent while the command runs are counted. The empty
    // qOverload picks the signal without arguments.
    QSignalSpy fit_rows(model.get(), qOverload<>(&TableModel::enforceAutoFitRowHeightsAllSignal));
    QUndoStack stack;
    pushUndoRedo(stack, *model, command);
    if (QTest::currentTestFailed())
        return;
    compareCells(*model, expected);
    QCOMPARE(rawSize(*model), size);
    // Writing a block larger than the selection does not widen the selection.
    QCOMPARE(formatRanges(model->selection), selection_before);
    QVERIFY(marksCleared(*model));
    QVERIFY(!fit_rows.isEmpty());
}

void TestCellValues::pasteKeepsTextsOfEveryEncoding_data()
{
    QTest::addColumn<EncodingType>("encoding");
    QTest::addColumn<QString>("name");
    QTest::newRow("UTF-8") << EncodingType::UTF_8 << "UTF-8";
    QTest::newRow("UTF-16LE") << EncodingType::UTF_16LE << "UTF-16LE";
    QTest::newRow("ISO-8859-1") << EncodingType::ISO_8859_1 << "ISO-8859-1";
}

// A compact block read back its old texts from the table's encoding and
// writes them back exactly on undo, past the last column too.
void TestCellValues::pasteKeepsTextsOfEveryEncoding()
{
    QFETCH(EncodingType, encoding);
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.csv"));
    QStringEncoder encoder(name.toLatin1().constData());
    QVERIFY(encoder.isValid());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The accented letters exist in all three encodings but are stored as different bytes. The
    // quoted field contains the separator and must load as one cell.
    file.write(encoder.encode(QStringLiteral("a\u00e9,b\u00fc\nc,\"d,\u00e7\"\n")));
    // Closing flushes the buffered bytes, which loadCSV() needs as it reads the file by its path.
    file.close();
    TableModel model(true);
    model.loadCSV(path, false, false, QStringLiteral(","), QStringLiteral(","), encoding, ParsingStandard::RFC_4180);
    model.enforceTableSize();
    QCOMPARE(UndoTest::rawCells(model), (QStringList {"a\u00e9|b\u00fc", "c|d,\u00e7"}));
    // The table has two columns, so a block two cells wide pasted at column 1 also fills a new
    // column 2.
    UndoTest::select(model, QStringLiteral("c0.1*"));

    PastedCells block;
    block.append(0, 0, QStringLiteral("x\u00e0"));
    block.append(0, 1, QStringLiteral("y"));
    // An empty text in the block is still a write: it clears the old "d,ç", which gives "c||z" in
    // the second row.
    block.append(1, 0, QByteArrayView(""));
    block.append(1, 1, QByteArrayView("z"));
    const QStringList after = UndoTest::roundTrip(model, new PasteCommand(&model, model.selection, block, true));
    QCOMPARE(after.mid(0, 2), (QStringList {"a\u00e9|x\u00e0|y", "c||z"}));
}

void TestCellValues::replaceLineBreaks()
{
    // Row 1 is hidden and gets a line break below, which shows that the replacement reaches hidden
    // rows too.
    auto model = fixture(1, QStringLiteral("c4.4*"));
    model->tableData.setValueRaw(1, 2, QStringLiteral("a\nb"), false);
    // The pair of carriage return and line feed counts as one break and gives one space, so the
    // result is "c d e" without a double space.
    model->tableData.setValueRaw(5, 0, QStringLiteral("c\r\nd\re"), false);
    // The cells are collected from the current contents, so the texts with line breaks must be
    // stored first.
    auto* command = new ReplaceLineBreaksCommand(model.get(), model->getLineBreakReplacementCells(false, " "));
    QCOMPARE(command->text(), QStringLiteral("Replace line breaks"));
    QUndoStack stack;
    pushUndoRedo(stack, *model, command);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(model->tableData.getValueRaw(1, 2).toString(), QStringLiteral("a b"));
    QCOMPARE(model->tableData.getValueRaw(5, 0).toString(), QStringLiteral("c d e"));
    QCOMPARE(formatRanges(model->selection), QStringLiteral("c4.4*"));
    QVERIFY(marksCleared(*model));
}

void TestCellValues::columnLookup_data()
{
    QTest::addColumn<QString>("cells");
    QTest::addColumn<bool>("insert");
    QTest::addColumn<bool>("select");
    QTest::addColumn<QString>("row0");

    // An inserted column pushes the old ones to the right: x takes column 1 and r0c1 moves to
    // column 2.
    QTest::newRow("insert one column") << "c0.1=x c2.1=y c7.1=z" << true << false << "r0c0|x|r0c1|r0c2|r0c3|r0c4";
    QTest::newRow("insert two columns") << "c0.2=x c0.3=w c5.2=y" << true << true << "r0c0|r0c1|x|w|r0c2|r0c3|r0c4";
    // Without inserting, x overwrites r0c1 and the row keeps its five cells.
    QTest::newRow("into existing columns") << "c0.1=x c2.1=y" << false << false << "r0c0|x|r0c2|r0c3|r0c4";
}

void TestCellValues::columnLookup()
{
    QFETCH(QString, cells);
    QFETCH(bool, insert);
    QFETCH(bool, select);
    QFETCH(QString, row0);

    auto model = fixture(-1, QStringLiteral("c4.4*"));
    auto* command = new ColumnLookupCommand(model.get(), rangesWithValues(cells), model->selection, insert, select);
    QCOMPARE(command->text(), QStringLiteral("ColumnLookupCommand"));
    QUndoStack stack;
    pushUndoRedo(stack, *model, command);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(UndoTest::rawCells(*model).at(0), row0);
    QCOMPARE(formatRanges(model->selection), QStringLiteral("c4.4*"));
    QVERIFY(marksCleared(*model));
    // Inserting columns and filling them is one step on the stack, so one undo takes back both.
    QCOMPARE(stack.count(), 1);
}

void TestCellValues::emptyCommandsAreNotPushed()
{
    auto model = fixture(-1, QStringLiteral("c4.4*"));
    const QStringList before = UndoTest::snapshot(*model);
    QUndoStack stack;

    bool ran = false;
    bool deleted = false;
    // An empty command is refused: push() returns false and the command is deleted without having
    // run, so the caller must not touch the pointer afterwards.
    QVERIFY(!UndoTest::push(stack, new ProbeLookup(model.get(), RangeVector(), &ran, &deleted)));
    QVERIFY(deleted);
    QVERIFY(!ran);

    // A table without line breaks gives no cells.
    QVERIFY(!UndoTest::push(
        stack, new ReplaceLineBreaksCommand(model.get(), model->getLineBreakReplacementCells(false, " "))));
    QCOMPARE(stack.count(), 0);
    QCOMPARE(UndoTest::snapshot(*model), before);

    // A lookup with cells is pushed and runs; the stack owns it.
    bool ran_pushed = false;
    bool deleted_pushed = false;
    {
        // The inner block ends the stack's life before the last check, since destroying the stack
        // is what deletes the command.
        QUndoStack owning_stack;
        QVERIFY(UndoTest::push(
            owning_stack,
            new ProbeLookup(model.get(), rangesWithValues(QStringLiteral("c0.1=x")), &ran_pushed, &deleted_pushed)));
        QVERIFY(ran_pushed);
        QVERIFY(!deleted_pushed);
    }
    QVERIFY(deleted_pushed);
}

// The test class is declared in a .cpp file, so its moc code has to be included here, after the
// class definition.
QTEST_MAIN(TestCellValues)
#include "tst_cellvalues.moc"
