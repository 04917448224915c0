// The application object with real main windows. The test program's own
// QApplication is an Application, started on a fresh data folder. The table of
// starts runs each start as a child process of this program (a start happens
// once per process), which reports what it found as one JSON line.
#include <QtTest/QtTest>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtGui/QFileOpenEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractButton>

#include <cstdio>

#include <unistd.h>

#include "appdata.h"
#include "application.h"
#include "changelogwindow.h"
#include "configdata.h"
#include "enumtexts.h"
#include "instancemessage.h"
#include "loopbacknetwork.h"
#include "mainwindow.h"
#include "msgbox.h"
#include "preferencefiles.h"
#include "privatestart.h"
#include "tableview.h"
#include "tutorialwindow.h"
#include "windowgeometry.h"
#include "windowtestaccess.h"

namespace {

// One executable plays two roles, and main() picks one by whether this environment variable is
// set. Without it, the process builds one Application on private folders and runs the test slots
// against it; with it, the process makes a single start in the folders its environment names,
// prints a JSON report and exits. Two of the slots launch this same executable in the second role
// and check the report and the files left behind. The slots share one Application, so windows left
// open by one slot are still there for the next, and a slot that needs a certain number of windows
// arranges that first.
char const* const probe_variable = "GRIDLARK_START_PROBE";

QString rectText(QRect const& rect)
{
    // A 600 by 400 rectangle at (30, 20) becomes "600x400+30+20". The child formats both the
    // actual and the default geometry this way, so the parent can compare rectangles as plain
    // strings.
    return QStringLiteral("%1x%2+%3+%4").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
}

bool writeFile(QString const& path, QByteArray const& bytes)
{
    // The parent folders are made first, so a nested name such as sender/sub/a.csv needs no
    // preparation by the caller.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as failure. The file is flushed and closed when it goes out of scope,
    // so a child process or a later read finds the full content.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readFile(QString const& path)
{
    QFile file(path);
    // A file that cannot be opened reads the same as an empty one. A check that the content
    // changed would therefore also pass for a missing file, which is why starts() verifies that
    // the files exist before it compares them.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One start of the program in the data folder the parent prepared; prints
// what the start did and leaves (closing the window writes the INI file).
int runStartProbe(int argc, char** argv)
{
    // Qt would otherwise take the name from this test executable, while the parent prepares and
    // inspects a folder called Gridlark. The name and the network restriction are both set before
    // the Application is constructed, because the start itself already uses them.
    QCoreApplication::setApplicationName(QStringLiteral("Gridlark"));
    LoopbackNetwork::install();
    QString shown_message;
    // Installed before the Application exists, so that boxes raised during its construction are
    // caught too. The reply is the box's first button, or null if it has none. With several boxes,
    // the text of the last one is what gets reported.
    MsgBox::setAnswerer([&shown_message](MsgBox& box) -> QAbstractButton* {
        shown_message = box.text();
        return box.buttons().value(0);
    });

    Application app(argc, argv, true, SingleInstanceApplication::Mode::User, 1000);
    app.setQuitOnLastWindowClosed(false);
    // The message about repaired files comes once the window is up. (Not
    // through quit(), which would close the windows.)
    QEventLoop loop;
    // The zero timer ends this local loop once events are being processed, which gives work
    // deferred by the constructor its turn. Ending a local loop leaves the application and its
    // windows as they are, so the report below can still inspect them.
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();

    MainWindow* window = app.focusedMainWindow();
    QRect const expected = WindowGeometry::defaultGeometry();
    QJsonObject report;
    report[QStringLiteral("first_start")] = app.firstStart();
    report[QStringLiteral("version_changed")] = app.preferenceFileVersionChanged();
    // pos() includes the window frame and size() does not. These are the values that move() and
    // resize() set, so geometry() would give a different position on a platform that draws frames.
    report[QStringLiteral("geometry")] = rectText(QRect(window->pos(), window->size()));
    report[QStringLiteral("default_geometry")] = rectText(expected);
    report[QStringLiteral("visible")] = window->isVisible();
    report[QStringLiteral("tutorial_window")] = access(*window).tutorial_window() != nullptr;
    report[QStringLiteral("tutorial_open")] = window->getTableView(Utilities::getTutorialFilepath()) != nullptr;
    report[QStringLiteral("changelogs")] = int(window->findChildren<ChangelogWindow*>().size());
    report[QStringLiteral("message")] = shown_message;
    // Taken from the live action and not from the file, so the parent can tell that a migrated
    // user shortcut really reached the window.
    report[QStringLiteral("new_file_shortcut")] = window->commands.newFile.action->shortcut().toString();
    report[QStringLiteral("style_sheet")] = !app.styleSheet().isEmpty();
    // Three digits in the order side bar, metadata pane, editor pane: "100" means that the side
    // bar alone is shown. The test table writes its stored and expected panels in the same order.
    report[QStringLiteral("panels")] = QStringLiteral("%1%2%3")
                                           .arg(int(window->settings.getValueBool(SettingType::SHOW_SIDE_BAR)))
                                           .arg(int(window->settings.getValueBool(SettingType::SHOW_FILE_METADATA)))
                                           .arg(int(window->settings.getValueBool(SettingType::SHOW_EDITOR_PANE)));
    // The parent parses the whole of standard output as one JSON document, so nothing else may be
    // printed there by this role. Diagnostics belong on standard error.
    std::printf("%s\n", QJsonDocument(report).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    return 0;
}

// What the start-up files look like before a start.
enum class FileForm { Absent, Old, Invalid };

// A header without any rows. A start that migrates has to write the file anew, and a start with
// the current version has to leave these exact bytes alone.
QByteArray const minimal_settings = "Setting,User Value\n";
// The user's key differs from the default Ctrl+N, so finding it after a migration proves that the
// user's column was carried over and not replaced by the default.
QByteArray const old_shortcuts = "Command,Default Shortcut,User Shortcut\nNew File,Ctrl+N,Ctrl+Alt+Shift+N\n";
// The doubled backslashes put a backslash and the letter t into the file, not a tab character. The
// last column is the one a migration is expected to drop.
QByteArray const old_extensions = "Extension,Delimiter,Line Ending,Encoding,Parsing Standard,Delimiter (Save)\n"
                                  "tsv,\\t,LF,UTF-8,RFC 4180,\\t\n";
// The same kind of table with semicolons in place of commas. starts() expects it to be treated as
// damaged: copied to a .bak file and replaced by a comma-separated one.
QByteArray const semicolon_settings = "Setting;User Value\nShow Tab Bar;false\n";

} // namespace

// Lets QTest::addColumn and QFETCH carry the enum inside a QVariant. The macro specializes a Qt
// template, so it stands outside the unnamed namespace and ahead of the first use of the type as a
// column.
Q_DECLARE_METATYPE(FileForm)

class TestApplication : public QObject {
    Q_OBJECT

    Application& app;
    QTemporaryDir work; // files to open, sender folders

    // A snapshot in the application's own order. Closing or creating windows changes
    // app.mainWindows(), so callers loop over this copy and can go on using its indexes to name
    // windows from before the change.
    QList<MainWindow*> windows() const
    {
        return QList<MainWindow*>(app.mainWindows().begin(), app.mainWindows().end());
    }

    // Makes the window the active one, as the user's click would.
    static bool activate(MainWindow* window)
    {
        window->activateWindow();
        // activateWindow() is merely a request to the window system. The wait makes sure the
        // activation has arrived before a test relies on app.focusedMainWindow(); false means it
        // did not come in time.
        return QTest::qWaitForWindowActive(window);
    }

    // Exactly three main windows.
    bool threeWindows()
    {
        // Surplus windows are closed from the back and missing ones are added, so the count is
        // right whatever the previous slot left. After newWindowRequestedByAWindow(), for example,
        // five windows are open and the last two go. A window that refuses to close or is not
        // deleted within five seconds gives false.
        while (app.mainWindows().size() > 3) {
            QPointer<MainWindow> last = app.mainWindows().back();
            // qWaitFor also runs the deferred deletion of the closed window.
            if (!last->close() || !QTest::qWaitFor([&last] { return last.isNull(); }, 5000))
                return false;
        }
        while (app.mainWindows().size() < 3)
            app.createNewInstance(true, QStringList());
        return app.mainWindows().size() == 3;
    }

    void closeAllWindows()
    {
        // The loop needs the copy, since closing a window takes it out of the application's list.
        // A failed QTRY_VERIFY returns from this helper alone and not from the test slot, so the
        // caller checks again that no window is left.
        QList<MainWindow*> const open = windows();
        for (MainWindow* window : open) {
            QPointer<MainWindow> guard(window);
            window->close();
            QTRY_VERIFY(!guard);
        }
    }

    // A later start's message from the work folder with one argument.
    QByteArray messageOpening(QString const& argument) const
    {
        // The layout is the sender's working folder in UTF-8, one zero byte, then the encoded
        // arguments, the first of which is the program's path. The separator is appended as a char
        // because a string literal "\0" would count as empty and add nothing.
        QByteArray message = work.path().toUtf8();
        message.append('\0');
        message.append(InstanceMessage::encodeArguments({QStringLiteral("/usr/bin/Gridlark"), argument}));
        return message;
    }

    // Returns the absolute path of a small two-column file below the work folder, or an empty
    // string if it could not be written. The absolute form is what the tests hand to
    // getTableView() and closeFile() to find the table again.
    QString makeCsv(QString const& relative_path)
    {
        QString const path = QDir(work.path()).filePath(relative_path);
        return writeFile(path, "a,b\n1,2\n") ? QFileInfo(path).absoluteFilePath() : QString();
    }

public:
    explicit TestApplication(Application& application)
        : app(application)
    {
    }

private slots:
    // Qt Test runs this before the other slots and skips them if it fails. It pins down what they
    // build on: this process owns the instance channel, its data folder was new, and exactly one
    // window is open.
    void initTestCase()
    {
        QVERIFY(work.isValid());
        QVERIFY(app.isPrimary());
        QVERIFY(app.firstStart());
        QVERIFY(app.focusedMainWindow());
        QCOMPARE(app.mainWindows().size(), std::size_t(1));
    }

    // Qt Test calls this after each test function and each data row, failed or not. An answerer
    // may hold references to local variables of the slot that set it, so it must be gone before a
    // later slot raises a box.
    void cleanup() { MsgBox::setAnswerer(nullptr); }

    // Each row is a start in a data folder prepared for it, in a process of
    // its own.
    void starts_data()
    {
        QTest::addColumn<bool>("folder_exists");
        QTest::addColumn<QString>("ini_version"); // null: no INI file
        QTest::addColumn<FileForm>("settings");
        QTest::addColumn<FileForm>("shortcuts");
        QTest::addColumn<FileForm>("extensions");
        QTest::addColumn<bool>("tutorial_exists");
        QTest::addColumn<bool>("first_start");
        QTest::addColumn<bool>("migrates");
        QTest::addColumn<int>("changelogs");
        // Side bar, metadata pane, editor pane: stored in the INI file
        // (1/0 each), or empty for none stored.
        QTest::addColumn<QString>("stored_panels");
        QTest::addColumn<QString>("panels");

        // Asked from the program, so the rows for the current version stay right when the version
        // changes.
        QString const own = Utilities::programVersion();
        QString const older = QStringLiteral("0.0.1");
        // Null and not merely empty: starts() uses isNull() to decide whether to write an INI file
        // at all.
        QString const none;
        using F = FileForm;
        QTest::newRow("first start") << false << none << F::Absent << F::Absent << F::Absent << false << true << false
                                     << 0 << QString() << QStringLiteral("100");
        QTest::newRow("own version") << true << own << F::Old << F::Old << F::Old << true << false << false << 0
                                     << QString() << QStringLiteral("100");
        // An older version number triggers the migration and one changelog window. These two
        // expectations go together in every row of the table.
        QTest::newRow("older version") << true << older << F::Old << F::Old << F::Old << true << false << true << 1
                                       << QString() << QStringLiteral("100");
        // A data folder with a tutorial but no INI file is expected to behave like an older
        // version, not like a first start.
        QTest::newRow("no INI file") << true << none << F::Old << F::Old << F::Old << true << false << true << 1
                                     << QString() << QStringLiteral("100");
        QTest::newRow("older version, settings missing") << true << older << F::Absent << F::Old << F::Old << true
                                                         << false << true << 1 << QString() << QStringLiteral("100");
        // The missing tutorial file is what makes this a first start, although the folder, the INI
        // file and its current version are all there. No migration follows, since the version
        // matches.
        QTest::newRow("tutorial deleted") << true << own << F::Old << F::Old << F::Old << false << true << false << 0
                                          << QString() << QStringLiteral("100");
        // "011" is the exact opposite of the "100" expected when nothing is stored, so each of the
        // three panels must have taken its value from the INI file for this row to pass.
        QTest::newRow("panels stored") << true << own << F::Old << F::Old << F::Old << true << false << false << 0
                                       << QStringLiteral("011") << QStringLiteral("011");
        // The version is current, so no migration is expected; the damaged settings file has to be
        // noticed and replaced on its own account.
        QTest::newRow("settings re-saved with ;") << true << own << F::Invalid << F::Old << F::Old << true << false
                                                  << false << 0 << QString() << QStringLiteral("100");
    }

    void starts()
    {
        QFETCH(bool, folder_exists);
        QFETCH(QString, ini_version);
        QFETCH(FileForm, settings);
        QFETCH(FileForm, shortcuts);
        QFETCH(FileForm, extensions);
        QFETCH(bool, tutorial_exists);
        QFETCH(bool, first_start);
        QFETCH(bool, migrates);
        QFETCH(int, changelogs);
        QFETCH(QString, stored_panels);
        QFETCH(QString, panels);

        // Every row gets a root of its own for data, runtime and home folders, so no row sees the
        // files or the instance channel of another. It is deleted when the row ends.
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QString const data_home = root.filePath(QStringLiteral("data"));
        QString const folder = data_home + QStringLiteral("/Gridlark");
        QString const runtime = root.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("home"))));

        QString const settings_path = folder + QStringLiteral("/Settings (User).csv");
        QString const shortcuts_path = folder + QStringLiteral("/Shortcuts (User).csv");
        QString const extensions_path = folder + QStringLiteral("/File Extensions (User).csv");
        QString const tutorial_path = folder + QStringLiteral("/Tutorial (Fake Data).csv");
        if (folder_exists) {
            QVERIFY(QDir().mkpath(folder));
            if (!ini_version.isNull()) {
                // QSettings saves when it is destroyed at the end of this block, which is before
                // the child process starts and reads the file.
                QSettings ini(folder + QStringLiteral("/Gridlark.ini"), QSettings::IniFormat);
                ini.setValue(QStringLiteral("main/preference_file_version"), ini_version);
                if (!stored_panels.isEmpty()) {
                    // Each digit becomes a bool: "011" stores false for the side bar and true for
                    // the metadata and editor panes.
                    ini.setValue(QStringLiteral("main/show_side_bar"), stored_panels[0] == u'1');
                    ini.setValue(QStringLiteral("main/show_file_metadata"), stored_panels[1] == u'1');
                    ini.setValue(QStringLiteral("main/show_editor_pane"), stored_panels[2] == u'1');
                }
            }
            if (settings != FileForm::Absent)
                QVERIFY(writeFile(settings_path, settings == FileForm::Old ? minimal_settings : semicolon_settings));
            if (shortcuts != FileForm::Absent)
                QVERIFY(writeFile(shortcuts_path, old_shortcuts));
            if (extensions != FileForm::Absent)
                QVERIFY(writeFile(extensions_path, old_extensions));
            if (tutorial_exists)
                QVERIFY(writeFile(tutorial_path, "ID,Name\n0,A\n"));
        }

        QProcess probe;
        // The child inherits the environment and then gets its own folders. The probe variable
        // sends it into runStartProbe() instead of the tests, and the offscreen platform lets it
        // show windows without a display.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(probe_variable), QStringLiteral("1"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data_home);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        probe.setProcessEnvironment(environment);
        // Standard error passes through to the test's own output, which keeps the child's warnings
        // visible and leaves standard output to the JSON report.
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe.start(QCoreApplication::applicationFilePath(), {});
        // False both when the child could not be started and when it runs longer than 30 seconds.
        // A crash passes this line and is caught by the exit status check that follows.
        QVERIFY(probe.waitForFinished(30000));
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);
        // Output that is not valid JSON gives a null document and thus an empty object, so the
        // next check also covers a garbled report.
        QJsonObject const report = QJsonDocument::fromJson(probe.readAllStandardOutput().trimmed()).object();
        QVERIFY2(!report.isEmpty(), "the probe printed no report");

        // Every start leaves the folder with its four files, a themed window
        // and (once the window closed) the INI file with our version.
        for (QString const& path : {settings_path, shortcuts_path, extensions_path, tutorial_path})
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QVERIFY(report[QStringLiteral("visible")].toBool());
        QVERIFY(report[QStringLiteral("style_sheet")].toBool());
        QCOMPARE(QSettings(folder + QStringLiteral("/Gridlark.ini"), QSettings::IniFormat)
                     .value(QStringLiteral("main/preference_file_version"))
                     .toString(),
                 Utilities::programVersion());
        QCOMPARE(report[QStringLiteral("geometry")].toString(), report[QStringLiteral("default_geometry")].toString());

        QCOMPARE(report[QStringLiteral("first_start")].toBool(), first_start);
        QCOMPARE(report[QStringLiteral("tutorial_window")].toBool(), first_start);
        QCOMPARE(report[QStringLiteral("tutorial_open")].toBool(), first_start);
        QCOMPARE(report[QStringLiteral("changelogs")].toInt(), changelogs);
        QCOMPARE(report[QStringLiteral("panels")].toString(), panels);

        // Migration rewrites each file that was there: the settings file in
        // full, the shortcuts with the user's key (which the window's action
        // then carries), the extensions without the old save column.
        if (settings == FileForm::Old)
            QCOMPARE(readFile(settings_path) != minimal_settings, migrates);
        if (shortcuts == FileForm::Old) {
            // Comparing "the file changed" with the expected flag tests both directions: a
            // migrating start must rewrite the file, and any other start must leave it byte for
            // byte as it was.
            QCOMPARE(readFile(shortcuts_path) != old_shortcuts, migrates);
            // Compared as key sequences, so a different spelling or order of the modifiers in the
            // text does not matter.
            if (migrates)
                QCOMPARE(QKeySequence(report[QStringLiteral("new_file_shortcut")].toString()),
                         QKeySequence(QStringLiteral("Ctrl+Alt+Shift+N")));
        }
        if (extensions == FileForm::Old)
            QCOMPARE(!readFile(extensions_path).contains("Delimiter (Save)"), migrates);

        // A damaged file is kept as a backup and the user is told where.
        QString const message = report[QStringLiteral("message")].toString();
        if (settings == FileForm::Invalid) {
            // The backup must hold the original bytes, while the file under the usual name must
            // again have a comma-separated header.
            QCOMPARE(readFile(settings_path + QStringLiteral(".bak")), semicolon_settings);
            QVERIFY(readFile(settings_path).contains("Setting,"));
            QVERIFY2(message.contains(QStringLiteral("Settings (User).csv.bak")), qPrintable(message));
        } else {
            // In the other rows no box may appear at all, which makes an unexpected message fail
            // the row and prints its text.
            QVERIFY2(message.isEmpty(), qPrintable(message));
        }
    }

    // A start whose instance channel cannot be set up says so in its window:
    // later starts cannot reach it. Here the runtime folder is too deep for a
    // socket, and the short folder that takes the socket instead is a link.
    void unusableInstanceChannelIsShown()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        // On Linux the path of a Unix socket has room for 108 bytes, so this folder name of 120
        // characters is too long by itself, wherever the temporary root lies.
        QString const runtime = root.filePath(QStringLiteral("run/") + QString(120, QLatin1Char('r')));
        QVERIFY(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QString const temporary = root.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(temporary));
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("elsewhere"))));
        // QFile::link() takes the target first and the name of the link second. The name ends in
        // the effective user id, such as gridlark-1000, and must match the short folder that the
        // program looks for.
        QVERIFY(QFile::link(root.filePath(QStringLiteral("elsewhere")),
                            QDir(temporary).filePath(QStringLiteral("gridlark-%1").arg(::geteuid()))));
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("home"))));

        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(probe_variable), QStringLiteral("1"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        // Qt takes its temporary folder from TMPDIR on Unix, so the child comes upon the prepared
        // link here and not in the system's shared folder.
        environment.insert(QStringLiteral("TMPDIR"), temporary);
        environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        probe.setProcessEnvironment(environment);
        probe.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(probe.waitForFinished(30000));
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        // The unusable channel must not stop the start: the child still shows a window and exits
        // with 0, and the trouble shows up in the message alone.
        QCOMPARE(probe.exitCode(), 0);
        QJsonObject const report = QJsonDocument::fromJson(probe.readAllStandardOutput().trimmed()).object();
        QVERIFY2(!report.isEmpty(), "the probe printed no report");
        QVERIFY(report[QStringLiteral("visible")].toBool());
        QString const message = report[QStringLiteral("message")].toString();
        QVERIFY2(message.contains(QStringLiteral("Later starts of Gridlark cannot")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("symbolic link")), qPrintable(message));
        // Nothing was made where the link points.
        QCOMPARE(QDir(root.filePath(QStringLiteral("elsewhere"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
    }

    // The first start of this program's own application: the files and the
    // tutorial, at the default geometry.
    void firstStartOfThisProcess()
    {
        // This slot must stay ahead of those that move or resize the first window, because it
        // compares that window with the default geometry. changelogIsCentredOnTheWindow(), for
        // one, changes both its size and its position.
        MainWindow* window = app.mainWindows().front();
        QVERIFY(QFileInfo::exists(Utilities::getTutorialFilepath()));
        QVERIFY(window->getTableView(Utilities::getTutorialFilepath()));
        QVERIFY(access(*window).tutorial_window());
        QCOMPARE(QRect(window->pos(), window->size()), WindowGeometry::defaultGeometry());
        QVERIFY(!app.styleSheet().isEmpty());
    }

    void tutorialWindowAndFileCloseTogether()
    {
        MainWindow* window = app.mainWindows().front();
        QString const tutorial = Utilities::getTutorialFilepath();
        // The first start normally leaves the tutorial open already. Showing it on demand gives
        // the same starting point if it is not.
        if (!access(*window).tutorial_window())
            window->showTutorial(true, false);
        QPointer<TutorialWindow> tutorial_window = access(*window).tutorial_window();
        QVERIFY(window->getTableView(tutorial));

        // Closing the window closes the file.
        tutorial_window->close();
        // The closed window is deleted later, from the event loop, so the check has to keep
        // processing events until the QPointer turns null.
        QTRY_VERIFY(!tutorial_window);
        QVERIFY(!access(*window).tutorial_window());
        QVERIFY(!window->getTableView(tutorial));

        // Closing the file closes the window.
        window->showTutorial(true, false);
        tutorial_window = access(*window).tutorial_window();
        QVERIFY(tutorial_window && tutorial_window->isVisible());
        QVERIFY(window->closeFile(tutorial));
        QTRY_VERIFY(!tutorial_window);
        QVERIFY(!access(*window).tutorial_window());

        // "Restore File" writes the tutorial file again.
        QVERIFY(QFile::remove(tutorial));
        window->showTutorial(true, true);
        // Emitted directly in place of a click in the tutorial window. The file is checked on the
        // very next line, so it has to be written before the emit returns.
        emit access(*window).tutorial_window()->restoreFileSignal();
        QVERIFY(QFileInfo::exists(tutorial));
        window->showTutorial(false, true);
    }

    void changelogIsCentredOnTheWindow()
    {
        MainWindow* window = app.mainWindows().front();
        window->resize(1000, 800);
        window->move(30, 20);
        window->showChangelog();
        QList<ChangelogWindow*> const changelogs = window->findChildren<ChangelogWindow*>();
        QVERIFY(!changelogs.isEmpty());
        // Children are listed in the order they were added, so the last one is the window just
        // opened, even if earlier changelogs are still there.
        ChangelogWindow* changelog = changelogs.last();
        QCOMPARE(changelog->size(), QSize(600, 600));
        // Half of the spare room on each side: (1000 - 600) / 2 = 200 across and (800 - 600) / 2 =
        // 100 down.
        QCOMPARE(changelog->pos(), QPoint(window->x() + 200, window->y() + 100));
        for (ChangelogWindow* shown : changelogs)
            delete shown;
    }

    void fileOpenEventGoesToTheWindowActiveLast()
    {
        QVERIFY(threeWindows());
        QList<MainWindow*> const all = windows();
        QString const path = makeCsv(QStringLiteral("opened by the desktop.csv"));
        // The order second, third, second makes the target neither the first nor the last window
        // in the list, nor the one whose first activation came last. Picking a window by its place
        // in the list would fail here.
        QVERIFY(activate(all[1]));
        QVERIFY(activate(all[2]));
        QVERIFY(activate(all[1]));
        QCOMPARE(app.focusedMainWindow(), all[1]);

        QFileOpenEvent event(path);
        // sendEvent() delivers before it returns, so the tables can be checked at once.
        // postEvent() would need a turn of the event loop first.
        QCoreApplication::sendEvent(&app, &event);
        QVERIFY(all[1]->getTableView(path));
        QVERIFY(!all[0]->getTableView(path));
        QVERIFY(!all[2]->getTableView(path));
    }

    // "New Window" of a window: the new one takes that window's size and
    // opens the files.
    void newWindowRequestedByAWindow()
    {
        QVERIFY(threeWindows());
        MainWindow* source = windows()[1];
        // A size unlike the default, so the new window can have it only by taking it from the
        // source window.
        source->resize(700, 500);
        QString const path = makeCsv(QStringLiteral("new window.csv"));
        emit source->createNewInstanceSignal(false, QList<QString> {path});
        QCOMPARE(app.mainWindows().size(), std::size_t(4));
        MainWindow* window = app.focusedMainWindow();
        QCOMPARE(window, app.mainWindows().back());
        QCOMPARE(window->size(), QSize(700, 500));
        QVERIFY(window->isVisible());
        QVERIFY(window->getTableView(path));

        // The new window's own requests reach the application too.
        emit window->createNewInstanceSignal(false, QList<QString>());
        QCOMPARE(app.mainWindows().size(), std::size_t(5));
    }

    void closingTheFocusedWindow_data()
    {
        QTest::addColumn<int>("focused");
        QTest::addColumn<int>("next");
        // Focus falls to the first window that remains. The indexes count the windows before the
        // close: with A, B, C open, closing A leaves B in front, which is index 1, while closing B
        // or C leaves A, index 0.
        QTest::newRow("first") << 0 << 1;
        QTest::newRow("second") << 1 << 0;
        QTest::newRow("third") << 2 << 0;
    }

    void closingTheFocusedWindow()
    {
        QFETCH(int, focused);
        QFETCH(int, next);
        QVERIFY(threeWindows());
        QList<MainWindow*> const all = windows();
        QVERIFY(activate(all[focused]));
        QPointer<MainWindow> closing = all[focused];
        QVERIFY(closing->close());
        // The list and the focused window must be up to date as soon as close() returns. The
        // window object itself may live a little longer, which is what the last check waits for.
        QCOMPARE(app.mainWindows().size(), std::size_t(2));
        QCOMPARE(app.focusedMainWindow(), all[next]);
        QTRY_VERIFY(!closing);
    }

    // With every main window closed there is no focused window; a request
    // then opens a new window for itself.
    void requestsAfterTheLastWindowClosed_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("file-open event") << "event";
        QTest::newRow("message with a file") << "message";
        QTest::newRow("message without arguments") << "new window";
    }

    void requestsAfterTheLastWindowClosed()
    {
        QFETCH(QString, how);
        closeAllWindows();
        QVERIFY(app.mainWindows().empty());
        QVERIFY(!app.focusedMainWindow());

        QString const path = makeCsv(QStringLiteral("after the last window.csv"));
        if (how == u"event") {
            QFileOpenEvent event(path);
            QCoreApplication::sendEvent(&app, &event);
        } else {
            QStringList arguments {QStringLiteral("/usr/bin/Gridlark")};
            // The bare file name is relative to the work folder sent along in the message, so this
            // row also covers resolving it when no window is open.
            if (how == u"message")
                arguments << QFileInfo(path).fileName();
            QByteArray message = work.path().toUtf8();
            message.append('\0');
            message.append(InstanceMessage::encodeArguments(arguments));
            app.onMessageReceived(1, message);
        }
        QCOMPARE(app.mainWindows().size(), std::size_t(1));
        MainWindow* window = app.focusedMainWindow();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        // The file exists in all three rows. The message without arguments must open a window and
        // still leave that file alone.
        QCOMPARE(window->getTableView(path) != nullptr, how != u"new window");
    }

    // Messages of later starts, as they arrive from the single-instance layer.
    void messages_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<int>("new_windows");
        QTest::addColumn<int>("width");     // 0: unchanged
        QTest::addColumn<QString>("opens"); // relative to the work folder; empty: nothing

        // Builds a well-formed message as messageOpening() does, but with a folder and argument
        // list of the row's choosing. The rows that need a malformed message give raw bytes
        // instead.
        auto message = [this](QString const& folder, QStringList const& arguments) {
            QByteArray bytes = folder.toUtf8();
            bytes.append('\0');
            bytes.append(
                InstanceMessage::encodeArguments(QStringList {QStringLiteral("/usr/bin/Gridlark")} + arguments));
            return bytes;
        };
        QString const sender = QDir(work.path()).filePath(QStringLiteral("sender"));
        QTest::newRow("no arguments") << message(sender, {}) << 1 << 0 << QString();
        QTest::newRow("-w 900 and a relative file")
            << message(sender, {"-w", "900", "sub/a.csv"}) << 0 << 900 << QStringLiteral("sender/sub/a.csv");
        // The sender's folder, not ours (the home folder), names the file.
        QTest::newRow("relative name also in home")
            << message(sender, {"report.csv"}) << 0 << 0 << QStringLiteral("sender/report.csv");
        QTest::newRow("argument holding <")
            << message(sender, {"a<b.csv"}) << 0 << 0 << QStringLiteral("sender/a<b.csv");
        // An option without a file changes the width of the focused window and opens neither a
        // window nor a table.
        QTest::newRow("only -w 700") << message(sender, {"-w", "700"}) << 0 << 700 << QString();
        QTest::newRow("no separator") << QByteArray("/tmp") << 0 << 0 << QString();
        // The length is given because the bytes contain zeros; without it the array would end at
        // "/tmp" and repeat the row above. It adds up as 4 for the folder, 1 for the separator, 17
        // for the program path, 1 for a zero byte and 6 for the name, which makes 29.
        QTest::newRow("not UTF-8") << QByteArray("/tmp\0/usr/bin/Gridlark\0\xff\xfe.csv", 29) << 0 << 0 << QString();
        // A file of this name exists in both the sender's folder and the home folder, and neither
        // may be opened when the message does not give an absolute folder.
        QTest::newRow("relative working folder")
            << message(QStringLiteral("sender"), {"report.csv"}) << 0 << 0 << QString();
    }

    void messages()
    {
        QFETCH(QByteArray, message);
        QFETCH(int, new_windows);
        QFETCH(int, width);
        QFETCH(QString, opens);

        QVERIFY(!makeCsv(QStringLiteral("sender/sub/a.csv")).isEmpty());
        QVERIFY(!makeCsv(QStringLiteral("sender/report.csv")).isEmpty());
        QVERIFY(!makeCsv(QStringLiteral("sender/a<b.csv")).isEmpty());
        QVERIFY(writeFile(QDir::home().filePath(QStringLiteral("report.csv")), "home,file\n"));
        // The "relative name" row depends on this: a name resolved against this process's own
        // folder would find the home folder's report.csv and open the wrong file.
        QCOMPARE(QDir::currentPath(), QDir(QDir::homePath()).absolutePath());

        QVERIFY(threeWindows());
        MainWindow* focused = app.focusedMainWindow();
        // A known size to start from, so "unchanged" can be checked as 640 by 480 whatever earlier
        // rows did to the window.
        focused->resize(640, 480);
        std::size_t const count = app.mainWindows().size();
        std::size_t const tables = focused->getAllTableViews().size();

        app.onMessageReceived(7, message);

        QCOMPARE(app.mainWindows().size(), count + std::size_t(new_windows));
        if (new_windows) {
            QVERIFY(app.focusedMainWindow() != focused);
            QVERIFY(app.focusedMainWindow()->isVisible());
            return;
        }
        QCOMPARE(app.focusedMainWindow(), focused);
        // A width of 0 in the table means that 640 must remain; "-w 900" must give 900. The height
        // stays 480 in either case.
        QCOMPARE(focused->width(), width ? width : 640);
        QCOMPARE(focused->height(), 480);
        if (opens.isEmpty()) {
            QCOMPARE(focused->getAllTableViews().size(), tables);
        } else {
            QVERIFY(focused->getTableView(QDir(work.path()).filePath(opens)));
            QVERIFY(!focused->getTableView(QDir::home().filePath(QStringLiteral("report.csv"))));
            // Closed again so that a later row finding a table can be sure that its own message
            // opened it.
            QVERIFY(focused->closeFile(QDir(work.path()).filePath(opens)));
        }
    }

    // Paths of a later start that name no readable file are each reported
    // by name and reason, and open nothing.
    void unopenablePathsOfAStartAreReported()
    {
        QString const sender = QDir(work.path()).filePath(QStringLiteral("sender"));
        QVERIFY(QDir().mkpath(sender));
        QStringList texts;
        // Collects the text of each box in order and picks no button. The comparison below covers
        // the whole list, so a missing, extra or reordered box fails the test.
        MsgBox::setAnswerer([&texts](MsgBox& box) -> QAbstractButton* {
            texts << box.text();
            return nullptr;
        });
        MainWindow* focused = app.focusedMainWindow();
        QVERIFY(focused);
        std::size_t const tables = focused->getAllTableViews().size();

        QByteArray message = sender.toUtf8();
        message.append('\0');
        // One relative and one absolute path: the first must be reported with the sender's folder
        // in front, the second exactly as given.
        message.append(InstanceMessage::encodeArguments(
            {QStringLiteral("/usr/bin/Gridlark"), QStringLiteral("missing.csv"), QStringLiteral("/dev/null")}));
        app.onMessageReceived(7, message);

        QCOMPARE(texts,
                 (QStringList {
                     QStringLiteral("File failed to open.\n\nFile: %1\nReason: The file does not exist.")
                         .arg(QDir(sender).filePath(QStringLiteral("missing.csv"))),
                     QStringLiteral(
                         "File failed to open.\n\nFile: /dev/null\nReason: It is a device, not a regular file.")}));
        QCOMPARE(app.focusedMainWindow(), focused);
        QCOMPARE(focused->getAllTableViews().size(), tables);
    }

    // A later start's message that arrives while a modal box is open waits
    // for the box: nothing opens behind it, and the box still takes keys.
    // Once the box is answered the message is handled.
    void messageWaitsForAModalBox()
    {
        QString const path = makeCsv(QStringLiteral("during a box.csv"));
        MainWindow* focused = app.focusedMainWindow();
        QVERIFY(focused);
        QVERIFY(activate(focused));
        QByteArray const message = messageOpening(path);

        MsgBox box(focused);
        box.setWindowTitle(QStringLiteral("Export Completed"));
        box.setText(QStringLiteral("Done."));
        box.addButton(QMessageBox::Ok);
        // The three flags start with the values that fail, so the test cannot pass if the timer
        // callback never runs. They are checked after exec(), because a QVERIFY inside the
        // callback would return from the callback alone.
        bool box_was_modal = false;
        bool opened_during_box = true;
        bool box_stayed_on_top = false;
        // exec() blocks until the box is answered, so the steps to be tried while it is open have
        // to run from its own event loop.
        QTimer::singleShot(0, &box, [&] {
            box_was_modal = QApplication::activeModalWidget() == &box;
            app.onMessageReceived(7, message);
            // Gives a message that was queued and not held back the chance to open its file now,
            // which the next line would notice.
            QCoreApplication::processEvents();
            opened_during_box = focused->getTableView(path) != nullptr;
            box_stayed_on_top = QApplication::activeModalWidget() == &box;
            // The user answers the box with the keyboard.
            QTest::keyClick(&box, Qt::Key_Return);
        });
        box.exec();

        QVERIFY(box_was_modal);
        QVERIFY(!opened_during_box);
        QVERIFY(box_stayed_on_top);
        // The held message is handled some time after the box has closed, so this waits for it
        // with events running.
        QTRY_VERIFY(focused->getTableView(path));
        QVERIFY(focused->closeFile(path));
    }

    // A box that blocks only its own window holds the message until the user
    // brings another main window above it: that window takes the message.
    void messageGoesToAWindowRaisedAboveTheBox()
    {
        QString const path = makeCsv(QStringLiteral("beside a box.csv"));
        QVERIFY(threeWindows());
        MainWindow* blocked = windows().at(0);
        MainWindow* other = windows().at(1);
        QVERIFY(activate(blocked));

        MsgBox box(blocked);
        box.setText(QStringLiteral("Done."));
        box.addButton(QMessageBox::Ok);
        // Blocks the parent window alone and leaves the other main windows usable. open() returns
        // at once, unlike exec(), so the test can go on while the box is up.
        box.setWindowModality(Qt::WindowModal);
        box.open();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        app.onMessageReceived(7, messageOpening(path));
        QCoreApplication::processEvents();
        // Checked on both windows: the message must be held, not passed straight to the window
        // that happens to be free.
        QVERIFY(!blocked->getTableView(path));
        QVERIFY(!other->getTableView(path));

        QVERIFY(activate(other));
        QTRY_VERIFY(other->getTableView(path));
        QVERIFY(!blocked->getTableView(path));
        // The box is still unanswered here, so it was the activation of the other window that
        // released the message.
        QVERIFY(box.isVisible());
        box.accept();
        QVERIFY(other->closeFile(path));
    }

    // A new window takes what the INI file holds, as the focused window's
    // updateConfigFile last wrote it.
    void newWindowShowsTheStoredValues()
    {
        QString const recent = makeCsv(QStringLiteral("recent.csv"));
        // This widget is never shown. It serves to produce saved geometry bytes for a place far
        // outside the usual screens.
        QWidget far_away;
        far_away.setGeometry(20000, 20000, 500, 400);

        ConfigData data;
        data.window_geometry = far_away.saveGeometry();
        data.default_open_folderpath = work.path();
        data.recent_filepath_list = {recent};
        data.side_bar_show_width = 321;
        data.use_thousands_separator = false;
        data.hide_cols_with_no_data = true;
        data.exclude_empty_cells = true;
        data.import_extension_data.extension = QStringLiteral("tsv");
        // Stored under save_delimiter but read back below as the delimiter of the window's import
        // settings, so the two names have to be kept in step when either side changes.
        data.import_extension_data.save_delimiter = QStringLiteral("\t");
        data.save_local_in_originating_dir = true;
        data.open_files_after_import = false;
        data.preserve_structure = true;
        data.print_settings.page_size = QStringLiteral("A4");
        data.print_settings.copies = 3;
        // The values have to be written before the new window is created, since that window reads
        // them while it starts.
        app.updateConfigFile(data);

        app.createNewInstance(true, QStringList());
        MainWindow* window = app.focusedMainWindow();
        QCOMPARE(window->default_open_folderpath, work.path());
        QCOMPARE(access(*window).recent_filepaths(), QStringList {recent});
        QCOMPARE(window->side_bar_width, 321);
        QCOMPARE(access(*window).use_thousands_separators(), false);
        QCOMPARE(access(*window).hide_cols_with_no_data(), true);
        QCOMPARE(access(*window).exclude_empty_cells(), true);
        QCOMPARE(access(*window).import_extension_data().extension, QStringLiteral("tsv"));
        QCOMPARE(access(*window).import_extension_data().delimiter, QStringLiteral("\t"));
        QCOMPARE(access(*window).import_save_local_in_originating_dir(), true);
        QCOMPARE(access(*window).import_open_files_after_import(), false);
        QCOMPARE(access(*window).import_preserve_structure(), true);
        QCOMPARE(window->print_settings.page_size, QStringLiteral("A4"));
        QCOMPARE(window->print_settings.copies, 3);
        // The stored place lies on no screen: the window is brought back.
        bool on_a_screen = false;
        // Any overlap with the usable area of some screen is enough; the test does not prescribe
        // where the window is put.
        for (QScreen const* screen : QGuiApplication::screens())
            on_a_screen = on_a_screen || screen->availableGeometry().intersects(window->geometry());
        QVERIFY(on_a_screen);
    }
};

int main(int argc, char** argv)
{
    // This has to come first: a child must use the folders its parent prepared, not new ones.
    // Without the branch it would run the tests itself, and starts() would launch further children
    // without end.
    if (qEnvironmentVariableIsSet(probe_variable))
        return runStartProbe(argc, argv);

    // A first start on folders of this run alone.
    QTemporaryDir root;
    // The folders, name and network restriction must be in place before the Application is built,
    // because its constructor already performs the start. Declaring root ahead of app also means
    // the folder is deleted after the application is gone.
    if (!preparePrivateStart(root))
        return 1;
    // The application sees no command line: the test's options are its own.
    int app_argc = 1;
    // Qt keeps a reference to the argument count, so app_argc has to live as long as the
    // application. With a count of 1 the application sees just the program's path from argv.
    Application app(app_argc, argv, true, SingleInstanceApplication::Mode::User, 1000);
    // Qt by default quits when the last window closes, but the tests close all main windows and
    // then expect the application to open new ones.
    app.setQuitOnLastWindowClosed(false);
    TestApplication test(app);
    // Qt Test gets the full command line, so single slots or rows can be chosen there. The result
    // is 0 when everything passed and becomes the exit code.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
