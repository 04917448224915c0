/*
 * Drives a TableView over tiny files in a temporary folder and checks what a load, a reload or a
 * change of mode leaves behind: cell text, container type, visibility, undo stack, precision and
 * signals. Message boxes are answered by a callback that records each question first, so no test
 * waits for a user. Reported file sizes are faked through a size source, which lets a file of a
 * few bytes take the threaded path. No pane exists here to react to the end of a load, so tests
 * call onLoadFinished themselves after a successful threaded load. The folder is made anew and the
 * answerer removed around each test row.
 */
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontMetrics>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>

#include "appdata.h"
#include "modeltestaccess.h"
#include "msgbox.h"
#include "setmodeldatacommand.h"
#include "testutil.h"
#include "viewtestutil.h"

// Loading, reloading and the switch between the editable and the read-only
// container of a view.

namespace {

// One undoable cell edit, as typing makes it.
void editCell(TableView& view, int row, int col, QString const& text)
{
    // The edit goes through the undo stack rather than straight into the model, because the stack
    // is what the tests use to tell unsaved edits. Each call adds one entry, even for a cell that
    // was edited before.
    Range cell(row, col, RangeIndexType::MODEL);
    cell.value = text;
    view.pushUndoCommand(new SetModelDataCommand(view.getModel(), RangeVector {cell}, false, true));
}

// Reads the model's container directly, so the result is what is stored there now. Rows and
// columns count from 0 and the first line of the file is row 0: in "a,b\n1,2\n" the cell (1, 1) is
// "2".
QString loadedCellText(TableView& view, int row, int col)
{
    return view.getModel()->tableData.getValueRaw(row, col).toString();
}

// What a question box showed: its text, its buttons in order with their
// roles, and its default button.
struct Question {
    QString text;
    // "text role" of every button, sorted: the box lays them out by role.
    QStringList buttons;
    // Stays empty when the box has no default button.
    QString default_button;
    // Both widths stay -1 unless the box has a button with the exact text "&Discard".
    int discard_width = -1;
    int discard_text_width = -1;
};

// Answers every box with the button of the given text (none: closes it).
MsgBox::Answerer answerWith(QList<Question>& asked, QString const& answer)
{
    // The list is captured by reference and must outlive the installed answerer, while the answer
    // is copied. The question is recorded before a button is chosen, so cancelled and closed boxes
    // count as asked too.
    return [&asked, answer](MsgBox& box) -> QAbstractButton* {
        Question q;
        q.text = box.text();
        for (QAbstractButton* button : box.buttons()) {
            // The role is appended as its number, so "&Cancel" with RejectRole becomes "&Cancel
            // 1". A button with the right text but the wrong role therefore fails the comparison.
            q.buttons << button->text() + QLatin1Char(' ') + QString::number(int(box.buttonRole(button)));
            if (button->text() == QLatin1String("&Discard")) {
                q.discard_width = button->width();
                // Measured with the button's own font and with the ampersand included, since the
                // expected width is derived from the same raw text.
                q.discard_text_width = QFontMetrics(button->font()).horizontalAdvance(button->text());
            }
        }
        q.buttons.sort();
        if (box.defaultButton())
            q.default_button = box.defaultButton()->text();
        asked << q;
        return answer.isEmpty() ? nullptr : box.buttonWithText(answer);
    };
}

// Builds the expected list in the form answerWith records, text and role number and then sorted,
// so callers may name the buttons in whichever order reads best.
QStringList buttonList(std::initializer_list<std::pair<char const*, QMessageBox::ButtonRole>> buttons)
{
    QStringList list;
    for (auto const& [text, role] : buttons)
        list << QString::fromUtf8(text) + QLatin1Char(' ') + QString::number(int(role));
    list.sort();
    return list;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the rows for the slot of
// the same name, which then runs once per row, with init before it and cleanup after it.
class TestLoading : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void precisionBands_data();
    void precisionBands();
    void loadOnTheGuiThread();
    void sizeThreshold_data();
    void sizeThreshold();
    void failedThreadedLoadShowsTheView();
    void threadedLoadKeepsTheOwnersVisibility();
    void modeSwitches();
    void preferenceFilesStayEditable_data();
    void preferenceFilesStayEditable();
    void readOnlyQuestion_data();
    void readOnlyQuestion();
    void whenTheReadOnlyQuestionIsAsked();
    void readOnlyAndLoadReloadsInTheNewMode_data();
    void readOnlyAndLoadReloadsInTheNewMode();
    void reloadQuestion_data();
    void reloadQuestion();
    void reloadWithTheSameOptionsDoesNothing();
    void reloadReadsTheFileWithTheNewOptions();
    void reloadOfASmallFileStaysOnScreen();

private:
    // A view over the file "t.csv" in the temporary folder, loaded on the GUI
    // thread with its default options.
    std::unique_ptr<TableView> loadedView(QByteArray const& contents);
    QString filePath() const { return dir->filePath(QStringLiteral("t.csv")); }

    // Held by pointer so that every test row can start with an empty folder. Destroying the object
    // deletes the folder and its files.
    std::unique_ptr<QTemporaryDir> dir;
};

void TestLoading::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void TestLoading::cleanup()
{
    // The installed answerer may refer to a list local to the test that just ended, so it must not
    // stay in place for the next one. This also runs when a check made the test return early.
    MsgBox::setAnswerer({});
    dir.reset();
}

// Returns null when the file cannot be written, because QVERIFY cannot be used in a function that
// returns a value. Callers check the pointer instead. The 2 by 2 table made first is replaced by
// the file's contents.
std::unique_ptr<TableView> TestLoading::loadedView(QByteArray const& contents)
{
    if (!TestUtil::writeFile(filePath(), contents))
        return nullptr;
    auto view = ViewTestUtil::makeView(2, 2);
    view->loadCSV(filePath(), false);
    return view;
}

// The rows sit on both sides of each limit: 99,999 rows still give 500 while 100,000 give 100, and
// 999,999 still give 100 while 1,000,000 give 50.
void TestLoading::precisionBands_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("precision");
    QTest::newRow("empty") << 0 << 500;
    QTest::newRow("99,999") << 99'999 << 500;
    QTest::newRow("100,000") << 100'000 << 100;
    QTest::newRow("999,999") << 999'999 << 100;
    QTest::newRow("1,000,000") << 1'000'000 << 50;
    QTest::newRow("more") << 5'000'000 << 50;
}

void TestLoading::precisionBands()
{
    QFETCH(int, rows);
    QFETCH(int, precision);
    // The function takes just the row count, so no table of five million rows has to be built.
    QCOMPARE(TableView::resizeContentsPrecisionForRows(rows), precision);
}

void TestLoading::loadOnTheGuiThread()
{
    auto view = loadedView("a,b,c\n1,2,3\n");
    QVERIFY(view);
    // Loaded before loadCSV returned, with the GUI-thread precision.
    QCOMPARE(loadedCellText(*view, 1, 2), QStringLiteral("3"));
    // The load itself leaves 50 on the view and its header, whatever the row count. The value for
    // the row count comes only with onLoadFinished below.
    QCOMPARE(view->getResizeContentsPrecision(), 50);
    QCOMPARE(view->horizontalHeader()->resizeContentsPrecision(), 50);
    QVERIFY(!view->isLoading());

    // The end of the load, as the pane reports it, sets the precision from
    // the row count.
    view->onLoadFinished();
    // Two rows fall in the band below 100,000, hence 500.
    QCOMPARE(view->getResizeContentsPrecision(), 500);
    QCOMPARE(view->verticalHeader()->resizeContentsPrecision(), 500);
}

void TestLoading::sizeThreshold_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("threaded");
    // 24 * 1024 * 1024 is 25,165,824. The limit is inclusive: a file of exactly this size still
    // loads on the GUI thread, and one byte more moves it to its own thread.
    QTest::newRow("exactly 24 MiB") << qint64(25'165'824) << false;
    QTest::newRow("one byte more") << qint64(25'165'825) << true;
    QTest::newRow("small") << qint64(10) << false;
}

// The switch to read-only reads the file again; its size decides the thread.
void TestLoading::sizeThreshold()
{
    QFETCH(qint64, size);
    QFETCH(bool, threaded);
    QCOMPARE(TableView::loadsOnOwnThread(size), threaded);

    auto view = loadedView("a,b\n1,2\n");
    QVERIFY(view);
    QStringList sized;
    // Replaces the real size of the 8-byte file and notes each path asked about, so the test can
    // check that the size is looked up exactly once and for the right file.
    view->setFileSizeSource([&](QString const& path) {
        sized << path;
        return size;
    });
    // The view has to be on screen first, otherwise the hiding done by a threaded load could not
    // be observed.
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    // Created after the first load, so the spies count only what the switch to read-only emits.
    QSignalSpy finished(view.get(), &TableView::loadFinishedSignal);
    QSignalSpy status(view.get(), &TableView::updateStatusBarSignal);

    view->setReadOnlyAndLoad(true);
    QCOMPARE(sized, QStringList {filePath()});
    QVERIFY(!status.isEmpty());
    QVERIFY(view->isReadOnly());
    QCOMPARE(view->getModel()->tableData.getDataContainerType(), TableData::DataContainerType::READ_ONLY);
    // On the GUI thread the whole load is over when the call returns: the signal has been emitted
    // once and the new text is in place. The precision is 50 because onLoadFinished has not been
    // called.
    if (!threaded) {
        QVERIFY(view->isVisible());
        QVERIFY(!view->isLoading());
        QVERIFY(view->updatesEnabled());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(loadedCellText(*view, 1, 1), QStringLiteral("2"));
        QCOMPARE(view->getResizeContentsPrecision(), 50);
        return;
    }
    // The call returned with the load still pending, so the view is hidden and its updates are off
    // while the other thread fills the container.
    QVERIFY(!view->isVisible());
    QVERIFY(view->isLoading());
    QVERIFY(!view->updatesEnabled());
    // Waiting runs the event loop, which lets the end of the load reach this thread.
    QVERIFY(finished.wait(5000));
    // Still hidden until the pane hands the end of the load back.
    QVERIFY(!view->isVisible());
    // This call ends the loading state, shows the view, turns updates on again and sets the
    // precision for two rows, 500.
    view->onLoadFinished();
    QVERIFY(view->isVisible());
    QVERIFY(!view->isLoading());
    QVERIFY(view->updatesEnabled());
    QCOMPARE(loadedCellText(*view, 1, 1), QStringLiteral("2"));
    QCOMPARE(view->getResizeContentsPrecision(), 500);
}

void TestLoading::failedThreadedLoadShowsTheView()
{
    auto view = ViewTestUtil::makeView(2, 2);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QSignalSpy failed(view->getModel(), &TableModel::loadFailedSignal);
    view->loadCSV(dir->filePath(QStringLiteral("missing.csv")), true);
    // The missing file is not noticed by the call itself. The view enters the loading state like
    // for a good file, and the failure arrives later as a signal.
    QVERIFY(view->isLoading());
    QVERIFY(failed.wait(5000));
    // Unlike after a successful load, no onLoadFinished call is needed: the failure alone must
    // bring the view back, or it would stay hidden for good.
    QVERIFY(!view->isLoading());
    QVERIFY(view->isVisible());
    QVERIFY(view->updatesEnabled());
}

// Only what the load hid is shown again: a view its owner hid stays hidden,
// and one inside a window not yet up appears with that window.
void TestLoading::threadedLoadKeepsTheOwnersVisibility()
{
    QVERIFY(TestUtil::writeFile(filePath(), "a,b\n"));
    QWidget window;
    auto hidden = ViewTestUtil::makeView(2, 2);
    auto child = ViewTestUtil::makeView(2, 2);
    hidden->setParent(&window);
    child->setParent(&window);
    // Qt shows child widgets along with their parent except those hidden explicitly. This call
    // marks one view that way, while the other is merely not visible yet because its window is
    // not.
    hidden->hide();
    for (TableView* view : {hidden.get(), child.get()}) {
        QSignalSpy finished(view, &TableView::loadFinishedSignal);
        view->loadCSV(filePath(), true);
        QVERIFY(finished.wait(5000));
        // Must undo only the hiding done by the load. Showing the view unconditionally here would
        // override the explicit hide of the first view.
        view->onLoadFinished();
    }
    // Shown only after both loads have ended, so both ran while their parent was invisible.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!hidden->isVisible());
    QVERIFY(child->isVisible());
    QCOMPARE(loadedCellText(*child, 0, 1), QStringLiteral("b"));
    // The window owns neither view.
    hidden->setParent(nullptr);
    child->setParent(nullptr);
}

void TestLoading::modeSwitches()
{
    auto view = loadedView("a,b\n1,2\n");
    QVERIFY(view);
    QSignalSpy added(view.get(), &AbstractTableView::addContextSignal);
    QSignalSpy removed(view.get(), &AbstractTableView::removeContextSignal);
    QSignalSpy metadata(view.get(), &TableView::fileMetadataChangedSignal);

    // With false as the second argument the mode changes without fileMetadataChangedSignal. The
    // switch back below passes true and gets one.
    view->setReadOnly(true, false);
    QVERIFY(view->isReadOnly());
    QVERIFY(access(*view->getModel()).readOnly());
    QCOMPARE(view->getResizeContentsPrecision(), 50);
    QCOMPARE(added.count(), 1);
    QCOMPARE(added[0][0].value<Context>(), Context::READ_ONLY);
    QCOMPARE(metadata.count(), 0);
    // Without a reload the editable container still holds the table.
    QCOMPARE(view->getModel()->tableData.getDataContainerType(), TableData::DataContainerType::EDITABLE);

    // The view is read-only already, so the request changes nothing and emits nothing, even with
    // true as the second argument.
    view->setReadOnly(true, true);
    QCOMPARE(added.count(), 1);
    QCOMPARE(metadata.count(), 0);

    view->setReadOnly(false, true);
    QVERIFY(!view->isReadOnly());
    QVERIFY(!access(*view->getModel()).readOnly());
    // The load had left 50. Going back to editable gives 500, the value for a table this small,
    // without a reload.
    QCOMPARE(view->getResizeContentsPrecision(), 500);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed[0][0].value<Context>(), Context::READ_ONLY);
    QCOMPARE(metadata.count(), 1);
}

void TestLoading::preferenceFilesStayEditable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("editable");
    QTest::newRow("settings") << QStringLiteral("Settings (User).csv") << true;
    QTest::newRow("shortcuts") << QStringLiteral("Shortcuts (User).csv") << true;
    // The comparison is case-sensitive, so the lower-case name counts as an ordinary file. All
    // rows use the same folder, so only the name makes the difference.
    QTest::newRow("other case") << QStringLiteral("settings (user).csv") << false;
    QTest::newRow("other file") << QStringLiteral("Extensions (User).csv") << false;
}

void TestLoading::preferenceFilesStayEditable()
{
    QFETCH(QString, name);
    QFETCH(bool, editable);
    // The test's home folder is a temporary one.
    const QString folder = Utilities::getAppDataLocation();
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).absoluteFilePath(name);
    QVERIFY(TestUtil::writeFile(path, "Setting,Value\n"));
    auto view = ViewTestUtil::makeView(2, 2);
    view->loadCSV(path, false);
    // Created after the load, so only the mode requests below are counted.
    QSignalSpy added(view.get(), &AbstractTableView::addContextSignal);

    view->setReadOnly(true, true);
    // The request is ignored for a preference file, which therefore also announces no new context.
    QCOMPARE(view->isReadOnly(), !editable);
    QCOMPARE(added.count(), editable ? 0 : 1);

    // A preference file found read-only is made editable by any request.
    ViewTestAccess::setReadOnly(*view, true);
    QSignalSpy removed(view.get(), &AbstractTableView::removeContextSignal);
    // An ordinary file is already in the requested mode, so nothing is emitted for it. A
    // preference file leaves read-only mode although read-only was requested, which removes the
    // context once.
    view->setReadOnly(true, false);
    QCOMPARE(view->isReadOnly(), !editable);
    QCOMPARE(removed.count(), editable ? 1 : 0);
    // This file lies outside the test's temporary folder, so cleanup does not delete it.
    QFile::remove(path);
}

void TestLoading::readOnlyQuestion_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("save_works");
    QTest::addColumn<bool>("read_only");
    QTest::addColumn<int>("saves");
    QTest::newRow("save") << QStringLiteral("&Save") << true << true << 1;
    // The save is attempted, hence one save, but the view stays editable because the edit is still
    // unsaved afterwards.
    QTest::newRow("save fails") << QStringLiteral("&Save") << false << false << 1;
    QTest::newRow("don't save") << QStringLiteral("Do&n't Save") << false << true << 0;
    QTest::newRow("cancel") << QStringLiteral("&Cancel") << false << false << 0;
    QTest::newRow("closed") << QString() << false << false << 0;
}

void TestLoading::readOnlyQuestion()
{
    QFETCH(QString, answer);
    QFETCH(bool, save_works);
    QFETCH(bool, read_only);
    QFETCH(int, saves);

    auto view = loadedView("a,b\n1,2\n");
    QVERIFY(view);
    editCell(*view, 1, 1, QStringLiteral("edited"));
    int saved = 0;
    // The window saves on a direct connection, before the emit returns.
    connect(
        view.get(), &TableView::saveFileSignal, this,
        [&](TableView* saved_view) {
            QCOMPARE(saved_view, view.get());
            ++saved;
            // Calling onTableSavedOrLoaded is how a successful save is reported to the view.
            // Leaving it out plays a failed save, which the view can tell only from its state once
            // the emit has returned.
            if (save_works)
                saved_view->onTableSavedOrLoaded();
        },
        Qt::DirectConnection);
    QList<Question> asked;
    MsgBox::setAnswerer(answerWith(asked, answer));
    QSignalSpy clean(view.get(), &TableView::undoStackCleanChangedSignal);

    view->setReadOnly(true, true);
    QCOMPARE(asked.size(), 1);
    // The question names the file without its folder.
    QCOMPARE(asked[0].text, QStringLiteral("Do you want to save changes to t.csv?"));
    QCOMPARE(asked[0].buttons,
             buttonList({{"&Save", QMessageBox::AcceptRole},
                         {"Do&n't Save", QMessageBox::DestructiveRole},
                         {"&Cancel", QMessageBox::RejectRole}}));
    QCOMPARE(asked[0].default_button, QStringLiteral("&Save"));
    QCOMPARE(saved, saves);
    QCOMPARE(view->isReadOnly(), read_only);
    if (read_only) {
        // The stack is emptied; the table in memory stays until the next load.
        QCOMPARE(view->getUndoStack()->count(), 0);
        QCOMPARE(loadedCellText(*view, 1, 1), QStringLiteral("edited"));
        // The window no longer shows the table as unsaved.
        QVERIFY(!clean.isEmpty());
        QCOMPARE(clean.last().at(0).toBool(), true);
    } else {
        QCOMPARE(view->getUndoStack()->count(), 1);
        // In the rows that reach this branch save_works is false, so the stack must still hold the
        // edit as unsaved.
        QVERIFY(!view->getUndoStack()->isClean() || save_works);
    }
}

void TestLoading::whenTheReadOnlyQuestionIsAsked()
{
    QList<Question> asked;
    // With Cancel as the answer, an unexpected question would show twice: in the list and as a
    // view that stays editable.
    MsgBox::setAnswerer(answerWith(asked, QStringLiteral("&Cancel")));

    // No edits: nothing to ask.
    auto clean = loadedView("a\n");
    QVERIFY(clean);
    clean->setReadOnly(true, false);
    QVERIFY(clean->isReadOnly());
    QCOMPARE(asked.size(), 0);

    // Every edit saved as it was made: nothing to ask either.
    auto saving = loadedView("a\n");
    saving->setSaveAfterEachEdit(true);
    editCell(*saving, 0, 0, QStringLiteral("b"));
    saving->setReadOnly(true, false);
    QVERIFY(saving->isReadOnly());
    QCOMPARE(asked.size(), 0);

    // ... unless the last automatic save failed.
    auto failed = loadedView("a\n");
    failed->setSaveAfterEachEdit(true);
    editCell(*failed, 0, 0, QStringLiteral("b"));
    // Closes whatever box the failed save brings up without recording it, so that the count below
    // covers only the read-only question.
    MsgBox::setAnswerer([](MsgBox&) { return nullptr; });
    failed->onAutoSaveFailed(QString(), QString());
    MsgBox::setAnswerer(answerWith(asked, QStringLiteral("&Cancel")));
    failed->setReadOnly(true, false);
    // The failure makes the edit count as unsaved again, so the question is asked and Cancel keeps
    // the view editable.
    QVERIFY(!failed->isReadOnly());
    QCOMPARE(asked.size(), 1);
}

void TestLoading::readOnlyAndLoadReloadsInTheNewMode_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("read_only");
    QTest::addColumn<QString>("cell");
    // The file still says "2", so reading it again drops the edit. setReadOnly alone, without the
    // load, would leave "edited" in memory.
    QTest::newRow("don't save: the edit is dropped") << QStringLiteral("Do&n't Save") << true << QStringLiteral("2");
    QTest::newRow("cancel: nothing changes") << QStringLiteral("&Cancel") << false << QStringLiteral("edited");
}

void TestLoading::readOnlyAndLoadReloadsInTheNewMode()
{
    QFETCH(QString, answer);
    QFETCH(bool, read_only);
    QFETCH(QString, cell);

    auto view = loadedView("a,b\n1,2\n");
    QVERIFY(view);
    editCell(*view, 1, 1, QStringLiteral("edited"));
    QList<Question> asked;
    MsgBox::setAnswerer(answerWith(asked, answer));
    QSignalSpy metadata(view.get(), &TableView::fileMetadataChangedSignal);
    QSignalSpy status(view.get(), &TableView::updateStatusBarSignal);

    view->setReadOnlyAndLoad(true);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(view->isReadOnly(), read_only);
    QCOMPARE(loadedCellText(*view, 1, 1), cell);
    QCOMPARE(metadata.count(), read_only ? 1 : 0);
    QCOMPARE(view->getModel()->tableData.getDataContainerType(),
             read_only ? TableData::DataContainerType::READ_ONLY : TableData::DataContainerType::EDITABLE);
    if (!read_only) {
        QCOMPARE(view->getUndoStack()->count(), 1);
        // A refused switch must stop before the load, so no status update is emitted and the edit
        // stays on the stack.
        QCOMPARE(status.count(), 0);
        return;
    }

    // Back to editable: nothing to ask, and the editable container again.
    view->setReadOnlyAndLoad(false);
    // Still the one question from the first switch, since the reload left no edits to lose.
    QCOMPARE(asked.size(), 1);
    QVERIFY(!view->isReadOnly());
    QCOMPARE(view->getModel()->tableData.getDataContainerType(), TableData::DataContainerType::EDITABLE);
    QCOMPARE(loadedCellText(*view, 0, 1), QStringLiteral("b"));
}

void TestLoading::reloadQuestion_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("save_works");
    QTest::addColumn<bool>("go_ahead");
    QTest::newRow("save") << QStringLiteral("&Save") << true << true;
    QTest::newRow("save fails") << QStringLiteral("&Save") << false << false;
    QTest::newRow("discard") << QStringLiteral("&Discard") << false << true;
    QTest::newRow("cancel") << QStringLiteral("&Cancel") << false << false;
    QTest::newRow("closed") << QString() << false << false;
}

void TestLoading::reloadQuestion()
{
    QFETCH(QString, answer);
    QFETCH(bool, save_works);
    QFETCH(bool, go_ahead);

    // The file is separated by semicolons but is loaded with the default comma, so each line is a
    // single cell, "a;b" and "1;2", until a reload with the right delimiter splits it.
    auto view = loadedView("a;b\n1;2\n");
    QVERIFY(view);
    editCell(*view, 0, 0, QStringLiteral("edited"));
    connect(
        view.get(), &TableView::saveFileSignal, this,
        [&](TableView* saved_view) {
            if (save_works)
                saved_view->onTableSavedOrLoaded();
        },
        Qt::DirectConnection);
    QList<Question> asked;
    MsgBox::setAnswerer(answerWith(asked, answer));

    // Asks the question on its own first, without a reload. The result tells whether a reload may
    // go ahead.
    QCOMPARE(view->confirmDiscardUnsavedEditsForReload(), go_ahead);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].text,
             QStringLiteral("This file has unsaved changes.\n\n"
                            "Would you like to save the file first, discard the changes, or cancel?"));
    // Save has DestructiveRole here, unlike in the read-only question, and the default is Cancel
    // rather than Save.
    QCOMPARE(asked[0].buttons,
             buttonList({{"&Save", QMessageBox::DestructiveRole},
                         {"&Discard", QMessageBox::DestructiveRole},
                         {"&Cancel", QMessageBox::RejectRole}}));
    QCOMPARE(asked[0].default_button, QStringLiteral("&Cancel"));
    // The button is exactly 20 pixels wider than its text.
    QCOMPARE(asked[0].discard_width, asked[0].discard_text_width + 20);

    // The same answer for a reload with another delimiter.
    if (!save_works)
        editCell(*view, 0, 0, QStringLiteral("edited again"));
    view->reloadFileWithDelimiter(QStringLiteral(";"));
    // After a successful save nothing is unsaved, so the reload goes ahead without asking. In the
    // other rows a second edit was made, so the question comes a second time.
    QCOMPARE(asked.size(), save_works ? 1 : 2);
    if (go_ahead) {
        QCOMPARE(view->getOpenDelimiter(), QStringLiteral(";"));
        QCOMPARE(view->getUndoStack()->count(), 0);
        // The text comes from the file, not from memory. This holds in the save row too, because
        // the connected lambda only reports a save and writes nothing.
        QCOMPARE(loadedCellText(*view, 0, 0), QStringLiteral("a"));
        QCOMPARE(loadedCellText(*view, 1, 1), QStringLiteral("2"));
    } else {
        QCOMPARE(view->getOpenDelimiter(), QStringLiteral(","));
        // A refused reload keeps the old delimiter and both edits, the one made before the first
        // question and the one made before the second.
        QCOMPARE(view->getUndoStack()->count(), 2);
        QCOMPARE(loadedCellText(*view, 0, 0), QStringLiteral("edited again"));
    }
}

void TestLoading::reloadWithTheSameOptionsDoesNothing()
{
    auto view = loadedView("a,b\n");
    QVERIFY(view);
    editCell(*view, 0, 0, QStringLiteral("edited"));
    QList<Question> asked;
    // Discard is the answer that would let a reload through, so a needless reload would show up as
    // the cell falling back to "a".
    MsgBox::setAnswerer(answerWith(asked, QStringLiteral("&Discard")));
    QSignalSpy finished(view.get(), &TableView::loadFinishedSignal);

    // These are the options the view was loaded with. Each of the three calls must notice that
    // nothing differs and return before asking or reading.
    view->reloadFile(QStringLiteral(","), EncodingType::UTF_8, ParsingStandard::RFC_4180);
    view->reloadFileWithEncoding(EncodingType::UTF_8);
    view->reloadFileWithParsingStandard(ParsingStandard::RFC_4180);
    QCOMPARE(asked.size(), 0);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(loadedCellText(*view, 0, 0), QStringLiteral("edited"));
    QCOMPARE(view->getUndoStack()->count(), 1);
}

void TestLoading::reloadReadsTheFileWithTheNewOptions()
{
    auto view = loadedView("a;b,c\n\"x;y\";z\n");
    QVERIFY(view);
    // With commas the first line splits into "a;b" and "c".
    QCOMPARE(loadedCellText(*view, 0, 1), QStringLiteral("c"));

    // With semicolons the same line splits into "a" and "b,c". The second line becomes "\"x",
    // "y\"" and "z", since the quotes no longer hold the first field together.
    view->reloadFileSlot(QStringLiteral(";"), EncodingType::UTF_8, ParsingStandard::DELIMITER_ONLY);
    QCOMPARE(view->getOpenDelimiter(), QStringLiteral(";"));
    // The reload changes the delimiter for saving along with the one for opening, and the model
    // must agree with the view on both.
    QCOMPARE(view->getSaveDelimiter(), QStringLiteral(";"));
    QCOMPARE(view->getParsingStandard(), ParsingStandard::DELIMITER_ONLY);
    QCOMPARE(access(*view->getModel()).delimiter(), QStringLiteral(";"));
    QCOMPARE(access(*view->getModel()).saveDelimiter(), QStringLiteral(";"));
    QCOMPARE(access(*view->getModel()).parsingStandard(), ParsingStandard::DELIMITER_ONLY);
    QCOMPARE(loadedCellText(*view, 0, 0), QStringLiteral("a"));
    QCOMPARE(loadedCellText(*view, 0, 1), QStringLiteral("b,c"));
    // Quotes mean nothing in this standard.
    QCOMPARE(loadedCellText(*view, 1, 0), QStringLiteral("\"x"));

    // A table without a file keeps the options and loads nothing.
    auto untitled = ViewTestUtil::makeView(2, 2);
    untitled->reloadFileWithDelimiter(QStringLiteral("\t"));
    QCOMPARE(untitled->getOpenDelimiter(), QStringLiteral("\t"));
    QCOMPARE(access(*untitled->getModel()).delimiter(), QStringLiteral("\t"));
    // This is still the text makeView put there, which shows that the table was left alone.
    QCOMPARE(loadedCellText(*untitled, 1, 1), QStringLiteral("r1c1"));
}

// A reload of a file of 24 MiB or less must not leave a thread filling the
// container of a view that is on screen and editable: it reads the file before
// returning.
void TestLoading::reloadOfASmallFileStaysOnScreen()
{
    auto view = loadedView("a;b\n1;2\n");
    QVERIFY(view);
    // Reports exactly the limit, the largest size that still loads on the GUI thread.
    view->setFileSizeSource([](QString const&) { return TableView::large_file_size; });
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));

    view->reloadFileWithDelimiter(QStringLiteral(";"));
    QVERIFY(view->isVisible());
    QVERIFY(!view->isLoading());
    QCOMPARE(loadedCellText(*view, 1, 1), QStringLiteral("2"));
    // The load's own value. onLoadFinished has not been called yet.
    QCOMPARE(view->getResizeContentsPrecision(), 50);

    // A larger one loads on its own thread with the view hidden meanwhile.
    view->setFileSizeSource([](QString const&) { return TableView::large_file_size + 1; });
    QSignalSpy finished(view.get(), &TableView::loadFinishedSignal);
    // The delimiter must differ from the current one, as a reload with unchanged options does
    // nothing.
    view->reloadFileWithDelimiter(QStringLiteral(","));
    QVERIFY(!view->isVisible());
    QVERIFY(view->isLoading());
    QVERIFY(finished.wait(5000));
    view->onLoadFinished();
    QVERIFY(view->isVisible());
    // Read with commas again, the first line is one cell.
    QCOMPARE(loadedCellText(*view, 0, 0), QStringLiteral("a;b"));
}

// QTEST_MAIN supplies main with the application object that widgets need. The moc output is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestLoading)
#include "tst_loading.moc"
