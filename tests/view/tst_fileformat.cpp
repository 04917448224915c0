/*
 * Drives a table view built in memory or loaded from a temporary file, and compares what the view
 * reports with what its model holds, since both keep a copy of the delimiters, line ending,
 * encoding and parsing standard. There are two delimiters: the open one tells how the file on disk
 * is read, the save one how the next save writes it, and a successful save makes the open one
 * equal to the save one. Changes through the save slots go on the undo stack, one step for each
 * call, and undoing them sets the old option again. Signal spies count what the view announces,
 * and an answerer installed in MsgBox stands in for the user where a message box would otherwise
 * wait for a click.
 */
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>
#include <QtWidgets/QPushButton>

#include "modeltestaccess.h"
#include "msgbox.h"
#include "testutil.h"
#include "viewtestutil.h"

// The file options a view keeps for its table, their undoable changes and
// what the view passes on about saving.

namespace {

// Reads the stored text by raw row and column, so a check does not depend on which lines the model
// shows.
QString rawCellText(TableView& view, int row, int col)
{
    return view.getModel()->tableData.getValueRaw(row, col).toString();
}

// The delimiters of the view and of its model, as "open|save" pairs.
QString viewDelimiters(TableView const& view)
{
    // The parts are joined without escaping, so a delimiter that is itself a bar runs into the
    // separator: open "," with save "|" reads ",||", and a bar for both reads "|||".
    return view.getOpenDelimiter() + QLatin1Char('|') + view.getSaveDelimiter();
}

// Kept apart from the view's pair so that a change which reached only one of the two copies fails
// a test.
QString modelDelimiters(TableView const& view)
{
    return access(*view.getModel()).delimiter() + QLatin1Char('|') + access(*view.getModel()).saveDelimiter();
}

} // namespace

// Qt Test finds the tests by their private slots and calls each slot ending in _data first, to
// fill the rows for the test of the same name. The slot named cleanup is no test: it runs after
// every test function, once for each data row.
class TestFileFormat : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void setDelimiter_data();
    void setDelimiter();
    void setExtensionData_data();
    void setExtensionData();
    void saveDelimiterStepChangesOnlyTheSaveDelimiter();
    void saveDelimiterAuto();
    void otherSaveOptionsFollowTheUndoStack();
    void refusedEncodingIsNotReported();
    void replaceLineBreaks();
    void autoSaveFailed_data();
    void autoSaveFailed();
    void saveRenameAndMoveSignals();
};

void TestFileFormat::cleanup()
{
    // An answerer may hold references to a test's local variables, so it must not outlive that
    // test. Doing it here also covers a test that a failed QCOMPARE left early.
    MsgBox::setAnswerer({});
}

void TestFileFormat::setDelimiter_data()
{
    // The column names and types must match the QFETCH calls of the test, which look the values up
    // by name.
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("save");
    QTest::addColumn<bool>("notify");
    QTest::addColumn<QString>("expected");
    // An empty save delimiter takes the open one: ";" with nothing gives ";|;".
    QTest::newRow("empty save delimiter") << QStringLiteral(";") << QString() << true << QStringLiteral(";|;");
    QTest::newRow("two delimiters") << QStringLiteral(",") << QStringLiteral(";") << false << QStringLiteral(",|;");
    QTest::newRow("tab") << QStringLiteral("\t") << QStringLiteral("\t") << true << QStringLiteral("\t|\t");
}

void TestFileFormat::setDelimiter()
{
    QFETCH(QString, open);
    QFETCH(QString, save);
    QFETCH(bool, notify);
    QFETCH(QString, expected);
    auto view = ViewTestUtil::makeView(2, 2);
    // The spies start once the view is built, so signals sent while building it are not counted.
    QSignalSpy status(view.get(), &TableView::updateStatusBarSignal);
    QSignalSpy metadata(view.get(), &TableView::fileMetadataChangedSignal);

    view->setDelimiter(open, save, notify);
    QCOMPARE(viewDelimiters(*view), expected);
    QCOMPARE(modelDelimiters(*view), expected);
    // The status bar is told once whatever notify says; the flag decides only whether the metadata
    // signal is sent.
    QCOMPARE(status.count(), 1);
    QCOMPARE(metadata.count(), notify ? 1 : 0);
}

void TestFileFormat::setExtensionData_data()
{
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QString>("save_delimiter");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("after_save");
    // Here the two differ, so the save has something to promote: "\t|;" becomes ";|;". In the
    // other rows the pair is the same before and after the save.
    QTest::newRow("distinct") << QStringLiteral("\t") << QStringLiteral(";") << QStringLiteral("\t|;")
                              << QStringLiteral(";|;");
    QTest::newRow("same") << QStringLiteral("|") << QStringLiteral("|") << QStringLiteral("|||")
                          << QStringLiteral("|||");
    // Fields joined with nothing could never be read back.
    QTest::newRow("empty save delimiter")
        << QStringLiteral("\t") << QString() << QStringLiteral("\t|\t") << QStringLiteral("\t|\t");
}

void TestFileFormat::setExtensionData()
{
    QFETCH(QString, delimiter);
    QFETCH(QString, save_delimiter);
    QFETCH(QString, expected);
    QFETCH(QString, after_save);
    auto view = ViewTestUtil::makeView(2, 2);
    QSignalSpy status(view.get(), &TableView::updateStatusBarSignal);
    QSignalSpy metadata(view.get(), &TableView::fileMetadataChangedSignal);

    // The options below are all set to values other than a new view's, so a field that was not
    // passed on shows up as a difference.
    ExtensionData data(QStringLiteral("tsv"), delimiter, save_delimiter);
    data.line_ending = LineEndingType::WINDOWS;
    data.encoding = EncodingType::UTF_16;
    data.parsing_standard = ParsingStandard::ALL_QUOTES;
    view->setExtensionData(data);
    QCOMPARE(viewDelimiters(*view), expected);
    QCOMPARE(modelDelimiters(*view), expected);
    QCOMPARE(view->getExtension(), QStringLiteral("tsv"));
    QCOMPARE(access(*view->getModel()).extension(), QStringLiteral("tsv"));
    QCOMPARE(view->getLineEnding(), LineEndingType::WINDOWS);
    QCOMPARE(access(*view->getModel()).lineEnding(), LineEndingType::WINDOWS);
    QCOMPARE(view->getEncoding(), EncodingType::UTF_16);
    QCOMPARE(access(*view->getModel()).encoding(), EncodingType::UTF_16);
    QCOMPARE(view->getParsingStandard(), ParsingStandard::ALL_QUOTES);
    QCOMPARE(access(*view->getModel()).parsingStandard(), ParsingStandard::ALL_QUOTES);
    QCOMPARE(status.count(), 1);
    // Setting the options this way sends no metadata signal, so the count after the save below
    // comes from the save alone.
    QCOMPARE(metadata.count(), 0);

    // After a successful save the file is in the save delimiter.
    bool const promotes = view->getOpenDelimiter() != view->getSaveDelimiter();
    // The comparison above has to come before this call, which makes the two delimiters equal.
    // Only a real change of the open delimiter is announced, so the "distinct" row expects one
    // signal and the others none.
    view->onTableSaved();
    QCOMPARE(viewDelimiters(*view), after_save);
    QCOMPARE(modelDelimiters(*view), after_save);
    QCOMPARE(metadata.count(), promotes ? 1 : 0);
}

// The save-delimiter step chooses how the next save writes the file; until
// then the file on disk is still in the open delimiter, and a reload must
// read it so.
void TestFileFormat::saveDelimiterStepChangesOnlyTheSaveDelimiter()
{
    // Declared before the view, so the directory is removed only after the view that loaded from
    // it is gone.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("t.csv"));
    QVERIFY(TestUtil::writeFile(path, "a,b\n1,2\n"));
    auto view = ViewTestUtil::makeView(2, 2);
    view->loadCSV(path, false);
    QSignalSpy metadata(view.get(), &TableView::fileMetadataChangedSignal);

    // One step on the stack, one metadata signal, and the model's changed-by-command flag set; the
    // open delimiter stays ",".
    view->setDelimiterForFileSaveCommand(QStringLiteral(";"), true);
    QCOMPARE(view->getUndoStack()->count(), 1);
    QCOMPARE(viewDelimiters(*view), QStringLiteral(",|;"));
    QCOMPARE(modelDelimiters(*view), QStringLiteral(",|;"));
    QVERIFY(access(*view->getModel()).delimiterChangedByCommand());
    QCOMPARE(metadata.count(), 1);

    // Read again before any save: still two columns.
    view->loadCSV(path, false);
    // Split at ";" the line "1,2" would be a single cell and column 1 would hold no "2", so this
    // text shows that the reload used the open delimiter.
    QCOMPARE(rawCellText(*view, 1, 1), QStringLiteral("2"));

    // The reload has left the step on the stack, so it can still be undone; the undo clears the
    // model's flag and sends the metadata signal a second time.
    view->undo();
    QCOMPARE(viewDelimiters(*view), QStringLiteral(",|,"));
    QCOMPARE(modelDelimiters(*view), QStringLiteral(",|,"));
    QVERIFY(!access(*view->getModel()).delimiterChangedByCommand());
    QCOMPARE(metadata.count(), 2);

    view->redo();
    QCOMPARE(viewDelimiters(*view), QStringLiteral(",|;"));
    // The save promotes the save delimiter; undoing the step afterwards
    // chooses the old save delimiter again but leaves the file's own alone.
    view->onTableSaved();
    QCOMPARE(viewDelimiters(*view), QStringLiteral(";|;"));
    // Before this undo both are ";". The step gives back only the save delimiter it replaced, ",",
    // while the open one stays ";" because the file has by now been written that way.
    view->undo();
    QCOMPARE(viewDelimiters(*view), QStringLiteral(";|,"));
    QCOMPARE(modelDelimiters(*view), QStringLiteral(";|,"));
}

void TestFileFormat::saveDelimiterAuto()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    QVERIFY(TestUtil::writeFile(path, "a|b|c\n1|2|3\n"));
    auto view = ViewTestUtil::makeView(2, 2);
    view->loadCSV(path, false);
    // The entry "(auto)" is not taken as a delimiter but starts a detection on the loaded file,
    // which finds "|" in "a|b|c". The open delimiter stays ",", although the file was not written
    // with it.
    view->setDelimiterSaveSlot(QStringLiteral("(auto)"));
    QCOMPARE(viewDelimiters(*view), QStringLiteral(",||"));

    view->setDelimiterSaveSlot(QStringLiteral("\t"));
    QCOMPARE(viewDelimiters(*view), QStringLiteral(",|\t"));
    // The detected choice and the explicit tab are each a step of their own.
    QCOMPARE(view->getUndoStack()->count(), 2);

    // Without a file the detection falls back to ",".
    auto untitled = ViewTestUtil::makeView(2, 2);
    // Both start as ";" so that the fallback to "," can be told from a save delimiter left
    // unchanged.
    untitled->setDelimiter(QStringLiteral(";"), QStringLiteral(";"), false);
    untitled->setDelimiterSaveSlot(QStringLiteral("(auto)"));
    QCOMPARE(viewDelimiters(*untitled), QStringLiteral(";|,"));
}

void TestFileFormat::otherSaveOptionsFollowTheUndoStack()
{
    auto view = ViewTestUtil::makeView(3, 3);
    TableModel* model = view->getModel();
    // A copy, not a reference, so that it still holds the selection from before the steps when it
    // is compared after the undos.
    const RangeVector selection = model->selection;
    QSignalSpy metadata(view.get(), &TableView::fileMetadataChangedSignal);
    QSignalSpy status(view.get(), &TableView::updateStatusBarSignal);

    view->setLineEndingSaveSlot(LineEndingType::WINDOWS);
    view->setEncodingSavedSlot(EncodingType::UTF_16BE);
    view->setParsingStandardSaveSlot(ParsingStandard::DELIMITER_ONLY);
    QCOMPARE(view->getUndoStack()->count(), 3);
    QCOMPARE(view->getLineEnding(), LineEndingType::WINDOWS);
    QCOMPARE(access(*model).lineEnding(), LineEndingType::WINDOWS);
    QCOMPARE(view->getEncoding(), EncodingType::UTF_16BE);
    QCOMPARE(access(*model).encoding(), EncodingType::UTF_16BE);
    QCOMPARE(view->getParsingStandard(), ParsingStandard::DELIMITER_ONLY);
    QCOMPARE(access(*model).parsingStandard(), ParsingStandard::DELIMITER_ONLY);
    QVERIFY(access(*model).lineEndingChangedByCommand() && access(*model).encodingChangedByCommand());
    QVERIFY(access(*model).parsingStandardChangedByCommand());
    // Three steps, each sending both signals once.
    QCOMPARE(metadata.count(), 3);
    QCOMPARE(status.count(), 3);

    // Undone last first: parsing standard, encoding, line ending. Each undo sends the metadata
    // signal again, which brings the count from 3 to 6.
    view->undo();
    view->undo();
    view->undo();
    // These are the values a new view starts with.
    QCOMPARE(view->getLineEnding(), LineEndingType::UNIX);
    QCOMPARE(view->getEncoding(), EncodingType::UTF_8);
    QCOMPARE(access(*model).encoding(), EncodingType::UTF_8);
    QCOMPARE(view->getParsingStandard(), ParsingStandard::RFC_4180);
    QVERIFY(!access(*model).lineEndingChangedByCommand() && !access(*model).encodingChangedByCommand());
    QCOMPARE(metadata.count(), 6);
    QCOMPARE(model->selection.size(), selection.size());
    // The option steps touch no cells, so neither does undoing them.
    QCOMPARE(rawCellText(*view, 2, 2), QStringLiteral("r2c2"));
}

// A loaded read-only table cannot be converted to another encoding; the
// view goes on reporting the encoding that a save would really use.
void TestFileFormat::refusedEncodingIsNotReported()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("t.csv"));
    QVERIFY(TestUtil::writeFile(path, "a,b\n1,2\n"));
    auto view = ViewTestUtil::makeView(2, 2);
    // Set before loading, so that the table is loaded as a read-only one.
    view->setReadOnly(true, false);
    view->loadCSV(path, false);
    // Makes sure that there is loaded content, without which the refusal below would show nothing.
    QCOMPARE(rawCellText(*view, 1, 1), QStringLiteral("2"));

    // View and model must both stay at UTF-8; a view that stored the request before the model
    // refused it would fail the first check.
    view->setEncoding(EncodingType::UTF_16, true);
    QCOMPARE(view->getEncoding(), EncodingType::UTF_8);
    QCOMPARE(access(*view->getModel()).encoding(), EncodingType::UTF_8);
}

void TestFileFormat::replaceLineBreaks()
{
    auto view = ViewTestUtil::makeView(3, 3);
    TableModel* model = view->getModel();
    // Written straight into the table data, which adds no undo step, so the count of 1 below is
    // the replacement's own. The two cells cover all three kinds of break: "\r\n", "\n" and a lone
    // "\r".
    model->tableData.setValueRaw(1, 1, QStringLiteral("one\r\ntwo\nthree"), false);
    model->tableData.setValueRaw(2, 0, QStringLiteral("x\ry"), false);

    QVERIFY(view->replaceLineBreaksForDelimiterOnlySave(true, QStringLiteral(" / ")));
    // Two cells change in one step, so a single undo brings both back.
    QCOMPARE(view->getUndoStack()->count(), 1);
    // "\r\n" counts as one break: the text has two breaks and gets two separators, not three.
    QCOMPARE(rawCellText(*view, 1, 1), QStringLiteral("one / two / three"));
    QCOMPARE(rawCellText(*view, 2, 0), QStringLiteral("x / y"));
    QCOMPARE(rawCellText(*view, 0, 0), QStringLiteral("r0c0"));

    // Nothing left to replace: no step.
    QVERIFY(!view->replaceLineBreaksForDelimiterOnlySave(true, QStringLiteral(" / ")));
    // With no break left, an empty replacement reports false as well and pushes nothing.
    QVERIFY(!view->replaceLineBreaksForDelimiterOnlySave(false, QString()));
    QCOMPARE(view->getUndoStack()->count(), 1);

    view->undo();
    // The undo restores the exact characters, with "\r\n" and "\n" still distinct.
    QCOMPARE(rawCellText(*view, 1, 1), QStringLiteral("one\r\ntwo\nthree"));
    // Removing them (an empty replacement) over every stored cell.
    QVERIFY(view->replaceLineBreaksForDelimiterOnlySave(false, QString()));
    QCOMPARE(rawCellText(*view, 1, 1), QStringLiteral("onetwothree"));
}

void TestFileFormat::autoSaveFailed_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("read_only");
    QTest::addColumn<QString>("text");
    // The text grows by parts: a known path adds a blank line and "File: ", a known reason a new
    // line and "Reason: ", and an empty one adds nothing. The read-only flag varies between rows
    // without changing the expected text.
    QTest::newRow("nothing known") << QString() << QString() << false << QStringLiteral("File failed to save.");
    QTest::newRow("path") << QStringLiteral("/tmp/a.csv") << QString() << false
                          << QStringLiteral("File failed to save.\n\nFile: /tmp/a.csv");
    QTest::newRow("reason") << QString() << QStringLiteral("Disk full") << true
                            << QStringLiteral("File failed to save.\nReason: Disk full");
    QTest::newRow("both") << QStringLiteral("/tmp/a.csv") << QStringLiteral("Disk full") << true
                          << QStringLiteral("File failed to save.\n\nFile: /tmp/a.csv\nReason: Disk full");
    // A name holding markup is shown as written, not rendered.
    QTest::newRow("markup in the name") << QStringLiteral("/tmp/<b>a</b>.csv") << QString() << false
                                        << QStringLiteral("File failed to save.\n\nFile: /tmp/<b>a</b>.csv");
}

void TestFileFormat::autoSaveFailed()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    QFETCH(bool, read_only);
    QFETCH(QString, text);
    auto view = ViewTestUtil::makeView(2, 2);
    ViewTestAccess::setReadOnly(*view, read_only);
    QSignalSpy clean(view.get(), &TableView::undoStackCleanChangedSignal);
    QStringList shown;
    QStringList buttons;
    // Called in place of showing the box. It notes the text and the standard buttons, then answers
    // with Ok.
    MsgBox::setAnswerer([&](MsgBox& box) {
        shown << box.text();
        // A box in another format adds a second entry, which makes the comparison with the single
        // expected text fail.
        if (box.textFormat() != Qt::PlainText)
            shown << QStringLiteral("(not plain text)");
        for (QAbstractButton* button : box.buttons())
            buttons << QString::number(int(box.standardButton(button)));
        return box.button(QMessageBox::Ok);
    });

    // Reported through the model, as storage reports a failed automatic save.
    emit view->getModel()->autoSaveFailedSignal(path, reason);
    // The signal is handled before emit returns, so the box has already been answered here.
    QCOMPARE(shown, QStringList {text});
    QCOMPARE(buttons, QStringList {QString::number(int(QMessageBox::Ok))});
    QVERIFY(view->hasAutoSaveFailed());
    // The failure is also announced as an undo stack that is not clean, though no cell was edited,
    // once and with the value false.
    QCOMPARE(clean.count(), 1);
    QCOMPARE(clean[0][0].toBool(), false);

    // One box per failure.
    view->onAutoSaveFailed(path, reason);
    // The same path and reason reported again still bring up a second box; repeats are not merged.
    QCOMPARE(shown.size(), 2);
}

void TestFileFormat::saveRenameAndMoveSignals()
{
    auto view = ViewTestUtil::makeView(2, 2);
    QSignalSpy save(view.get(), &TableView::saveFileSignal);
    QSignalSpy rename(view.get(), &TableView::renameFileSignal);
    QSignalSpy move(view.get(), &TableView::moveFileSignal);
    QSignalSpy started(view.get(), &TableView::saveStartedSignal);
    QSignalSpy finished(view.get(), &TableView::saveFinishedSignal);

    view->saveFileSlot();
    QCOMPARE(save.count(), 1);
    // The signal carries the view itself, so its receiver knows which table to save.
    QCOMPARE(save[0][0].value<TableView*>(), view.get());

    // No file: the current path is empty.
    view->renameFile(QStringLiteral("/tmp/new.csv"));
    view->moveFile();
    QCOMPARE(rename.count(), 1);
    // The first argument is the current path, the second the new one.
    QCOMPARE(rename[0][0].toString(), QString());
    QCOMPARE(rename[0][1].toString(), QStringLiteral("/tmp/new.csv"));
    QCOMPARE(move[0][0].toString(), QString());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("t.csv"));
    QVERIFY(TestUtil::writeFile(path, "a\n"));
    view->loadCSV(path, false);
    view->renameFile(dir.filePath(QStringLiteral("u.csv")));
    view->moveFile();
    // Index 1 is the second call, the one made with a file loaded; index 0 came from the view
    // without a file.
    QCOMPARE(rename[1][0].toString(), path);
    // Still the old path although renameFile was called just before: the view only sends the
    // request and does not take over the new name itself.
    QCOMPARE(move[1][0].toString(), path);

    // The model's save reports reach the window through the view.
    emit view->getModel()->saveStartedSignal(path);
    // Both signals are emitted by hand, so no save runs; only the passing on of the path is
    // tested.
    emit view->getModel()->saveFinishedSignal(path);
    QCOMPARE(started.count(), 1);
    QCOMPARE(started[0][0].toString(), path);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished[0][0].toString(), path);
}

// Provides main() with the application object that widgets need. The moc file is included
// afterwards because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestFileFormat)
#include "tst_fileformat.moc"
