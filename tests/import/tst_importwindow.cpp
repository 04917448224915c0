// The import window: sources and their tabs, save names and folders, the
// table parameters, closing tabs, drops and the import run with the real
// conversions.

#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QTextDocumentFragment>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRubberBand>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

#include "addresslimit.h"
#include "clipboardoffer.h"
#include "codeeditor.h"
#include "filedialoghelper.h"
#include "fileformats.h"
#include "importtestutil.h"
#include "memoryguard.h"
#include "peakresident.h"
#include "progressdialog.h"
#include "readcountingmime.h"
#include "testutil.h"
#include "togglebutton.h"
#include "togglebuttonbase.h"
#include "userinputhold.h"
#include "waitbeginhook.h"
#include "waitprogress.h"

using ImportTestUtil::BoxRecorder;
using ImportTestUtil::tabTitles;

namespace ImportWindowTest {

// Finds a control by its object name. The callers use the result without a check, so the name must
// match one that the window sets.
QComboBox* combo(ImportWindow& window, char const* name)
{
    return window.findChild<QComboBox*>(QLatin1String(name));
}

// The object name belongs to the outer ToggleButton; the checked state is read and set on the
// switch inside it.
ToggleButtonBase* toggle(ImportWindow& window, char const* name)
{
    return window.findChild<ToggleButton*>(QLatin1String(name))->toggle_switch;
}

QLineEdit* folderEdit(ImportWindow& window)
{
    return window.findChild<QLineEdit*>(QStringLiteral("saveFolderEdit"));
}

// Reads a text as rich text and returns what a user would see. A path that was escaped properly
// comes back as typed, while one that was not loses its tags.
QString plainText(QString const& rich)
{
    return QTextDocumentFragment::fromHtml(rich).toPlainText();
}

// Delivers one middle-button event straight to the target, which allows a press and a release at
// different places. After a release no button is held, so the set of held buttons is empty for
// that event.
void sendMouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::KeyboardModifiers modifiers)
{
    QMouseEvent event(type, QPointF(pos), target->mapToGlobal(QPointF(pos)), Qt::MiddleButton,
                      type == QEvent::MouseButtonPress ? Qt::MiddleButton : Qt::NoButton, modifiers);
    QApplication::sendEvent(target, &event);
}

} // namespace ImportWindowTest

using namespace ImportWindowTest;

// Each test builds a window over one shared folder, feeds it files, clipboard texts or drops, and
// then reads the state back through its tabs, fields and signals. Imports run the real
// conversions, so results are also checked as files on disk. Message boxes, file dialogs and the
// memory figures are replaced through static hooks that act on the whole process, so the order is
// fixed: init empties the folder, the test sets its hooks, and cleanup takes them out again.
class TestImportWindow : public QObject {
    Q_OBJECT

private:
    // One folder for the whole class. Tests reuse names such as a.json, and init keeps them from
    // seeing each other's files.
    QTemporaryDir dir;
    QString path(QString const& name) const { return dir.filePath(name); }
    // Returns the full path, so that a test can write a file and open it in one expression.
    QString write(QString const& name, QByteArray const& bytes) const
    {
        QString const file = path(name);
        TestUtil::writeFile(file, bytes);
        return file;
    }
    // Without an argument the window starts in the shared folder, which makes that the custom save
    // folder as well.
    std::unique_ptr<ImportWindow> makeWindow(QString const& start = QString())
    {
        auto window = std::make_unique<ImportWindow>(Settings(), start.isEmpty() ? dir.path() : start,
                                                     std::vector<ExtensionData>());
        // The unique_ptr owns the window. If closing deleted it too, it would be destroyed twice,
        // and tests could not look at it after an import.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->resize(850, 600);
        window->propagateSettings(Settings());
        return window;
    }

private slots:
    // Runs before every test and every row of a table. An output left from an earlier row would
    // bring up the overwrite question in the next one.
    void init()
    {
        QVERIFY(dir.isValid());
        for (QString const& name : QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot))
            QFile::remove(dir.filePath(name));
    }
    // Also runs after a failed check, which leaves the test function early. Several hooks are
    // lambdas holding references to that function's locals, so they must not outlive it. The value
    // -1 ends an override and brings the real figure back.
    void cleanup()
    {
        MemoryGuard::setAvailableBytesForTesting(-1);
        ClipboardOffer::setTextBytesForTesting(-1);
        MsgBox::setAnswerer({});
        FileDialogHelper::setAnswerer({});
        ImportWindow::setConversionObserver({});
    }

    void localFilesMakeTabs()
    {
        auto window = makeWindow();
        QString const json = write(QStringLiteral("data.backup.json"), "[{\"a\": 1}]");
        QString const xml = write(QStringLiteral("REPORT.XML"), "<r><a>1</a></r>");
        QString const other = write(QStringLiteral("notes"), "plain words");
        QString const odd = write(QStringLiteral("<b>x.json"), "{}");
        // Six paths go in and four tabs come out: the missing file and the folder are passed over
        // without stopping the rest, while the file of unknown type still gets a tab.
        window->openFiles({json, xml, other, path(QStringLiteral("missing.json")), dir.path(), odd});

        QCOMPARE(tabTitles(*window), (QStringList {"data.backup.json", "REPORT.XML", "notes", "<b>x.json"}));
        QStringList const types = {"JSON", "XML", "Not JSON or XML. Cannot import.", "JSON"};
        QStringList const sources = {json, xml, other, odd};
        for (int i = 0; i < 4; ++i) {
            FileImportWidget* tab = window->tabAt(i);
            QCOMPARE(tab->findChild<QLabel*>(QStringLiteral("typeLabel"))->text(), types[i]);
            QCOMPARE(tab->findChild<QLabel*>(QStringLiteral("sourceLabel"))->text(), sources[i] + " (Local File)");
            QCOMPARE(tab->getFile().source, sources[i]);
            // Tooltips are shown as rich text, so the path is compared after its markup has been
            // resolved; "<b>x.json" would otherwise lose its first three characters.
            QCOMPARE(plainText(window->tabWidget()->tabToolTip(i)), sources[i]);
        }
        QCOMPARE(window->tabAt(2)->preview()->toPlainText(), QStringLiteral("plain words"));
        // The tab opened last becomes the current one.
        QCOMPARE(window->tabWidget()->currentIndex(), 3);
        QVERIFY(window->dropHint()->isHidden());

        // The same path text selects its tab without reading the file again.
        TestUtil::writeFile(json, "{\"changed\": true}");
        window->openFile(json);
        QCOMPARE(window->tabWidget()->count(), 4);
        QCOMPARE(window->tabWidget()->currentIndex(), 0);
        QCOMPARE(window->wholeText(window->tabAt(0)), QStringLiteral("[{\"a\": 1}]"));
    }

    void sourceTextsAreDecoded()
    {
        auto window = makeWindow();
        // A byte-order mark is dropped; line ends read as LF.
        QString const bom = write(QStringLiteral("bom"), "\xEF\xBB\xBF<a>\r\n\xC3\xA9</a>");
        window->openFile(bom);
        FileImportWidget* tab = window->tabAt(0);
        // The file has no suffix, so XML can only have been found in the text, and only once the
        // mark in front of it was gone.
        QCOMPARE(tab->getFile().file_type, FileType::XML);
        QCOMPARE(window->wholeText(tab), QStringLiteral("<a>\n\u00e9</a>"));

        // Text from the clipboard is already decoded, so here the mark is a character and not
        // three bytes; it must still go before the type is detected.
        QGuiApplication::clipboard()->setText(QStringLiteral("\uFEFF{\"k\": 1}"));
        window->openByClipboardContents();
        QCOMPARE(window->tabAt(1)->getFile().file_type, FileType::JSON);
        QCOMPARE(window->wholeText(window->tabAt(1)), QStringLiteral("{\"k\": 1}"));
    }

    void clipboardTabsKeepTheirOwnTexts()
    {
        auto window = makeWindow();
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("[1]"));
        window->openByClipboardContents();
        clipboard->setText(QStringLiteral("<x/>"));
        window->openByClipboardContents();
        // Two clipboard sources are never taken for the same one, unlike a file opened twice by
        // the same path.
        QCOMPARE(tabTitles(*window), (QStringList {"Clipboard", "Clipboard"}));
        QCOMPARE(window->tabWidget()->tabToolTip(0), QString());
        QCOMPARE(window->tabAt(0)->findChild<QLabel*>(QStringLiteral("sourceLabel"))->text(),
                 QStringLiteral("Clipboard"));
        QCOMPARE(window->wholeText(window->tabAt(0)), QStringLiteral("[1]"));
        QCOMPARE(window->wholeText(window->tabAt(1)), QStringLiteral("<x/>"));
        QCOMPARE(window->storedTextCount(), 2);

        // A closed tab's text leaves the store.
        window->tabWidget()->setCurrentIndex(0);
        // Calls the slot by name. Caller and window share a thread, so the call is direct and the
        // tab is gone when it returns.
        QMetaObject::invokeMethod(window.get(), "onCloseCurrentTab");
        QCOMPARE(window->storedTextCount(), 1);
        // The second tab has moved to index 0 and must still find its own text, so texts cannot be
        // looked up by position.
        QCOMPARE(window->wholeText(window->tabAt(0)), QStringLiteral("<x/>"));
    }

    void longSourcesAreCutForThePreview_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("truncated");
        QTest::newRow("exactly the preview") << 512000 << false;
        // One character over the limit is enough. The page then holds 512,000 characters, while
        // the window keeps all 512,001 for the conversion.
        QTest::newRow("one more") << 512001 << true;
    }
    void longSourcesAreCutForThePreview()
    {
        QFETCH(int, length);
        QFETCH(bool, truncated);
        auto window = makeWindow();
        QString const file = write(QStringLiteral("long.json"), QByteArray(length, 'x'));
        window->openFile(file);
        FileImportWidget* tab = window->tabAt(0);
        QCOMPARE(tab->isTruncated(), truncated);
        // The page's copy has the same size in both rows, so isTruncated is what tells a cut text
        // from one that just fits.
        QCOMPARE(tab->getFile().contents.size(), qsizetype(512000));
        QCOMPARE(window->wholeText(tab).size(), qsizetype(length));
        QString const shown = tab->preview()->toPlainText();
        QCOMPARE(shown.endsWith(QStringLiteral("\n(truncated)")), truncated);
        // The cut row shows the 512,000 characters and the note of twelve, 512,012 in all.
        QCOMPARE(shown.size(), qsizetype(512000 + (truncated ? 12 : 0)));
    }

    void dropsOpenLocalFiles()
    {
        auto window = makeWindow();
        // The highlight can only report itself visible while the window is shown.
        window->show();
        QString const a = write(QStringLiteral("a.json"), "[1]");
        QString const b = write(QStringLiteral("b.xml"), "<b/>");

        QMimeData web;
        web.setUrls({QUrl(QStringLiteral("https://example.org/x.json"))});
        // With nothing but a web address the drag is refused as it enters, and no highlight
        // appears.
        QDragEnterEvent refused(QPoint(100, 300), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &refused);
        QVERIFY(!refused.isAccepted());
        QVERIFY(window->dropHighlight()->isHidden());

        QMimeData data;
        // One local file is enough for the drag to be accepted. The address between the two files
        // is then left out when the drop is opened.
        data.setUrls(
            {QUrl::fromLocalFile(a), QUrl(QStringLiteral("https://example.org/x.json")), QUrl::fromLocalFile(b)});
        QDragEnterEvent enter(QPoint(100, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        QVERIFY(enter.isAccepted());
        QVERIFY(window->dropHighlight()->isVisible());

        QDropEvent drop(QPointF(100, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &drop);
        QCOMPARE(tabTitles(*window), (QStringList {"a.json", "b.xml"}));
        QVERIFY(window->dropHighlight()->isHidden());

        // A second drag that leaves without dropping: the highlight has to go on this way out as
        // well.
        QDragEnterEvent again(QPoint(100, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &again);
        QDragLeaveEvent leave;
        QApplication::sendEvent(window.get(), &leave);
        QVERIFY(window->dropHighlight()->isHidden());
    }

    void saveNames()
    {
        auto window = makeWindow();
        QString const json = write(QStringLiteral("data.backup.json"), "[1]");
        window->openFile(json);
        // The name is cut at its first dot, so "data.backup.json" gives "data" and not
        // "data.backup".
        QCOMPARE(window->tabAt(0)->getSaveFilepath(), path(QStringLiteral("data.csv")));
        QCOMPARE(window->tabAt(0)->fileNameEdit()->selectedText(), QStringLiteral("data"));

        window->createTab(QStringLiteral("[1]"), SourceType::URL, QStringLiteral("file:///tmp/x.json"), false);
        // The result reads as if "://" gave one underscore and each later slash or dot one more:
        // file, _, _, tmp, _, x, _, json. The tab itself keeps the address as it was.
        QCOMPARE(QFileInfo(window->tabAt(1)->getSaveFilepath()).fileName(), QStringLiteral("file__tmp_x_json.csv"));
        QCOMPARE(window->tabWidget()->tabText(1), QStringLiteral("file:///tmp/x.json"));

        // A long URL is cut on a character boundary to fit a file name.
        QString const url = QStringLiteral("https://example.org/") + QString(300, QChar(0x00e9));
        window->createTab(QStringLiteral("[1]"), SourceType::URL, url, false);
        QString const name = window->tabAt(2)->fileNameEdit()->text();
        QVERIFY(name.endsWith(QStringLiteral(".csv")));
        QVERIFY(name.toUtf8().size() <= 255);
        // The start "https_example_org_" takes 18 bytes and ".csv" 4, which leaves 233 of the 255.
        // That is room for 116 two-byte characters, so the name has 18 + 232 + 4 = 254 bytes. The
        // lower bound shows that no more is cut than needed.
        QVERIFY(name.toUtf8().size() >= 254);
        QVERIFY(name.startsWith(QStringLiteral("https_example_org_\u00e9")));

        // An extension change renames every tab; an unknown one changes nothing.
        QComboBox* extension = combo(*window, "extensionCombo");
        // A known extension also brings its own delimiter, which the check on the delimiter list
        // below relies on.
        extension->setCurrentText(QStringLiteral("tsv"));
        QCOMPARE(window->tabAt(0)->fileNameEdit()->text(), QStringLiteral("data.tsv"));
        QCOMPARE(window->tabAt(1)->fileNameEdit()->text(), QStringLiteral("file__tmp_x_json.tsv"));
        QCOMPARE(combo(*window, "delimiterCombo")->currentText(), QStringLiteral("tab"));
        extension->setCurrentText(QStringLiteral("txt"));
        QCOMPARE(window->tabAt(0)->fileNameEdit()->text(), QStringLiteral("data.tsv"));
        QCOMPARE(combo(*window, "delimiterCombo")->currentText(), QStringLiteral("tab"));
        // The typed extension is in force for the options even though the existing names and the
        // delimiter did not follow it.
        QCOMPARE(window->getExtensionData().extension, QStringLiteral("txt"));
        // ... but a tab made afterwards takes the typed extension.
        window->createTab(QStringLiteral("[1]"), SourceType::CLIPBOARD, QString(), false);
        QCOMPARE(window->tabAt(3)->fileNameEdit()->text(), QStringLiteral("clipboard contents.txt"));

        // An absolute typed name wins over the folder.
        window->tabAt(0)->fileNameEdit()->setText(QStringLiteral("/elsewhere/out.csv"));
        QCOMPARE(window->tabAt(0)->getSaveFilepath(), QStringLiteral("/elsewhere/out.csv"));
    }

    void saveFolders()
    {
        // A second folder, so that saving beside the source can be told from saving in the
        // window's own folder.
        QTemporaryDir other;
        QString const local = other.filePath(QStringLiteral("local.json"));
        TestUtil::writeFile(local, "[1]");
        auto window = makeWindow();
        QLineEdit* field = folderEdit(*window);
        ToggleButtonBase* originating = toggle(*window, "originatingToggle");
        QVERIFY(originating->isChecked());
        // While local files are saved beside their sources the field only displays a folder; it
        // can be edited once the switch is off.
        QVERIFY(!field->isEnabled());
        QCOMPARE(field->text(), dir.path());

        // A local tab saves beside its file, and the field shows that folder.
        window->openFile(local);
        QCOMPARE(window->tabAt(0)->getSaveFilepath(), other.filePath(QStringLiteral("local.csv")));
        // The field follows the current tab. It shows a folder here that nobody chose, so its text
        // must not be taken for the custom folder.
        QCOMPARE(field->text(), other.path());

        // A clipboard tab made now takes the folder the field shows ...
        window->createTab(QStringLiteral("[2]"), SourceType::CLIPBOARD, QString(), false);
        QCOMPARE(window->tabAt(1)->getSaveFilepath(), other.filePath(QStringLiteral("clipboard contents.csv")));
        // With a clipboard tab current the field goes back to the custom folder, although this
        // tab's save path still has the other one.
        QCOMPARE(field->text(), dir.path());

        // ... until the next save-folder change gives it the custom folder;
        // the local tab's folder never became the custom one.
        originating->setChecked(false);
        QVERIFY(field->isEnabled());
        QCOMPARE(field->text(), dir.path());
        QCOMPARE(window->tabAt(1)->getSaveFilepath(), path(QStringLiteral("clipboard contents.csv")));
        // With the switch off local tabs move too: all tabs now save in the custom folder.
        QCOMPARE(window->tabAt(0)->getSaveFilepath(), path(QStringLiteral("local.csv")));
        window->tabWidget()->setCurrentIndex(0);
        QCOMPARE(field->text(), dir.path());

        // Browse: a cancelled dialog keeps the folder, a chosen one replaces it.
        QStringList answer;
        FileDialogHelper::Request asked;
        // The answer is captured by reference, so changing it below changes what the next dialog
        // returns. While it is empty the dialog counts as cancelled.
        FileDialogHelper::setAnswerer([&](FileDialogHelper::Request const& request) {
            asked = request;
            return answer;
        });
        window->findChild<QPushButton*>(QStringLiteral("browseButton"))->click();
        QCOMPARE(asked.kind, FileDialogHelper::Kind::EXISTING_DIRECTORY);
        QCOMPARE(asked.caption, QStringLiteral("Save to Folder"));
        QCOMPARE(field->text(), dir.path());
        answer = {other.path()};
        window->findChild<QPushButton*>(QStringLiteral("browseButton"))->click();
        QCOMPARE(field->text(), other.path());
        // The new folder reaches tabs that exist already, not only those made later.
        QCOMPARE(window->tabAt(1)->getSaveFilepath(), other.filePath(QStringLiteral("clipboard contents.csv")));

        // Back on: the local tab's folder shows, the custom folder is kept.
        originating->setChecked(true);
        QCOMPARE(field->text(), other.path());
        QCOMPARE(window->tabAt(0)->getSaveFilepath(), other.filePath(QStringLiteral("local.csv")));
    }

    // A start folder that does not exist is replaced when the window is built, so both the save
    // field and the open dialog begin in the home folder.
    void missingStartFolderIsHome()
    {
        auto window = makeWindow(path(QStringLiteral("no such folder")));
        QCOMPARE(folderEdit(*window)->text(), QDir::homePath());
        QStringList asked;
        FileDialogHelper::setAnswerer([&](FileDialogHelper::Request const& request) {
            // The filter chosen beforehand comes through a pointer in the request. Returning an
            // empty list afterwards cancels the dialog, so nothing is opened.
            asked << request.dir << request.caption << request.filter << *request.selected_filter;
            return QStringList();
        });
        window->openLocalFilesQuery();
        QCOMPARE(asked,
                 (QStringList {QDir::homePath(), "Select one or more files to open.",
                               "JSON files (*.json);;XML files (*.xml);;Any files(*)", "Any files(*)"}));
    }

    // The extension has to match a list entry exactly, including its case; for all others the
    // window falls back to csv.
    void defaultOptions_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("selected");
        QTest::newRow("known") << "psv"
                               << "psv";
        QTest::newRow("unknown") << "xyz"
                                 << "csv";
        QTest::newRow("other case") << "TSV"
                                    << "csv";
        QTest::newRow("empty") << ""
                               << "csv";
    }
    void defaultOptions()
    {
        QFETCH(QString, extension);
        QFETCH(QString, selected);
        std::vector<ExtensionData> extensions = {ExtensionData("txt", "(auto)", "(auto)")};
        ImportWindow window(Settings(), dir.path(), extensions);
        QCOMPARE(combo(window, "extensionCombo")->itemText(0), QStringLiteral("txt"));
        // The one extension passed in comes first, followed by five that the window adds itself.
        QCOMPARE(combo(window, "extensionCombo")->count(), 6);
        // "(auto)" in the list becomes the extension's own delimiter.
        combo(window, "extensionCombo")->setCurrentText(QStringLiteral("txt"));
        QCOMPARE(window.getExtensionData().delimiter, Utilities::getDefaultDelimiterFromExtension("txt"));

        ExtensionData options(extension, ";", ";");
        options.line_ending = LineEndingType::WINDOWS;
        // The three flags are, in order, saving beside the source, opening the files after the
        // import and preserving the structure, as the last three checks confirm.
        window.setDefaultOptions(options, false, false, true);
        QCOMPARE(combo(window, "extensionCombo")->currentText(), selected);
        // The given values win over the extension's own.
        ExtensionData const data = window.getExtensionData();
        // Choosing an extension sets its delimiter, so the given one has to be applied after that
        // choice or the semicolon would be overwritten.
        QCOMPARE(data.delimiter, QStringLiteral(";"));
        QCOMPARE(data.save_delimiter, QStringLiteral(";"));
        QCOMPARE(data.line_ending, LineEndingType::WINDOWS);
        QVERIFY(!window.getSaveLocalToOriginating());
        QVERIFY(!window.getOpenFilesAfterImporting());
        QVERIFY(window.getPreserveStructure());
    }

    // Goes through the ways to close a tab in turn. The tabs hold "[0]" to "[3]", so the preview
    // at an index tells which of them are left.
    void closingTabs()
    {
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        for (int i = 0; i < 4; ++i)
            window->createTab(QStringLiteral("[%1]").arg(i), SourceType::CLIPBOARD, QString(), false);
        QTabBar* bar = window->tabWidget()->tabBar();
        // Gives the point in the tab widget's coordinates, because the single events below are
        // sent to that widget and not to the bar.
        auto centre = [&](int index) { return bar->mapTo(window->tabWidget(), bar->tabRect(index).center()); };
        auto previewOf = [&](int index) { return window->tabAt(index)->preview()->toPlainText(); };

        // Press on one tab and release on another, or with Ctrl: nothing.
        sendMouse(window->tabWidget(), QEvent::MouseButtonPress, centre(0), Qt::NoModifier);
        sendMouse(window->tabWidget(), QEvent::MouseButtonRelease, centre(1), Qt::NoModifier);
        sendMouse(window->tabWidget(), QEvent::MouseButtonPress, centre(1), Qt::ControlModifier);
        sendMouse(window->tabWidget(), QEvent::MouseButtonRelease, centre(1), Qt::ControlModifier);
        // A close needs a press and a release on the same tab without a modifier key. Neither pair
        // above meets that, so all four tabs remain.
        QCOMPARE(window->tabWidget()->count(), 4);

        // A middle click on the bar closes the tab under it.
        QTest::mouseClick(bar, Qt::MiddleButton, Qt::NoModifier, bar->tabRect(1).center());
        QCOMPARE(window->tabWidget()->count(), 3);
        // Tab "[1]" is gone and "[2]" has moved up to its index.
        QCOMPARE(previewOf(1), QStringLiteral("[2]"));

        // The close button.
        qobject_cast<QAbstractButton*>(bar->tabButton(2, QTabBar::RightSide))->click();
        QCOMPARE(window->tabWidget()->count(), 2);
        // Index 2 was "[3]" by now, so "[0]" and "[2]" remain.
        QCOMPARE(previewOf(1), QStringLiteral("[2]"));
        QVERIFY(qobject_cast<CloseTabButton*>(bar->tabButton(0, QTabBar::RightSide)));

        // ctrl+w closes the current tab.
        window->tabWidget()->setCurrentIndex(0);
        QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(window->tabWidget()->count(), 1);
        QCOMPARE(previewOf(0), QStringLiteral("[2]"));
        QVERIFY(window->dropHint()->isHidden());
        QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(window->tabWidget()->count(), 0);
        // The hint is back as soon as the last tab is closed, and the store of texts is empty with
        // it.
        QVERIFY(window->dropHint()->isVisible());
        QCOMPARE(window->storedTextCount(), 0);

        // The Cancel button is 25 px high.
        QRect const expected(QPoint(20, 200), QPoint(window->width() - 21, window->height() - 25 - 41));
        QCOMPARE(window->dropHint()->geometry(), expected);
        QCOMPARE(window->dropHighlight()->geometry(), expected);
    }

    // ---- The import run ----

    void importConvertsAndSignals()
    {
        auto window = makeWindow();
        window->show();
        QString const json = write(QStringLiteral("people.json"), "[{\"name\": \"Ann\"}, {\"name\": \"Bo\"}]");
        QString const xml = write(QStringLiteral("items.xml"), "<r><i><v>1</v></i><i><v>2</v></i></r>");
        QString const other = write(QStringLiteral("notes.txt"), "just words");
        window->openFiles({json, xml, other});
        QString const jsonOut = path(QStringLiteral("people.psv"));
        QString const xmlOut = path(QStringLiteral("items.psv"));

        // Both signal handlers append to this list, so it shows their order as well as how often
        // each ran.
        QStringList order;
        connect(window.get(), &ImportWindow::importWindowClosingSignal, this, [&] {
            order << QStringLiteral("closing");
            // The closing signal has to come before the first output is written, so whoever
            // listens can act while the old files are still untouched.
            QVERIFY(!QFileInfo::exists(jsonOut));
        });
        combo(*window, "extensionCombo")->setCurrentText(QStringLiteral("psv"));
        // Set after the extension, and therefore on top of whatever choosing the extension
        // changed.
        combo(*window, "lineEndingCombo")->setCurrentText(QStringLiteral("Windows (CR LF)"));
        QList<QString> imported;
        ExtensionData used;
        connect(window.get(), &ImportWindow::filesImportedSignal, this,
                [&](QList<QString> paths, ExtensionData options) {
                    order << QStringLiteral("imported");
                    imported = paths;
                    used = options;
                });
        // Collects the message boxes of the run. It has to exist before the import starts, because
        // the run raises one for notes.txt.
        BoxRecorder boxes;
        // The slot is called directly and returns when the whole run is over, so everything below
        // can be checked without waiting.
        QMetaObject::invokeMethod(window.get(), "onImportClicked");

        QCOMPARE(order, (QStringList {"closing", "imported"}));
        // In the order of the tabs, and without the source that was not imported.
        QCOMPARE(imported, (QList<QString> {jsonOut, xmlOut}));
        // The files are written with the options the signal carries.
        QCOMPARE(used.extension, QStringLiteral("psv"));
        QCOMPARE(used.save_delimiter, QStringLiteral("|"));
        QCOMPARE(used.line_ending, LineEndingType::WINDOWS);
        // The name is the only column, so the line end chosen in the window follows it directly.
        QVERIFY(TestUtil::readFile(jsonOut).contains("Ann\r\n"));
        QVERIFY(TestUtil::readFile(xmlOut).contains("2"));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("notes.psv"))));
        // The source that is neither JSON nor XML is listed.
        QCOMPARE(boxes.texts,
                 QStringList {"The following sources cannot be imported because they're not JSON or XML:"});
        QVERIFY(boxes.informative.first().contains(other));
        QVERIFY(window->isHidden());
    }

    void overwriteQuestion_data()
    {
        QTest::addColumn<int>("existing");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("imported");
        // The wording depends on the number of files that exist, not on the number about to be
        // imported.
        QString const one = QStringLiteral("The following file already exists. Do you want to overwrite it?");
        QString const several = QStringLiteral("The following files already exist. Do you want to overwrite them?");
        QTest::newRow("one, overwrite") << 1 << "&Overwrite" << one << 2;
        // Keeping a file drops only that tab from the run; the other output did not exist and is
        // still written, hence 1. In the last row both exist, which leaves 0.
        QTest::newRow("one, keep") << 1 << "Do&n't Overwrite" << one << 1;
        QTest::newRow("several, overwrite") << 2 << "&Overwrite" << several << 2;
        QTest::newRow("several, keep") << 2 << "Do&n't Overwrite" << several << 0;
    }
    void overwriteQuestion()
    {
        QFETCH(int, existing);
        QFETCH(QString, answer);
        QFETCH(QString, question);
        QFETCH(int, imported);
        auto window = makeWindow();
        window->show();
        window->openFiles(
            {write(QStringLiteral("a.json"), "[{\"x\": 1}]"), write(QStringLiteral("b.json"), "[{\"x\": 2}]")});
        QStringList const outputs = {path(QStringLiteral("a.csv")), path(QStringLiteral("b.csv"))};
        // Only the first outputs are created. The content "old" shows later whether a file was
        // replaced.
        for (int i = 0; i < existing; ++i)
            TestUtil::writeFile(outputs[i], "old");

        QSignalSpy closing(window.get(), &ImportWindow::importWindowClosingSignal);
        QSignalSpy done(window.get(), &ImportWindow::filesImportedSignal);
        BoxRecorder boxes;
        boxes.answer = answer;
        QMetaObject::invokeMethod(window.get(), "onImportClicked");

        // value(0) gives an empty string when no box came up, so that case fails as a comparison
        // instead of reading past the end of the list.
        QCOMPARE(boxes.texts.value(0), question);
        for (int i = 0; i < existing; ++i)
            QVERIFY(boxes.informative.value(0).contains(outputs[i]));
        if (imported == 0) {
            // Nothing left to do: no signal, the window stays.
            QCOMPARE(closing.count(), 0);
            QCOMPARE(done.count(), 0);
            QVERIFY(window->isVisible());
            QCOMPARE(TestUtil::readFile(outputs[0]), QByteArray("old"));
            return;
        }
        QCOMPARE(closing.count(), 1);
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.first().first().value<QList<QString>>().size(), imported);
        // Told by the start of the button text: "Do&n't Overwrite" begins with "Do", "&Overwrite"
        // does not.
        bool const kept = answer.startsWith(QStringLiteral("Do"));
        QCOMPARE(TestUtil::readFile(outputs[0]) == "old", kept);
    }

    void failedConversionsAreReported()
    {
        auto window = makeWindow();
        window->show();
        QString const good = write(QStringLiteral("good.json"), "[{\"a\": 1}]");
        // Two commas in a row make the document invalid, though its first object is sound. The tag
        // in the name tests the report as well.
        QString const bad = write(QStringLiteral("<b>bad.json"), "[{\"a\": 1},, ]");
        window->openFiles({good, bad});
        QSignalSpy done(window.get(), &ImportWindow::filesImportedSignal);
        BoxRecorder boxes;
        QMetaObject::invokeMethod(window.get(), "onImportClicked");
        QCOMPARE(done.count(), 1);
        // One failure does not stop the run: the good file is imported and the signal names it
        // alone.
        QCOMPARE(done.first().first().value<QList<QString>>(), QList<QString> {path(QStringLiteral("good.csv"))});
        QCOMPARE(boxes.texts, QStringList {"The following sources could not be imported:"});
        // The path shows as written, with the reason.
        QString const listed = plainText(boxes.informative.first());
        QVERIFY2(listed.contains(bad + ": The JSON document has a syntax error"), qPrintable(listed));
        // A failed conversion must not leave a file with part of the table behind.
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("<b>bad.csv"))));
    }

    void onlyUnimportableSourcesKeepTheWindow()
    {
        auto window = makeWindow();
        window->show();
        // A number is neither an array nor an object, so the tab's type is NONE.
        window->createTab(QStringLiteral("42"), SourceType::CLIPBOARD, QString(), false);
        QSignalSpy closing(window.get(), &ImportWindow::importWindowClosingSignal);
        QSignalSpy done(window.get(), &ImportWindow::filesImportedSignal);
        BoxRecorder boxes;
        QMetaObject::invokeMethod(window.get(), "onImportClicked");
        QCOMPARE(boxes.texts,
                 QStringList {"The following sources cannot be imported because they're not JSON or XML:"});
        // With nothing to import the closing signal must not come, since the window stays open.
        QCOMPARE(closing.count(), 0);
        QCOMPARE(done.count(), 0);
        QVERIFY(window->isVisible());
        // No existence test for it either: its would-be path exists.
        TestUtil::writeFile(path(QStringLiteral("clipboard contents.csv")), "x");
        QMetaObject::invokeMethod(window.get(), "onImportClicked");
        // The second run adds one box, the same as before. An overwrite question would have shown
        // up as a box of its own.
        QCOMPARE(boxes.texts.size(), 2);
        QCOMPARE(boxes.texts.last(), boxes.texts.first());
    }

    void sharedSavePathsAreRefused()
    {
        auto window = makeWindow();
        window->show();
        // Both names lose their suffix and become a.csv in the same folder, where the second
        // output would replace the first.
        window->openFiles(
            {write(QStringLiteral("a.json"), "[{\"j\": 1}]"), write(QStringLiteral("a.xml"), "<r><x>1</x></r>")});
        QSignalSpy closing(window.get(), &ImportWindow::importWindowClosingSignal);
        BoxRecorder boxes;
        QMetaObject::invokeMethod(window.get(), "onImportClicked");
        QCOMPARE(boxes.texts,
                 QStringList {"The following save paths are used by more than one tab. Rename the "
                              "files before importing:"});
        QVERIFY(boxes.informative.first().contains(path(QStringLiteral("a.csv"))));
        // Refused before anything has started: no closing signal and no file, not even for the
        // first of the two tabs.
        QCOMPARE(closing.count(), 0);
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("a.csv"))));

        // Renamed, both are written.
        window->tabAt(1)->fileNameEdit()->setText(QStringLiteral("a2.csv"));
        // The refusal leaves the window ready, so the same run can be started again once a name is
        // changed.
        QMetaObject::invokeMethod(window.get(), "onImportClicked");
        QVERIFY(QFileInfo::exists(path(QStringLiteral("a.csv"))));
        QVERIFY(QFileInfo::exists(path(QStringLiteral("a2.csv"))));
    }

    void clipboardTabsImportWhatTheyShow()
    {
        auto window = makeWindow();
        window->show();
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("[{\"first\": 1}]"));
        window->openByClipboardContents();
        clipboard->setText(QStringLiteral("[{\"second\": 2}]"));
        window->openByClipboardContents();
        // Both tabs begin with the same default name and would be refused for sharing a save path.
        window->tabAt(1)->fileNameEdit()->setText(QStringLiteral("second.csv"));
        BoxRecorder boxes;
        QMetaObject::invokeMethod(window.get(), "onImportClicked");
        // By now the clipboard holds only the second text, so the first can come only from what
        // the window stored when the tab was made.
        QVERIFY(TestUtil::readFile(path(QStringLiteral("clipboard contents.csv"))).contains("first"));
        QVERIFY(TestUtil::readFile(path(QStringLiteral("second.csv"))).contains("second"));
    }

    void cancelingTheRun()
    {
        auto window = makeWindow();
        window->show();
        window->openFiles(
            {write(QStringLiteral("a.json"), "[{\"a\": 1}]"), write(QStringLiteral("b.json"), "[{\"b\": 2}]")});
        QStringList seen;
        // Called once for each conversion with its dialog and index, while the run is going on.
        // That makes it the place to look at the state in between and to act as the user.
        ImportWindow::setConversionObserver([&](ProgressDialog& dialog, int index) {
            seen << dialog.labelText();
            // Meanwhile the sources cannot change; the dialog can be used.
            QVERIFY(!window->tabWidget()->isEnabled());
            QVERIFY(!window->acceptDrops());
            QVERIFY(dialog.isEnabled());
            // The click comes at the second tab, when the first has been converted already.
            if (index == 1)
                dialog.findChild<QPushButton*>()->click();
        });
        QSignalSpy done(window.get(), &ImportWindow::filesImportedSignal);
        BoxRecorder boxes;
        QMetaObject::invokeMethod(window.get(), "onImportClicked");
        QCOMPARE(seen.size(), 2);
        QCOMPARE(done.count(), 1);
        // Canceling does not undo what is finished: a.csv stays and is reported, and b.csv is
        // never written.
        QCOMPARE(done.first().first().value<QList<QString>>(), QList<QString> {path(QStringLiteral("a.csv"))});
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("b.csv"))));
        // Stopping is the user's own choice, so it is not reported as a failure.
        QVERIFY(boxes.texts.isEmpty());
        QVERIFY(window->tabWidget()->isEnabled());
    }

    void secondRunDuringTheRunIsRefused()
    {
        auto window = makeWindow();
        window->show();
        window->openFiles(
            {write(QStringLiteral("a.json"), "[{\"a\": 1}]"), write(QStringLiteral("b.json"), "[{\"b\": 2}]")});
        int observed = 0;
        // A second import asked for while the first converts its first tab
        // (by a shortcut, say): it must not run inside the first one's wait.
        ImportWindow::setConversionObserver([&](ProgressDialog&, int index) {
            ++observed;
            // Queued, so the request is delivered when the running import next turns the event
            // loop, just as a key press would be. The count keeps it to a single request.
            if (index == 0 && observed == 1)
                QMetaObject::invokeMethod(window.get(), "onImportClicked", Qt::QueuedConnection);
        });
        QSignalSpy done(window.get(), &ImportWindow::filesImportedSignal);
        BoxRecorder boxes;
        QMetaObject::invokeMethod(window.get(), "onImportClicked");
        QCOMPARE(done.count(), 1);
        // One call for each of the two tabs. A second run, nested or later, would have raised the
        // count.
        QCOMPARE(observed, 2);
        QCOMPARE(done.first().first().value<QList<QString>>(),
                 (QList<QString> {path(QStringLiteral("a.csv")), path(QStringLiteral("b.csv"))}));
        QVERIFY(boxes.texts.isEmpty());
        // Nothing is left to run afterwards either.
        QCoreApplication::processEvents();
        QCOMPARE(done.count(), 1);
        QCOMPARE(observed, 2);
    }

    void outOfMemoryKeepsTheWindow()
    {
        // A source whose table needs more memory than the process may still
        // map: its conversion ends with the memory message and writes
        // nothing, the other source is imported, and the window stays open
        // with the source left to import, ready for another run.
        if (!AddressSpaceLimit::supported())
            QSKIP("The sanitizers cannot run under an address-space limit.");
        // 64 MiB of further address space. The source is chosen to exceed it and the output is
        // compared with it again at the end.
        constexpr std::int64_t headroom = std::int64_t(64) << 20;
        auto window = makeWindow();
        window->show();
        window->openFile(write(QStringLiteral("small.json"), "[{\"a\": 1}]"));
        // The value is one and a half times the headroom, 100,663,296 characters, or 192 MiB as a
        // QString. It is allocated before the limit applies, so only the conversion runs short.
        window->createTab(QStringLiteral("[{\"a\": \"%1\"}]").arg(QString(qsizetype(headroom * 3 / 2), u'k')),
                          SourceType::CLIPBOARD, QString(), false);
        QString const large = path(QStringLiteral("clipboard contents.csv"));
        QSignalSpy done(window.get(), &ImportWindow::filesImportedSignal);
        BoxRecorder boxes;
        // The previews take in and highlight their texts once the window
        // turns: before the limit, which only the import's own steps meet.
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        {
            // The limit belongs to this block. It ends before the checks and the second run, which
            // need memory of their own.
            AddressSpaceLimit limit(headroom);
            QVERIFY(limit.active());
            QMetaObject::invokeMethod(window.get(), "onImportClicked");
        }
        // The signal still comes for the file that was imported, even though the window does not
        // close.
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.first().first().value<QList<QString>>(), QList<QString> {path(QStringLiteral("small.csv"))});
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(plainText(boxes.texts.first()).startsWith(QStringLiteral("Not enough memory to ")),
                 qPrintable(boxes.texts.first()));
        QVERIFY(!QFileInfo::exists(large));
        QVERIFY(window->isVisible());
        QVERIFY(window->tabWidget()->isEnabled());
        // The tab of the imported source is gone, so the next run does not write that file again
        // or ask about overwriting it.
        QCOMPARE(tabTitles(*window), QStringList {QStringLiteral("Clipboard")});

        // With memory to spare the source left is imported.
        QMetaObject::invokeMethod(window.get(), "onImportClicked");
        QCOMPARE(done.count(), 2);
        QCOMPARE(done.last().first().value<QList<QString>>(), QList<QString> {large});
        // The output holds the whole value, about 96 MiB, which shows that it was not cut short.
        QVERIFY(QFileInfo(large).size() > headroom);
        // Still the one message from the first run.
        QCOMPARE(boxes.texts.size(), 1);
    }

    void sourceThatCannotFitIsRefused()
    {
        // A local file is held whole as text, twice its bytes after its bytes
        // were read: one that would not fit in the memory the program can be
        // given is refused with the memory message and makes no tab, rather
        // than the system ending the program in a memory cgroup. With room to
        // spare the same file makes its tab.
        auto window = makeWindow();
        // The file is a little over 100 KiB and the figure set below is 64 KiB, so even its bytes
        // alone would not fit.
        QString const json = write(QStringLiteral("large.json"), "[{\"a\": \"" + QByteArray(100 * 1024, 'v') + "\"}]");
        BoxRecorder boxes;
        MemoryGuard::setAvailableBytesForTesting(64 * 1024);
        window->openFile(json);
        QCOMPARE(window->tabWidget()->count(), 0);
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(plainText(boxes.texts.first()).startsWith(QStringLiteral("Not enough memory to ")),
                 qPrintable(boxes.texts.first()));

        // Ends the override, so the same file is now weighed against the real figure.
        MemoryGuard::setAvailableBytesForTesting(-1);
        window->openFile(json);
        QCOMPARE(tabTitles(*window), QStringList {QStringLiteral("large.json")});
        // No second message: the earlier refusal is not remembered against the file.
        QCOMPARE(boxes.texts.size(), 1);
    }

    void largeFileReadBesideTheWindow()
    {
        // A file of many megabytes is read and decoded beside the window:
        // the event loop turns meanwhile, with the user's input held and the
        // read shown as a wait that can be stopped, and the tab holds the
        // whole text. A stop at the start adds no tab and keeps nothing.
        QByteArray json = "[";
        // Adds records until the text reaches 12 MiB. Each has a character of more than one byte,
        // so decoding is tested along with the reading.
        for (int i = 0; json.size() < (12 << 20); ++i)
            json += (i > 0 ? ",\n" : "") + QByteArray("{\"id\": ") + QByteArray::number(i) + ", \"name\": \"\u00e9"
                + QByteArray::number(i) + "\"}";
        json += "]\n";
        QString const file = write(QStringLiteral("large.json"), json);
        {
            auto window = makeWindow();
            // Runs when the wait begins and stops it at once. ran() then proves that there was a
            // wait, without which an empty window would say nothing about stopping.
            WaitBeginHook stop([] { WaitProgress::stop(); });
            window->openFile(file);
            QVERIFY(stop.ran());
            QCOMPARE(window->tabWidget()->count(), 0);
        }
        auto window = makeWindow();
        bool turned = false;
        bool holding = false;
        bool stoppable = false;
        QString label;
        // Fires only if the event loop turns, so a read that blocked the window's thread to the
        // end would leave every flag false.
        QTimer turn;
        turn.setSingleShot(true);
        QObject::connect(&turn, &QTimer::timeout, [&] {
            turned = true;
            // Sampled inside the timeout, because the hold and the wait are over by the time
            // openFile returns.
            holding = UserInputHold::isHolding();
            stoppable = WaitProgress::isStoppable();
            label = WaitProgress::label();
        });
        // Armed before the call, which does not return until the file is read.
        turn.start(0);
        window->openFile(file);
        QVERIFY(turned);
        QVERIFY(holding);
        QVERIFY(stoppable);
        QCOMPARE(label, QStringLiteral("Reading the file..."));
        QCOMPARE(window->tabWidget()->count(), 1);
        QCOMPARE(window->wholeText(window->tabAt(0)), QString::fromUtf8(json));
    }

    void sourceWeighsItsPage_data()
    {
        QTest::addColumn<bool>("clipboard");
        // The two ways in are weighed separately: a file by its size on disk, and a text that this
        // program put on the clipboard itself.
        QTest::newRow("file") << false;
        QTest::newRow("the program's own clipboard") << true;
    }

    void sourceWeighsItsPage()
    {
        // What a source takes is its text and its page, whose preview is
        // laid out and highlighted: the figure weighed before the text is
        // read covers both, and not far more. Refused with room for a
        // little less than the measured peak, done with room for three
        // times it (the peak of a step measured after others in one process
        // shows less than it takes).
        QFETCH(bool, clipboard);
        QByteArray json = "[";
        // Large enough for the text and its page to outweigh the noise of the measurement, which
        // is checked below.
        for (int i = 0; i < 40'000; ++i)
            json += (i > 0 ? ",\n" : "") + QByteArray("{\"id\": ") + QByteArray::number(i) + ", \"name\": \"p"
                + QByteArray::number(i) + "\", \"city\": \"Lima\"}";
        json += "]\n";
        QString const file = write(QStringLiteral("source.json"), json);
        // Run once to measure and twice more with a limit, so all three runs take exactly the same
        // steps.
        auto open = [&](ImportWindow& window) {
            if (clipboard) {
                QGuiApplication::clipboard()->setText(QString::fromUtf8(json));
                window.openByClipboardContents();
            } else {
                window.openFile(file);
            }
        };
        BoxRecorder boxes;
        std::int64_t grown = 0;
        {
            // The window's first page: the one that sets up the editor.
            auto window = makeWindow();
            // Started after the window is built, so that only the growth caused by the source is
            // counted.
            PeakResident peak;
            if (!peak.active())
                QSKIP("the resident high-water mark cannot be measured here");
            open(*window);
            grown = peak.grownBytes();
            QCOMPARE(window->tabWidget()->count(), 1);
        }
        // At 4 MiB or less the peak would be too small to say anything about the estimate, and
        // both limits below would lose their meaning.
        QVERIFY2(grown > (std::int64_t(4) << 20), qPrintable(QStringLiteral("peak %1 KiB").arg(grown / 1024)));
        // The first room is one byte short of the measured peak with its margin and must be
        // refused; the second has room for three times the peak and must do. The estimate has to
        // lie between the two, so it can be neither too low nor far too high.
        for (std::int64_t const room : {MemoryGuard::withMargin(grown) - 1, MemoryGuard::withMargin(3 * grown)}) {
            bool const fits = room > MemoryGuard::withMargin(grown);
            boxes.texts.clear();
            auto window = makeWindow();
            // Set only after the window exists and removed right after the step, before a check
            // can leave the function.
            MemoryGuard::setAvailableBytesForTesting(room);
            open(*window);
            MemoryGuard::setAvailableBytesForTesting(-1);
            QVERIFY2(window->tabWidget()->count() == (fits ? 1 : 0),
                     qPrintable(QStringLiteral("room for %1 peak %2 KiB: %3 tabs, messages: %4")
                                    .arg(fits ? "three times the" : "less than the")
                                    .arg(grown / 1024)
                                    .arg(window->tabWidget()->count())
                                    .arg(boxes.texts.join(QStringLiteral(" | ")))));
            // A refusal gives exactly one message, and a source that fits gives none.
            QCOMPARE(boxes.texts.size(), fits ? 0 : 1);
        }
        QGuiApplication::clipboard()->clear();
    }

    void clipboardThatCannotFitIsRefused()
    {
        // The clipboard's holder offers more text than its bytes and the
        // text decoded from them could take: the memory message, no tab,
        // and not a byte of the clipboard read. A text that fits makes its
        // tab.
        auto window = makeWindow();
        auto* mime = new ReadCountingMime;
        mime->setData(QStringLiteral("text/plain"), QByteArray("[1]"));
        // The clipboard takes ownership of the object. The pointer stays usable for the count
        // below only until the contents are replaced.
        QGuiApplication::clipboard()->setMimeData(mime);
        BoxRecorder boxes;
        // 400 MiB are offered against 512 MiB of room. The bytes alone would fit; plain text takes
        // two bytes a character once decoded, up to 800 MiB more, and with both counted it does
        // not.
        MemoryGuard::setAvailableBytesForTesting(std::int64_t(512) << 20);
        ClipboardOffer::setTextBytesForTesting(std::int64_t(400) << 20);
        window->openByClipboardContents();
        QCOMPARE(window->tabWidget()->count(), 0);
        // The size has to be judged from the offer alone, because fetching the data to measure it
        // would already use the memory.
        QCOMPARE(mime->reads, 0);
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts.first().startsWith(QStringLiteral("Not enough memory to read the clipboard")),
                 qPrintable(boxes.texts.first()));

        // The true size of "[1]", which fits easily, so the same clipboard now makes its tab.
        ClipboardOffer::setTextBytesForTesting(3);
        window->openByClipboardContents();
        QCOMPARE(tabTitles(*window), QStringList {QStringLiteral("Clipboard")});
        QCOMPARE(window->wholeText(window->tabAt(0)), QStringLiteral("[1]"));
        QCOMPARE(boxes.texts.size(), 1);
        // Also releases the data object, so later tests start with an empty clipboard.
        QGuiApplication::clipboard()->clear();
    }

    void cancelButtonSignalsOnce()
    {
        // Built without makeWindow, which switches off deletion on close, because that deletion is
        // part of this test. No smart pointer may own the window here.
        auto* window = new ImportWindow(Settings(), dir.path(), {});
        window->show();
        // Becomes null when the window is destroyed, so it can be asked afterwards where the raw
        // pointer could not.
        QPointer<ImportWindow> guard(window);
        QSignalSpy closing(window, &ImportWindow::importWindowClosingSignal);
        QSignalSpy done(window, &ImportWindow::filesImportedSignal);
        QPushButton* cancel = nullptr;
        for (QPushButton* button : window->findChildren<QPushButton*>())
            if (button->text() == QLatin1String("Cancel"))
                cancel = button;
        QVERIFY(cancel);
        cancel->click();
        QCOMPARE(closing.count(), 1);
        // Canceling tells the listener that the window is closing but never reports files.
        QCOMPARE(done.count(), 0);
        // The deletion is only posted when the window closes, and no event loop runs here to carry
        // it out, so it is delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());
    }
};

// As the class is declared in a source file, the generated moc code has to be included after it.
QTEST_MAIN(TestImportWindow)
#include "tst_importwindow.moc"
