// The application's side of the update check (its notices and the skipped
// version in the INI file), the terminal and file-manager requests, the About
// window and the tutorial window of a main window. The test program's own
// QApplication is an Application, started on fresh folders; its update
// server is a plain-http server of the test on 127.0.0.1. Starts with and
// without the user's consent to the update check run as child processes.
#include <QtTest/QtTest>

#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <cstdio>

#include "aboutwidget.h"
#include "appdata.h"
#include "application.h"
#include "configfile.h"
#include "enumtexts.h"
#include "externalserver.h"
#include "httpserverutil.h"
#include "loopbacknetwork.h"
#include "mainwindow.h"
#include "msgbox.h"
#include "privatestart.h"
#include "testutil.h"
#include "tutorialwindow.h"
#include "windowtestaccess.h"

// Stands in for the desktop: collects the addresses it is asked to open.
class AppShellUrlCatcher : public QObject {
    Q_OBJECT

public:
    // Addresses in the order they were opened. init() empties the list before each test; a test
    // that expects two separate openings clears it in between.
    QList<QUrl> urls;

    // QDesktopServices calls the handler by name through the meta-object, so the method has to
    // stay invokable and keep the name "open" that initTestCase() registers.
    Q_INVOKABLE void open(QUrl const& url) { urls << url; }
};

namespace AppShellTest {

// main() looks only at whether this variable is set, not at its value. consentAtStartup() sets it
// for its child process, which then runs runConsentProbe() instead of the tests.
char const* const consent_probe = "GRIDLARK_CONSENT_PROBE";

// What a notice box showed.
struct Notice {
    // The answerer in init() copies these values while the box still exists, so a test can compare
    // them after the box is gone.
    QString title;
    QString text;
    // Labels in the order of the box's buttons, without the '&' of their keyboard shortcuts.
    QStringList buttons;
    QString check_box; // empty: none
    // The state in which the box was offered, taken before the answerer unticks it. It stays false
    // for a box without a check box.
    bool ticked = false;
};

// A start in the folders the parent prepared; waits for the start's update
// requests to end, then leaves.
int runConsentProbe(int argc, char** argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("Gridlark"));
    LoopbackNetwork::install();
    int notices = 0;
    // Installed before the Application is built, so that a notice raised during construction is
    // counted too. The parent expects none.
    MsgBox::setAnswerer([&notices](MsgBox&) -> QAbstractButton* {
        ++notices;
        return nullptr;
    });
    Application app(argc, argv, true, SingleInstanceApplication::Mode::User, 1000);
    app.setQuitOnLastWindowClosed(false);
    // Gives requests that begin only once events are processed the time to start. Without this
    // pause the count could still be 0 and the wait below would end at once.
    QTest::qWait(200);
    // A timeout does not change the exit code. It shows up as ended=0 in the printed line, which
    // is what the parent checks.
    bool const ended = QTest::qWaitFor([&app] { return app.runningServerRequests() == 0; }, 10000);
    std::printf("probe ended=%d notices=%d\n", int(ended), notices);
    // Standard output is a pipe to the parent and therefore buffered. Flushing here gets the line
    // out before the Application is torn down on return.
    std::fflush(stdout);
    return 0;
}

} // namespace AppShellTest

using namespace AppShellTest;

// A typical update test sets the server's answer with serve(), runs one check with runCheck() and
// then compares what the answerer of init() stored in notices. The fields click and untick steer
// that answerer and must be set before the check starts. All tests share one Application and its
// INI file, so a skipped version stored by one test is still there in the next.
class TestAppShell : public QObject {
    Q_OBJECT

    Application& app;
    // Shared by all tests of the run; each one that needs files makes a subfolder of its own name
    // in it.
    QTemporaryDir work;
    // Answers from this thread's event loop, so a test that waits for a request has to keep events
    // running.
    TestHttpServer http;
    AppShellUrlCatcher catcher;
    // Emptied by runCheck(), not by init(). A test that starts a check in another way has to clear
    // it itself.
    QList<Notice> notices;
    // Which button the answerer clicks, and whether it unticks the check box.
    QString click = QStringLiteral("OK");
    bool untick = false;

    MainWindow* window() const { return app.focusedMainWindow(); }

    // Reads the setting from the INI file's path instead of asking the application, so a test can
    // check the stored value separately from app.ignoreVersion().
    QString iniValue(QString const& key) const
    {
        return QSettings(ConfigFile::filePath(), QSettings::IniFormat).value(key).toString();
    }

    // Sets what "/version" answers. Call it before runCheck(), which clears the server's record of
    // requests but relies on the answer staying. Every status other than 200 gets the reason "Not
    // Found", so only 200 and 404 give a matching pair.
    void serve(QByteArray const& body, int status = 200)
    {
        TestHttpServer::Answer answer;
        answer.status = status;
        answer.reason = status == 200 ? "OK" : "Not Found";
        answer.body = body;
        http.answer("/version", answer);
    }

    // Runs one check and waits until its thread is over and every notice of
    // it has been answered.
    bool runCheck(bool startup = false, QString const& ignore = QString())
    {
        // Both records start empty, so the counts below and in the tests belong to this check
        // alone.
        notices.clear();
        http.clear();
        app.checkForUpdates(startup, ignore);
        // Zero running requests alone could also describe a check that has not begun, so the
        // request must have arrived as well. The count must be exactly 1: a check that sends two
        // requests runs into the 10 seconds and fails.
        if (!QTest::qWaitFor([this] { return http.requests().size() == 1 && app.runningServerRequests() == 0; }, 10000))
            return false;
        // A second notice of the same failure would arrive now.
        QTest::qWait(100);
        // True means only that the request was made and finished. Whether a notice was due is for
        // the caller to compare, since some checks must stay silent.
        return true;
    }

    // Builds versions relative to the running program, so the rows hold for later versions too.
    // With a major version of 1, programMajor(1) + ".0" gives "2.0" and programMajor(0) + ".9999"
    // gives "1.9999".
    static QString programMajor(int offset) { return QString::number(Utilities::majorVersion() + offset); }

public:
    // Keeps only a reference. main() creates the Application before this object, and it is
    // destroyed after it.
    explicit TestAppShell(Application& application)
        : app(application)
    {
    }

private slots:
    // Runs once before all tests. If a check fails here, Qt Test does not run the test functions.
    void initTestCase()
    {
        QVERIFY(work.isValid());
        QVERIFY(http.isListening());
        QVERIFY(window());
        // From here on, openings of https and file addresses land in the catcher instead of a
        // browser or file manager. The handler is not owned by Qt, so cleanupTestCase() has to
        // unregister it before the catcher is destroyed.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        // The application reads the update server at each request.
        QSettings(ConfigFile::filePath(), QSettings::IniFormat)
            .setValue(QStringLiteral("network/update_server"), http.url().toString());
        // The requests of the Application's own start must be over first, because runCheck() takes
        // a running count of 0 as the end of its own check.
        QTRY_COMPARE(app.runningServerRequests(), 0);
    }

    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }

    // Runs before every test function and again for every data row, so a changed click or untick
    // does not carry over to the next one.
    void init()
    {
        catcher.urls.clear();
        click = QStringLiteral("OK");
        untick = false;
        MsgBox::setAnswerer([this](MsgBox& box) -> QAbstractButton* {
            Notice notice;
            notice.title = box.windowTitle();
            notice.text = box.text();
            // text() returns a copy, so removing the '&' leaves the button itself unchanged. A
            // label "&OK" is recorded as "OK".
            for (QAbstractButton const* button : box.buttons())
                notice.buttons << button->text().remove(QLatin1Char('&'));
            if (QCheckBox* check = box.checkBox()) {
                notice.check_box = check->text();
                // Recorded before the unticking below, so a test can still see how the box was
                // offered.
                notice.ticked = check->isChecked();
                if (untick)
                    check->setChecked(false);
            }
            // Stored before a button is looked for, so a notice without the wanted button still
            // counts.
            notices << notice;
            for (QAbstractButton* button : box.buttons())
                if (button->text().remove(QLatin1Char('&')) == click)
                    return button;
            // No button carries the label in click.
            return nullptr;
        });
    }

    // Qt Test calls this after a failed test as well. The answerer refers to this object's fields,
    // so it must not stay installed beyond the tests.
    void cleanup() { MsgBox::setAnswerer(nullptr); }

    // The major version compared against is 1. So "2.0" gets the extra paragraph and "1.7" does
    // not; "x.1" has no number to compare and goes without it; "2.<i>0" still counts as major 2
    // while its markup must come out escaped.
    void newVersionText_data()
    {
        QTest::addColumn<QString>("served");
        QTest::addColumn<bool>("major_paragraph");
        QTest::newRow("2.0") << QStringLiteral("2.0") << true;
        QTest::newRow("1.7") << QStringLiteral("1.7") << false;
        QTest::newRow("x.1") << QStringLiteral("x.1") << false;
        QTest::newRow("markup") << QStringLiteral("2.<i>0") << true;
    }

    // For a program of version 1.6.6.
    void newVersionText()
    {
        QFETCH(QString, served);
        QFETCH(bool, major_paragraph);
        // Escaping turns the served "2.<i>0" into "2.&lt;i&gt;0", so the text stays literal in a
        // box that may read markup.
        QString expected = QStringLiteral("Version %1 is available for download.\n").arg(served.toHtmlEscaped());
        if (major_paragraph)
            expected += QStringLiteral("\nThis is a new major version. It comes with significant improvements in "
                                       "the following areas:\n\n- Performance\n- Data analysis\n- Editing features\n"
                                       "- Appearance\n- All the little things to make your experience better\n\n"
                                       "To learn more, click on the download button.");
        // The major version is passed in, so the result does not depend on the version of the
        // program under test.
        QCOMPARE(Application::newVersionText(served, 1), expected);
    }

    // A check the user asked for, against the test's server.
    void askedCheck_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shows"); // a part of the text
        QTest::addColumn<QString>("never"); // no part of the text
        QTest::addColumn<QStringList>("buttons");

        QStringList const ok {QStringLiteral("OK")};
        QStringList const download_ok {QStringLiteral("Download"), QStringLiteral("OK")};
        QString const major = QStringLiteral("This is a new major version.");
        QString const own = Utilities::programVersion();
        QTest::newRow("same version") << own.toUtf8() << 200 << QString()
                                      << QStringLiteral("There are no updates available right now.") << major << ok;
        // Same major version with a minor number far above the program's: it is announced, but
        // without the paragraph about a new major version.
        QByteArray const minor = (programMajor(0) + QStringLiteral(".9999")).toUtf8();
        QTest::newRow("newer, same major")
            << minor << 200 << QStringLiteral("Check for Updates")
            << QStringLiteral("Version %1 is available for download.").arg(QString::fromUtf8(minor)) << major
            << download_ok;
        QByteArray const next = (programMajor(1) + QStringLiteral(".0")).toUtf8();
        QTest::newRow("new major") << next << 200 << QStringLiteral("Check for Updates") << major
                                   << QStringLiteral("no updates") << download_ok;
        // A version whose major part is not a number is still announced, only without the major
        // paragraph.
        QTest::newRow("major not a number") << QByteArray("x.1") << 200 << QStringLiteral("Check for Updates")
                                            << QStringLiteral("Version x.1 is") << major << download_ok;
        // The notice must contain the escaped form, and the raw "<b>x" must not appear anywhere in
        // it.
        QTest::newRow("markup is shown, not read")
            << QByteArray("99.<b>x</b>") << 200 << QStringLiteral("Check for Updates")
            << QStringLiteral("Version 99.&lt;b&gt;x&lt;/b&gt; is") << QStringLiteral("<b>x") << download_ok;
        // Both the body and the reason phrase contain "Not Found". The never column makes sure
        // that neither reaches the user, who gets only the general network error.
        QTest::newRow("error page") << QByteArray("Version Not Found") << 404
                                    << QStringLiteral("Check for Updates- Network error")
                                    << QStringLiteral("There was a network error.<br>Click the ")
                                    << QStringLiteral("Not Found") << download_ok;
    }

    void askedCheck()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, title);
        QFETCH(QString, shows);
        QFETCH(QString, never);
        QFETCH(QStringList, buttons);
        serve(body, status);

        QVERIFY(runCheck());
        QCOMPARE(notices.size(), 1);
        Notice const& notice = notices.front();
        QCOMPARE(notice.title, title);
        QVERIFY2(notice.text.contains(shows), qPrintable(notice.text));
        QVERIFY2(!notice.text.contains(never), qPrintable(notice.text));
        QCOMPARE(notice.buttons, buttons);
        // Of the titles in the rows, only this exact one belongs to the notice of a new version.
        // "Check for Updates- Network error" does not match, so no check box is expected there.
        bool const new_version = title == QStringLiteral("Check for Updates");
        QCOMPARE(notice.check_box,
                 new_version ? QStringLiteral("Don't alert me again at startup about this version.") : QString());
        // The check box starts ticked. For notices without one, the default false of Notice makes
        // the comparison hold.
        QCOMPARE(notice.ticked, new_version);
    }

    // The check box's verdict reaches the INI file; Download opens the page
    // and counts like OK.
    void skippedVersion()
    {
        // No other test serves this number, so the stored value compared below cannot be left over
        // from an earlier check.
        QString const served = programMajor(0) + QStringLiteral(".9998");
        serve(served.toUtf8());

        QVERIFY(runCheck());
        QCOMPARE(notices.size(), 1);
        // With the check box left ticked, OK stores the served version as the one to skip, in the
        // application and in the INI file alike.
        QCOMPARE(app.ignoreVersion(), served);
        QCOMPARE(iniValue(QStringLiteral("main/update_ignore_version")), served);
        QVERIFY(catcher.urls.isEmpty());

        // The version just stored as skipped is announced again, because a check the user asked
        // for does not pass it as ignored. Unticking then puts the program's own version in its
        // place.
        untick = true;
        click = QStringLiteral("Download");
        QVERIFY(runCheck());
        QCOMPARE(notices.size(), 1);
        QCOMPARE(app.ignoreVersion(), Utilities::programVersion());
        QCOMPARE(iniValue(QStringLiteral("main/update_ignore_version")), Utilities::programVersion());
        QCOMPARE(catcher.urls, QList<QUrl> {QUrl(QStringLiteral("https://gridlark.org/download/"))});

        // The error notice's Download opens the page as well.
        catcher.urls.clear();
        // click is still "Download" here. The pending untick has no effect, since the error notice
        // has no check box.
        serve("gone", 404);
        QVERIFY(runCheck());
        QCOMPARE(notices.size(), 1);
        QCOMPARE(catcher.urls, QList<QUrl> {QUrl(QStringLiteral("https://gridlark.org/download/"))});
    }

    // The two rows sit on either side of the limit: 63 characters are accepted as a version, 64
    // are not.
    void longestServedText_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("shown");
        QTest::newRow("63") << 63 << true;
        QTest::newRow("64") << 64 << false;
    }

    void longestServedText()
    {
        QFETCH(int, length);
        QFETCH(bool, shown);
        QString const before = app.ignoreVersion();
        QString served = QStringLiteral("99.");
        // Fills up with ones to the wanted length: for 63, the three characters of "99." are
        // followed by 60 ones. The major number 99 makes the version newer than the program's.
        served += QString(length - served.size(), QLatin1Char('1'));
        serve(served.toUtf8());
        QVERIFY(runCheck());
        QCOMPARE(notices.size(), shown ? 1 : 0);
        // A text that is too long is dropped without a notice and leaves the stored version as it
        // was.
        QCOMPARE(app.ignoreVersion(), shown ? served : before);
    }

    // The automatic check speaks only of a newer version it may announce.
    void automaticCheck_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("ignore");
        QTest::addColumn<bool>("shown");
        // Served in two rows that differ only in the version to ignore: the same one silences the
        // notice, while the program's own version, which unticking stores, lets it through. The
        // 404 row must stay silent, although askedCheck() expects an error notice for that status.
        QByteArray const newer = (programMajor(0) + QStringLiteral(".9997")).toUtf8();
        QTest::newRow("same") << Utilities::programVersion().toUtf8() << 200 << QString() << false;
        QTest::newRow("newer, skipped") << newer << 200 << QString::fromUtf8(newer) << false;
        QTest::newRow("newer") << newer << 200 << Utilities::programVersion() << true;
        QTest::newRow("error") << QByteArray("x") << 404 << QString() << false;
    }

    void automaticCheck()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, ignore);
        QFETCH(bool, shown);
        serve(body, status);
        // runCheck() still insists on one finished request, so a missing notice means that the
        // answer was judged, not that no check took place.
        QVERIFY(runCheck(true, ignore));
        QCOMPARE(notices.size(), shown ? 1 : 0);
    }

    // The main window's command reaches the check.
    void checkCommand()
    {
        serve(Utilities::programVersion().toUtf8());
        // The command starts the check itself, so runCheck() cannot be used and its clearing is
        // done by hand.
        notices.clear();
        http.clear();
        QVERIFY(window()->commandCheckForUpdates());
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices.front().text, QStringLiteral("There are no updates available right now."));
        // Lets the check finish before the next test, which would otherwise count this request as
        // its own.
        QTRY_COMPARE(app.runningServerRequests(), 0);
    }

    // The start-up report and the automatic check are sent only while
    // "Enable Check for Updates" is on; off, not a single connection is made.
    void consentAtStartup_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    void consentAtStartup()
    {
        QFETCH(bool, enabled);
        // A new root for each row, so that the child starts without traces of the other row or of
        // the user's own files.
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QString const data = root.filePath(QStringLiteral("data/Gridlark"));
        QVERIFY(QDir().mkpath(data));
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("home"))));
        QString const runtime = root.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(runtime));
        // The XDG rules require the runtime folder to be accessible to its owner alone.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The consent is given through the user settings file: a header line, then for example
        // "Enable Check for Updates,true".
        QVERIFY(TestUtil::writeFile(QDir(data).filePath(QStringLiteral("Settings (User).csv")),
                                    "Setting,User Value\nEnable Check for Updates,"
                                        + QByteArray(enabled ? "true" : "false") + "\n"));
        {
            // The inner scope destroys the QSettings object, which writes the file before the
            // child starts to read it.
            QSettings ini(QDir(data).filePath(QStringLiteral("Gridlark.ini")), QSettings::IniFormat);
            ini.setValue(QStringLiteral("main/preference_file_version"), Utilities::programVersion());
            ini.setValue(QStringLiteral("network/update_server"), http.url().toString());
        }
        // The child is offered its own version, so even with consent the automatic check has
        // nothing to announce and the expected count of notices is 0 in both rows.
        serve(Utilities::programVersion().toUtf8());
        http.answer("/startup", TestHttpServer::Answer {});
        // The "on" row and earlier tests used the same server, so its record has to be emptied for
        // the "off" row to find nothing.
        http.clear();

        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child is this same executable; the variable sends it into runConsentProbe(), and the
        // XDG and HOME entries point it at the prepared folders.
        environment.insert(QString::fromLatin1(consent_probe), QStringLiteral("1"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
        probe.setProcessEnvironment(environment);
        probe.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(probe.waitForStarted());
        // This thread serves the probe's requests while it runs.
        QVERIFY(QTest::qWaitFor([&probe] { return probe.state() == QProcess::NotRunning; }, 30000));
        // The probe's line is searched for, not compared with the whole output, so other lines on
        // standard output do no harm.
        QByteArray const output = probe.readAllStandardOutput();
        QVERIFY2(output.contains("probe ended=1 notices=0"), output.constData());

        QStringList paths;
        for (TestHttpServer::Request const& request : http.requests())
            paths << QString::fromUtf8(request.method + ' ' + request.path);
        // The two requests may arrive in either order. Sorted, "GET /version" comes before "POST
        // /startup".
        paths.sort();
        if (enabled) {
            QCOMPARE(paths, (QStringList {QStringLiteral("GET /version"), QStringLiteral("POST /startup")}));
        } else {
            QCOMPARE(paths, QStringList());
            // A connection that never sent a request would be missing from paths, so connections
            // are checked on their own.
            QCOMPARE(http.connections(), 0);
        }
    }

    // The first row has a valid folder and lacks only the terminal. The second passes no folder
    // and must name that as the reason, although no terminal can be found either.
    void terminalWarnings_data()
    {
        QTest::addColumn<bool>("with_folder");
        QTest::addColumn<QString>("text");
        QTest::newRow("no terminal") << true
                                     << QStringLiteral("Gridlark couldn't find a terminal application to open.");
        QTest::newRow("no folder") << false << QStringLiteral("The file's directory could not be found.");
    }

    void terminalWarnings()
    {
        QFETCH(bool, with_folder);
        QFETCH(QString, text);
        // PATH is pointed at an empty folder so that no installed terminal is found, and is put
        // back further down.
        QByteArray const path = qgetenv("PATH");
        QString const empty_bin = work.filePath(QStringLiteral("empty-bin"));
        QVERIFY(QDir().mkpath(empty_bin));
        qputenv("PATH", QFile::encodeName(empty_bin));

        // The standard warning box runs modally; close it once it shows.
        QString seen_title;
        QString seen_text;
        QWidget* seen_parent = nullptr;
        // The warning runs its own event loop, and the emit below does not return until it closes.
        // The timer fires inside that loop and looks for the box every 10 ms.
        QTimer closer;
        closer.setInterval(10);
        connect(&closer, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Waits until a modal message box is up. A MsgBox is left alone, because the answerer
            // deals with those.
            if (!box || qobject_cast<MsgBox*>(box))
                return;
            // Everything is read before the click, since the box may no longer exist afterwards.
            seen_title = box->windowTitle();
            seen_text = box->text();
            seen_parent = box->parentWidget();
            closer.stop();
            box->button(QMessageBox::Ok)->click();
        });
        closer.start();
        emit window()->openTerminalToFilesDirectorySignal(with_folder ? work.path() : QString());
        // Restored before the comparisons, because a failing QCOMPARE leaves the function at once
        // and would keep the empty PATH for later tests.
        qputenv("PATH", path);
        QCOMPARE(seen_title, QStringLiteral("Open Terminal"));
        QCOMPARE(seen_text, text);
        QCOMPARE(seen_parent, window());
    }

    // The window's request reaches a terminal, in the folder.
    void terminalStarts()
    {
        QByteArray const path = qgetenv("PATH");
        QString const bin = work.filePath(QStringLiteral("xterm-bin"));
        QVERIFY(QDir().mkpath(bin));
        QString const record = work.filePath(QStringLiteral("xterm-record"));
        QVERIFY(TestUtil::writeFile(QDir(bin).filePath(QStringLiteral("xterm")),
                                    "#!/bin/sh\npwd > \"" + QFile::encodeName(record)
                                        + ".part\"\n"
                                          "read -r folder < \""
                                        + QFile::encodeName(record)
                                        + ".part\"\n"
                                          "printf '%s|%s\\n' \"$#\" \"$folder\" > \""
                                        + QFile::encodeName(record) + "\"\n"));
        // Without the execute permission the script could not be found as a program.
        QFile::setPermissions(QDir(bin).filePath(QStringLiteral("xterm")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(bin));
        QString const folder = work.filePath(QStringLiteral("tables"));
        QVERIFY(QDir().mkpath(folder));
        emit window()->openTerminalToFilesDirectorySignal(folder);
        // The terminal has to be looked up while the signal is being handled, so PATH can go back
        // as soon as the emit returns.
        qputenv("PATH", path);
        // The script runs in a process of its own, so its record is polled for. The leading 0
        // shows that the terminal was started without arguments, and the folder shows where.
        QTRY_COMPARE(QString::fromUtf8(TestUtil::readFile(record)).trimmed(),
                     QStringLiteral("0|") + QFileInfo(folder).absoluteFilePath());
    }

    void fileManager()
    {
        QString const folder = work.filePath(QStringLiteral("shown"));
        QVERIFY(QDir().mkpath(folder));
        QString const file = QDir(folder).filePath(QStringLiteral("a.csv"));
        QVERIFY(TestUtil::writeFile(file, "a\n"));

        // What gets opened is the folder that contains the file, not the file itself.
        emit window()->showFileInFileSystemSignal(file);
        QCOMPARE(catcher.urls, QList<QUrl> {QUrl::fromLocalFile(QFileInfo(folder).absoluteFilePath())});
        catcher.urls.clear();
        // With a folder that does not exist, nothing is opened.
        emit window()->showFileInFileSystemSignal(QStringLiteral("/no/such/folder/a.csv"));
        QVERIFY(catcher.urls.isEmpty());
    }

    // Centred on the window, even when it is smaller, and new every time.
    void aboutWindow()
    {
        MainWindow* main = window();
        main->showNormal();
        main->resize(500, 300);
        main->move(40, 30);
        QVERIFY(main->commandAbout());
        QList<AboutWidget*> about = main->findChildren<AboutWidget*>();
        QCOMPARE(about.size(), 1);
        QVERIFY(about.front()->isVisible());
        // The offsets are negative because the About window is larger than the main window. They
        // fit one of 700 by 420: (500 - 700) / 2 is -100 and (300 - 420) / 2 is -60.
        QCOMPARE(about.front()->pos(), QPoint(main->mainWinX() - 100, main->mainWinY() - 60));
        QVERIFY(about.front()->textLabel()->text().contains(Utilities::programVersion()));

        // Closing only hides this window. It remains a child of the main window, which is why two
        // are found after the second command.
        about.front()->close();
        QVERIFY(main->commandAbout());
        // Children are listed in the order they were added, so the closed window comes first and
        // the new one last.
        about = main->findChildren<AboutWidget*>();
        QCOMPARE(about.size(), 2);
        QVERIFY(!about.front()->isVisible());
        QVERIFY(about.back()->isVisible());
        // Removes the closed window too, which would otherwise stay with the main window.
        qDeleteAll(about);
    }

    // Only the newest tutorial window is followed: closing an older one
    // leaves the example file open, closing the newest closes it.
    void tutorialWindows()
    {
        MainWindow* main = window();
        QString const tutorial = Utilities::getTutorialFilepath();
        main->showTutorial(true, false);
        // A QPointer turns null when its window is deleted, which lets the test see the deletion
        // without touching a dead object.
        QPointer<TutorialWindow> first = access(*main).tutorial_window();
        main->showTutorial(true, false);
        QPointer<TutorialWindow> second = access(*main).tutorial_window();
        // Opening the second window must not destroy the first; both exist at this point.
        QVERIFY(first && second && first != second);
        QVERIFY(main->getTableView(tutorial));

        // Unlike the About window, a tutorial window is deleted after closing. The deletion may
        // come later from the event loop, so the test polls for it.
        first->close();
        QTRY_VERIFY(first.isNull());
        QCOMPARE(access(*main).tutorial_window(), second);
        QVERIFY(second->isVisible());
        QVERIFY(main->getTableView(tutorial));

        // This is the window being followed, so closing it has to clear the main window's pointer
        // and close the example file's table.
        second->close();
        QTRY_VERIFY(second.isNull());
        QVERIFY(access(*main).tutorial_window().isNull());
        QVERIFY(!main->getTableView(tutorial));
    }
};

int main(int argc, char** argv)
{
    // Decided before anything else: a process can hold only one application object, and the child
    // must use the folders from its environment, not a new private set.
    if (qEnvironmentVariableIsSet(consent_probe))
        return runConsentProbe(argc, argv);

    // The start's own update requests stay on this machine: a loopback port
    // where nothing listens. The tests then name their own server.
    QTemporaryDir root;
    // Has to come before the Application is built, which would otherwise start on the user's own
    // folders.
    if (!preparePrivateStart(root))
        return 1;
    {
        // Written and closed before the Application is built, because its start already sends
        // requests to the server named here.
        QSettings ini(QDir(root.filePath(QStringLiteral("data/Gridlark"))).filePath(QStringLiteral("Gridlark.ini")),
                      QSettings::IniFormat);
        ini.setValue(QStringLiteral("main/preference_file_version"), Utilities::programVersion());
        ini.setValue(QStringLiteral("network/update_server"), QStringLiteral("http://127.0.0.1:1"));
    }

    // The Application sees only the program name, while qExec() below gets the full command line,
    // so test names and Qt Test options are not taken for the application's arguments. The
    // variable has to outlive app, because QApplication keeps a reference to it.
    int app_argc = 1;
    Application app(app_argc, argv, true, SingleInstanceApplication::Mode::User, 1000);
    app.setQuitOnLastWindowClosed(false);
    TestAppShell test(app);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_appshell.moc"
