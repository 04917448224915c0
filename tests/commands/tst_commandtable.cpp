/*
 * Pins the contents of the command table after populate has turned it into Command objects:
 * counts, names, shortcuts, class masks, menu paths and slot names. One Commands is filled before
 * the first test and shared by all of them, which only read it. Two orders matter: command_members
 * runs parallel to the rows of command_table, while command_list is sorted by name, and the action
 * pointer links an entry of one to its counterpart in the other. Row numbers in the expected
 * values count from 1, so row n is index n - 1.
 */
#include <QtTest/QtTest>

#include <QtGui/QAction>

#include <map>
#include <set>

#include "commands.h"
#include "shortcuttext.h"

namespace {

quint32 rawContext(Context c)
{
    return static_cast<quint32>(c);
}

// Goes through the pointer-to-member array, so the index is the table row and not the position in
// the sorted list.
Command const& memberAt(Commands const& commands, std::size_t index)
{
    return commands.*command_members[index];
}

// The class letter whose masks the command carries; '?' when none has them.
char classLetter(Command const& command)
{
    // Both masks must be equal, and the first class that fits wins, so telling classes apart
    // relies on each having its own pair of masks.
    for (std::size_t i = 0; i < command_class_masks.size(); ++i) {
        ContextMasks const& masks = command_class_masks[i];
        if (masks.required == command.required_context && masks.excluded == command.excluded_context)
            return static_cast<char>('A' + i);
    }
    return '?';
}

// The words of a command name as its slot uses them, written independently
// of the table's member column so that the two are checked against each other.
QString upperCamelWords(QString name)
{
    // Dropped characters vanish without splitting the word, while separators start a new one: an
    // apostrophe leaves one word, but "Zero-Fill" becomes "ZeroFill". Dropping therefore comes
    // before splitting.
    static const QRegularExpression dropped(QStringLiteral("[()',.]"));
    static const QRegularExpression separators(QStringLiteral("[ /-]+"));
    name.remove(dropped);
    QString result;
    for (QString const& word : name.split(separators, Qt::SkipEmptyParts))
        result += word.left(1).toUpper() + word.mid(1).toLower();
    return result;
}

} // namespace

// Invariants of the command table as the registry builds it: a slip in an
// edited row shows up as a wrong count, name or key here.
class TestCommandTable : public QObject {
    Q_OBJECT

private:
    Commands commands;

private slots:
    // Qt Test calls initTestCase before the first test and cleanupTestCase after the last. The
    // registry has no parent, so there is no window to own its actions and clear has to delete
    // them.
    void initTestCase() { commands.populate(nullptr); }
    void cleanupTestCase() { commands.clear(); }

    void rowsAndMembers()
    {
        QCOMPARE(command_table.size(), std::size_t(327));
        QCOMPARE(commands.command_list.size(), std::size_t(327));
        // Every data member and every vector entry hold one of 327 distinct
        // actions, the member of row n that of the vector entry with its name.
        std::map<QAction*, Command const*> byAction;
        for (Command const& command : commands.command_list)
            byAction[command.action] = &command;
        // Two entries sharing an action would collapse into one key and lower this count.
        QCOMPARE(byAction.size(), std::size_t(327));
        for (std::size_t i = 0; i < command_members.size(); ++i) {
            Command const& member = memberAt(commands, i);
            auto const entry = byAction.find(member.action);
            QVERIFY2(entry != byAction.end(), command_table[i].member);
            QCOMPARE(entry->second->name, member.name);
            // The action keeps the row's text with its '&', whereas the command's name has it
            // removed.
            QCOMPARE(member.action->text(), QString::fromUtf8(command_table[i].action_text));
        }
        QCOMPARE(commands.newFile.name, QStringLiteral("New File"));
        QCOMPARE(commands.toggleDetectImportedFileTypeUponOpeningFile.name,
                 QStringLiteral("Toggle Detect Imported File Type Upon Opening File"));
    }

    void names()
    {
        int mnemonics = 0;
        std::set<QString> seen;
        for (std::size_t i = 0; i < command_members.size(); ++i) {
            Command const& command = memberAt(commands, i);
            const QString text = command.action->text();
            // An '&' marks the letter after it as the mnemonic, so a text may hold one at most and
            // never at its end.
            if (text.contains(u'&')) {
                ++mnemonics;
                QCOMPARE(text.count(u'&'), 1);
                QVERIFY2(!text.endsWith(u'&'), qPrintable(text));
            }
            // remove edits the string in place, hence the temporary copy of the text.
            QCOMPARE(command.name, QString(text).remove(u'&'));
            QVERIFY2(!command.name.contains(u':'), qPrintable(command.name));
            // The insert reports false for a name already seen. Names have to be unique because
            // other tests look commands up by them.
            QVERIFY2(seen.insert(command.name).second, qPrintable(command.name));
        }
        // Counts the rows whose text has a mnemonic; adding or removing an '&' in the table
        // changes it.
        QCOMPARE(mnemonics, 72);
    }

    void kindsAndSettings()
    {
        std::map<ScopeType, int> kinds;
        std::set<SettingType> settings;
        for (std::size_t i = 0; i < command_members.size(); ++i) {
            Command const& command = memberAt(commands, i);
            int const number = static_cast<int>(i) + 1;
            ++kinds[command.scope];
            bool const editsSetting = command.setting_type != SettingType::NONE;
            // Rows 1 to 269 are plain commands and rows 270 to 327 edit a setting. A plain row
            // added before 270 moves this boundary as well as the counts below.
            QVERIFY2(editsSetting == (number >= 270), qPrintable(command.name));
            QVERIFY2(editsSetting == (command.scope != ScopeType::COMMAND), qPrintable(command.name));
            if (editsSetting)
                settings.insert(command.setting_type);
        }
        QCOMPARE(kinds[ScopeType::COMMAND], 269);
        QCOMPARE(kinds[ScopeType::GLOBAL], 38);
        QCOMPARE(kinds[ScopeType::TABLE], 20);
        // 38 global and 20 table commands make 58. As many distinct settings means that no two
        // commands edit the same one.
        QCOMPARE(settings.size(), std::size_t(58));
    }

    void hiddenFromLauncher()
    {
        QStringList expected {"Find All Matches", "Replace All Matches", "Command Launcher"};
        for (int tab = 1; tab <= 10; ++tab)
            expected << QStringLiteral("Switch to Tab %1").arg(tab);
        QStringList hidden;
        for (Command const& command : commands.command_list) {
            if (!command.show_in_launcher)
                hidden << command.name;
        }
        // Both sides are sorted because the loop above counts tabs by number, while as text
        // "Switch to Tab 10" comes before "Switch to Tab 2".
        hidden.sort();
        expected.sort();
        QCOMPARE(hidden, expected);
    }

    void defaultShortcuts()
    {
        int withShortcut = 0;
        for (std::size_t i = 0; i < command_members.size(); ++i) {
            Command const& command = memberAt(commands, i);
            QCOMPARE(command.default_shortcut, QString::fromUtf8(command_table[i].default_shortcut));
            QCOMPARE(command.shortcut, command.default_shortcut);
            QCOMPARE(command.action->shortcuts(), getKeySequenceList(command.default_shortcut));
            if (!command.default_shortcut.isEmpty()) {
                ++withShortcut;
                // Key names that Qt does not know are dropped in parsing, so a misspelt shortcut
                // shows up here as a text without keys. A row without a shortcut must leave the
                // text empty; "(none)" would fail.
                QVERIFY2(!command.action->shortcuts().isEmpty(), qPrintable(command.name));
            }
        }
        QCOMPARE(withShortcut, 109);
        // The sorted list holds Command objects of its own, so their texts are checked as well as
        // the members'.
        for (Command const& command : commands.command_list)
            QCOMPARE(command.shortcut, command.default_shortcut);
        QCOMPARE(commands.switchToTab10.action->shortcuts(), QList<QKeySequence> {QKeySequence("Alt+0")});
    }

    // Keys that two commands share, and keys that start another command's
    // two-chord sequence. Qt runs neither command of an ambiguous key.
    void sharedKeySequences()
    {
        // Keyed by the portable text, so the same key written differently in two rows still meets
        // under one entry.
        std::map<QString, QList<int>> rowsByKey;
        QList<QKeySequence> all;
        for (std::size_t i = 0; i < command_members.size(); ++i) {
            for (QKeySequence const& sequence : memberAt(commands, i).action->shortcuts()) {
                QList<int>& rows = rowsByKey[sequence.toString(QKeySequence::PortableText)];
                // A command that lists a key twice is entered once, or it would seem to share the
                // key with itself.
                if (!rows.contains(int(i) + 1))
                    rows << int(i) + 1;
                all << sequence;
            }
        }
        std::map<QString, QList<int>> shared;
        for (auto const& [key, rows] : rowsByKey) {
            if (rows.size() > 1)
                shared[key] = rows;
        }
        // Alt+Enter and Alt+Return appear as a pair because parsing adds the other spelling to a
        // shortcut that names one of them. Each pair listed here needs contexts that never enable
        // both commands: altEnterHasOneCommand checks rows 59 and 195, and
        // editAndStopEditingNeverTogether in tst_commands.cpp checks the pair on Ctrl+E.
        const std::map<QString, QList<int>> expected {
            {"Ctrl+E", {40, 41}},
            {"Alt+Enter", {59, 195}},
            {"Alt+Return", {59, 195}},
        };
        QCOMPARE(shared, expected);

        for (QKeySequence const& shorter : all) {
            for (QKeySequence const& longer : all) {
                // A shorter sequence that begins a longer one gives PartialMatch: "Ctrl+K" against
                // "Ctrl+K, Ctrl+U", for example. Equal lengths were dealt with by the map above.
                if (shorter.count() < longer.count())
                    QVERIFY2(shorter.matches(longer) == QKeySequence::NoMatch,
                             qPrintable(shorter.toString() + " starts " + longer.toString()));
            }
        }
    }

    // Alt+Enter belongs to "Insert Cells, Move Rest of Row Right" (59) and
    // to "Find All Matches" (195): at most one of them is enabled at a time,
    // the find while the find/replace bar has the focus.
    void altEnterHasOneCommand_data()
    {
        QTest::addColumn<quint32>("context");
        QTest::addColumn<int>("enabledRow");
        // 0x1 | 0x4 is 0x5, the table in focus with no cell being edited; the other rows add bits
        // to it.
        const quint32 table = 0x1 | 0x4;
        const quint32 bar_open = table | 0x200 | 0x400;
        QTest::newRow("table, bar closed") << table << 59;
        QTest::newRow("table focused, bar open") << bar_open << 59;
        QTest::newRow("replace bar open") << (table | 0x200 | 0x800) << 59;
        QTest::newRow("bar focused") << (bar_open | 0x200000) << 195;
        // Still row 195: finding changes nothing in the table, so its class excludes no bits,
        // while row 59 is ruled out twice, by the bar's focus and by READ_ONLY.
        QTest::newRow("bar focused, read-only") << (bar_open | 0x200000 | 0x20000) << 195;
        // 0 stands for neither command.
        QTest::newRow("read-only, bar closed") << (table | 0x20000) << 0;
        // Without 0x4 the requirement of both commands fails. The cast is needed because the
        // literals make an int and the column holds quint32.
        QTest::newRow("cell editing") << quint32(0x1 | 0x8) << 0;
    }
    void altEnterHasOneCommand()
    {
        QFETCH(quint32, context);
        QFETCH(int, enabledRow);
        const Context current = static_cast<Context>(context);
        // Index 58 is row 59, and index 194 below is row 195.
        bool const insert = memberAt(commands, 58).matchesContext(current);
        bool const find_all = memberAt(commands, 194).matchesContext(current);
        QCOMPARE(insert, enabledRow == 59);
        QCOMPARE(find_all, enabledRow == 195);
    }

    void classMasks_data()
    {
        // Holds the character code, unlike the class index used in tst_commands.cpp; the test
        // subtracts 'A' to get the enumerator.
        QTest::addColumn<int>("letter");
        QTest::addColumn<quint32>("required");
        QTest::addColumn<quint32>("excluded");
        QTest::addColumn<int>("commandCount");
        const struct {
            char letter;
            quint32 required;
            quint32 excluded;
            int count;
        } rows[] = {
            {'A', 0xFFFFFFFF, 0, 62},
            {'B', 0xFFFFFFFF, 0x20000, 4},
            {'C', 0x1, 0, 40},
            {'D', 0x1, 0x20000, 37},
            {'E', 0x1, 0x8, 4},
            {'F', 0x2, 0, 1},
            {'G', 0x4, 0, 75},
            {'H', 0x4, 0x20000, 55},
            {'I', 0x4, 0x8, 21},
            {'J', 0x4, 0x20 | 0x20000, 1},
            {'K', 0x8, 0x20000, 1},
            {'L', 0x20, 0x20000, 1},
            // The four cell sorts moved from M to N: they write cells.
            {'M', 0x24, 0, 0},
            {'N', 0x24, 0x20000, 5},
            {'O', 0x80, 0, 9},
            {'P', 0x80, 0x20000, 3},
            {'Q', 0x200204, 0, 1},
            {'R', 0xA04, 0x20000, 1},
            {'S', 0x4 | 0x4000, 0, 4},
            {'T', 0x10000, 0, 1},
            // "Insert Cells, Move Rest of Row Right": Alt+Enter is the bar's
            // "Find All Matches" while the bar has the focus.
            {'U', 0x4, 0x20000 | 0x200000, 1},
        };
        for (auto const& row : rows)
            QTest::newRow(QByteArray(1, row.letter)) << int(row.letter) << row.required << row.excluded << row.count;
    }
    void classMasks()
    {
        QFETCH(int, letter);
        QFETCH(quint32, required);
        QFETCH(quint32, excluded);
        QFETCH(int, commandCount);
        const ContextMasks masks = contextMasks(static_cast<CommandClass>(letter - 'A'));
        QCOMPARE(rawContext(masks.required), required);
        QCOMPARE(rawContext(masks.excluded), excluded);
        int count = 0;
        for (Command const& command : commands.command_list)
            count += classLetter(command) == letter;
        QCOMPARE(count, commandCount);
    }

    void everyCommandHasAClass()
    {
        // 21 classes run from A to U; a new class needs a row in classMasks_data as well.
        QCOMPARE(command_class_masks.size(), std::size_t(21));
        for (Command const& command : commands.command_list)
            QVERIFY2(classLetter(command) != '?', qPrintable(command.name));
    }

    void menuPaths()
    {
        // A list rather than a map, because the order in which paths first appear in the table is
        // part of what is checked.
        QList<std::pair<QString, int>> paths;
        for (std::size_t i = 0; i < command_members.size(); ++i) {
            QString const& path = memberAt(commands, i).menu_path;
            // Rows with the same path need not be adjacent: a later one raises the count of the
            // existing entry and leaves its place alone.
            auto it = std::find_if(paths.begin(), paths.end(), [&](auto const& p) { return p.first == path; });
            if (it == paths.end())
                paths.append({path, 1});
            else
                ++it->second;
        }
        QList<std::pair<QString, int>> const expected {
            {"File", 28},
            {"File/Reload", 5},
            {"File/Save Options", 6},
            {"File/File Location Information", 3},
            {"Edit", 15},
            {"Data/Move", 11},
            {"Data/Insert", 8},
            {"Data/Transpose", 2},
            {"Data/Case", 8},
            {"Data/Format", 3},
            {"Data/Numbers", 5},
            {"Data/Delete", 16},
            {"Data/Sort", 9},
            {"Data/Duplicate", 9},
            {"Data/Multi-cell", 4},
            {"Data/String Manipulation", 9},
            {"Data/Filter", 13},
            {"Data/Hide/Show", 12},
            {"Data", 9},
            {"Selection", 34},
            {"Find", 8},
            {"View/Grid Size", 8},
            {"View/Headers", 13},
            {"Tools", 11},
            {"Go To", 26},
            {"Preferences", 5},
            {"Contact Us", 4},
            {"Help", 6},
            {"-", 13},
            {"View", 20},
            {"View/Table Size", 4},
        };
        QCOMPARE(paths, expected);
    }

    void slotExceptions_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("slot");
        // These rows name their slot outright. The usual rule would give
        // "commandImportFromJsonOrXml" here.
        QTest::newRow("14") << 14 << "Import from JSON or XML" << QByteArray("commandImport");
        QTest::newRow("15") << 15 << "Export to JSON or XML" << QByteArray("commandExport");
        QTest::newRow("79") << 79 << "Clear Cell Contents" << QByteArray("commandClearCellContentsNavigate");
        QTest::newRow("192") << 192 << "Find" << QByteArray("commandFindPrompt");
        QTest::newRow("194") << 194 << "Find Previous Match" << QByteArray("commandFindPrevMatch");
        QTest::newRow("196") << 196 << "Replace" << QByteArray("commandReplacePrompt");
        // The slot shortens "Minimum" and leaves out "for", which the rule would keep.
        QTest::newRow("283") << 283 << "Set Minimum File Size for Read-Only Mode Query (MB)"
                             << QByteArray("commandSetMinFileSizeReadOnlyModeQueryMb");
    }
    void slotExceptions()
    {
        QFETCH(int, number);
        QFETCH(QString, name);
        QFETCH(QByteArray, slot);
        QCOMPARE(memberAt(commands, number - 1).name, name);
        QCOMPARE(commandSlotName(command_table[number - 1]), slot);
    }

    void memberAndSlotNames()
    {
        std::set<QByteArray> members;
        std::set<QByteArray> slotNames;
        int exceptions = 0;
        for (std::size_t i = 0; i < command_table.size(); ++i) {
            CommandRow const& row = command_table[i];
            const QString words = upperCamelWords(memberAt(commands, i).name);
            const QByteArray member(row.member);
            QVERIFY2(members.insert(member).second, row.member);
            // The member is the slot's words with a small first letter: "New File" gives newFile.
            QCOMPARE(QString::fromLatin1(member), words.left(1).toLower() + words.mid(1));
            const QByteArray slot = commandSlotName(row);
            QVERIFY2(slotNames.insert(slot).second, slot.constData());
            // An empty slot text means that the name is derived as "command" plus the words;
            // otherwise the row's own text is used.
            if (row.slot[0] != '\0')
                ++exceptions;
            else
                QCOMPARE(QString::fromLatin1(slot), QStringLiteral("command") + words);
        }
        // Has to agree with the rows of slotExceptions_data, which spell out each exception.
        QCOMPARE(exceptions, 7);

        // Finds the row by the action pointer, so it tests the link from a named member to its
        // slot and not just the texts. An unknown action gives an empty name, which matches no
        // expected slot.
        auto const slotOf = [&](Command const& command) {
            for (std::size_t i = 0; i < command_members.size(); ++i) {
                if (memberAt(commands, i).action == command.action)
                    return commandSlotName(command_table[i]);
            }
            return QByteArray();
        };
        QCOMPARE(slotOf(commands.fillSelectedCellsWithUuidGuid), QByteArray("commandFillSelectedCellsWithUuidGuid"));
        QCOMPARE(slotOf(commands.moveCellContentsTo), QByteArray("commandMoveCellContentsTo"));
        QCOMPARE(slotOf(commands.copyCellsWithHeader), QByteArray("commandCopyCellsWithHeader"));
        QCOMPARE(slotOf(commands.openTerminalToFilesDirectory), QByteArray("commandOpenTerminalToFilesDirectory"));
        QCOMPARE(slotOf(commands.newFile), QByteArray("commandNewFile"));
        QCOMPARE(commands.editSelectedCell.name, QStringLiteral("Edit Selected Cell"));
    }

    void nameOrder()
    {
        std::vector<Command> const& list = commands.command_list;
        QCOMPARE(list.front().name, QStringLiteral("About"));
        QCOMPARE(list.back().name, QStringLiteral("Zero-Fill Whole Numbers"));
        for (std::size_t i = 1; i < list.size(); ++i)
            QVERIFY2(sortCommandByName(list[i - 1], list[i]), qPrintable(list[i].name));

        // A name that is not in the list gives the list's size.
        auto const position = [&](QString const& name) {
            return std::find_if(list.begin(), list.end(), [&](const Command& c) { return c.name == name; })
                - list.begin();
        };
        // Case-sensitive: every upper-case letter sorts before the lower-case ones.
        QVERIFY(position("Go Up One Screen") < position("Go to Bottom"));
        QVERIFY(position("Scroll Up One Screen") < position("Scroll to Bottom"));
        QVERIFY(position("Select Left To Start of Row (Header Excluded)") < position("Select Left by a Block"));
    }
};

// Creates the application object that QAction needs before shortcuts can be set on it.
QTEST_MAIN(TestCommandTable)
#include "tst_commandtable.moc"
