// The application shell's own windows on their own: the About window, the
// changelog and the tutorial, with their documents from the resources. The
// test runs again on a screen of 120 logical DPI (scaling factor 1.25).
#include <QtTest/QtTest>

#include <QtCore/QRegularExpression>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextBrowser>

#include "aboutwidget.h"
#include "changelogwindow.h"
#include "colors.h"
#include "enumtexts.h"
#include "scaledfont.h"
#include "testutil.h"
#include "tutorialwindow.h"

// Stands in for the desktop: collects the addresses it is asked to open.
class ShellWindowsUrlCatcher : public QObject {
    Q_OBJECT

public:
    // init() empties this before each test function and data row, so a test can compare the whole
    // list and so prove that nothing else was opened.
    QList<QUrl> urls;

    // QDesktopServices finds this method by its name, "open", through the meta-object. It must
    // therefore stay invokable, keep that name and take a single QUrl.
    Q_INVOKABLE void open(QUrl const& url) { urls << url; }
};

namespace ShellWindowsTest {

Settings settingsWithTheme(bool dark)
{
    Settings settings;
    Theme theme;
    if (dark)
        theme.darkTheme();
    else
        theme.lightTheme();
    settings.setTheme(theme);
    return settings;
}

// A resource that is missing or can't be opened gives an empty string, so the callers'
// startsWith() checks fail on it at once.
QString resourceText(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The texts of the document's headings of one level, in order.
QStringList headings(QString const& html, int level)
{
    QStringList found;
    // Both %1 take the level: 2 gives "<h2>(.*?)</h2>". The lazy match stops at the first closing
    // tag, so two headings on one line stay apart. The dot doesn't match a line break and the
    // opening tag must be bare, so a heading with attributes or broken over two lines is not
    // found.
    QRegularExpression const pattern(QStringLiteral("<h%1>(.*?)</h%1>").arg(level));
    for (QRegularExpressionMatch const& match : pattern.globalMatch(html))
        found << match.captured(1);
    return found;
}

// The null test comes first, so a missing button fails the check instead of crashing. Equal
// minimum and maximum sizes mean that no layout can stretch or shrink the button.
bool isFixedButton(QPushButton const* button)
{
    return button && button->isFlat() && button->minimumSize() == QSize(100, 25)
        && button->maximumSize() == QSize(100, 25) && button->font().family() == QStringLiteral("Lucida Sans Unicode")
        && button->font().pointSize() == Utilities::scaledPointSize(9);
}

// Besides the font this checks that the text can't be edited and that the browser opens external
// links itself. The browser must not be null.
bool hasDocumentFont(QTextBrowser const* browser)
{
    return browser->font().family() == QStringLiteral("Lucida Sans Unicode")
        && browser->font().pointSize() == Utilities::scaledPointSize(10) && browser->isReadOnly()
        && browser->openExternalLinks();
}

} // namespace ShellWindowsTest

using namespace ShellWindowsTest;

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data fills
// the table for the test of the same name. The tests share only the catcher: it is registered once
// for the whole run, emptied before each test and unregistered at the end.
class TestShellWindows : public QObject {
    Q_OBJECT

    ShellWindowsUrlCatcher catcher;

private slots:
    void initTestCase()
    {
        // Handlers are registered per scheme, so http and https each need one. Without them a link
        // opened by a test would go to the real desktop.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    }

    void cleanupTestCase()
    {
        // The handlers point at a member of this object, so they are removed before it is
        // destroyed.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }

    void init() { catcher.urls.clear(); }

    void scaledPointSizes_data()
    {
        // The column types must match those in QFETCH exactly, hence the f suffix on the values
        // below.
        QTest::addColumn<float>("points");
        QTest::addColumn<float>("factor");
        QTest::addColumn<int>("expected");
        QTest::newRow("about, 1.0") << 11.0f << 1.0f << 11;
        QTest::newRow("about, 1.5") << 11.0f << 1.5f << 7;
        // The size is the points divided by the factor, with the fraction dropped: 11 / 2.0 is 5.5
        // and gives 5. Rounding to nearest would give 6, so this row tells the two apart.
        QTest::newRow("about, 2.0") << 11.0f << 2.0f << 5;
        QTest::newRow("document, 1.25") << 10.0f << 1.25f << 8;
        QTest::newRow("button, 1.25") << 9.0f << 1.25f << 7;
    }

    void scaledPointSizes()
    {
        QFETCH(float, points);
        QFETCH(float, factor);
        QFETCH(int, expected);
        QCOMPARE(Utilities::scaledPointSize(points, factor), expected);
    }

    // The screen of this run decides the sizes the windows use: 1.0 on the
    // plain offscreen screen, 1.25 on the 120 DPI one.
    void screenScaling()
    {
        // An unset variable reads as an empty string, which counts as the plain screen.
        bool const scaled = qEnvironmentVariable("QT_QPA_PLATFORM").contains(QStringLiteral("120dpi"));
        QCOMPARE(Utilities::getDpiScalingFactor(), scaled ? 1.25f : 1.0f);
        // On the 120 DPI screen 11 / 1.25 is 8.8 and becomes 8, the same size that 10 / 1.25
        // gives; 9 / 1.25 is 7.2 and becomes 7.
        QCOMPARE(Utilities::scaledPointSize(11), scaled ? 8 : 11);
        QCOMPARE(Utilities::scaledPointSize(10), scaled ? 8 : 10);
        QCOMPARE(Utilities::scaledPointSize(9), scaled ? 7 : 9);
    }

    void aboutWindow()
    {
        // The host is never shown. It owns the window created with new and deletes it when the
        // test ends, also when a check fails and returns early.
        QWidget host;
        auto* about = new AboutWidget(settingsWithTheme(false), &host);
        QVERIFY(about->windowFlags().testFlags(Qt::Popup | Qt::FramelessWindowHint));
        QCOMPARE(about->minimumSize(), QSize(700, 420));
        QCOMPARE(about->maximumSize(), QSize(700, 420));
        // The constructor sets only the window's flags and size. The labels exist after
        // setupContents(), so until then textLabel() is null.
        QVERIFY(!about->textLabel());

        about->setupContents();
        QLabel const* text = about->textLabel();
        QVERIFY(text);
        Theme theme;
        theme.lightTheme();
        // The whole text is compared, markup included. The program version and the Qt version are
        // read at run time, so a new release of either doesn't break the test.
        QString const expected = theme.getHtmlStyle()
            + QStringLiteral("<a href=\"https://gridlark.org\">https://gridlark.org</a><br>")
            + QStringLiteral("Version %1<br>").arg(Utilities::programVersion()) + QStringLiteral("<br>")
            + QStringLiteral("Acknowledgements:<br>")
            + QStringLiteral("Qt v%1. Library files are included. <a href=\"https://code.qt.io/cgit/\">Source code "
                             "here</a>.<br>")
                  .arg(QString::fromLatin1(qVersion()))
            + QStringLiteral("<br>");
        QCOMPARE(text->text(), expected);
        QCOMPARE(text->textFormat(), Qt::RichText);
        // With this off the label emits linkActivated instead of opening the address itself, and
        // the last step of this test relies on that signal.
        QVERIFY(!text->openExternalLinks());
        QCOMPARE(text->font().family(), QStringLiteral("Lucida Sans Unicode"));
        QCOMPARE(text->font().pointSize(), Utilities::scaledPointSize(11));
        QVERIFY(!text->font().bold());
        QVERIFY(!text->font().italic());

        // Logo above the text.
        about->show();
        // The layout places the labels when the window is shown, so their geometry means nothing
        // before this point.
        QVERIFY(QTest::qWaitForWindowExposed(about));
        QVERIFY(about->logoLabel()->geometry().bottom() < text->geometry().top());

        // A link goes to the desktop through the window's slot.
        emit about->textLabel()->linkActivated(QStringLiteral("https://code.qt.io/cgit/"));
        // There is no wait after the signal: the slot has to pass the address on directly, and
        // exactly once.
        QCOMPARE(catcher.urls, QList<QUrl> {QUrl(QStringLiteral("https://code.qt.io/cgit/"))});
    }

    void aboutLogo_data()
    {
        QTest::addColumn<QColor>("text_color");
        QTest::addColumn<QString>("variant");
        QTest::newRow("black") << QColor(Qt::black) << QStringLiteral("Black");
        // The numbers in the row names are 11 * red + 16 * green + 5 * blue. Here 1100 + 2400 +
        // 500 = 4000, which is below 4096, so the text counts as dark and gets the black logo.
        QTest::newRow("just dark: 4000") << QColor(100, 150, 100) << QStringLiteral("Black");
        QTest::newRow("just light: 4160") << QColor(100, 160, 100) << QStringLiteral("White");
        QTest::newRow("below the line: 4091") << QColor(0, 251, 15) << QStringLiteral("Black");
        // The limit itself belongs to the light side: 16 * 251 + 5 * 16 = 4096 gives the white
        // logo, while one step less blue gives 4091 and the black one.
        QTest::newRow("on the line: 4096") << QColor(0, 251, 16) << QStringLiteral("White");
        QTest::newRow("white") << QColor(Qt::white) << QStringLiteral("White");
    }

    void aboutLogo()
    {
        QFETCH(QColor, text_color);
        QFETCH(QString, variant);
        QString const path = QStringLiteral(":images/Gridlark Logo- %1.png").arg(variant);
        QCOMPARE(AboutWidget::logoPath(text_color), path);
        // logoPath() is checked only as a string above. Loading the image proves that the resource
        // exists under that name, since a failed load leaves an image of size 0 x 0.
        QImage const logo(path);
        QCOMPARE(logo.size(), QSize(650, 112));
    }

    // The built-in themes pick the logo by their text colour.
    void aboutLogoOfTheTheme_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("variant");
        QTest::newRow("light theme") << false << QStringLiteral("Black");
        QTest::newRow("dark theme") << true << QStringLiteral("White");
    }

    void aboutLogoOfTheTheme()
    {
        QFETCH(bool, dark);
        QFETCH(QString, variant);
        AboutWidget about(settingsWithTheme(dark), nullptr);
        about.setupContents();
        // Images of different formats never compare equal, so the expected image is first
        // converted to the format the label's pixmap yields.
        QCOMPARE(about.logoLabel()->pixmap().toImage(),
                 QImage(QStringLiteral(":images/Gridlark Logo- %1.png").arg(variant))
                     .convertToFormat(about.logoLabel()->pixmap().toImage().format()));
    }

    void changelogWindow()
    {
        QWidget host;
        auto* changelog = new ChangelogWindow(settingsWithTheme(false), &host);
        QCOMPARE(changelog->windowTitle(), QStringLiteral("Changelog - Gridlark"));
        QVERIFY(changelog->windowFlags().testFlags(Qt::Popup | Qt::FramelessWindowHint));
        // Closing must only hide this window, so that it can be shown again. The tutorial window
        // is the opposite case.
        QVERIFY(!changelog->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(hasDocumentFont(changelog->browser()));
        QVERIFY(isFixedButton(changelog->okButton()));
        QCOMPARE(changelog->okButton()->text(), QStringLiteral("OK"));

        // The history, newest first, begins with this program's version.
        QString const shown = changelog->browser()->toPlainText();
        QVERIFY(shown.startsWith(QStringLiteral("Changelog")));
        QVERIFY(shown.contains(QStringLiteral("Version %1").arg(Utilities::programVersion())));

        // OK at the bottom right; it closes (hides) the window.
        changelog->setFixedSize(600, 600);
        changelog->show();
        QVERIFY(QTest::qWaitForWindowExposed(changelog));
        QRect const ok = changelog->okButton()->geometry();
        // With a window of 600 x 600 the button's right and bottom edges must lie beyond 560, that
        // is within 40 pixels of the corner.
        QVERIFY(ok.right() > 600 - 40 && ok.bottom() > 600 - 40);
        QVERIFY(changelog->browser()->geometry().bottom() < ok.top());
        changelog->okButton()->click();
        QVERIFY(!changelog->isVisible());
        // The closed window is still a child of the host, which remains its owner.
        QCOMPARE(host.findChildren<ChangelogWindow*>().size(), 1);
    }

    void changelogKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::NoModifier) << true;
        // The keypad's Enter arrives with KeypadModifier set, so a window that accepted only an
        // empty set of modifiers would ignore it. Shift still blocks it, as the last Enter row
        // shows.
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << true;
        QTest::newRow("Shift+Return") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false;
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << false;
        QTest::newRow("Shift+Enter") << int(Qt::Key_Enter) << int(Qt::ShiftModifier) << false;
        QTest::newRow("Shift+keypad Enter")
            << int(Qt::Key_Enter) << int(Qt::ShiftModifier | Qt::KeypadModifier) << false;
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << false;
    }

    void changelogKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, closes);
        QWidget host;
        auto* changelog = new ChangelogWindow(settingsWithTheme(true), &host);
        changelog->show();
        QVERIFY(QTest::qWaitForWindowExposed(changelog));
        // The key goes to the window itself and not to a focused child, so the result doesn't
        // depend on whether the OK button has the focus.
        QTest::keyClick(changelog, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(!changelog->isVisible(), closes);
    }

    void tutorialWindow()
    {
        QWidget host;
        // The QPointer turns null when the window is deleted, which is how the end of this test
        // sees the deletion without touching a dangling pointer.
        QPointer<TutorialWindow> tutorial = new TutorialWindow(settingsWithTheme(false), &host);
        QCOMPARE(tutorial->windowTitle(), QStringLiteral("Tutorial - Gridlark"));
        // Qt::Tool shares bits with Popup and Dialog, so testing single flags could confuse them.
        // The mask leaves only the window type, which is compared as a whole.
        QCOMPARE(tutorial->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(tutorial->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(hasDocumentFont(tutorial->browser()));
        QVERIFY(isFixedButton(tutorial->restoreButton()));
        QVERIFY(isFixedButton(tutorial->closeButton()));
        QCOMPARE(tutorial->restoreButton()->text(), QStringLiteral("Restore File"));
        QCOMPARE(tutorial->closeButton()->text(), QStringLiteral("Close Tutorial"));
        QVERIFY(tutorial->browser()->toPlainText().startsWith(QStringLiteral("Welcome to Gridlark")));

        tutorial->resize(600, 600);
        tutorial->show();
        QVERIFY(QTest::qWaitForWindowExposed(tutorial));
        QRect const restore = tutorial->restoreButton()->geometry();
        QRect const close = tutorial->closeButton()->geometry();
        QVERIFY(restore.right() < close.left());
        QCOMPARE(restore.top(), close.top());
        QVERIFY(close.right() > 600 - 40 && close.bottom() > 600 - 40);

        // "Restore File" only asks; the window stays.
        QSignalSpy restores(tutorial.data(), &TutorialWindow::restoreFileSignal);
        tutorial->restoreButton()->click();
        QCOMPARE(restores.size(), 1);
        QVERIFY(tutorial->isVisible());

        // "Close Tutorial" closes and deletes it.
        tutorial->closeButton()->click();
        // Deletion on close is deferred to the event loop, so the check has to be repeated while
        // events are processed.
        QTRY_VERIFY(tutorial.isNull());
    }

    // The links of the document take the colour of the theme it was
    // (re)loaded with.
    void documentsFollowTheTheme()
    {
        TutorialWindow tutorial(settingsWithTheme(false), nullptr);
        // The window starts with the light theme, so loading dark first and light second makes
        // both rounds a real change of colour.
        for (bool const dark : {true, false}) {
            Theme theme = settingsWithTheme(dark).getTheme();
            tutorial.loadTutorialInstructions(theme);
            QVERIFY2(tutorial.browser()->toHtml().contains(theme.fuzzySearchHighlightedTextColor.name(),
                                                           Qt::CaseInsensitive),
                     qPrintable(theme.fuzzySearchHighlightedTextColor.name()));
        }
    }

    void changelogDocument()
    {
        QString const html = resourceText(QStringLiteral(":documents/changelog.html"));
        // This reads the raw source, not the browser's rendering, because toHtml() would return
        // markup rewritten by Qt.
        QVERIFY(html.startsWith(QStringLiteral("<style> p, li { font-size: 12px; } </style>")));
        QCOMPARE(headings(html, 1), QStringList {QStringLiteral("Changelog")});
        QStringList const versions = headings(html, 2);
        // This must come before front(), which may not be called on an empty list.
        QVERIFY(!versions.isEmpty());
        QCOMPARE(versions.front(), QStringLiteral("Version %1").arg(Utilities::programVersion()));
        QRegularExpression const version(QStringLiteral("^Version \\d+(\\.\\d+){1,3}$"));
        for (QString const& heading : versions)
            QVERIFY2(version.match(heading).hasMatch(), qPrintable(heading));
        // These are the permitted section names. None has to occur, but a heading outside the list
        // fails and is named in the message.
        QStringList const kinds {"Features",    "Major Features", "Minor Features", "Bug Fixes",
                                 "Performance", "Aesthetics",     "Usability",      "Misc"};
        for (QString const& heading : headings(html, 3))
            QVERIFY2(kinds.contains(heading), qPrintable(heading));
    }

    void tutorialDocument()
    {
        QString const html = resourceText(QStringLiteral(":documents/tutorial - win, linux.html"));
        QVERIFY(html.startsWith(QStringLiteral("<style> p, li { font-size: 12px; } </style>")));
        // Names and order must both match, so adding, renaming or moving a section means changing
        // this list too. The parentheses keep the macro from splitting the list at its commas.
        QCOMPARE(headings(html, 3),
                 (QStringList {"Command Launcher",
                               "File Metadata",
                               "Preferences",
                               "Multiple files",
                               "Editing cells",
                               "Moving cells, rows, and columns",
                               "Inserting rows and columns",
                               "Deleting cells, rows, and columns",
                               "Selecting multiple cells, rows, columns, and tables",
                               "Find/replace",
                               "Headers",
                               "Sorting",
                               "Editor pane",
                               "Contacting Us",
                               "This tutorial",
                               "Filtering",
                               "Hiding Rows and Columns",
                               "Joining and splitting cells",
                               "Series",
                               "File system actions",
                               "Statistics, Column Analysis, Unique Values, and Pivot Table",
                               "Column Lookup"}));
        QVERIFY(headings(html, 4).size() >= 15);
        QVERIFY(html.contains(QStringLiteral("Restore File")));
        QVERIFY(html.contains(QStringLiteral("Restore Tutorial to Default")));
        // The exercises name the example file's columns.
        for (char const* column : {"ID", "Last Name", "First Name", "Birthdate", "Income"})
            QVERIFY2(html.contains(QString::fromLatin1(column)), column);
        // No contact details of anyone; the last link is the documentation.
        QVERIFY(!html.contains(QLatin1Char('@')));
        QVERIFY(!html.contains(QStringLiteral("mailto:")));
        QVERIFY(!html.contains(QStringLiteral("tel:")));
        QRegularExpression const link(QStringLiteral("href=\"([^\"]+)\""));
        QString last;
        for (QRegularExpressionMatch const& match : link.globalMatch(html))
            last = match.captured(1);
        // Only the path of the last link is compared, not its host. A document without links
        // leaves the string empty and fails here.
        QCOMPARE(QUrl(last).path(), QStringLiteral("/documentation/"));
    }
};

// Widgets need a QApplication, which this macro creates before it runs the tests. The moc file is
// included below because the Q_OBJECT classes are defined in this source file.
QTEST_MAIN(TestShellWindows)

#include "tst_shellwindows.moc"
