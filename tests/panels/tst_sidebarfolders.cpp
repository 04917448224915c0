/*
 * Drives a real SideBar through Qt Test against folders made on disk, and checks the tree, the
 * stored records and the emitted signals. Each test makes its own subfolder in one shared
 * temporary folder, opens it with openFolder and reads the result back from the tree or the record
 * list. The limit warning never waits for a user: an answerer set before each test notes the
 * question in a shared LimitAnswer and presses the button named there. Changes on disk reach the
 * tree in three ways: by waiting for the watcher, by calling onFolderChanged, or by a refresh.
 */
#include <memory>
#include <vector>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

#include "../view/viewtestutil.h"
#include "appdata.h"
#include "commands.h"
#include "extensiondata.h"
#include "msgbox.h"
#include "sidebar.h"
#include "tableview.h"
#include "testutil.h"

namespace SideBarFoldersTest {

// Reads one level only, in display order; a nested folder needs a call of its own, as the scan
// test does for Beta.
QStringList childTexts(QTreeWidgetItem* item)
{
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

// The match is exact and case-sensitive, and the first hit wins. A missing name gives nullptr,
// which the tests also use as the sign that a file is not listed yet.
QTreeWidgetItem* childNamed(QTreeWidgetItem* item, QString const& text)
{
    for (int i = 0; i < item->childCount(); ++i) {
        if (item->child(i)->text(0) == text)
            return item->child(i);
    }
    return nullptr;
}

// Wraps plain extension names in the type setFilenameFilters takes. Both further arguments are a
// comma for each entry, so entries differ by name alone.
std::vector<ExtensionData> extensions(QStringList const& names)
{
    std::vector<ExtensionData> list;
    for (QString const& name : names)
        list.emplace_back(name, QStringLiteral(","), QStringLiteral(","));
    return list;
}

// Numbers are padded to five digits, so 9999 files run from f00000.csv to f09998.csv and sort by
// name as by number. Each QFile closes at the end of its round, so a large count does not pile up
// open handles. The first file that cannot be created ends the loop with false, and those made
// before it stay.
bool makeEmptyFiles(QString const& folder, int count, QString const& prefix = QStringLiteral("f"))
{
    for (int i = 0; i < count; ++i) {
        QFile file(QDir(folder).filePath(QStringLiteral("%1%2.csv").arg(prefix).arg(i, 5, 10, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

// What the limit warning was asked, and what it answers.
struct LimitAnswer {
    // Compared with the button's full text, mnemonic ampersand included. The default refuses, so a
    // test that wants a large folder opened has to say so.
    QString button = QStringLiteral("Do&n't Open");
    // Counts the questions over one whole test; a test with two openings therefore expects 1 and
    // then 2.
    int asked = 0;
    QString text;
    bool had_escape_button = false;
    QString default_button;
};

} // namespace SideBarFoldersTest

using SideBarFoldersTest::childNamed;
using SideBarFoldersTest::childTexts;
using SideBarFoldersTest::extensions;
using SideBarFoldersTest::LimitAnswer;
using SideBarFoldersTest::makeEmptyFiles;

// The Folders tree: the scan, opening and closing, the limit warning,
// rebuilding after changes on disk and the list of all files. Folders are
// real folders in temporary folders.
class TestSideBarFolders : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before all tests and cleanupTestCase once after them; init and
    // cleanup surround every test function, and every data row of those with a _data partner.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void scanOrderAndHiddenEntries();
    void filters_data();
    void filters();
    void filtersDoNotRebuild();
    void openingIsRefused_data();
    void openingIsRefused();
    void closing();
    void limitWarning();
    void consentHoldsForRebuilds();
    void symbolicLinkCycleEnds();
    void fileAddedOnDiskRebuildsInPlace();
    void burstOfChangesCostsFewRebuilds();
    void deletingTheLastFolderAnnouncesZero();
    void refreshSurvivesAVanishedFolder();
    void refreshCommandPicksTheRightRoot();
    void rebuildKeepsThePosition();
    void clickOnFileOpensIt();
    void allFilesList();

private:
    // Gives an empty folder at a path relative to the temporary folder, or an empty string on
    // failure.
    QString makeFolder(QString const& relative);

    // Lives as long as the test object, so folders of earlier tests are still there; tests keep
    // apart by using different relative paths.
    QTemporaryDir dir;
    // Filled once and handed to each new SideBar. Declared before bar, so it is destroyed after
    // it.
    Commands commands;
    // Built anew for each test and data row, so no open folder or filter carries over.
    std::unique_ptr<SideBar> bar;
    LimitAnswer limit;
    // Owns the tables whose plain pointers are handed to the side bar, so they must outlive its
    // use of them.
    std::vector<std::unique_ptr<TableView>> views;
};

void TestSideBarFolders::initTestCase()
{
    // If this fails, Qt Test runs none of the test functions.
    QVERIFY(dir.isValid());
    commands.populate(nullptr);
}

void TestSideBarFolders::cleanupTestCase()
{
    // Drops the answerer, whose lambda holds this, before the test object goes away.
    MsgBox::setAnswerer({});
    commands.clear();
}

void TestSideBarFolders::init()
{
    // Resets the answer as well as the counters; a test that chose "&Open" would otherwise let the
    // next one open large folders.
    limit = LimitAnswer();
    // Copies what the tests need out of the box while it exists, since they look at it only after
    // openFolder has returned.
    MsgBox::setAnswerer([this](MsgBox& box) -> QAbstractButton* {
        ++limit.asked;
        limit.text = box.text();
        limit.had_escape_button = box.escapeButton() != nullptr;
        limit.default_button = box.defaultButton() ? box.defaultButton()->text() : QString();
        // The returned button counts as the one pressed, so the label in limit decides whether the
        // folder opens.
        return box.buttonWithText(limit.button);
    });
    bar = std::make_unique<SideBar>(commands);
    // Tests start with csv files only; those about filters replace this.
    bar->setFilenameFilters(extensions({QStringLiteral("csv")}));
}

void TestSideBarFolders::cleanup()
{
    // The side bar goes first, while the tables it was given are still alive.
    bar.reset();
    views.clear();
}

// Clears leftovers first, so the second data row of a test starts as empty as the first. mkpath
// also creates missing parents, which lets callers pass paths such as "close/a".
QString TestSideBarFolders::makeFolder(QString const& relative)
{
    QString const path = dir.filePath(relative);
    QDir(path).removeRecursively();
    return QDir().mkpath(path) ? path : QString();
}

void TestSideBarFolders::scanOrderAndHiddenEntries()
{
    QString const root = makeFolder(QStringLiteral("order"));
    QVERIFY(!root.isEmpty());
    QDir d(root);
    // The mixed case tells a case-blind sort from a plain one: by character code "Beta" would come
    // before "alpha". The .git folder must not appear at all.
    for (QString const sub : {"Beta", "alpha", "Beta/inner", ".git"})
        QVERIFY(d.mkpath(sub));
    // Two of these must stay out because they are hidden or lie in a hidden folder, and c.txt
    // because of the filter; A.CSV must pass the lower-case csv filter.
    for (QString const file : {"b.csv", "A.CSV", "c.txt", ".hidden.csv", "Beta/x.csv", ".git/y.csv"})
        QVERIFY(TestUtil::writeFile(d.filePath(file), ""));

    std::vector<FolderFileInfo> records;
    QVERIFY(bar->populateFolderFileInfoVector(records, {root}, bar->getFilenameFilters(), {QStringLiteral("*")}, true));
    QStringList names;
    QList<int> parents;
    for (FolderFileInfo const& record : records) {
        // A folder's record carries its name in folder_name, a file's in file_name, so the flag
        // picks the field.
        names << (record.is_file ? record.file_name : record.folder_name);
        parents << record.index;
    }
    // Subfolders before files, each sorted without regard to case; the
    // last-listed subfolder (Beta) is walked first.
    QCOMPARE(names, (QStringList {"order", "alpha", "Beta", "A.CSV", "b.csv", "inner", "x.csv"}));
    // An index is the position of the parent's record in the same list, -1 for the root. Beta is
    // record 2, so inner and x.csv carry 2; the four entries directly in "order" carry 0.
    QCOMPARE(parents, (QList<int> {-1, 0, 0, 0, 0, 2, 2}));
    QCOMPARE(records[0].folder_path, root);
    QVERIFY(!records[0].is_file);
    QCOMPARE(records[4].file_path, d.filePath(QStringLiteral("b.csv")));
    // For a file, the folder fields describe the folder that holds it.
    QCOMPARE(records[4].folder_path, root);
    QCOMPARE(records[4].folder_name, QStringLiteral("order"));
    QCOMPARE(records[4].base_name, QStringLiteral("b"));
    QCOMPARE(records[4].extension, QStringLiteral("csv"));

    // Attached before opening, so it catches the one announcement; its argument is the number of
    // open folders.
    QSignalSpy opened(bar.get(), &SideBar::numOpenFoldersChangedSignal);
    QVERIFY(bar->openFolder(root, -1, FolderFileInfo()));
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.at(0).at(0).toInt(), 1);
    QTreeWidgetItem* top = bar->foldersTree()->topLevelItem(0);
    QCOMPARE(top->text(0), QStringLiteral("order"));
    QVERIFY(top->isExpanded());
    // The tree keeps the order of the records.
    QCOMPARE(childTexts(top), (QStringList {"alpha", "Beta", "A.CSV", "b.csv"}));
    // An empty subfolder is shown, with its indicator, collapsed.
    QTreeWidgetItem* alpha = childNamed(top, QStringLiteral("alpha"));
    QCOMPARE(alpha->childCount(), 0);
    QCOMPARE(alpha->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    QVERIFY(!alpha->isExpanded());
    QCOMPARE(childNamed(top, QStringLiteral("b.csv"))->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    QCOMPARE(childTexts(childNamed(top, QStringLiteral("Beta"))), (QStringList {"inner", "x.csv"}));
    QCOMPARE(bar->getRootFolderpaths(), QStringList {root});
    QCOMPARE(limit.asked, 0);
}

// Each row gives the extensions to set and the files that must be listed, in tree order.
void TestSideBarFolders::filters_data()
{
    QTest::addColumn<QStringList>("extensions");
    QTest::addColumn<QStringList>("files");
    // Matching ignores case, so B.CSV belongs to csv.
    QTest::newRow("csv") << QStringList {"csv"} << QStringList {"a.csv", "B.CSV"};
    // One "(none)" lifts the restriction even with csv beside it; c.txt and the file without an
    // extension are then listed too.
    QTest::newRow("(none) lists every file")
        << QStringList {"csv", "(none)"} << QStringList {"a.csv", "B.CSV", "c.txt", "noext"};
    QTest::newRow("empty extension lists every file")
        << QStringList {"tsv", ""} << QStringList {"a.csv", "B.CSV", "c.txt", "noext"};
    QTest::newRow("no filters list every file") << QStringList {} << QStringList {"a.csv", "B.CSV", "c.txt", "noext"};
    // Only the lower-case spelling is special. In capitals it is taken as an ordinary extension,
    // which none of the files has.
    QTest::newRow("(NONE) is an extension") << QStringList {"(NONE)"} << QStringList {};
    // A repeated extension must not list the file twice.
    QTest::newRow("duplicates") << QStringList {"txt", "txt"} << QStringList {"c.txt"};
}

void TestSideBarFolders::filters()
{
    QFETCH(QStringList, extensions);
    QFETCH(QStringList, files);
    QString const root = makeFolder(QStringLiteral("filters"));
    for (QString const file : {"a.csv", "B.CSV", "c.txt", "noext"})
        QVERIFY(TestUtil::writeFile(QDir(root).filePath(file), ""));
    // The fetched local variable hides the helper of the same name, hence the leading colons.
    bar->setFilenameFilters(::extensions(extensions));
    // One filter is kept for each extension, repeats included: "txt" twice gives 2, an empty list
    // gives 0.
    QCOMPARE(bar->getFilenameFilters().size(), extensions.size());
    QVERIFY(bar->openFolder(root, -1, FolderFileInfo()));
    QCOMPARE(childTexts(bar->foldersTree()->topLevelItem(0)), files);
}

// Setting filters changes only what the next scan will use; the tree stays until something
// rebuilds it.
void TestSideBarFolders::filtersDoNotRebuild()
{
    QString const root = makeFolder(QStringLiteral("norebuild"));
    QVERIFY(TestUtil::writeFile(QDir(root).filePath(QStringLiteral("t.txt")), ""));
    QVERIFY(bar->openFolder(root, -1, FolderFileInfo()));
    QCOMPARE(bar->foldersTree()->topLevelItem(0)->childCount(), 0);
    bar->setFilenameFilters(extensions({QStringLiteral("txt")}));
    // The new filter is stored at once, as a wildcard pattern.
    QCOMPARE(bar->getFilenameFilters(), QStringList {QStringLiteral("*.txt")});
    QCOMPARE(bar->foldersTree()->topLevelItem(0)->childCount(), 0);
    // The refresh scans again with the new filter, and only now does t.txt appear.
    bar->refresh();
    QCOMPARE(childTexts(bar->foldersTree()->topLevelItem(0)), QStringList {QStringLiteral("t.txt")});
}

// The suffixes are appended to a folder that is already open. The first two spell that same folder
// differently; the others name something that cannot be opened as a folder.
void TestSideBarFolders::openingIsRefused_data()
{
    QTest::addColumn<QString>("second");
    QTest::newRow("trailing slash") << QStringLiteral("/");
    QTest::newRow("dot segment") << QStringLiteral("/./");
    QTest::newRow("missing folder") << QStringLiteral("/missing");
    QTest::newRow("a file") << QStringLiteral("/file.csv");
}

void TestSideBarFolders::openingIsRefused()
{
    QFETCH(QString, second);
    QString const root = makeFolder(QStringLiteral("refused"));
    QVERIFY(TestUtil::writeFile(QDir(root).filePath(QStringLiteral("file.csv")), ""));
    QVERIFY(bar->openFolder(root, -1, FolderFileInfo()));
    QSignalSpy announced(bar.get(), &SideBar::numOpenFoldersChangedSignal);
    QVERIFY(!bar->openFolder(root + second, -1, FolderFileInfo()));
    // An empty path is refused in the same way.
    QVERIFY(!bar->openFolder(QString(), -1, FolderFileInfo()));
    QCOMPARE(bar->getRootFolderpaths(), QStringList {root});
    QCOMPARE(bar->foldersTree()->topLevelItemCount(), 1);
    // A refused opening announces nothing, so listeners never hear of a change that did not
    // happen.
    QCOMPARE(announced.count(), 0);
}

void TestSideBarFolders::closing()
{
    QString const a = makeFolder(QStringLiteral("close/a"));
    QString const b = makeFolder(QStringLiteral("close/b"));
    QVERIFY(TestUtil::writeFile(QDir(a).filePath(QStringLiteral("x.csv")), ""));
    QVERIFY(bar->openFolder(a, -1, FolderFileInfo()));
    QVERIFY(bar->openFolder(b, -1, FolderFileInfo()));
    // Made from the path alone, not taken from the scan; itemOfRecord must still find the item for
    // it.
    FolderFileInfo const x = Utilities::getFolderFileInfoFromPath(QDir(a).filePath(QStringLiteral("x.csv")));
    QVERIFY(bar->itemOfRecord(x));

    QSignalSpy announced(bar.get(), &SideBar::numOpenFoldersChangedSignal);
    // A path that is not open is ignored without a signal.
    bar->closeFolder(QStringLiteral("/not/open"));
    bar->closeFolder(b);
    // Closing b while a stays open is silent too; this test sees an announcement only when no
    // folder is left.
    QCOMPARE(announced.count(), 0);
    QCOMPARE(bar->getRootFolderpaths(), QStringList {a});

    // Called without a path, it closes the remaining folder and announces 0.
    bar->closeFolder();
    QCOMPARE(announced.count(), 1);
    QCOMPARE(announced.at(0).at(0).toInt(), 0);
    QCOMPARE(bar->foldersTree()->topLevelItemCount(), 0);
    // The record must go with the tree item, or a lookup would return an item that no longer
    // exists.
    QCOMPARE(bar->itemOfRecord(x), nullptr);
    // Nothing open: the count is announced all the same.
    bar->closeFolder();
    QCOMPARE(announced.count(), 2);
    QCOMPARE(announced.at(1).at(0).toInt(), 0);
}

// 10,000 records (the folder counted) open without a question; the
// 10,001st asks, once, naming the folder as written.
void TestSideBarFolders::limitWarning()
{
    QString const other = makeFolder(QStringLiteral("limit/other"));
    // The name holds HTML characters, so the check of the question's text below also proves the
    // escaping.
    QString const root = makeFolder(QStringLiteral("limit/big <b>&"));
    // 9999 files and the folder itself make exactly 10,000 records, the most that open without a
    // question.
    QVERIFY(makeEmptyFiles(root, 9999));
    // A second folder stays open throughout, to show that refusing the big one leaves the others
    // alone. It also puts the big folder at index 1.
    QVERIFY(bar->openFolder(other, -1, FolderFileInfo()));

    QVERIFY(bar->openFolder(root, -1, FolderFileInfo()));
    QCOMPARE(limit.asked, 0);
    QCOMPARE(bar->foldersTree()->topLevelItem(1)->childCount(), 9999);
    bar->closeFolder(root);

    // Now 10,000 files and the folder make 10,001 records, one over the limit.
    QVERIFY(TestUtil::writeFile(QDir(root).filePath(QStringLiteral("one-more.csv")), ""));
    QSignalSpy announced(bar.get(), &SideBar::numOpenFoldersChangedSignal);
    QVERIFY(!bar->openFolder(root, -1, FolderFileInfo()));
    QCOMPARE(limit.asked, 1);
    QVERIFY(limit.text.contains(QStringLiteral("<strong>%1</strong>").arg(root.toHtmlEscaped())));
    QVERIFY(limit.text.startsWith(QStringLiteral("The following folder:<br><br>")));
    QVERIFY(limit.text.endsWith(QStringLiteral("Would you like to open it anyway?")));
    // The warning has no escape button, so Escape is not bound to either answer.
    QVERIFY(!limit.had_escape_button);
    QCOMPARE(limit.default_button, QStringLiteral("&Open"));
    // "Don't Open" leaves the side bar as it was.
    QCOMPARE(bar->getRootFolderpaths(), QStringList {other});
    QCOMPARE(bar->foldersTree()->topLevelItemCount(), 1);
    QCOMPARE(announced.count(), 0);
    // The refused scan must leave no records behind, not just no tree item.
    QVERIFY(!bar->itemOfRecord(Utilities::getFolderFileInfoFromPath(QDir(root).filePath("one-more.csv"))));

    // "Open" builds the whole tree without asking again.
    limit.button = QStringLiteral("&Open");
    QVERIFY(bar->openFolder(root, -1, FolderFileInfo()));
    // The earlier refusal is not remembered: this opening asks once more, which makes 2 in all.
    QCOMPARE(limit.asked, 2);
    QCOMPARE(bar->foldersTree()->topLevelItem(1)->childCount(), 10000);
    QCOMPARE(announced.count(), 1);
}

// A folder the user agreed to open is rebuilt after changes inside it
// without asking again.
void TestSideBarFolders::consentHoldsForRebuilds()
{
    QString const root = makeFolder(QStringLiteral("consent"));
    // With the folder counted this is 10,001 records, so the first opening has to ask.
    QVERIFY(makeEmptyFiles(root, 10000));
    limit.button = QStringLiteral("&Open");
    QVERIFY(bar->openFolder(root, -1, FolderFileInfo()));
    QCOMPARE(limit.asked, 1);

    // From here a question would be answered with a refusal, so asking by mistake would also cost
    // the folder its place in the tree.
    limit.button = QStringLiteral("Do&n't Open");
    QVERIFY(TestUtil::writeFile(QDir(root).filePath(QStringLiteral("zz-new.csv")), ""));
    // Called directly instead of waiting for the watcher, so the rebuilt tree can be checked on
    // the next lines.
    bar->onFolderChanged(root);
    QCOMPARE(limit.asked, 1);
    QCOMPARE(bar->getRootFolderpaths(), QStringList {root});
    QCOMPARE(bar->foldersTree()->topLevelItem(0)->childCount(), 10001);

    // Closed by the user, the consent is gone: opening asks again.
    bar->closeFolder(root);
    // The answer is still the refusing one, so the second question ends in false.
    QVERIFY(!bar->openFolder(root, -1, FolderFileInfo()));
    QCOMPARE(limit.asked, 2);
}

void TestSideBarFolders::symbolicLinkCycleEnds()
{
    QString const root = makeFolder(QStringLiteral("cycle"));
    QVERIFY(QDir(root).mkpath(QStringLiteral("sub")));
    QVERIFY(TestUtil::writeFile(QDir(root).filePath(QStringLiteral("sub/a.csv")), ""));
    // Makes sub/back a link to the root, so following it leads back to sub without end.
    QVERIFY(QFile::link(root, QDir(root).filePath(QStringLiteral("sub/back"))));

    QVERIFY(bar->openFolder(root, -1, FolderFileInfo()));
    // The scan stays far below the limit, so it ends by itself and not through the warning.
    QCOMPARE(limit.asked, 0);
    QTreeWidgetItem* sub = childNamed(bar->foldersTree()->topLevelItem(0), QStringLiteral("sub"));
    QVERIFY(sub);
    // The link is listed as a folder but not entered a second time.
    QCOMPARE(childTexts(sub), (QStringList {"back", "a.csv"}));
    QCOMPARE(childNamed(sub, QStringLiteral("back"))->childCount(), 0);

    std::vector<FolderFileInfo> all;
    bar->getFolderFileInfoVectorAllFiles(all);
    // The four records are the root, sub, back and a.csv.
    QCOMPARE(all.size(), std::size_t(4));
}

void TestSideBarFolders::fileAddedOnDiskRebuildsInPlace()
{
    QString const root = makeFolder(QStringLiteral("watch"));
    QDir d(root);
    QVERIFY(d.mkpath(QStringLiteral("open/deeper")));
    QVERIFY(d.mkpath(QStringLiteral("closed")));
    QVERIFY(TestUtil::writeFile(d.filePath(QStringLiteral("open/deeper/pick.csv")), ""));
    QVERIFY(TestUtil::writeFile(d.filePath(QStringLiteral("closed/c.csv")), ""));
    FolderFileInfo const pick =
        Utilities::getFolderFileInfoFromPath(d.filePath(QStringLiteral("open/deeper/pick.csv")));
    // The record passed as the third argument names the file that becomes the current item.
    QVERIFY(bar->openFolder(root, -1, pick));
    QTreeWidgetItem* picked = bar->itemOfRecord(pick);
    QVERIFY(picked);
    QCOMPARE(bar->foldersTree()->currentItem(), picked);
    QTreeWidgetItem* top = bar->foldersTree()->topLevelItem(0);
    // Expanded by hand after opening, while "closed" stays shut, so the rebuild has both states to
    // restore.
    childNamed(top, QStringLiteral("open"))->setExpanded(true);
    childNamed(childNamed(top, QStringLiteral("open")), QStringLiteral("deeper"))->setExpanded(true);

    QVERIFY(TestUtil::writeFile(d.filePath(QStringLiteral("added.csv")), ""));
    // Waits up to five seconds for the watcher. The top item is fetched anew on each try because a
    // rebuild may replace it.
    QTRY_VERIFY_WITH_TIMEOUT(childNamed(bar->foldersTree()->topLevelItem(0), QStringLiteral("added.csv")), 5000);
    // Item pointers taken before the rebuild may be dead, so all of them are looked up again.
    top = bar->foldersTree()->topLevelItem(0);
    QTreeWidgetItem* open = childNamed(top, QStringLiteral("open"));
    QVERIFY(top->isExpanded());
    QVERIFY(open->isExpanded());
    QVERIFY(childNamed(open, QStringLiteral("deeper"))->isExpanded());
    QVERIFY(!childNamed(top, QStringLiteral("closed"))->isExpanded());
    QTreeWidgetItem* current = bar->foldersTree()->currentItem();
    QVERIFY(current);
    // The current item may be a new object; the file path shows that it still stands for the same
    // file.
    QCOMPARE(bar->recordOfItem(current).file_path, pick.file_path);
    QCOMPARE(bar->getRootFolderpaths(), QStringList {root});
}

void TestSideBarFolders::burstOfChangesCostsFewRebuilds()
{
    QString const root = makeFolder(QStringLiteral("burst"));
    QVERIFY(bar->openFolder(root, -1, FolderFileInfo()));
    QSignalSpy rebuilt(bar.get(), &SideBar::numOpenFoldersChangedSignal);
    QVERIFY(makeEmptyFiles(root, 1000));
    QTRY_COMPARE_WITH_TIMEOUT(bar->foldersTree()->topLevelItem(0)->childCount(), 1000, 10000);
    // Gives a rebuild that is still pending time to run, so it is counted too.
    QTest::qWait(400);
    // Each rebuild reopens the folder and announces the count once.
    QVERIFY2(rebuilt.count() <= 5, qPrintable(QString::number(rebuilt.count())));
}

void TestSideBarFolders::deletingTheLastFolderAnnouncesZero()
{
    QString const root = makeFolder(QStringLiteral("vanish"));
    QVERIFY(TestUtil::writeFile(QDir(root).filePath(QStringLiteral("v.csv")), ""));
    QVERIFY(bar->openFolder(root, -1, FolderFileInfo()));
    QSignalSpy announced(bar.get(), &SideBar::numOpenFoldersChangedSignal);
    // The removal is complete before the event loop runs again, so a change notice handled later
    // finds the folder already gone.
    QVERIFY(QDir(root).removeRecursively());
    QTRY_VERIFY_WITH_TIMEOUT(!announced.isEmpty(), 5000);
    QCOMPARE(announced.last().at(0).toInt(), 0);
    QVERIFY(bar->getRootFolderpaths().isEmpty());
    QCOMPARE(bar->foldersTree()->topLevelItemCount(), 0);
}

void TestSideBarFolders::refreshSurvivesAVanishedFolder()
{
    QStringList roots;
    for (QString const name : {"three/one", "three/two", "three/three"}) {
        roots << makeFolder(name);
        QVERIFY(bar->openFolder(roots.back(), -1, FolderFileInfo()));
    }
    // The first of three goes, which shifts the others. A refresh that lost its place would skip a
    // folder and miss new2.csv or new3.csv.
    QVERIFY(QDir(roots[0]).removeRecursively());
    QVERIFY(TestUtil::writeFile(QDir(roots[1]).filePath(QStringLiteral("new2.csv")), ""));
    QVERIFY(TestUtil::writeFile(QDir(roots[2]).filePath(QStringLiteral("new3.csv")), ""));
    // No events are processed after the files are written, so what follows is the work of this
    // call and not of the watcher.
    bar->refresh();
    QCOMPARE(bar->getRootFolderpaths(), (QStringList {roots[1], roots[2]}));
    QCOMPARE(childTexts(bar->foldersTree()->topLevelItem(0)), QStringList {QStringLiteral("new2.csv")});
    QCOMPARE(childTexts(bar->foldersTree()->topLevelItem(1)), QStringList {QStringLiteral("new3.csv")});
}

// With /x/a and /x/ab open in that order, "Refresh" inside /x/ab rebuilds
// /x/ab, not /x/a whose path is a mere text prefix.
void TestSideBarFolders::refreshCommandPicksTheRightRoot()
{
    QString const a = makeFolder(QStringLiteral("prefix/a"));
    QString const ab = makeFolder(QStringLiteral("prefix/ab"));
    QVERIFY(QDir(ab).mkpath(QStringLiteral("sub")));
    QVERIFY(QDir(a).mkpath(QStringLiteral("sub")));
    QVERIFY(bar->openFolder(a, -1, FolderFileInfo()));
    QVERIFY(bar->openFolder(ab, -1, FolderFileInfo()));
    // The items need a real layout: the menu is asked for at a position computed from
    // visualItemRect.
    bar->show();
    QVERIFY(QTest::qWaitForWindowExposed(bar.get()));
    bar->resizeTreesNow();
    QTreeWidget* tree = bar->foldersTree();

    struct Case {
        QTreeWidgetItem* item;
        QString rebuilt;
    };
    // Round 0 clicks sub in ab, round 1 the root ab itself, round 2 sub in a. The target is looked
    // up in each round because rebuilding may replace the items.
    for (int round = 0; round < 3; ++round) {
        QTreeWidgetItem* target = round == 0 ? childNamed(tree->topLevelItem(1), QStringLiteral("sub"))
            : round == 1                     ? tree->topLevelItem(1)
                                             : childNamed(tree->topLevelItem(0), QStringLiteral("sub"));
        QString const expected = round < 2 ? ab : a;
        // The returned entries are not needed; the call makes the clicked item the target of
        // "Refresh".
        bar->contextMenuEntries(tree->viewport(), tree->visualItemRect(target).center());
        QString const marker = QStringLiteral("m%1.csv").arg(round);
        // Both roots get the marker, so the one that shows it straight after the command is the
        // one rebuilt.
        QVERIFY(TestUtil::writeFile(QDir(a).filePath(marker), ""));
        QVERIFY(TestUtil::writeFile(QDir(ab).filePath(marker), ""));
        bar->actionWithText(QStringLiteral("Refresh"))->trigger();
        // Folder a is at index 0 and ab at 1, so 1 - rebuilt_index is the root that must be
        // unchanged.
        int const rebuilt_index = expected == a ? 0 : 1;
        QVERIFY2(childNamed(tree->topLevelItem(rebuilt_index), marker), qPrintable(expected));
        QVERIFY(!childNamed(tree->topLevelItem(1 - rebuilt_index), marker));
        // Let the watcher's rebuilds catch up before the next round.
        QTRY_VERIFY_WITH_TIMEOUT(childNamed(tree->topLevelItem(1 - rebuilt_index), marker), 5000);
    }
}

void TestSideBarFolders::rebuildKeepsThePosition()
{
    QStringList roots;
    for (QString const name : {"pos/p1", "pos/p2", "pos/p3"}) {
        roots << makeFolder(name);
        QVERIFY(bar->openFolder(roots.back(), -1, FolderFileInfo()));
    }
    // The middle folder is used because a rebuild that appended, or put it first, would change the
    // order.
    bar->onFolderChanged(roots[1]);
    QCOMPARE(bar->getRootFolderpaths(), roots);
    QCOMPARE(bar->foldersTree()->topLevelItem(1)->text(0), QStringLiteral("p2"));
    // Opening at a position puts the folder there.
    QString const p0 = makeFolder(QStringLiteral("pos/p0"));
    // Position 0 inserts before the others, where the -1 used elsewhere appends.
    QVERIFY(bar->openFolder(p0, 0, FolderFileInfo()));
    QCOMPARE(bar->getRootFolderpaths().first(), p0);
    QCOMPARE(bar->foldersTree()->topLevelItem(0)->text(0), QStringLiteral("p0"));
}

void TestSideBarFolders::clickOnFileOpensIt()
{
    QString const root = makeFolder(QStringLiteral("click"));
    QVERIFY(QDir(root).mkpath(QStringLiteral("sub")));
    QVERIFY(TestUtil::writeFile(QDir(root).filePath(QStringLiteral("c.csv")), ""));
    QVERIFY(bar->openFolder(root, -1, FolderFileInfo()));
    bar->show();
    QVERIFY(QTest::qWaitForWindowExposed(bar.get()));
    bar->resizeTreesNow();
    QTreeWidget* tree = bar->foldersTree();
    QSignalSpy open(bar.get(), &SideBar::openNewFileSignal);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree->visualItemRect(childNamed(tree->topLevelItem(0), QStringLiteral("sub"))).center());
    // A click on a folder must not ask for a file to be opened.
    QCOMPARE(open.count(), 0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree->visualItemRect(childNamed(tree->topLevelItem(0), QStringLiteral("c.csv"))).center());
    QCOMPARE(open.count(), 1);
    QCOMPARE(open.at(0).at(0).toString(), QDir(root).filePath(QStringLiteral("c.csv")));
}

// The list of all files: the folders' records, then each open table whose
// file they do not list, once; a table inside an open folder is not listed
// twice, and /x/a2/t.csv is no file of /x/a.
void TestSideBarFolders::allFilesList()
{
    QString const a = makeFolder(QStringLiteral("all/a"));
    QString const a2 = makeFolder(QStringLiteral("all/a2"));
    QString const inside = QDir(a).filePath(QStringLiteral("in.csv"));
    QString const outside = QDir(a2).filePath(QStringLiteral("t.csv"));
    QVERIFY(TestUtil::writeFile(inside, "x\n"));
    QVERIFY(TestUtil::writeFile(outside, "x\n"));
    QVERIFY(bar->openFolder(a, -1, FolderFileInfo()));
    // Three tables: one whose file the folder scan lists, one in a sibling whose path merely
    // starts the same, and one without a file.
    for (QString const& path : {inside, outside, QString()}) {
        auto view = ViewTestUtil::makeView(3, 3);
        if (!path.isEmpty())
            view->loadCSV(path, false);
        bar->addTable(view.get());
        // Moves the ownership only; the table keeps its address, so the pointer given to the side
        // bar stays valid.
        views.push_back(std::move(view));
    }

    // Starts with one record in the list to show that the call appends and does not clear.
    std::vector<FolderFileInfo> all {FolderFileInfo()};
    all.front().file_name = QStringLiteral("kept");
    bar->getFolderFileInfoVectorAllFiles(all);
    QCOMPARE(all.front().file_name, QStringLiteral("kept"));
    // Skips the record that was there before, so only appended files are counted.
    auto const countPath = [&](QString const& path) {
        return std::count_if(all.begin() + 1, all.end(),
                             [&](FolderFileInfo const& r) { return r.is_file && r.file_path == path; });
    };
    QCOMPARE(countPath(inside), 1);
    QCOMPARE(countPath(outside), 1);
    // The untitled table: the default record.
    QCOMPARE(countPath(QString()), 1);
    auto const untitled = std::find_if(all.begin() + 1, all.end(),
                                       [](FolderFileInfo const& r) { return r.file_path.isEmpty() && r.is_file; });
    QCOMPARE(untitled->index, -1);
    QVERIFY(untitled->folder_path.isEmpty());
    // The root folder's record is in the list too.
    QCOMPARE(all[1].folder_path, a);
    QVERIFY(!all[1].is_file);
    // The five are "kept", the folder a, in.csv, t.csv and the untitled table.
    QCOMPARE(all.size(), std::size_t(5));
}

// Supplies main with an application object, which the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestSideBarFolders)
#include "tst_sidebarfolders.moc"
