#include <memory>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtCore/QMimeData>
#include <QtCore/QStandardPaths>
#include <QtCore5Compat/QTextCodec>
#include <QtGui/QScreen>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabBar>

#include "editabledatacontainer.h"
#include "enumtexts.h"
#include "fileaccess.h"
#include "filedialoghelper.h"
#include "hiddenrowsfile.h"
#include "mainwindow.h"
#include "memoryguard.h"
#include "msgbox.h"
#include "paneview.h"
#include "rowsample.h"
#include "setmodeldatacommand.h"
#include "tabbar.h"
#include "tabledata.h"
#include "tablemodel.h"
#include "tableview.h"
#include "testutil.h"
#include "windowtestaccess.h"

namespace {

// Keeps a test on a named pipe from hanging should the program ever read the
// pipe: after a wait it opens the pipe for writing and closes it again, over
// and over, so that a reader blocked in open() or read() sees the end of the
// file. Tells whether it had to.
class PipeWatchdog {
public:
    explicit PipeWatchdog(QString const& path)
        : pipe(QFile::encodeName(path))
        , worker([this] { run(); })
    {
    }
    ~PipeWatchdog()
    {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_all();
        worker.join();
    }
    bool fired() const { return has_fired; }

private:
    void run()
    {
        std::unique_lock lock(mutex);
        if (wake.wait_for(lock, std::chrono::seconds(5), [this] { return stop; }))
            return;
        while (!stop) {
            has_fired = true;
            int const fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return stop; });
        }
    }

    QByteArray pipe;
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::atomic<bool> has_fired {false};
    std::thread worker;
};

} // namespace

// Opening files in a main window: the questions (answered by the message-box
// seam), read-only and threaded decisions (file sizes injected), the load
// parameters a table gets, and the other ways in (drops, the open dialog,
// New File).
class TestOpen : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<MainWindow> window;
    // Texts of the message boxes shown, and the button text to click (empty:
    // close the box without a click).
    QStringList asked;
    QStringList informative;
    QString answer;

    QString file(QString const& name, QByteArray const& content = "a,b\n1,2\n")
    {
        const QString path = dir->filePath(name);
        return TestUtil::writeFile(path, content) ? path : QString();
    }

    TableView* tableOf(QString const& path) const { return access(*window).current_pane_view()->getTableView(path); }
    int tableCount() const { return access(*window).current_pane_view()->getNumTables(); }
    TableView* active() const { return access(*window).current_pane_view()->activeTable(); }

    // A drag that enters the window and is dropped on it, as the platform
    // delivers one: the drop goes to the widget that took the drag.
    void drop(QMimeData& mime)
    {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &drop);
    }

    void waitForLoads()
    {
        for (TableView* view : access(*window).current_pane_view()->getTableViews())
            QTRY_VERIFY_WITH_TIMEOUT(!view->isLoading(), 10000);
    }

    // One undoable edit of a model cell, and a cell's text.
    static void editCell(TableView* view, int row, int col, QString const& text)
    {
        Range cell(row, col, RangeIndexType::MODEL);
        cell.value = text;
        RangeVector cells;
        cells.push_back(cell);
        view->pushUndoCommand(new SetModelDataCommand(view->getModel(), cells, false, true));
    }
    static QString cellText(TableView* view, int row, int col)
    {
        TableModel* model = view->getModel();
        return model->data(model->index(row, col)).toString();
    }

    static bool isFlat(QImage const& image)
    {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != image.pixel(0, 0))
                    return false;
            }
        }
        return true;
    }

    // What the weighing of loads is told the program can be given: too
    // little for rowsFile() editable (about 60 MiB with its margin), enough
    // for it read-only (about 7 MiB), and for what a reload of it adds beyond
    // the rows it frees (about 38 MiB with the margin).
    static constexpr qint64 memory_mb = 1'048'576;
    static constexpr qint64 available_for_rows_file = 48 * memory_mb;
    // Too little for anything a reload adds.
    static constexpr qint64 available_for_no_reload = 4 * memory_mb;

    // 16 MiB (or `mib`) in rows of four cells, a quarter of a million in 16
    // MiB: loaded on the GUI thread (from 24 MiB on its own).
    QString rowsFile(qint64 mib = 16)
    {
        const QByteArray row("12345,some text in a cell,678.90,\"a quoted cell, with a comma\"\n");
        QByteArray rows;
        while (rows.size() < mib * memory_mb)
            rows += row;
        return file(QStringLiteral("rows.csv"), rows);
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setApplicationName(QStringLiteral("Gridlark"));
        MsgBox::setAnswerer([this](MsgBox& box) -> QAbstractButton* {
            asked.append(box.text());
            informative.append(box.informativeText());
            return answer.isEmpty() ? nullptr : box.buttonWithText(answer);
        });
    }

    void cleanupTestCase()
    {
        MsgBox::setAnswerer({});
        FileDialogHelper::setAnswerer({});
    }

    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        asked.clear();
        informative.clear();
        answer.clear();
        window = std::make_unique<MainWindow>();
    }

    void cleanup()
    {
        MemoryGuard::setAvailableBytesForTesting(-1);
        if (window)
            waitForLoads();
        window.reset();
        FileDialogHelper::setAnswerer({});
    }

    // ---- The large-file question ------------------------------------------------------------

    void largeFileQuestion_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("minimumMb");
        QTest::addColumn<QString>("answerText");
        QTest::addColumn<bool>("expectAsked");
        QTest::addColumn<bool>("expectTable");
        QTest::addColumn<bool>("expectReadOnly");

        QTest::newRow("99 MB unasked") << qint64(104'857'599) << 100 << "" << false << true << false;
        QTest::newRow("100 MB, read-only")
            << qint64(104'857'600) << 100 << "Open as &Read-Only" << true << true << true;
        QTest::newRow("100 MB, edit") << qint64(104'857'600) << 100 << "Open in &Edit Mode" << true << true << false;
        QTest::newRow("100 MB, cancel") << qint64(104'857'600) << 100 << "&Cancel" << true << false << false;
        QTest::newRow("100 MB, closed unanswered") << qint64(104'857'600) << 100 << "" << true << true << false;
        QTest::newRow("setting 0 asks about an empty file")
            << qint64(0) << 0 << "Open in &Edit Mode" << true << true << false;
    }

    void largeFileQuestion()
    {
        QFETCH(qint64, size);
        QFETCH(int, minimumMb);
        QFETCH(QString, answerText);
        QFETCH(bool, expectAsked);
        QFETCH(bool, expectTable);
        QFETCH(bool, expectReadOnly);

        const QString path = file(QStringLiteral("big.csv"));
        window->setFileSizeSource([size](QString const&) { return size; });
        window->settings.setValue(SettingType::MIN_FILE_SIZE_FOR_READ_ONLY_QUERY, minimumMb);
        answer = answerText;

        QCOMPARE(window->openFiles({path}), expectTable);
        QCOMPARE(asked.size(), expectAsked ? 1 : 0);
        if (expectAsked) {
            QCOMPARE(asked.front(),
                     QStringLiteral("This file is large (%1 MB).\nWould you like to open it in "
                                    "read-only mode?")
                         .arg(size / 1'048'576));
        }
        waitForLoads();
        TableView* view = tableOf(path);
        QCOMPARE(view != nullptr, expectTable);
        if (!expectTable) {
            // Nothing opened: the empty table stays.
            QCOMPARE(tableCount(), 1);
            return;
        }
        QCOMPARE(active(), view);
        QCOMPARE(view->isReadOnly(), expectReadOnly);
        QCOMPARE(view->getModel()->data(view->getModel()->index(1, 1)).toString(), QStringLiteral("2"));
    }

    // ---- Threaded loads -------------------------------------------------------------------------

    void threadedLoad_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("threaded");
        QTest::newRow("24 MiB on the GUI thread") << qint64(25'165'824) << false;
        QTest::newRow("one byte more on a thread") << qint64(25'165'825) << true;
    }

    void threadedLoad()
    {
        QFETCH(qint64, size);
        QFETCH(bool, threaded);
        const QString path = file(QStringLiteral("data.csv"));
        window->setFileSizeSource([size](QString const&) { return size; });
        // A reload over unsaved edits that the user confirmed: its end drops
        // the undo history and both marks.
        access(*window).reloading_filepaths().insert(path);
        access(*window).changes_during_reload().insert(path);
        QSignalSpy finished(access(*window).current_pane_view(), &PaneView::loadFinishedSignal);

        QVERIFY(window->openFiles({path}));
        TableView* view = tableOf(path);
        QVERIFY(view);
        QCOMPARE(view->isLoading(), threaded);
        if (!threaded) {
            QCOMPARE(view->getModel()->rowCountModel(), 2);
            return;
        }
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.front().front().value<TableView*>(), view);
        QVERIFY(!view->isLoading());
        QCOMPARE(view->getModel()->rowCountModel(), 2);
        QVERIFY(!access(*window).reloading_filepaths().contains(path));
        QVERIFY(!access(*window).changes_during_reload().contains(path));
    }

    void tableLoadedBehindAnotherShowsWhenChosen_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("editable") << false;
        QTest::newRow("read-only") << true;
    }

    // The second of two files opened together loads on its thread while the
    // first is the current table: its load ends unseen, and choosing its tab
    // shows its cells.
    void tableLoadedBehindAnotherShowsWhenChosen()
    {
        QFETCH(bool, readOnly);
        const QString small = file(QStringLiteral("small.csv"));
        const QString big = file(QStringLiteral("big.csv"), "h1,h2,h3\nfirst,second,third\n4,5,6\n");
        window->settings.setValue(SettingType::READ_ONLY, readOnly);
        window->setFileSizeSource([big](QString const& path) { return path == big ? qint64(25'165'825) : qint64(10); });
        window->resize(900, 700);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QSignalSpy finished(access(*window).current_pane_view(), &PaneView::loadFinishedSignal);

        QVERIFY(window->openFiles({small, big}));
        TableView* view = tableOf(big);
        QVERIFY(view);
        QCOMPARE(active(), tableOf(small));
        QVERIFY(view->isLoading());
        QSignalSpy model_finished(view->getModel(), &TableModel::loadFinishedSignal);
        QVERIFY(model_finished.wait(10000));
        // The window hears of the end as it does for the current table.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.front().front().value<TableView*>(), view);
        QVERIFY(!view->isLoading());

        QTabBar* tabs = access(*window).current_tab_bar()->tabs;
        QCOMPARE(tabs->count(), 2);
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
        QCOMPARE(active(), view);
        QTRY_VERIFY(view->isVisible() && view->updatesEnabled());
        QVERIFY(view->viewport()->isVisible());
        TableModel* model = view->getModel();
        QCOMPARE(model->rowCountRaw(), 3);
        QCOMPARE(model->columnCountRaw(), 3);
        QCOMPARE(view->horizontalHeader()->count(), model->columnCount());
        QCOMPARE(view->verticalHeader()->count(), model->rowCount());
        QVERIFY(view->horizontalHeader()->isVisible());
        const QRect cell = view->visualRect(model->index(1, 1));
        QVERIFY(!cell.isEmpty());
        QVERIFY(view->viewport()->rect().contains(cell));
        // On the screen, the cell shows what the table draws there, neither
        // the table shown before nor an empty area.
        // Inside the grid lines, which the cells beside draw.
        const QRect inside = cell.adjusted(2, 2, -2, -2);
        const QImage drawn = view->viewport()->grab(inside).toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(!isFlat(drawn));
        const QRect on_window(view->viewport()->mapTo(window.get(), inside.topLeft()), inside.size());
        auto const onScreen = [&] {
            return window->screen()
                ->grabWindow(window->winId(), on_window.x(), on_window.y(), on_window.width(), on_window.height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        QTRY_COMPARE(onScreen(), drawn);
    }

    // ---- Read-only decisions and preference files -------------------------------------------------

    void readOnlySettingAsksNothing()
    {
        const QString data = file(QStringLiteral("data.csv"));
        const QString preference = file(QStringLiteral("Settings (User).csv"), "Setting,User Value\nx,1\n");
        window->settings.setValue(SettingType::READ_ONLY, true);
        window->setFileSizeSource([](QString const&) { return qint64(500) * 1'048'576; });

        QVERIFY(window->openFiles({data, preference}));
        QVERIFY(asked.isEmpty());
        waitForLoads();
        QVERIFY(tableOf(data)->isReadOnly());
        QVERIFY(!tableOf(preference)->isReadOnly());
        // The table's read-only state never becomes the window's.
        QVERIFY(window->settings.getValueBool(SettingType::READ_ONLY));
    }

    void preferenceFileParameters()
    {
        std::vector<ExtensionData> extensions {
            ExtensionData(QStringLiteral("csv"), QStringLiteral(";"), QStringLiteral(";"))};
        extensions[0].line_ending = LineEndingType::WINDOWS;
        extensions[0].encoding = EncodingType::UTF_16;
        extensions[0].parsing_standard = ParsingStandard::ALL_QUOTES;
        access(*window).user_extensions() = extensions;
        // Large enough to be asked about and threaded, were it not a
        // preference file.
        window->setFileSizeSource([](QString const&) { return qint64(300) * 1'048'576; });
        const QString path = file(QStringLiteral("File Extensions (User).csv"), "a;b,c\n");

        QVERIFY(window->openFiles({path}));
        QVERIFY(asked.isEmpty());
        TableView* view = tableOf(path);
        QVERIFY(view);
        QVERIFY(!view->isLoading());
        QVERIFY(!view->isReadOnly());
        QCOMPARE(view->getOpenDelimiter(), QStringLiteral(","));
        QCOMPARE(view->getSaveDelimiter(), QStringLiteral(","));
        QCOMPARE(view->getEncoding(), EncodingType::UTF_8);
        QCOMPARE(view->getParsingStandard(), ParsingStandard::RFC_4180);
        QCOMPARE(view->getLineEnding(), LineEndingType::UNIX);
        QCOMPARE(view->getModel()->data(view->getModel()->index(0, 0)).toString(), QStringLiteral("a;b"));
    }

    // The writability test neither writes nor touches the file.
    void writabilityTestLeavesFileAlone()
    {
        const QByteArray content("x,y\n1,2\n");
        const QString path = file(QStringLiteral("keep.csv"), content);
        const QDateTime old_time = QDateTime::currentDateTimeUtc().addDays(-400);
        {
            QFile touch(path);
            QVERIFY(touch.open(QIODevice::ReadWrite));
            QVERIFY(touch.setFileTime(old_time, QFileDevice::FileModificationTime));
        }
        const QDateTime recorded = QFileInfo(path).lastModified();

        QVERIFY(window->openFiles({path}));
        QVERIFY(!tableOf(path)->isReadOnly());
        QCOMPARE(QFileInfo(path).lastModified(), recorded);
        QFile check(path);
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), content);
    }

    void unwritableFileOpensReadOnly()
    {
        if (::geteuid() == 0)
            QSKIP("root may write any file");
        const QString path = file(QStringLiteral("locked.csv"));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
        QVERIFY(window->openFiles({path}));
        // No question; only the notice that the table is read-only.
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked[0].startsWith(QStringLiteral("The file was opened read-only because it cannot be written.")));
        QVERIFY(tableOf(path)->isReadOnly());
    }

    // A table read-only because its file cannot be written says so when it
    // opens, once; the status bar shows the mode. (The write test is stood
    // in for: root may write any file.)
    void unwritableFileSaysSoOnce()
    {
        const QString locked = file(QStringLiteral("locked.csv"));
        const QString open = file(QStringLiteral("open.csv"));
        const QString reason = QStringLiteral("The file cannot be written: Permission denied.");
        window->setFileAccessCheck([&](QString const& path, bool for_writing) {
            if (for_writing && path == locked)
                return reason;
            return for_writing ? FileAccess::writeProblem(path) : FileAccess::readProblem(path);
        });

        QVERIFY(window->openFiles({locked}));
        QCOMPARE(asked,
                 QStringList {QStringLiteral("The file was opened read-only because it cannot be written."
                                             "\n\nFile: %1\nReason: %2")
                                  .arg(locked, reason)});
        QVERIFY(tableOf(locked)->isReadOnly());
        QCOMPARE(access(*window).mode_label()->text(), QStringLiteral("Read-Only"));

        // Found open: nothing more is said.
        QVERIFY(window->openFiles({locked}));
        QCOMPARE(asked.size(), 1);

        QVERIFY(window->openFiles({open}));
        QCOMPARE(asked.size(), 1);
        QVERIFY(!tableOf(open)->isReadOnly());
        QCOMPARE(access(*window).mode_label()->text(), QStringLiteral("Editable"));

        // Read-only by the user's setting: no notice either.
        QVERIFY(window->closeFile(locked));
        window->settings.setValue(SettingType::READ_ONLY, true);
        QVERIFY(window->openFiles({locked}));
        QCOMPARE(asked.size(), 1);
        QVERIFY(tableOf(locked)->isReadOnly());
    }

    // ---- Paths that cannot be opened --------------------------------------------------------------

    void unreadablePathIsReported_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing"
                                 << "The file does not exist.";
        QTest::newRow("folder") << "folder"
                                << "It is a folder, not a file.";
        QTest::newRow("named pipe") << "pipe"
                                    << "It is a named pipe, not a regular file.";
        QTest::newRow("device") << "device"
                                << "It is a device, not a regular file.";
        QTest::newRow("no permission") << "mode 000"
                                       << "The file cannot be read: Permission denied.";
        // What the row above shows where the test runs as root, who reads
        // every file.
        QTest::newRow("no permission, as the check reports it") << "stood in"
                                                                << "The file cannot be read: Permission denied.";
    }

    // A path that names nothing readable is reported by name and reason and
    // gets no table, no recent-file entry, and never blocks the window.
    void unreadablePathIsReported()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QString path = dir->filePath(QStringLiteral("target.csv"));
        std::unique_ptr<PipeWatchdog> watchdog;
        if (kind == QStringLiteral("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QStringLiteral("pipe")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            watchdog = std::make_unique<PipeWatchdog>(path);
        } else if (kind == QStringLiteral("device")) {
            path = QStringLiteral("/dev/null");
        } else if (kind == QStringLiteral("mode 000")) {
            if (::geteuid() == 0)
                QSKIP("root reads every file; the next row stands in for it");
            path = file(QStringLiteral("target.csv"));
            QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        } else if (kind == QStringLiteral("stood in")) {
            path = file(QStringLiteral("target.csv"));
            window->setFileAccessCheck([path, reason](QString const& p, bool for_writing) {
                if (p == path)
                    return reason;
                return for_writing ? FileAccess::writeProblem(p) : FileAccess::readProblem(p);
            });
        }

        QVERIFY(!window->openFiles({path}));
        QCOMPARE(asked, QStringList {QStringLiteral("File failed to open.\n\nFile: %1\nReason: %2").arg(path, reason)});
        QCOMPARE(tableCount(), 1);
        QVERIFY(!tableOf(path));
        QCOMPARE(active()->getModel()->getTableName(), QStringLiteral("untitled"));
        QVERIFY(!access(*window).recent_filepaths().contains(normalizeRecentFilepath(path)));
        if (watchdog)
            QVERIFY2(!watchdog->fired(), "the pipe was opened for reading");
    }

    // Each path of a list that cannot be opened is reported; the others open.
    void reportsEachAndOpensTheRest()
    {
        const QString good = file(QStringLiteral("good.csv"));
        const QString gone = dir->filePath(QStringLiteral("gone.csv"));
        const QString also_gone = dir->filePath(QStringLiteral("also gone.csv"));
        QVERIFY(window->openFiles({gone, good, also_gone}));
        QCOMPARE(asked.size(), 2);
        QVERIFY(asked[0].contains(gone));
        QVERIFY(asked[1].contains(also_gone));
        QCOMPARE(tableCount(), 1);
        QCOMPARE(active(), tableOf(good));
    }

    void failedLoadLeavesNoTable_data()
    {
        QTest::addColumn<bool>("threaded");
        QTest::newRow("on the GUI thread") << false;
        QTest::newRow("on its own thread") << true;
    }

    // A file that goes between the check and the load (here: a check that
    // finds nothing wrong with a missing file) fails to load: that is
    // reported too, and its empty table closed, since saving it would
    // overwrite the file with nothing.
    void failedLoadLeavesNoTable()
    {
        QFETCH(bool, threaded);
        const QString path = dir->filePath(QStringLiteral("gone.csv"));
        window->setFileAccessCheck([](QString const&, bool) { return QString(); });
        window->setFileSizeSource([threaded](QString const&) { return threaded ? qint64(30'000'000) : qint64(10); });

        QCOMPARE(window->openFiles({path}), threaded);
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, 10000);
        QCOMPARE(asked[0],
                 QStringLiteral("File failed to open.\n\nFile: %1\nReason: The file does not exist.").arg(path));
        QCOMPARE(tableCount(), 1);
        QVERIFY(!tableOf(path));
        QCOMPARE(active()->getModel()->getTableName(), QStringLiteral("untitled"));
        QVERIFY(!access(*window).recent_filepaths().contains(normalizeRecentFilepath(path)));
    }

    // ---- Memory ------------------------------------------------------------------------------------

    void openThatCannotFitMakesNoTable_data()
    {
        QTest::addColumn<qint64>("shownSize");
        QTest::addColumn<QString>("answerText");
        QTest::addColumn<bool>("opens");
        QTest::newRow("not asked about") << qint64(0) << QString() << false;
        QTest::newRow("asked, edit mode") << 200 * memory_mb << "Open in &Edit Mode" << false;
        // A read-only table keeps only an index of the file: not weighed.
        QTest::newRow("asked, read-only") << 200 * memory_mb << "Open as &Read-Only" << true;
    }

    // Weighed before its table is made: a file whose editable load cannot
    // fit is reported, and the table open before keeps its unsaved edit.
    void openThatCannotFitMakesNoTable()
    {
        QFETCH(qint64, shownSize);
        QFETCH(QString, answerText);
        QFETCH(bool, opens);
        const QString rows = rowsFile();
        const QString small = file(QStringLiteral("small.csv"));
        QVERIFY(window->openFiles({small}));
        TableView* first = tableOf(small);
        QVERIFY(first);
        editCell(first, 0, 1, QStringLiteral("zz"));
        int const steps = first->getUndoStack()->count();
        if (shownSize > 0) {
            window->setFileSizeSource([shownSize](QString const&) { return shownSize; });
            window->settings.setValue(SettingType::MIN_FILE_SIZE_FOR_READ_ONLY_QUERY, 100);
        }
        MemoryGuard::setAvailableBytesForTesting(available_for_rows_file);
        answer = answerText;

        QCOMPARE(window->openFiles({rows}), opens);
        QCOMPARE(asked.size(), (answerText.isEmpty() ? 0 : 1) + (opens ? 0 : 1));
        if (opens) {
            waitForLoads();
            QVERIFY(tableOf(rows));
            QVERIFY(tableOf(rows)->isReadOnly());
            QCOMPARE(tableCount(), 2);
        } else {
            const QString message = asked.back();
            QVERIFY2(message.startsWith(
                         QStringLiteral("File failed to open.\n\nFile: %1\nReason: The file needs about ").arg(rows)),
                     qPrintable(message));
            QVERIFY2(message.endsWith(QStringLiteral(
                         "It can be opened read-only, which keeps only an index of the file in memory.")),
                     qPrintable(message));
            QVERIFY(!tableOf(rows));
            QCOMPARE(tableCount(), 1);
            QVERIFY(!access(*window).recent_filepaths().contains(normalizeRecentFilepath(rows)));
        }
        QCOMPARE(tableOf(small), first);
        QCOMPARE(cellText(first, 0, 1), QStringLiteral("zz"));
        QCOMPARE(first->getUndoStack()->count(), steps);
        QVERIFY(first->hasUnsavedEdits());
    }

    void reloadThatCannotFitKeepsTable_data()
    {
        QTest::addColumn<QString>("how");
        // A reload frees the table's rows before it reads and weighs what
        // it adds beyond them; a read-only table made editable keeps its
        // index until the new rows are in, and weighs them whole.
        QTest::addColumn<qint64>("room");
        QTest::newRow("reload command") << "reload" << available_for_no_reload;
        QTest::newRow("reload with an encoding") << "encoding" << available_for_no_reload;
        QTest::newRow("read-only table made editable") << "edit mode" << available_for_rows_file;
    }

    // Weighed before the question about unsaved edits and before anything
    // of the table changes: one message, and the table as it was.
    void reloadThatCannotFitKeepsTable()
    {
        QFETCH(QString, how);
        QFETCH(qint64, room);
        const QString rows_file = rowsFile();
        QVERIFY(window->openFiles({rows_file}));
        TableView* table = tableOf(rows_file);
        QVERIFY(table);
        int const rows = table->getModel()->rowCountModel();
        QVERIFY(rows > 200'000);
        bool const read_only = how == QLatin1String("edit mode");
        if (read_only) {
            table->setReadOnlyAndLoad(true);
            waitForLoads();
            QVERIFY(table->isReadOnly());
        } else {
            editCell(table, 1, 1, QStringLiteral("zz"));
        }
        const QString second = cellText(table, 1, 1);
        int const steps = table->getUndoStack()->count();
        MemoryGuard::setAvailableBytesForTesting(room);
        // Were the question about unsaved edits asked, this would discard them.
        answer = QStringLiteral("&Discard");

        if (how == QLatin1String("reload"))
            QVERIFY(!window->commandReloadFile());
        else if (how == QLatin1String("encoding"))
            table->reloadFileWithEncoding(EncodingType::ISO_8859_1);
        else
            table->setReadOnlyAndLoad(false);

        QCOMPARE(asked.size(), 1);
        const QString message = asked.front();
        QVERIFY2(
            message.startsWith(
                QStringLiteral("File failed to reload.\n\nFile: %1\nReason: The file needs about ").arg(rows_file)),
            qPrintable(message));
        QVERIFY2(message.endsWith(QStringLiteral("\n\nThe table was left as it was.")), qPrintable(message));
        QVERIFY(!table->isLoading());
        QCOMPARE(table->isReadOnly(), read_only);
        QCOMPARE(table->getEncoding(), EncodingType::UTF_8);
        QCOMPARE(table->getModel()->rowCountModel(), rows);
        QCOMPARE(cellText(table, 1, 1), second);
        QCOMPARE(cellText(table, rows - 1, 3), QStringLiteral("a quoted cell, with a comma"));
        QCOMPARE(table->getUndoStack()->count(), steps);
        if (!read_only) {
            QCOMPARE(second, QStringLiteral("zz"));
            QVERIFY(table->hasUnsavedEdits());
        }
    }

    void reloadWithRoomForWhatItAddsGoesThrough_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<qint64>("mib");
        for (qint64 mib : {16, 32}) {
            char const* const where = mib > 24 ? ", on its own thread" : ", on the window's thread";
            QTest::addRow("reload command%s", where) << "reload" << mib;
            QTest::addRow("reload with an encoding%s", where) << "encoding" << mib;
        }
    }

    // A reload frees the table's rows before it reads: in a room too small
    // for the whole table beside its margin, but with room for what the
    // reload adds beyond the rows it frees, the file is read again, the
    // unsaved edit discarded as the user chose, and nothing is said.
    void reloadWithRoomForWhatItAddsGoesThrough()
    {
        QFETCH(QString, how);
        QFETCH(qint64, mib);
        const QString rows_file = rowsFile(mib);
        QVERIFY(window->openFiles({rows_file}));
        waitForLoads();
        TableView* table = tableOf(rows_file);
        QVERIFY(table);
        int const rows = table->getModel()->rowCountModel();
        QVERIFY(rows > 200'000);
        const QString second = cellText(table, 1, 1);
        editCell(table, 1, 1, QStringLiteral("zz"));
        qint64 const size = QFileInfo(rows_file).size();
        std::int64_t const whole =
            EditableDataContainer::estimatedShownLoadBytes(size, RowSample::of(rows_file).rows());
        QVERIFY(!MemoryGuard::fits(whole, available_for_rows_file));
        MemoryGuard::setAvailableBytesForTesting(available_for_rows_file);
        answer = QStringLiteral("&Discard");

        if (how == QLatin1String("reload"))
            QVERIFY(window->commandReloadFile());
        else
            table->reloadFileWithEncoding(EncodingType::ISO_8859_1);
        waitForLoads();

        QVERIFY2(asked.size() <= 1 && (asked.isEmpty() || !asked.front().contains(QStringLiteral("failed"))),
                 qPrintable(asked.join(QStringLiteral(" | "))));
        QVERIFY(table->getModel()->tableData.isLoadComplete());
        QCOMPARE(table->getEncoding(),
                 how == QLatin1String("encoding") ? EncodingType::ISO_8859_1 : EncodingType::UTF_8);
        QCOMPARE(table->getModel()->rowCountModel(), rows);
        QCOMPARE(cellText(table, 1, 1), second);
        QCOMPARE(cellText(table, rows - 1, 3), QStringLiteral("a quoted cell, with a comma"));
        QCOMPARE(table->getUndoStack()->count(), 0);
        QVERIFY(!table->hasUnsavedEdits());
    }

    void stoppedReloadEndsOnScreen_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("threaded");
        for (bool threaded : {true, false}) {
            char const* const where = threaded ? ", on its own thread" : ", on the window's thread";
            QTest::addRow("reload command%s", where) << "reload" << threaded;
            QTest::addRow("reload with an encoding%s", where) << "encoding" << threaded;
            QTest::addRow("read-only table made editable%s", where) << "edit mode" << threaded;
        }
        // The window reloads a file changed outside on a thread whatever its
        // size.
        QTest::newRow("outside change reloaded") << "outside change" << true;
    }

    // A reload that its weighing lets begin (the file's sample misses most
    // of its rows) and that stops as it reads, for want of memory: on every
    // path the load's display ends, the table's commands come back, the
    // user is told why, and the table closes as any other.
    void stoppedReloadEndsOnScreen()
    {
        QFETCH(QString, how);
        QFETCH(bool, threaded);
        // Past the size that loads on a thread of its own (and shows its
        // progress), or below it.
        const QString path = dir->filePath(QStringLiteral("hidden rows.csv"));
        bool const read_only = how == QLatin1String("edit mode");
        // A reload takes the room of the rows it frees: an editable table
        // holds a small file, which grows to the rows on disk before it is
        // read again. A read-only table made editable keeps its index, and
        // holds the file as it stays.
        if (!read_only)
            QVERIFY(TestUtil::writeFile(path, "a,b\n1,2\n"));
        window->settings.setValue(
            SettingType::FILE_CHANGED_EXTERNALLY_BEHAVIOR,
            int(how == QLatin1String("outside change") ? RefreshBehavior::REFRESH : RefreshBehavior::IGNORE));
        window->resize(800, 600);
        window->show();
        if (!read_only) {
            QVERIFY(window->openFiles({path}));
            waitForLoads();
            QVERIFY(tableOf(path));
            QCOMPARE(cellText(tableOf(path), 1, 0), QStringLiteral("1"));
        }
        qint64 const rows = HiddenRowsFile::write(path, (threaded ? 28 : 16) * memory_mb, memory_mb);
        QVERIFY(rows > 1'000'000);
        QCOMPARE(TableView::loadsOnOwnThread(QFileInfo(path).size()), threaded);
        QByteArray const bytes = TestUtil::readFile(path);
        if (read_only)
            QVERIFY(window->openFiles({path}));
        TableView* table = tableOf(path);
        QVERIFY(table);
        if (read_only) {
            table->setReadOnlyAndLoad(true);
            QVERIFY(table->isReadOnly());
            waitForLoads();
            QCOMPARE(table->getModel()->rowCountModel(), int(rows));
        }
        QVERIFY(asked.isEmpty());

        // Room for the rows the sample tells of, and a few megabytes more.
        qint64 const sampled = RowSample::of(path).rows();
        std::int64_t const expected = EditableDataContainer::estimatedShownLoadBytes(bytes.size(), sampled);
        MemoryGuard::setAvailableBytesForTesting(expected + expected / 4 + 40 * memory_mb);
        QVERIFY(TableData::memoryRefusal(path, TableData::DataContainerType::EDITABLE).isEmpty());
        PaneView* pane = access(*window).current_pane_view();
        QSignalSpy started(table, &TableView::startProgressUpdateSignal);

        if (how == QLatin1String("reload")) {
            QVERIFY(window->commandReloadFile());
        } else if (how == QLatin1String("encoding")) {
            table->reloadFileWithEncoding(EncodingType::WINDOWS_1252);
        } else if (how == QLatin1String("edit mode")) {
            table->setReadOnlyAndLoad(false);
        } else {
            QFile touch(path);
            QVERIFY(touch.open(QIODevice::ReadWrite));
            QVERIFY(touch.setFileTime(QDateTime::currentDateTimeUtc().addSecs(10), QFileDevice::FileModificationTime));
            touch.close();
            window->onFileChanged(path);
        }

        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, 15000);
        const QString message = asked.front();
        QVERIFY2(message.startsWith(
                     QStringLiteral("File failed to reload.\n\nFile: %1\nReason: The file needs about ").arg(path)),
                 qPrintable(message));
        QVERIFY(!table->isLoading());
        QCOMPARE(started.count(), threaded ? 1 : 0);
        // Its display ended: the view shown again, no progress over it.
        QVERIFY(table->isVisible());
        QVERIFY(!pane->progressLabel(table));
        QVERIFY(!pane->currentProgressLabel());
        QCOMPARE(active(), table);
        // A read-only table made editable is read-only again, whole; any
        // other is left empty.
        QCOMPARE(table->isReadOnly(), read_only);
        QCOMPARE(table->getModel()->rowCountRaw(), read_only ? int(rows) : 0);
        Context const context = access(*window).window_context();
        QVERIFY((context & Context::TABLE) != Context::NONE);
        QVERIFY((context & Context::FILE_BACKED) != Context::NONE);
        Commands const& commands = window->commands;
        for (QAction* action : {commands.saveFile.action, commands.closeFile.action, commands.print.action,
                                commands.exportToPdf.action, commands.exportToJsonOrXml.action})
            QVERIFY2(action->isEnabled() == !(read_only && action == commands.saveFile.action),
                     qPrintable(action->text()));
        QCOMPARE(TestUtil::readFile(path), bytes);

        // The table holds no edit: it closes without a question.
        QVERIFY(window->commandCloseFile());
        QVERIFY(!tableOf(path));
        QCOMPARE(asked.size(), 1);
    }

    void stoppedOpenLeavesNoTable_data()
    {
        QTest::addColumn<bool>("threaded");
        QTest::newRow("on its own thread") << true;
        QTest::newRow("on the window's thread") << false;
    }

    // The first load of a file, let begin and stopped as it reads: its table
    // goes (saved, it would write nothing over the file), the user is told
    // why, and the window is left with a table that takes its commands.
    void stoppedOpenLeavesNoTable()
    {
        QFETCH(bool, threaded);
        const QString path = dir->filePath(QStringLiteral("hidden rows.csv"));
        qint64 const rows = HiddenRowsFile::write(path, (threaded ? 28 : 16) * memory_mb, memory_mb);
        QVERIFY(rows > 1'000'000);
        QCOMPARE(TableView::loadsOnOwnThread(QFileInfo(path).size()), threaded);
        qint64 const sampled = RowSample::of(path).rows();
        std::int64_t const expected = EditableDataContainer::estimatedShownLoadBytes(QFileInfo(path).size(), sampled);
        MemoryGuard::setAvailableBytesForTesting(expected + expected / 4 + 40 * memory_mb);
        window->resize(800, 600);
        window->show();

        QCOMPARE(window->openFiles({path}), threaded);
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, 15000);
        const QString message = asked.front();
        QVERIFY2(message.startsWith(
                     QStringLiteral("File failed to open.\n\nFile: %1\nReason: The file needs about ").arg(path)),
                 qPrintable(message));
        QVERIFY(!tableOf(path));
        QCOMPARE(tableCount(), 1);
        QVERIFY(!active()->isLoading());
        QVERIFY(!access(*window).current_pane_view()->currentProgressLabel());
        QVERIFY((access(*window).window_context() & Context::TABLE) != Context::NONE);
        QVERIFY(window->commands.closeFile.action->isEnabled());
        QVERIFY(!access(*window).recent_filepaths().contains(normalizeRecentFilepath(path)));
    }

    // A path that names no file opens nothing and creates nothing.
    void missingPathOpensNothing()
    {
        const QString path = dir->filePath(QStringLiteral("missing.csv"));
        QVERIFY(!window->openFiles({path}));
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(tableCount(), 1);
    }

    // ---- Lists of files ---------------------------------------------------------------------------

    void threeFilesFirstAlreadyOpen()
    {
        const QString a = file(QStringLiteral("a.csv"));
        const QString b = file(QStringLiteral("b.csv"));
        const QString c = file(QStringLiteral("c.csv"));
        QVERIFY(window->openFiles({a}));
        // The empty table gave way to the first file.
        QCOMPARE(tableCount(), 1);
        TableView* first = tableOf(a);

        // Unsaved edits in a, then another table becomes active.
        first->getUndoStack()->push(new QUndoCommand(QStringLiteral("edit")));
        QVERIFY(first->hasUnsavedEdits());
        QVERIFY(window->openFiles({b}));
        QCOMPARE(active(), tableOf(b));

        QVERIFY(window->openFiles({a, b, c}));
        QCOMPARE(tableCount(), 3);
        QCOMPARE(active(), first);
        QCOMPARE(access(*window).current_table_view(), first);
        // Found open: not reloaded, its changes still unsaved.
        QCOMPARE(tableOf(a), first);
        QVERIFY(first->hasUnsavedEdits());
        QVERIFY(tableOf(c));
        QCOMPARE(window->windowTitle(), QStringLiteral("a.csv - Gridlark"));
    }

    void typedIntoUntitledStays()
    {
        TableView* untitled = active();
        QVERIFY(untitled);
        untitled->getModel()->setData(untitled->getModel()->index(0, 0), QStringLiteral("typed"));
        QVERIFY(window->openFiles({file(QStringLiteral("a.csv"))}));
        QCOMPARE(tableCount(), 2);
    }

    // ---- Drops --------------------------------------------------------------------------------------

    void dropFolderAndTwoFiles()
    {
        const QString folder = dir->filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkpath(folder));
        const QString a = file(QStringLiteral("a.csv"));
        const QString b = file(QStringLiteral("b.tsv"), "x\ty\n");
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(folder), QUrl::fromLocalFile(a), QUrl::fromLocalFile(b),
                      QUrl(QStringLiteral("https://example.org/c.csv"))});
        drop(mime);

        QCOMPARE(tableCount(), 2);
        QCOMPARE(active(), tableOf(a));
        QVERIFY(tableOf(b));
        QCOMPARE(tableOf(b)->getOpenDelimiter(), QStringLiteral("\t"));
        QVERIFY(!tableOf(folder));
    }

    void dropOnlyWebUrls()
    {
        TableView* untitled = active();
        QMimeData mime;
        mime.setUrls({QUrl(QStringLiteral("https://example.org/c.csv"))});
        drop(mime);
        QCOMPARE(tableCount(), 1);
        QCOMPARE(active(), untitled);
    }

    // ---- Import offers --------------------------------------------------------------------------------

    void importOffer_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("answerText");
        QTest::addColumn<QString>("expectText");
        QTest::addColumn<QStringList>("expectOpened");

        QTest::newRow("one, imported") << QStringList {"x.json", "a.csv"} << "&Import"
                                       << "This appears to be a JSON file.\nWould you like to import it?"
                                       << QStringList {"a.csv"};
        QTest::newRow("one, not imported")
            << QStringList {"x.XML", "a.csv"} << "Do&n't Import"
            << "This appears to be a XML file.\nWould you like to import it?" << QStringList {"x.XML", "a.csv"};
        QTest::newRow("two, imported") << QStringList {"x.json", "y.xml"} << "&Import"
                                       << "The following files are importable.\nWould you like to import them?"
                                       << QStringList {};
    }

    void importOffer()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, answerText);
        QFETCH(QString, expectText);
        QFETCH(QStringList, expectOpened);
        QList<QString> paths;
        for (QString const& name : names)
            paths.append(file(name));
        answer = answerText;

        QCOMPARE(window->openFiles(paths), !expectOpened.isEmpty());
        QCOMPARE(asked, QStringList {expectText});
        if (names.size() == 2 && expectOpened.isEmpty()) {
            QVERIFY(informative.front().contains(paths[0] + QStringLiteral(" (JSON)")));
            QVERIFY(informative.front().contains(paths[1] + QStringLiteral(" (XML)")));
        }
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(tableOf(paths[i]) != nullptr, expectOpened.contains(names[i]));
        // Everything imported: the empty table stays.
        if (expectOpened.isEmpty())
            QCOMPARE(tableCount(), 1);
    }

    // The form with fixed parameters asks per path; "&Cancel" skips it.
    void importOfferPerPath()
    {
        const QString json = file(QStringLiteral("x.json"));
        const QString csv = file(QStringLiteral("a.csv"), "a;b\n");
        answer = QStringLiteral("&Cancel");
        ExtensionData parameters(QStringLiteral("csv"), QStringLiteral(";"), QStringLiteral(";"));
        QVERIFY(window->openFiles({json, csv}, parameters));
        QCOMPARE(asked.size(), 1);
        QVERIFY(!tableOf(json));
        QCOMPARE(tableOf(csv)->getOpenDelimiter(), QStringLiteral(";"));
    }

    // ---- Load parameters of an opened file ------------------------------------------------------

    void loadParameters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("openDelimiter");
        QTest::addColumn<QString>("saveDelimiter");
        QTest::addColumn<int>("encoding");

        int const utf8 = int(EncodingType::UTF_8);
        QTest::newRow("no suffix takes (none)") << "plain" << QByteArray("a^b\n") << "^"
                                                << "^" << utf8;
        QTest::newRow("no entry: detected") << "data.dat" << QByteArray("a|b|c\n") << "|"
                                            << "|" << utf8;
        QTest::newRow("(auto) entry: detected") << "data.csv" << QByteArray("a;b;c\n") << ";"
                                                << "," << utf8;
        QTest::newRow("empty save: the load delimiter") << "data.emp" << QByteArray("a;b\n") << "~"
                                                        << "~" << utf8;
        QTest::newRow("(auto) save: detected") << "data.aut" << QByteArray("a|b\n") << "~"
                                               << "|" << utf8;
        QTest::newRow("utf16 open order, be mark")
            << "data.u16" << QByteArray("\xFE\xFF\x04\x10\x00,\x04\x11\x00\n", 10) << ","
            << "," << int(EncodingType::UTF_16_DETECTED_BE);
        QTest::newRow("utf32 open order, le data") << "data.u32" << QByteArray("a\0\0\0,\0\0\0b\0\0\0", 12) << ","
                                                   << "," << int(EncodingType::UTF_32_DETECTED_LE);
        // A byte-order mark decides the family and order of a Unicode
        // encoding; a legacy encoding keeps its bytes as text.
        QTest::newRow("utf8 entry, utf16le mark") << "data.csv"
                                                  << QByteArray("\xFF\xFE"
                                                                "a\0;\0b\0\n\0",
                                                                10)
                                                  << ";"
                                                  << "," << int(EncodingType::UTF_16LE);
        QTest::newRow("utf8 entry, utf32be mark")
            << "data.csv" << QByteArray("\0\0\xFE\xFF\0\0\0a\0\0\0;\0\0\0b", 16) << ";"
            << "," << int(EncodingType::UTF_32BE);
        QTest::newRow("utf16 open order, utf32le mark")
            << "data.u16" << QByteArray("\xFF\xFE\0\0a\0\0\0,\0\0\0b\0\0\0", 16) << ","
            << "," << int(EncodingType::UTF_32_DETECTED_LE);
        QTest::newRow("latin-1 entry keeps") << "data.lat"
                                             << QByteArray("\xFF\xFE"
                                                           "a,b\n",
                                                           7)
                                             << ","
                                             << "," << int(EncodingType::ISO_8859_1);
    }

    void loadParameters()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, openDelimiter);
        QFETCH(QString, saveDelimiter);
        QFETCH(int, encoding);

        std::vector<ExtensionData> extensions {
            ExtensionData(QStringLiteral("(none)"), QStringLiteral("^"), QStringLiteral("^")),
            ExtensionData(QStringLiteral("csv"), QStringLiteral("(auto)"), QStringLiteral(",")),
            ExtensionData(QStringLiteral("emp"), QStringLiteral("~"), QString()),
            ExtensionData(QStringLiteral("aut"), QStringLiteral("~"), QStringLiteral("(auto)")),
            ExtensionData(QStringLiteral("u16"), QStringLiteral(","), QStringLiteral(",")),
            ExtensionData(QStringLiteral("u32"), QStringLiteral(","), QStringLiteral(",")),
            ExtensionData(QStringLiteral("lat"), QStringLiteral(","), QStringLiteral(",")),
        };
        extensions[4].encoding = EncodingType::UTF_16;
        extensions[5].encoding = EncodingType::UTF_32;
        extensions[6].encoding = EncodingType::ISO_8859_1;
        access(*window).user_extensions() = extensions;

        const QString path = file(name, content);
        QVERIFY(window->openFiles({path}));
        TableView* view = tableOf(path);
        QVERIFY(view);
        QCOMPARE(view->getOpenDelimiter(), openDelimiter);
        QCOMPARE(view->getSaveDelimiter(), saveDelimiter);
        QCOMPARE(int(view->getEncoding()), encoding);
    }

    // A .csv file (UTF-8 by its options) that begins with a UTF-16 or UTF-32
    // mark shows its text, not NUL boxes, and saves back byte for byte.
    void byteOrderMarkDecidesEncoding_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QByteArray>("mark");
        QTest::newRow("utf-16le") << int(EncodingType::UTF_16LE) << QByteArray("\xFF\xFE", 2);
        QTest::newRow("utf-16be") << int(EncodingType::UTF_16BE) << QByteArray("\xFE\xFF", 2);
        QTest::newRow("utf-32le") << int(EncodingType::UTF_32LE) << QByteArray("\xFF\xFE\0\0", 4);
        QTest::newRow("utf-32be") << int(EncodingType::UTF_32BE) << QByteArray("\0\0\xFE\xFF", 4);
    }

    void byteOrderMarkDecidesEncoding()
    {
        QFETCH(int, encoding);
        QFETCH(QByteArray, mark);
        QTextCodec* const codec =
            QTextCodec::codecForName(Utilities::convertEncodingTypeToCodecName(EncodingType(encoding)).toUtf8());
        QVERIFY(codec);
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        const QString text = QStringLiteral("name,note\nZo\u00eb,\"a,b\"\n");
        const QByteArray content = mark + codec->fromUnicode(text.constData(), int(text.size()), &state);
        const QString path = file(QStringLiteral("marked.csv"), content);

        QVERIFY(window->openFiles({path}));
        TableView* view = tableOf(path);
        QVERIFY(view);
        QCOMPARE(int(view->getEncoding()), encoding);
        TableModel* model = view->getModel();
        QCOMPARE(model->data(model->index(1, 0)).toString(), QStringLiteral("Zo\u00eb"));
        QCOMPARE(model->data(model->index(1, 1)).toString(), QStringLiteral("a,b"));
        QVERIFY(window->saveFile(view));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), content);
    }

    // ---- Commands -----------------------------------------------------------------------------------

    void openFileDialogOpensTwo()
    {
        const QString a = file(QStringLiteral("a.csv"));
        const QString b = file(QStringLiteral("b.csv"));
        FileDialogHelper::Request seen;
        QString chosen_filter;
        FileDialogHelper::setAnswerer([&](FileDialogHelper::Request const& request) {
            seen = request;
            chosen_filter = request.selected_filter ? *request.selected_filter : QString();
            return QStringList {a, b};
        });
        QVERIFY(window->commandOpenFile());
        QCOMPARE(seen.kind, FileDialogHelper::Kind::OPEN_FILE_NAMES);
        QCOMPARE(seen.caption, QStringLiteral("Select one or more files to open."));
        QCOMPARE(seen.parent, window.get());
        QCOMPARE(chosen_filter, seen.filter.split(QStringLiteral(";;")).last());
        QCOMPARE(tableCount(), 2);
        QCOMPARE(active(), tableOf(a));
        QVERIFY(tableOf(b));

        // Cancelled: nothing changes.
        FileDialogHelper::setAnswerer([](FileDialogHelper::Request const&) { return QStringList(); });
        QVERIFY(!window->commandOpenFile());
        QCOMPARE(tableCount(), 2);
    }

    void newFile()
    {
        window->settings.setValue(SettingType::READ_ONLY, true);
        std::vector<ExtensionData> extensions {
            ExtensionData(QStringLiteral("csv"), QStringLiteral("(auto)"), QStringLiteral("(auto)"))};
        extensions[0].line_ending = LineEndingType::RECORD_SEPARATOR;
        access(*window).user_extensions() = extensions;

        QVERIFY(window->commandNewFile());
        TableView* view = active();
        QCOMPARE(tableCount(), 2);
        QCOMPARE(access(*window).current_table_view(), view);
        QVERIFY(!view->isReadOnly());
        QVERIFY(!view->hasFile());
        QCOMPARE(view->getModel()->getTableName(), QStringLiteral("untitled"));
        QVERIFY((access(*window).window_context() & Context::FILE_BACKED) == Context::NONE);
        QVERIFY((access(*window).window_context() & Context::TABLE) != Context::NONE);
        // "(auto)" is never a new table's delimiter.
        QCOMPARE(view->getOpenDelimiter(), QStringLiteral(","));
        QCOMPARE(view->getSaveDelimiter(), QStringLiteral(","));
        QCOMPARE(view->getLineEnding(), LineEndingType::RECORD_SEPARATOR);
    }
};

QTEST_MAIN(TestOpen)
#include "tst_open.moc"
