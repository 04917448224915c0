/*
 * Checks the window that holds the three preference pages. A page's update signal marks it as
 * changed, apply() writes the files of changed pages, and a shortcut used twice raises a question
 * that can hold back the shortcuts file and the closing of the window. Tests that expect a
 * question install a function that answers it, so no box waits for a user. What was written is
 * read from which files exist, so they are deleted before and after each test. Further tests cover
 * tabs, focus, scrolling, table width and a change of theme.
 */
#include <memory>

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>

#include "clippedwidgets.h"
#include "fileextensionswidget.h"
#include "lineedit.h"
#include "msgbox.h"
#include "pagetestutil.h"
#include "preferenceswindow.h"
#include "searchedit.h"
#include "settingswidget.h"
#include "shortcutswidget.h"

namespace {

// Two commands that need a focused table; with `duplicate` both use ctrl+k.
struct TwoCommands {
    // With a duplicate both commands have ctrl+k in the same context, so the window's check asks;
    // otherwise the second has ctrl+j and the check passes.
    explicit TwoCommands(bool duplicate)
    {
        for (auto [name, key] : {std::pair("First", "ctrl+k"), std::pair("Second", duplicate ? "ctrl+k" : "ctrl+j")}) {
            // Commands hold raw pointers to these actions. Being on the heap, the actions stay
            // where they are when the vector grows.
            actions.push_back(std::make_unique<QAction>());
            Command command;
            command.name = QString::fromLatin1(name);
            command.required_context = Context::TABLE_FOCUSED;
            command.shortcut = QString::fromLatin1(key);
            command.default_shortcut = command.shortcut;
            command.action = actions.back().get();
            commands.command_list.push_back(command);
        }
    }
    // Declared before commands and so destroyed after it, which keeps the pointers in commands
    // valid for its whole life.
    std::vector<std::unique_ptr<QAction>> actions;
    Commands commands;
};

std::vector<ExtensionData> someExtensions()
{
    std::vector<ExtensionData> list;
    for (char const* extension : {"csv", "tsv", "dsv"})
        list.emplace_back(extension, QStringLiteral(","), QStringLiteral(","));
    return list;
}

void removeFiles()
{
    // A file that does not exist is no problem: QFile::remove() just returns false.
    for (QString const& path :
         {Utilities::getSettingsFilepath(), Utilities::getShortcutsFilepath(), Utilities::getExtensionsFilepath()})
        QFile::remove(path);
}

// Which of the three files exist, as "settings shortcuts extensions" letters.
QString writtenFiles()
{
    QString out;
    // Each file has a fixed place and an absent one leaves a dash, so "sk-" means that settings
    // and shortcuts exist and extensions does not.
    out += QFile::exists(Utilities::getSettingsFilepath()) ? u's' : u'-';
    out += QFile::exists(Utilities::getShortcutsFilepath()) ? u'k' : u'-';
    out += QFile::exists(Utilities::getExtensionsFilepath()) ? u'e' : u'-';
    return out;
}

} // namespace

class TestPreferencesWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(PrefTest::useTestAppData()); }
    void init() { removeFiles(); }
    // Runs also after a test that stopped at a failed check. Answerers here capture local
    // variables by reference, so one left installed would refer to variables that are gone.
    void cleanup()
    {
        MsgBox::setAnswerer({});
        removeFiles();
    }

    void construction()
    {
        TwoCommands two(false);
        PreferencesWindow window(Settings(), two.commands, someExtensions());
        QCOMPARE(window.windowTitle(), QStringLiteral("Preferences - Gridlark"));
        // The mask drops the hint bits and leaves the window type.
        QCOMPARE(window.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        QCOMPARE(window.tabWidget()->count(), 3);
        QCOMPARE(window.tabWidget()->tabText(0), QStringLiteral("Settings"));
        QCOMPARE(window.tabWidget()->tabText(1), QStringLiteral("Keyboard Shortcuts"));
        QCOMPARE(window.tabWidget()->tabText(2), QStringLiteral("File Extension Options"));
        QCOMPARE(window.tabWidget()->widget(PreferencesWindow::SHORTCUTS_TAB), window.shortcutsPage());
        for (QPushButton* button : {window.cancelButton(), window.applyButton(), window.okButton()}) {
            QCOMPARE(button->size(), QSize(80, 25));
            QVERIFY(button->isFlat());
        }
        QVERIFY(!window.isSettingsChanged());
        QVERIFY(!window.isShortcutsChanged());
        QVERIFY(!window.isExtensionsChanged());

        QSignalSpy metadata(&window, &PreferencesWindow::openFileMetadataSignal);
        emit window.settingsPage()->openFileMetadataSignal();
        QCOMPARE(metadata.count(), 1);
    }

    void apply_data()
    {
        QTest::addColumn<bool>("settings");
        QTest::addColumn<bool>("shortcuts");
        QTest::addColumn<bool>("extensions");
        QTest::addColumn<bool>("duplicate"); // the user then chooses to fix
        // Four bits give the 16 combinations of the four switches. For 13, which is 8 + 4 + 1,
        // settings, extensions and duplicate are on, and the row is named "s-e fix".
        for (int flags = 0; flags < 16; ++flags) {
            bool const settings = flags & 1;
            bool const shortcuts = flags & 2;
            bool const extensions = flags & 4;
            bool const duplicate = flags & 8;
            QTest::addRow("%s%s%s %s", settings ? "s" : "-", shortcuts ? "k" : "-", extensions ? "e" : "-",
                          duplicate ? "fix" : "passes")
                << settings << shortcuts << extensions << duplicate;
        }
    }
    void apply()
    {
        QFETCH(bool, settings);
        QFETCH(bool, shortcuts);
        QFETCH(bool, extensions);
        QFETCH(bool, duplicate);
        TwoCommands two(duplicate);
        PreferencesWindow window(Settings(), two.commands, someExtensions());
        // Emitting the page's signal stands for an edit and marks the page as changed.
        if (settings)
            emit window.settingsPage()->updateSignal();
        if (shortcuts)
            emit window.shortcutsPage()->updateSignal();
        if (extensions)
            emit window.fileExtensionsPage()->updateSignal();
        int asked = 0;
        MsgBox::setAnswerer([&](MsgBox& box) {
            ++asked;
            return box.buttonWithText(QStringLiteral("&Fix"));
        });

        // The check runs even when no page reported an edit, so a duplicate asks once and makes
        // apply() return false in each row that has one.
        QCOMPARE(window.apply(false), !duplicate);
        QCOMPARE(asked, duplicate ? 1 : 0);
        QString expected;
        expected += settings ? u's' : u'-';
        // A failed check holds back the shortcuts file alone; changed settings and extensions are
        // still written.
        expected += shortcuts && !duplicate ? u'k' : u'-';
        expected += extensions ? u'e' : u'-';
        QCOMPARE(writtenFiles(), expected);
        QVERIFY(!window.isSettingsChanged());
        QVERIFY(!window.isExtensionsChanged());
        // Choosing to fix marks the shortcuts page as changed even if it was not before, so the
        // next apply writes it.
        QCOMPARE(window.isShortcutsChanged(), duplicate);

        // After a fix, the next passing apply writes the shortcuts page
        // without a new edit.
        if (duplicate) {
            // ctrl+m ends the clash with First. The files are deleted next, so that "-k-" shows
            // what the second apply wrote by itself.
            window.shortcutsPage()->fieldOf(QStringLiteral("Second"))->setText(QStringLiteral("ctrl+m"));
            removeFiles();
            QVERIFY(window.apply(false));
            QCOMPARE(writtenFiles(), QStringLiteral("-k-"));
            QCOMPARE(two.actions[1]->shortcut(), QKeySequence(QStringLiteral("ctrl+m")));
            QVERIFY(!window.isShortcutsChanged());
        }
    }

    void okClosesOnlyAfterAPassedCheck()
    {
        TwoCommands two(true);
        // Closing deletes this window through WA_DeleteOnClose, so it has to be on the heap; the
        // QPointer then reads as null.
        QPointer<PreferencesWindow> window = new PreferencesWindow(Settings(), two.commands, someExtensions());
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        emit window->settingsPage()->updateSignal();
        QString button;
        // The text is read when the question comes, so assigning button below changes the answer
        // without a new function.
        MsgBox::setAnswerer([&](MsgBox& box) { return box.buttonWithText(button); });

        button = QStringLiteral("&Stay and Fix");
        window->okButton()->click();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        // Staying to fix does not undo the rest: the settings are already written, while the
        // shortcuts wait.
        QCOMPARE(writtenFiles(), QStringLiteral("s--"));

        // Apply never closes.
        button = QStringLiteral("&Apply");
        window->applyButton()->click();
        QVERIFY(window && window->isVisible());

        button = QStringLiteral("&Apply and Exit");
        window->okButton()->click();
        QTRY_VERIFY(window.isNull());
        // The user accepted the duplicate, so the shortcuts file is there too. No edit of the
        // extensions was signalled, hence the dash.
        QCOMPARE(writtenFiles(), QStringLiteral("sk-"));
    }

    void cancelWritesNothing()
    {
        TwoCommands two(false);
        QPointer<PreferencesWindow> window = new PreferencesWindow(Settings(), two.commands, someExtensions());
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        // Second already has ctrl+j, so a check would have to ask. That asked stays 0 shows that
        // Cancel skips the check.
        window->shortcutsPage()->fieldOf(QStringLiteral("First"))->setText(QStringLiteral("ctrl+j"));
        emit window->settingsPage()->updateSignal();
        emit window->fileExtensionsPage()->updateSignal();
        int asked = 0;
        MsgBox::setAnswerer([&](MsgBox&) {
            ++asked;
            return nullptr;
        });
        window->cancelButton()->click();
        QTRY_VERIFY(window.isNull());
        QCOMPARE(asked, 0);
        QCOMPARE(writtenFiles(), QStringLiteral("---"));
        // TwoCommands puts the keys in the commands, not on the actions. The empty list shows that
        // neither opening nor cancelling the window installed one.
        QCOMPARE(two.actions[0]->shortcuts(), QList<QKeySequence>());
    }

    void openTab()
    {
        TwoCommands two(false);
        PreferencesWindow window(Settings(), two.commands, someExtensions());
        window.show();
        window.activateWindow();
        // hasFocus() can be true only in the active window, so activation is awaited first.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.openTab(PreferencesWindow::FILE_EXTENSIONS_TAB);
        QCOMPARE(window.tabWidget()->currentIndex(), 2);
        window.openTab(PreferencesWindow::SHORTCUTS_TAB);
        QCOMPARE(window.tabWidget()->currentIndex(), 1);
        // The page hands the focus on to its search box.
        QTRY_VERIFY(window.shortcutsPage()->searchEdit()->hasFocus());
        window.openTab(PreferencesWindow::SETTINGS_TAB);
        QTRY_VERIFY(window.settingsPage()->searchEdit()->hasFocus());
    }

    void activateWindowScrollsTwoPages()
    {
        TwoCommands two(false);
        std::vector<ExtensionData> many;
        // Forty rows here and the full command list below make the pages taller than the low
        // window, so there is something to scroll.
        for (int i = 0; i < 40; ++i)
            many.emplace_back(QStringLiteral("x%1").arg(i), QStringLiteral(","), QStringLiteral(","));
        Commands commands;
        commands.populate(nullptr);
        PreferencesWindow window(Settings(), commands, many);
        window.resize(850, 300);
        window.show();
        QList<QScrollBar*> const bars = {window.settingsPage()->verticalScrollBar(),
                                         window.shortcutsPage()->verticalScrollBar(),
                                         window.fileExtensionsPage()->verticalScrollBar()};
        for (int tab = 0; tab < 3; ++tab) {
            // A page's scroll range may be settled only once it is shown, so each tab is made
            // current and its range awaited. A value above the maximum would be cut down to it.
            window.tabWidget()->setCurrentIndex(tab);
            QTRY_VERIFY(bars[tab]->maximum() > 50);
            bars[tab]->setValue(50);
        }
        // Activating sends the settings and shortcuts pages back to the top but leaves the
        // extensions page where the user was.
        window.activateWindow();
        QCOMPARE(bars[0]->value(), 0);
        QCOMPARE(bars[1]->value(), 0);
        QCOMPARE(bars[2]->value(), 50);
        commands.clear();
    }

    void extensionsTableFitsTheDefaultWindow()
    {
        TwoCommands two(false);
        PreferencesWindow window(Settings(), two.commands, someExtensions());
        // The size the main window gives it.
        window.resize(850, 600);
        window.openTab(PreferencesWindow::FILE_EXTENSIONS_TAB);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        FileExtensionsWidget* page = window.fileExtensionsPage();
        QTableWidget const* table = page->table();
        // The whole table, its last ("Clear") column included, lies inside
        // the page's visible area: the page does not scroll sideways.
        QRect const inViewport(table->mapTo(page->viewport(), QPoint(0, 0)), table->size());
        // QRect::right() is left + width - 1, so a table 800 wide at 0 ends at 799 and just fits a
        // page of 800; hence the strict comparison.
        QVERIFY2(inViewport.right() < page->viewport()->width(),
                 qPrintable(QStringLiteral("table right edge %1, page shows %2 px")
                                .arg(inViewport.right())
                                .arg(page->viewport()->width())));
        QWidget const* clear = table->cellWidget(0, table->columnCount() - 1);
        QVERIFY(clear);
        QRect const clearInWindow(clear->mapTo(&window, QPoint(0, 0)), clear->size());
        QVERIFY(window.rect().contains(clearInWindow));
        QStringList const clipped = clippedTextWidgets(page->viewport());
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
    }

    void propagateSettingsReachesThePages()
    {
        // The duplicate is needed to make the window ask, since the theme is checked in the
        // question's text.
        TwoCommands two(true);
        PreferencesWindow window(Settings(), two.commands, someExtensions());
        Settings settings;
        settings.setTheme(Theme(QStringLiteral("Light")));
        window.propagateSettings(settings);
        QCOMPARE(window.settingsPage()->pageSettings().getTheme().name, QStringLiteral("Light"));
        // The question is asked in the new theme.
        MsgBox light;
        light.setTheme(Theme(QStringLiteral("Light")));
        light.setText(QStringLiteral("<b>"));
        QString const light_tag = light.text();
        QString text;
        MsgBox::setAnswerer([&](MsgBox& box) {
            text = box.text();
            return box.buttonWithText(QStringLiteral("&Apply"));
        });
        // Answering "&Apply" accepts the duplicate, so apply() returns true, unlike after "&Fix".
        QVERIFY(window.apply(false));
        QVERIFY2(text.startsWith(QStringLiteral("The following")) && text.contains(light_tag), qPrintable(text));
    }
};

QTEST_MAIN(TestPreferencesWindow)
#include "tst_preferenceswindow.moc"
