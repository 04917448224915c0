/*
 * Builds a MainWindow in most tests and checks three things that have to agree after a change to
 * the recent paths: the list itself, the labels of the recent files menu and the configurations
 * caught by ConfigRecorder. Paths come in through setRecentFiles(), which takes a stored list, or
 * through the add, bump, remove and open calls; access(window) reads the results back. The tests
 * share a temporary folder that initTestCase() fills with two files, a link and a subfolder. The
 * answerer of MsgBox outlives a single test, so cleanup() resets it.
 */
#include <vector>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMenu>

#include "configrecorder.h"
#include "msgbox.h"
#include "windowtestaccess.h"
#include "windowtestutil.h"

namespace {

// Keeps the menu's own order, so comparing the result with a path list checks the order and number
// of the entries as well as their text.
QStringList menuTexts(QMenu const* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts.append(action->text());
    return texts;
}

// File numbers start at 1 and list indexes at 0: paths[29] ends in file30.csv.
QStringList numberedPaths(int count)
{
    QStringList paths;
    for (int i = 1; i <= count; ++i)
        paths.append(QStringLiteral("/no/such/folder/file%1.csv").arg(i));
    return paths;
}

// Creates the file or empties an existing one. The 8 is the length of the text, two lines of three
// characters and a line break each, so a short write also counts as failure.
bool touch(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("a,b\n1,2\n") == 8;
}

} // namespace

class TestRecent : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString root; // the temporary folder's canonical path

    // Data rows hold placeholders in place of the folder names, which differ from run to run. The
    // argument is taken by value because replace() edits the string in place; text without a
    // placeholder comes back unchanged.
    QString fill(QString text) const
    {
        return text.replace(QLatin1String("%T"), root).replace(QLatin1String("%C"), QDir::currentPath());
    }

private slots:
    void initTestCase()
    {
        // When a check in initTestCase() fails, Qt Test runs none of the test functions, so no
        // window is built without the test application data.
        QVERIFY(WindowTest::useTestAppData());
        QVERIFY(dir.isValid());
        // The system's temporary folder may itself be reached through a symbolic link. With root
        // resolved once here, the expected paths equal the normalized ones, in which links are
        // resolved.
        root = QDir(dir.path()).canonicalPath();
        // On POSIX systems a path such as sub/../a.csv only leads to the file if sub exists, so
        // the dot-form rows need this folder.
        QVERIFY(QDir(root).mkdir(QStringLiteral("sub")));
        QVERIFY(touch(root + QStringLiteral("/a.csv")));
        QVERIFY(touch(root + QStringLiteral("/b.csv")));
        QVERIFY(QFile::link(root + QStringLiteral("/a.csv"), root + QStringLiteral("/link.csv")));
    }

    // Runs after each test, also a failed one. The answerers below capture local variables by
    // reference and must not stay installed once those are gone.
    void cleanup() { MsgBox::setAnswerer({}); }

    void normalizedForm_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");

        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blank") << " \t "
                               << "";
        QTest::newRow("existing") << "%T/a.csv"
                                  << "%T/a.csv";
        QTest::newRow("dot components") << "%T/sub/.././a.csv"
                                        << "%T/a.csv";
        QTest::newRow("symbolic link") << "%T/link.csv"
                                       << "%T/a.csv";
        // A missing file has no canonical path to look up. The expected result is the absolute
        // path instead, with a relative name taken from the current folder.
        QTest::newRow("missing, absolute") << "%T/gone.csv"
                                           << "%T/gone.csv";
        QTest::newRow("missing, relative") << "gone.csv"
                                           << "%C/gone.csv";
    }

    void normalizedForm()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(normalizeRecentFilepath(fill(path)), fill(expected));
    }

    void addingPutsThePathOnTopOnce()
    {
        MainWindow window;
        ConfigRecorder config(window);
        const QString a = root + QStringLiteral("/a.csv");
        const QString b = root + QStringLiteral("/b.csv");
        window.addFilepathToRecentFilepaths(a);
        window.addFilepathToRecentFilepaths(b);
        // At this point the list is b, a. The third call names a.csv in another form, so it has to
        // move the existing entry to the top and not add a third one.
        window.addFilepathToRecentFilepaths(root + QStringLiteral("/sub/../a.csv"));
        QCOMPARE(access(window).recent_filepaths(), QStringList({a, b}));
        QCOMPARE(menuTexts(access(window).recent_files_menu()), QStringList({a, b}));
        // One write per call, including the last one, which only changed the order.
        QCOMPARE(config.written.size(), 3u);
        QCOMPARE(config.written.back().recent_filepath_list, QStringList({a, b}));

        // Blank paths change nothing and write nothing.
        window.addFilepathToRecentFilepaths(QStringLiteral("  "));
        QCOMPARE(access(window).recent_filepaths().size(), 2);
        QCOMPARE(config.written.size(), 3u);
    }

    void removingTakesEveryFormOfThePath_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("removed");

        // The two texts of a row differ, so a removal that compared plain strings would leave the
        // stored entry in place.
        QTest::newRow("link stored, removed by target") << "%T/link.csv"
                                                        << "%T/a.csv";
        QTest::newRow("target stored, removed by link") << "%T/a.csv"
                                                        << "%T/link.csv";
        // setRecentFiles keeps entries as stored; they still match.
        QTest::newRow("dot form stored") << "%T/sub/../a.csv"
                                         << "%T/a.csv";
    }

    void removingTakesEveryFormOfThePath()
    {
        QFETCH(QString, stored);
        QFETCH(QString, removed);

        MainWindow window;
        ConfigRecorder config(window);
        const QString other = root + QStringLiteral("/b.csv");
        window.setRecentFiles({fill(stored), other});
        window.removeFilepathFromRecentFilepaths(fill(removed));
        QCOMPARE(access(window).recent_filepaths(), QStringList({other}));
        QCOMPARE(menuTexts(access(window).recent_files_menu()), QStringList({other}));
        // setRecentFiles() writes nothing, so the single write belongs to the removal.
        QCOMPARE(config.written.size(), 1u);
    }

    void openingThroughALinkStoresTheTarget()
    {
        MainWindow window;
        // No file is opened here: the add alone resolves the link before it stores the path.
        window.addFilepathToRecentFilepaths(root + QStringLiteral("/link.csv"));
        QCOMPARE(access(window).recent_filepaths(), QStringList({root + QStringLiteral("/a.csv")}));
    }

    void menuShowsTheFirst25()
    {
        MainWindow window;
        ConfigRecorder config(window);
        // One path more than the menu shows, so the cut at 25 becomes visible.
        const QStringList paths = numberedPaths(26);
        window.setRecentFiles(paths);
        QCOMPARE(access(window).recent_filepaths(), paths);
        QCOMPARE(menuTexts(access(window).recent_files_menu()), paths.first(25));
        // A list from the configuration is not written back.
        QVERIFY(config.written.empty());

        window.addFilepathToRecentFilepaths(root + QStringLiteral("/a.csv"));
        QCOMPARE(config.written.size(), 1u);
        // 26 stored paths and the new one make 27: the whole list is written, not just the 25
        // shown, and its last entry is still there.
        QCOMPARE(config.written.back().recent_filepath_list.size(), 27);
        QCOMPARE(config.written.back().recent_filepath_list.last(), paths.last());
    }

    void storedListIsCleaned()
    {
        MainWindow window;
        ConfigRecorder config(window);
        // Seven entries shrink to three: the three blank ones go, and so does the second /x/a.csv,
        // whose first place is kept. /x/B.csv stays beside /x/b.csv because case counts.
        window.setRecentFiles({"/x/a.csv", "", "  ", "/x/b.csv", "/x/a.csv", "\t", "/x/B.csv"});
        QCOMPARE(access(window).recent_filepaths(), QStringList({"/x/a.csv", "/x/b.csv", "/x/B.csv"}));
        QVERIFY(config.written.empty());
    }

    void emptyListShowsNone()
    {
        MainWindow window;
        window.setRecentFiles({});
        QCOMPARE(menuTexts(access(window).recent_files_menu()), QStringList({QStringLiteral("(none)")}));

        int questions = 0;
        // Counts the message boxes; the null result means that no button was picked.
        MsgBox::setAnswerer([&questions](MsgBox&) -> QAbstractButton* {
            ++questions;
            return nullptr;
        });
        int const tables = access(window).current_pane_view()->getNumTables();
        // The placeholder is a menu entry like the others and can be triggered. Its text must not
        // be taken for a file name, which would show up as a message, a new table or a list entry.
        access(window).recent_files_menu()->actions().first()->trigger();
        QCOMPARE(questions, 0);
        QCOMPARE(access(window).current_pane_view()->getNumTables(), tables);
        QVERIFY(access(window).recent_filepaths().isEmpty());
    }

    void bumpingMovesTheListButNotTheMenu()
    {
        MainWindow window;
        ConfigRecorder config(window);
        const QStringList paths = numberedPaths(40);
        window.setRecentFiles(paths);

        // Beyond the shown entries: the list changes, the menu keeps its order.
        window.bumpUpFileInRecentFilepaths(paths[29]);
        QCOMPARE(access(window).recent_filepaths().first(), paths[29]);
        QCOMPARE(access(window).recent_filepaths().size(), 40);
        // List and menu now differ on purpose: the list starts with file30.csv, the menu still
        // with file1.csv.
        QCOMPARE(menuTexts(access(window).recent_files_menu()), paths.first(25));

        // A shown entry moves to the top of the menu too.
        window.bumpUpFileInRecentFilepaths(paths[2]);
        // The list now begins file3, file30, file1, file2, while the menu begins file3, file1,
        // file2. The menu moved its own entry and was not rebuilt from the list, or file30 would
        // be second.
        QCOMPARE(access(window).recent_filepaths().mid(0, 2), QStringList({paths[2], paths[29]}));
        const QStringList menu = menuTexts(access(window).recent_files_menu());
        QCOMPARE(menu.size(), 25);
        QCOMPARE(menu.first(), paths[2]);
        QCOMPARE(menu.mid(1, 2), QStringList({paths[0], paths[1]}));
        QVERIFY(config.written.empty());

        // An unlisted path is added: menu rebuilt, configuration written.
        const QString a = root + QStringLiteral("/a.csv");
        window.bumpUpFileInRecentFilepaths(a);
        QCOMPARE(access(window).recent_filepaths().first(), a);
        QCOMPARE(menuTexts(access(window).recent_files_menu()).first(), a);
        QCOMPARE(config.written.size(), 1u);

        // A null path is neither added nor moved: the 40 paths and a.csv still make 41.
        window.bumpUpFileInRecentFilepaths(QString());
        QCOMPARE(access(window).recent_filepaths().size(), 41);
    }

    void rebuiltMenuStaysEmptyUntilTheListChanges()
    {
        MainWindow window;
        const QStringList paths = numberedPaths(3);
        window.setRecentFiles(paths);
        // Leaves the recent files menu without entries although the list still holds three paths.
        // The menu is fetched again after this call, not kept from before it.
        window.setupMenus();
        QVERIFY(access(window).recent_files_menu()->actions().isEmpty());
        // Bumping a listed path only reorders what the menu already holds, so an empty menu stays
        // empty. Adding a path rebuilds it, which gives 3 + 1 = 4 entries.
        window.bumpUpFileInRecentFilepaths(paths[1]);
        QVERIFY(access(window).recent_files_menu()->actions().isEmpty());

        window.addFilepathToRecentFilepaths(root + QStringLiteral("/b.csv"));
        QCOMPARE(access(window).recent_files_menu()->actions().size(), 4);
    }

    void missingRecentFileIsReportedAndRemoved()
    {
        // A name holding markup is reported as written.
        const QString gone = root + QStringLiteral("/<b>deleted.csv");
        QVERIFY(touch(gone));
        MainWindow window;
        ConfigRecorder config(window);
        window.setRecentFiles({gone, root + QStringLiteral("/a.csv")});
        // Deleted only after the menu was built, so its first entry points to a file that has
        // vanished since.
        QVERIFY(QFile::remove(gone));

        QStringList texts;
        int buttons = 0;
        // QVERIFY leaves its function with a plain return and cannot be used in a lambda that has
        // to return a button. Findings are collected in the captured variables and compared after
        // the trigger.
        MsgBox::setAnswerer([&](MsgBox& box) -> QAbstractButton* {
            texts.append(box.text());
            if (box.textFormat() != Qt::PlainText)
                texts.append(QStringLiteral("(not plain text)"));
            buttons = int(box.buttons().size());
            return box.button(QMessageBox::Ok);
        });
        int const tables = access(window).current_pane_view()->getNumTables();
        access(window).recent_files_menu()->actions().first()->trigger();
        // A box in another text format would have added a second entry to the texts, so this one
        // comparison covers both wording and format.
        QCOMPARE(texts, QStringList({QStringLiteral("This file no longer exists:\n") + gone}));
        QCOMPARE(buttons, 1);
        QCOMPARE(access(window).recent_filepaths(), QStringList({root + QStringLiteral("/a.csv")}));
        QCOMPARE(menuTexts(access(window).recent_files_menu()), access(window).recent_filepaths());
        QCOMPARE(config.written.size(), 1u);
        QCOMPARE(access(window).current_pane_view()->getNumTables(), tables);

        // A blank path is no file to report.
        window.handleMissingRecentFile(QStringLiteral(" "));
        QCOMPARE(texts.size(), 1);
    }

    void openingAndActivatingKeepTheListCurrent()
    {
        MainWindow window;
        const QString a = root + QStringLiteral("/a.csv");
        const QString b = root + QStringLiteral("/b.csv");
        QVERIFY(window.openFiles({a}));
        QVERIFY(window.openFiles({b}));
        // The file opened last comes first. Activating the table of a.csv below then puts that
        // path back on top without opening it again.
        QCOMPARE(access(window).recent_filepaths(), QStringList({b, a}));
        window.setActiveTable(window.getTableView(a));
        QCOMPARE(access(window).recent_filepaths(), QStringList({a, b}));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(TestRecent)
#include "tst_recent.moc"
