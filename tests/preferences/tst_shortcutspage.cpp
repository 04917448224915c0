/*
 * Drives the shortcuts settings page through its real widgets: the question about keys used more
 * than once, storing edited fields on apply, the default buttons, update signals and the search
 * box. Most tests build the page on a five-command table whose contexts are chosen to overlap or
 * not, type into the fields and then look at the commands, the actions or the file. Message boxes
 * are answered by a callback installed through MsgBox::setAnswerer, which also lets a test inspect
 * the box. The command table is declared before the page in each test, so it outlives the page
 * that works on it.
 */
#include <memory>

#include <QtCore/QRegularExpression>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

#include "emissioncounter.h"
#include "lineedit.h"
#include "msgbox.h"
#include "pagetestutil.h"
#include "searchedit.h"
#include "shortcutswidget.h"

namespace {

// A small command table: Alpha and Beta need a focused table, Gamma only
// cell editing, Delta only a focused table, Empty nothing at all. Gamma and
// Delta do not overlap; Alpha has a default shortcut, Beta none.
struct SmallCommands {
    // Adds the commands in alphabetical order, and the tests rely on their positions: index 0 is
    // Alpha, 1 Beta, 2 Delta, 3 Empty and 4 Gamma, in command_list and in actions alike.
    SmallCommands()
    {
        auto add = [this](QString name, Context required, QString shortcut, QString fallback) {
            // The vector owns the action while the command holds only a raw pointer. Since the
            // QAction itself lives on the heap, that pointer stays valid when the vector grows.
            actions.push_back(std::make_unique<QAction>());
            Command command;
            command.name = std::move(name);
            command.required_context = required;
            command.shortcut = std::move(shortcut);
            command.default_shortcut = std::move(fallback);
            command.action = actions.back().get();
            commands.command_list.push_back(command);
        };
        // Only the text is set here. The action starts without keys, which lets a test see whether
        // the page has touched it.
        add(QStringLiteral("Alpha"), Context::TABLE_FOCUSED, QStringLiteral("ctrl+a"), QStringLiteral("ctrl+a"));
        add(QStringLiteral("Beta"), Context::TABLE_FOCUSED, QString(), QString());
        add(QStringLiteral("Delta"), Context::TABLE_FOCUSED, QString(), QString());
        add(QStringLiteral("Empty"), Context::NONE, QString(), QString());
        add(QStringLiteral("Gamma"), Context::CELL_EDITING, QString(), QString());
    }
    std::vector<std::unique_ptr<QAction>> actions;
    Commands commands;
};

// The question is compared as a whole: this opening, the list of keys with their commands, the
// warning, and one of two endings depending on whether the dialog is closing.
QString const opening = QStringLiteral("The following shortcuts appear on multiple commands.<br><br>");
QString const unresolved = QStringLiteral("If left unresolved, these shortcuts won't work on any of the commands.");
QString const askClosing = QStringLiteral("<br>Would you like to apply the changes and exit or stay and fix them?");
QString const askStaying = QStringLiteral("<br>Would you still like to apply changes or fix them first?");

// The box's text with the theme's bold tags back to plain "<b>".
QString plainText(MsgBox const& box)
{
    QString text = box.text();
    // The character class stops at the first closing quote, so each styled tag is replaced on its
    // own and the expected texts need not know the theme's colours.
    text.replace(QRegularExpression(QStringLiteral("<b style=\"[^\"]*\">")), QStringLiteral("<b>"));
    return text;
}

} // namespace

class TestShortcutsPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(PrefTest::useTestAppData()); }
    void init() { QFile::remove(Utilities::getShortcutsFilepath()); }
    // The answerers capture local variables of a test by reference, so they must not stay
    // installed after that test returns.
    void cleanup() { MsgBox::setAnswerer({}); }

    // Each row fills the five fields in table order and gives the expected list part of the
    // question. Fields are split at "|", and the pieces are compared without outer blanks and in
    // lower case.
    void checkRedundantShortcuts_data()
    {
        QTest::addColumn<QStringList>("fields"); // Alpha, Beta, Delta, Empty, Gamma
        QTest::addColumn<QString>("list");       // empty: no question

        QTest::newRow("capitals against lower case with blanks")
            << QStringList {"CTRL+K", "  ctrl+k ", "", "", ""} << "<b>ctrl+k</b>:<br>Alpha<br>Beta<br><br>";
        // Only outer blanks are ignored. "ctrl + k" keeps its inner ones and so differs from
        // "ctrl+k".
        QTest::newRow("blanks around + make another key")
            << QStringList {"ctrl+k", "ctrl + k", "", "", ""} << QString();
        QTest::newRow("contexts that do not overlap") << QStringList {"", "", "ctrl+k", "", "Ctrl+K"} << QString();
        // Beta and Delta clash because both need a focused table. Once a key has one such pair,
        // all commands using it are listed, even Gamma, which needs cell editing.
        QTest::newRow("one overlapping pair lists every command")
            << QStringList {"", "ctrl+k", "ctrl+k", "", "ctrl+k"} << "<b>ctrl+k</b>:<br>Beta<br>Delta<br>Gamma<br><br>";
        // Sharing the first key with a chord does not count as a clash; the complete texts have to
        // match.
        QTest::newRow("a chord is one key") << QStringList {"ctrl+k, ctrl+x", "ctrl+k", "", "", ""} << QString();
        QTest::newRow("the same chord") << QStringList {"ctrl+k, ctrl+x", "Ctrl+K, Ctrl+X", "", "", ""}
                                        << "<b>ctrl+k, ctrl+x</b>:<br>Alpha<br>Beta<br><br>";
        // The page accepts the keyword in any case, whereas the loader of the shortcuts file takes
        // only the exact "(none)".
        QTest::newRow("(none) in any case") << QStringList {"(NONE)", "(none)", "(None)", "", ""} << QString();
        QTest::newRow("empty pieces") << QStringList {"|ctrl+k", "ctrl+j||", " | ", "", ""} << QString();
        // Both uses belong to the same command, so its context overlaps with itself and Alpha is
        // listed twice.
        QTest::newRow("one command names a key twice")
            << QStringList {"ctrl+k|CTRL+K", "", "", "", ""} << "<b>ctrl+k</b>:<br>Alpha<br>Alpha<br><br>";
        // Empty has no context, and that does not overlap even with itself, so f2 given twice
        // raises no question.
        QTest::newRow("twice without any context") << QStringList {"", "", "", "f2|F2", ""} << QString();
        // Alpha names f3 first, yet ctrl+b leads the list: the order comes from the sorted keys,
        // not from the fields.
        QTest::newRow("keys in ascending order")
            << QStringList {"f3|ctrl+b", "F3", "Ctrl+B", "", ""}
            << "<b>ctrl+b</b>:<br>Alpha<br>Delta<br><br><b>f3</b>:<br>Alpha<br>Beta<br><br>";
        // The message is rich text, so a typed "<" must appear as an entity or it could be read as
        // the start of a tag.
        QTest::newRow("user texts are escaped")
            << QStringList {"ctrl+<", "Ctrl+<", "", "", ""} << "<b>ctrl+&lt;</b>:<br>Alpha<br>Beta<br><br>";
    }
    void checkRedundantShortcuts()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, list);
        SmallCommands small;
        ShortcutsWidget page(Settings(), small.commands);
        QStringList const names = {"Alpha", "Beta", "Delta", "Empty", "Gamma"};
        for (int i = 0; i < names.size(); ++i)
            page.fieldOf(names[i])->setText(fields[i]);

        // The same fields are checked with both wordings, so the list must not depend on how the
        // dialog was left.
        for (bool const closing : {false, true}) {
            int asked = 0;
            QString message;
            MsgBox::setAnswerer([&](MsgBox& box) {
                ++asked;
                message = plainText(box);
                return box.buttonWithText(closing ? QStringLiteral("&Apply and Exit") : QStringLiteral("&Apply"));
            });
            // True means that the caller may go on. It is returned both when there was nothing to
            // ask and when the apply button was chosen; the counter below tells the two apart.
            QVERIFY(page.checkRedundantShortcuts(closing));
            QCOMPARE(asked, list.isEmpty() ? 0 : 1);
            if (!list.isEmpty())
                QCOMPARE(message, opening + list + unresolved + (closing ? askClosing : askStaying));
        }
    }

    void questionButtons_data()
    {
        QTest::addColumn<bool>("closing");
        QTest::addColumn<QString>("fix");
        QTest::addColumn<QString>("apply");
        QTest::newRow("OK") << true << QStringLiteral("&Stay and Fix") << QStringLiteral("&Apply and Exit");
        QTest::newRow("Apply") << false << QStringLiteral("&Fix") << QStringLiteral("&Apply");
    }
    void questionButtons()
    {
        QFETCH(bool, closing);
        QFETCH(QString, fix);
        QFETCH(QString, apply);
        SmallCommands small;
        ShortcutsWidget page(Settings(), small.commands);
        // Alpha already has ctrl+a from the small table, so this one edit is enough to raise the
        // question.
        page.fieldOf(QStringLiteral("Beta"))->setText(QStringLiteral("ctrl+a"));

        // Escape chooses fix.
        MsgBox::setAnswerer([&](MsgBox& box) -> QAbstractButton* {
            QList<QAbstractButton*> const buttons = box.buttons();
            // On failure QCOMPARE executes a plain return, which does not compile in a lambda that
            // returns a button. The checks therefore sit in an inner void lambda, and a failure
            // there leaves only that inner one.
            [&] {
                QCOMPARE(buttons.size(), 2);
                // As the only button with the reject role, the fix button is what QMessageBox
                // picks for Escape, while Enter goes to the default button, apply.
                QCOMPARE(box.buttonRole(box.buttonWithText(fix)), QMessageBox::RejectRole);
                QCOMPARE(box.buttonRole(box.buttonWithText(apply)), QMessageBox::DestructiveRole);
                QCOMPARE(box.defaultButton(), box.buttonWithText(apply));
                QCOMPARE(box.buttonWithText(apply)->size(), QSize(100, 25));
            }();
            // Shown, as exec() would, so that the box has picked its
            // Escape button.
            box.show();
            QTest::keyClick(&box, Qt::Key_Escape);
            [&] { QCOMPARE(box.clickedButton(), box.buttonWithText(fix)); }();
            return box.clickedButton();
        });
        // False sends the user back to the page, and Escape must lead there.
        QVERIFY(!page.checkRedundantShortcuts(closing));

        MsgBox::setAnswerer([&](MsgBox& box) { return box.buttonWithText(fix); });
        QVERIFY(!page.checkRedundantShortcuts(closing));
        MsgBox::setAnswerer([&](MsgBox& box) { return box.buttonWithText(apply); });
        QVERIFY(page.checkRedundantShortcuts(closing));
        // Closed without a choice: the same as Escape.
        MsgBox::setAnswerer([](MsgBox&) { return nullptr; });
        QVERIFY(!page.checkRedundantShortcuts(closing));
    }

    void clearedFieldsAreStored()
    {
        SmallCommands small;
        // Beta gets a text and a key before the page is built, so that clearing its field has
        // something to remove.
        small.commands.command_list[1].shortcut = QStringLiteral("ctrl+b");
        small.actions[1]->setShortcut(QKeySequence(QStringLiteral("ctrl+b")));
        ShortcutsWidget page(Settings(), small.commands);
        page.fieldOf(QStringLiteral("Alpha"))->clear();
        page.fieldOf(QStringLiteral("Beta"))->clear();
        page.fieldOf(QStringLiteral("Delta"))->setText(QStringLiteral("Ctrl+D | F4"));
        page.apply();

        std::vector<Command> const& stored = page.pageCommands().command_list;
        // Alpha has a default, so a cleared field must be stored as "(none)"; an empty text in the
        // file would mean the default again. Beta has no default and can be stored as empty.
        QCOMPARE(stored[0].shortcut, QStringLiteral("(none)"));
        QCOMPARE(stored[1].shortcut, QString());
        // Stored as typed; the action reads it.
        QCOMPARE(stored[2].shortcut, QStringLiteral("Ctrl+D | F4"));
        QVERIFY(small.actions[0]->shortcuts().isEmpty());
        QVERIFY(small.actions[1]->shortcuts().isEmpty());
        // The text is split at "|" and the blanks around the pieces are dropped, which gives two
        // separate sequences and not a chord.
        QCOMPARE(small.actions[2]->shortcuts(),
                 (QList<QKeySequence> {QKeySequence(QStringLiteral("ctrl+d")), QKeySequence(Qt::Key_F4)}));
        // Applying writes the file as well, with the same texts that the commands now hold.
        QCOMPARE(PageTest::shortcutInFile(QStringLiteral("Alpha")), QStringLiteral("(none)"));
        QCOMPARE(PageTest::shortcutInFile(QStringLiteral("Beta")), QString());
        QCOMPARE(PageTest::shortcutInFile(QStringLiteral("Delta")), QStringLiteral("Ctrl+D | F4"));
    }

    void defaultButtonsAndRestore()
    {
        SmallCommands small;
        // Starts away from the default ctrl+a, so that the click below really changes the field
        // and emits a signal.
        small.commands.command_list[0].shortcut = QStringLiteral("f9");
        ShortcutsWidget page(Settings(), small.commands);
        QSignalSpy updates(&page, &ShortcutsWidget::updateSignal);
        // Row 0 is Alpha, and column 2 holds the button that resets its row.
        auto* alpha_default = qobject_cast<QPushButton*>(page.table()->cellWidget(0, 2));
        alpha_default->click();
        QCOMPARE(page.fieldOf(QStringLiteral("Alpha"))->text(), QStringLiteral("ctrl+a"));
        QCOMPARE(updates.count(), 1);
        // The action changes only on apply.
        QVERIFY(small.actions[0]->shortcuts().isEmpty());

        // Restore reaches rows the search hides.
        page.fieldOf(QStringLiteral("Alpha"))->setText(QStringLiteral("f9"));
        page.fieldOf(QStringLiteral("Gamma"))->setText(QStringLiteral("f8"));
        // Drops the signals caused by the two edits above, so that only those from the restore are
        // counted.
        updates.clear();
        page.searchEdit()->setText(QStringLiteral("qqq"));
        page.restoreDefaultsButton()->click();
        // Only Alpha and Gamma differ from their defaults. The other three fields are already
        // empty, and setting an unchanged text emits nothing.
        QCOMPARE(updates.count(), 2);
        QCOMPARE(page.fieldOf(QStringLiteral("Alpha"))->text(), QStringLiteral("ctrl+a"));
        QCOMPARE(page.fieldOf(QStringLiteral("Gamma"))->text(), QString());
    }

    void buildingEmitsNoUpdate()
    {
        Commands commands;
        commands.populate(nullptr);
        ShortcutsWidget sample(Settings(), commands);
        // A QSignalSpy needs an existing object and would miss signals emitted inside the
        // constructor. This counter is given the class's meta object instead, and calibrated with
        // a signal from another page.
        EmissionCounter counter(&ShortcutsWidget::staticMetaObject);
        QVERIFY(counter.calibrate([&] { emit sample.updateSignal(); }));
        ShortcutsWidget page(Settings(), commands);
        QCOMPARE(counter.count(), 0);
        QCOMPARE(page.table()->rowCount(), int(commands.command_list.size()));
        // The counter's own test: a single edit must raise it to 1, otherwise the zero above would
        // prove nothing.
        page.fieldOf(commands.command_list.front().name)->setText(QStringLiteral("f12"));
        QCOMPARE(counter.count(), 1);
        commands.clear();
    }

    void search()
    {
        SmallCommands small;
        ShortcutsWidget page(Settings(), small.commands);
        Theme const theme(QStringLiteral("Dark"));
        page.propagateSettings(Settings());
        // The opening tag of a label without search marks, in the text colour of the Dark theme,
        // which the page is expected to use with default settings.
        QString const plain_open = QStringLiteral("<span style=\"color:%1;\">").arg(theme.textColor.name());

        page.searchEdit()->setText(QStringLiteral("qqq"));
        QVERIFY(PageTest::visibleLabels(page.table()).isEmpty());
        // With all rows hidden the table shrinks to a minimum height of 1.
        QCOMPARE(page.table()->minimumHeight(), 1);

        // Case and the leading blank do not matter. Delta is the only name that has both an l and
        // a t: Alpha lacks the t, while Beta and Empty lack the l.
        page.searchEdit()->setText(QStringLiteral(" L T"));
        QCOMPARE(PageTest::visibleLabels(page.table()).size(), 1); // Delta
        QCOMPARE(page.table()->minimumHeight(), PageTest::fittedHeight(page.table()));

        // Escape in the search box must bring back all five rows, with no marks left over from the
        // last search.
        page.searchEdit()->setFocus();
        QTest::keyClick(page.searchEdit(), Qt::Key_Escape);
        QCOMPARE(PageTest::visibleLabels(page.table()),
                 (QStringList {plain_open + "Alpha</span>", plain_open + "Beta</span>", plain_open + "Delta</span>",
                               plain_open + "Empty</span>", plain_open + "Gamma</span>"}));
    }
};

QTEST_MAIN(TestShortcutsPage)
#include "tst_shortcutspage.moc"
