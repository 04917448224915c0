/*
 * Checks the command registry at run time: which commands a set of context bits enables, and what
 * populate, copying and clear do to the QAction objects behind the commands. The context tests
 * build bare Command values from class masks, or populate a Commands without a parent and question
 * its members. The wiring tests populate against StubWindow and read the outcome from two records:
 * the slot names Qt reports as missing, gathered by WarningCollector, and the calls the stub logs.
 * Tests that populate a Commands call clear on it before they end.
 */
#include <QtTest/QtTest>

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtWidgets/QWidget>

#include <set>

#include "commands.h"

namespace {

Context ctx(quint32 bits)
{
    return static_cast<Context>(bits);
}
quint32 raw(Context c)
{
    return static_cast<quint32>(c);
}

Command commandOfClass(CommandClass command_class)
{
    // Only the two masks are filled in, with no table row or action behind them, so the result of
    // matchesContext depends on the class alone.
    Command command;
    command.required_context = contextMasks(command_class).required;
    command.excluded_context = contextMasks(command_class).excluded;
    return command;
}

// Collects the warnings printed while it is alive.
class WarningCollector {
public:
    // Nothing is passed on to the previous handler, so the warnings a test expects stay out of its
    // log. Collectors that overlap must end in reverse order, or the wrong handler is put back.
    WarningCollector() { previous = qInstallMessageHandler(&WarningCollector::handle); }
    ~WarningCollector() { qInstallMessageHandler(previous); }
    // Static because Qt's message handler is a plain function with no object to write to. The list
    // outlives the collector, so a test can read it after the scope closes; the constructor does
    // not empty it, so a test that reads it clears it first.
    static inline QStringList warnings;

private:
    static void handle(QtMsgType type, QMessageLogContext const&, QString const& message)
    {
        if (type == QtWarningMsg || type == QtCriticalMsg)
            warnings << message;
    }
    QtMessageHandler previous;
};

} // namespace

// Stands in for the main window: a few of its command slots, one of them with
// the file-path argument that table commands take.
class StubWindow : public QWidget {
    Q_OBJECT

public:
    // Kept in call order and compared as a whole, so a missing, extra or misplaced call fails the
    // test.
    QStringList calls;

public slots:
    bool commandNewFile()
    {
        calls << QStringLiteral("newFile");
        return true;
    }
    bool commandFindPrompt()
    {
        calls << QStringLiteral("findPrompt");
        return true;
    }
    // The default argument makes moc register a form without parameters too. That is the one a
    // connection to an empty argument list finds, so path is then empty and the entry is just
    // "clear:".
    bool commandClearCellContentsNavigate(QString path = QString())
    {
        calls << QStringLiteral("clear:") + path;
        return true;
    }
};

class TestCommands : public QObject {
    Q_OBJECT

private slots:
    void matchesContext_data()
    {
        // The column types must match the streamed values exactly, hence int(A) for the enumerator
        // and the u suffix on the context bits.
        QTest::addColumn<int>("commandClass");
        QTest::addColumn<quint32>("context");
        QTest::addColumn<bool>("enabled");
        using enum CommandClass;
        // Class A requires Context::ANY, whose mask has all bits set. It means "no condition"
        // rather than "all bits needed", so even an empty context matches.
        QTest::newRow("A, no context") << int(A) << 0x0u << true;
        QTest::newRow("A, every bit") << int(A) << 0xFFFFFFFFu << true;
        QTest::newRow("A, read-only") << int(A) << 0x20005u << true;
        QTest::newRow("B, no context") << int(B) << 0x0u << true;
        QTest::newRow("B, read-only") << int(B) << 0x20000u << false;
        QTest::newRow("C, no table") << int(C) << 0x0u << false;
        QTest::newRow("C, table") << int(C) << 0x5u << true;
        // 0x9 is 0x1 | 0x8: the required 0x1 is there, but the excluded 0x8 overrules it.
        QTest::newRow("E, editing") << int(E) << 0x9u << false;
        // All required bits must be present, not just one. M requires 0x24: 0x5 has 0x4 but lacks
        // 0x20, while 0x25 has both.
        QTest::newRow("M, main cell only") << int(M) << 0x5u << false;
        QTest::newRow("M, more selected") << int(M) << 0x25u << true;
        QTest::newRow("N, more selected") << int(N) << 0x25u << true;
        QTest::newRow("N, more selected, read-only") << int(N) << 0x20025u << false;
        QTest::newRow("J, main cell only") << int(J) << 0x5u << true;
        // J excludes 0x20 and 0x20000; one of them is enough to disable it.
        QTest::newRow("J, more selected") << int(J) << 0x25u << false;
        // "Find All Matches" takes Alt+Enter only while the bar has the focus.
        QTest::newRow("Q, find bar, table focused") << int(Q) << 0x605u << false;
        QTest::newRow("Q, find bar focused") << int(Q) << 0x200605u << true;
        QTest::newRow("U, table focused, bar open") << int(U) << 0x605u << true;
        QTest::newRow("U, find bar focused") << int(U) << 0x200605u << false;
        QTest::newRow("U, read-only") << int(U) << 0x20005u << false;
        QTest::newRow("R, find mode") << int(R) << 0x605u << false;
        QTest::newRow("R, replace mode") << int(R) << 0xA05u << true;
        // S requires 0x4 and 0x4000. 0x14005 holds both; 0x18005 has 0x8000 in place of 0x4000 and
        // fails, though it still satisfies T, which requires only 0x10000.
        QTest::newRow("S, filtered") << int(S) << 0x14005u << true;
        QTest::newRow("S, hidden only") << int(S) << 0x18005u << false;
        QTest::newRow("T, hidden") << int(T) << 0x18005u << true;
    }
    void matchesContext()
    {
        QFETCH(int, commandClass);
        QFETCH(quint32, context);
        QFETCH(bool, enabled);
        QCOMPARE(commandOfClass(static_cast<CommandClass>(commandClass)).matchesContext(ctx(context)), enabled);
    }

    // Each class is enabled in the context of just its required bits; adding
    // READ_ONLY disables exactly the classes of commands that change the table.
    void readOnly_data()
    {
        QTest::addColumn<int>("commandClass");
        QTest::addColumn<bool>("disabledByReadOnly");
        const QByteArray disabled = "BDHJKLNPR";
        // The letter's distance from 'A' is the enumerator's value, so 'D' gives class 3. This
        // relies on the classes being declared in alphabetical order from 0.
        for (char letter = 'A'; letter <= 'T'; ++letter)
            QTest::newRow(QByteArray(1, letter)) << letter - 'A' << disabled.contains(letter);
    }
    void readOnly()
    {
        QFETCH(int, commandClass);
        QFETCH(bool, disabledByReadOnly);
        const Command command = commandOfClass(static_cast<CommandClass>(commandClass));
        // ANY taken literally would set every bit, READ_ONLY included, and a class such as B would
        // already fail the first check. An empty context stands in for it.
        const quint32 required = command.required_context == Context::ANY ? 0u : raw(command.required_context);
        QVERIFY(command.matchesContext(ctx(required)));
        QCOMPARE(command.matchesContext(ctx(required | raw(Context::READ_ONLY))), !disabledByReadOnly);
    }

    void readOnlyTableKeepsRowSortsOnly()
    {
        Commands commands;
        commands.populate(nullptr);
        // 0x20025 is READ_ONLY plus 0x25, the bits of a table with more than the main cell
        // selected.
        const Context readOnlySelection = ctx(0x20025);
        QVERIFY(commands.sortSelectedColumnAscending.matchesContext(readOnlySelection));
        QVERIFY(commands.sortSelectedRowDescending.matchesContext(readOnlySelection));
        QVERIFY(!commands.sortSelectedCellsHorizontallyAscending.matchesContext(readOnlySelection));
        QVERIFY(!commands.sortSelectedCellsHorizontallyDescending.matchesContext(readOnlySelection));
        QVERIFY(!commands.sortSelectedCellsVerticallyAscending.matchesContext(readOnlySelection));
        QVERIFY(!commands.sortSelectedCellsVerticallyDescending.matchesContext(readOnlySelection));
        // The same selection without READ_ONLY enables the sort, which shows that this bit alone
        // disabled it above.
        QVERIFY(commands.sortSelectedCellsVerticallyDescending.matchesContext(ctx(0x25)));
        commands.clear();
    }

    // The two commands share Ctrl+E; no state the window can reach enables both.
    void editAndStopEditingNeverTogether()
    {
        Commands commands;
        commands.populate(nullptr);
        const quint32 named[] = {0x1,   0x2,   0x4,   0x8,    0x10,   0x20,    0x80,   0x100,
                                 0x200, 0x400, 0x800, 0x4000, 0x8000, 0x10000, 0x20000};
        int const n = int(std::size(named));
        int editEnabled = 0;
        int stopEnabled = 0;
        // Each subset number picks entries of the array by its binary digits: subset 5 takes
        // entries 0 and 2, giving 0x1 | 0x4 = 0x5. With 15 entries that makes 32768 contexts.
        for (quint32 subset = 0; subset < (1u << n); ++subset) {
            quint32 bits = 0;
            for (int i = 0; i < n; ++i) {
                if (subset & (1u << i))
                    bits |= named[i];
            }
            // Raw subsets can combine bits that do not occur together, so each passes through
            // modifyContext before the commands are asked.
            const Context context = modifyContext(ctx(bits));
            bool const edit = commands.editSelectedCell.matchesContext(context);
            bool const stop = commands.stopEditing.matchesContext(context);
            QVERIFY2(!(edit && stop), qPrintable(QString::number(raw(context), 16)));
            editEnabled += edit;
            stopEnabled += stop;
        }
        // Without these counts the test would also pass if neither command were ever enabled.
        QVERIFY(editEnabled > 0);
        QVERIFY(stopEnabled > 0);
        commands.clear();
    }

    void populateWithoutParent()
    {
        WarningCollector::warnings.clear();
        Commands commands;
        {
            WarningCollector collector;
            commands.populate(nullptr);
            // Triggering with no receiver must be silent too, so it happens while warnings are
            // still being collected.
            for (Command const& command : commands.command_list)
                command.action->trigger();
        }
        QCOMPARE(WarningCollector::warnings, QStringList());
        for (Command const& command : commands.command_list) {
            QCOMPARE(command.action->parent(), nullptr);
            // Nothing to disconnect: populate made no connection.
            QVERIFY2(!QObject::disconnect(command.action, SIGNAL(triggered()), nullptr, nullptr),
                     qPrintable(command.name));
        }
        // Shortcuts are set even when there is no window to connect to.
        QVERIFY(!commands.newFile.action->shortcuts().isEmpty());
        commands.clear();
    }

    // Each action reaches the slot its row names; the stub has three of them,
    // so the other 324 connections fail, each naming the slot it looked for.
    void populateWithParent()
    {
        StubWindow window;
        Commands commands;
        WarningCollector::warnings.clear();
        {
            WarningCollector collector;
            commands.populate(&window);
        }
        // Failed connections are the evidence here: each warning names the slot that populate
        // derived for one row.
        std::set<QByteArray> missing;
        static const QRegularExpression noSuchSlot(QStringLiteral("No such slot StubWindow::(\\w+)\\(\\)"));
        for (QString const& warning : WarningCollector::warnings) {
            const QRegularExpressionMatch match = noSuchSlot.match(warning);
            // Any other warning fails the test instead of being skipped.
            QVERIFY2(match.hasMatch(), qPrintable(warning));
            missing.insert(match.captured(1).toLatin1());
        }
        std::set<QByteArray> expected;
        for (CommandRow const& row : command_table)
            expected.insert(commandSlotName(row));
        for (char const* present : {"commandNewFile", "commandFindPrompt", "commandClearCellContentsNavigate"})
            QCOMPARE(expected.erase(present), std::size_t(1));
        QCOMPARE(missing, expected);

        for (Command const& command : commands.command_list)
            QCOMPARE(command.action->parent(), &window);
        commands.newFile.action->trigger();
        commands.find.action->trigger();
        commands.clearCellContents.action->trigger();
        // Its slot is missing from the stub, so this trigger must leave no entry in the calls.
        commands.openFile.action->trigger();
        QCOMPARE(window.calls, (QStringList {"newFile", "findPrompt", "clear:"}));
        commands.clear();
    }

    void copiesShareActionsAndTexts()
    {
        StubWindow window;
        Commands commands;
        {
            // Used only to keep the expected connection warnings out of the log; its list is not
            // read here.
            WarningCollector collector;
            commands.populate(&window);
        }
        const qsizetype actions = window.findChildren<QAction*>().size();
        QCOMPARE(actions, qsizetype(327));

        const Commands copy = commands;
        QCOMPARE(window.findChildren<QAction*>().size(), actions);
        for (Command Commands::*member : command_members) {
            QCOMPARE((copy.*member).action, (commands.*member).action);
            // Equal data pointers, not just equal text, show that the copy shares the string
            // buffer.
            QCOMPARE((copy.*member).name.constData(), (commands.*member).name.constData());
        }
        QCOMPARE(copy.command_list.size(), commands.command_list.size());
        for (std::size_t i = 0; i < copy.command_list.size(); ++i) {
            QCOMPARE(copy.command_list[i].action, commands.command_list[i].action);
            QCOMPARE(copy.command_list[i].shortcut.constData(), commands.command_list[i].shortcut.constData());
        }
        // The copy holds the same action pointers, so its actions must not be used after this.
        commands.clear();
        QCOMPARE(window.findChildren<QAction*>().size(), qsizetype(0));
    }

    void clearDeletesEveryAction()
    {
        Commands commands;
        commands.populate(nullptr);
        // A QPointer turns null when its object is destroyed, so deletion can be checked without
        // touching freed memory.
        QList<QPointer<QAction>> actions;
        for (Command const& command : commands.command_list)
            actions << command.action;
        // Every member's action is also in the list, so watching the list's actions covers the
        // members as well.
        for (Command Commands::*member : command_members)
            QVERIFY(actions.contains((commands.*member).action));

        commands.clear();
        QVERIFY(commands.command_list.empty());
        for (QPointer<QAction> const& action : actions)
            QVERIFY(action.isNull());
        for (Command Commands::*member : command_members)
            QCOMPARE((commands.*member).action, nullptr);
        // A second clear on an empty registry must be harmless.
        commands.clear();
        QVERIFY(commands.command_list.empty());
    }
};

// Creates the application object that StubWindow, a widget, cannot do without.
QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
