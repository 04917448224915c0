/*
 * Checks how a registry of commands and the shortcuts file on disk turn into each other: writing
 * the default file, reading user cells back into command texts and action keys, and rewriting a
 * file that has another layout. A test fills a Registry, runs a PreferenceFiles function, then
 * compares the resulting table, the raw bytes or the commands themselves. Texts and keys are
 * compared separately because they can differ after a load. The file path is shared by the tests,
 * so the file is removed before each one starts.
 */
#include <QtTest/QtTest>

#include <QtGui/QAction>

#include "commands.h"
#include "preferencefiles.h"
#include "preferencetable.h"
#include "preftestutil.h"

namespace {

QString const saveFile = QStringLiteral("Save File");             // default "ctrl+s"
QString const replaceNext = QStringLiteral("Replace Next Match"); // no default
QString const commaName = QStringLiteral("Insert Cells, Move Rest of Row Right");

QString shortcutsPath()
{
    return Utilities::getShortcutsFilepath();
}

// A registry with parentless actions, cleared when the test ends.
struct Registry {
    // A null parent means that no QObject owner will delete the actions, which is why the
    // destructor has to call clear().
    Registry() { commands.populate(nullptr); }
    ~Registry() { commands.clear(); }
    // Searches linearly for the exact name and returns a reference into command_list, so an
    // assignment through it changes the registry itself. An unknown name aborts the whole test
    // program instead of failing one test; qFatal does not return, so no value is needed after it.
    Command& operator[](QString const& name)
    {
        for (Command& command : commands.command_list) {
            if (command.name == name)
                return command;
        }
        qFatal("no command %s", qPrintable(name));
    }
    Commands commands;
};

// Gives one string per key sequence, in the action's order. A chord is one sequence, so
// "ctrl+k,ctrl+u" comes back as the single entry "Ctrl+K, Ctrl+U", while "ctrl+e|f2" gives two
// entries. PortableText keeps the result the same on every platform and in every language.
QStringList keysOf(Command const& command)
{
    QStringList keys;
    for (QKeySequence const& sequence : command.action->shortcuts())
        keys << sequence.toString(QKeySequence::PortableText);
    return keys;
}

// The user cell the file gets for a command when written from `commands`.
QString writtenUserCell(Commands const& commands, QString const& name)
{
    PreferenceTable table;
    PreferenceFiles::makeShortcutsTable(table, commands);
    // Rows 0 to 11 hold the help text and the column headings, so the commands start at row 12.
    for (int r = 12; r < table.rowCount(); ++r) {
        if (table.text(r, 0) == name)
            return table.text(r, 2);
    }
    // Differs from an empty string on purpose: an empty user cell is a valid result, and a missing
    // row must not pass for one.
    return QStringLiteral("<no row>");
}

} // namespace

class TestShortcutsFile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(PrefTest::useTestAppData()); }
    // QtTest calls init() before each test function and again before each data row, so no row sees
    // a file that another one wrote.
    void init() { QFile::remove(shortcutsPath()); }

    void defaultFile()
    {
        PreferenceFiles::makeShortcutsFile();
        PreferenceTable table;
        QVERIFY(table.load(shortcutsPath()));
        // 12 leading rows plus one row for each of 327 commands. Adding or removing a command
        // changes this number here, in the loop below and in migration().
        QCOMPARE(table.rowCount(), 339);
        QCOMPARE(table.columnCount(), 3);
        QCOMPARE(table.text(0, 0), QStringLiteral("Place your desired shortcuts in the \"User Shortcut\" column."));
        QCOMPARE(table.text(8, 0), QStringLiteral("The \"Default Shortcut\" column is for informative"));
        QCOMPARE(table.text(10, 2), QStringLiteral("!!! Make changes below !!!"));
        QCOMPARE(PrefTest::rowText(table, 11), QStringLiteral("Command|Default Shortcut|User Shortcut"));

        Registry registry;
        int without_default = 0;
        for (int r = 12; r < 339; ++r) {
            // The lookup is a check too: a row whose name is not in the registry ends the program.
            Command const& command = registry[table.text(r, 0)];
            if (command.default_shortcut.isEmpty()) {
                QCOMPARE(table.text(r, 1), QStringLiteral("(none)"));
                ++without_default;
            } else {
                QCOMPARE(table.text(r, 1), command.default_shortcut);
            }
            // The defaults appear only in the informative column; the user column of a fresh file
            // is empty in all command rows.
            QVERIFY(table.text(r, 2).isEmpty());
        }
        // Makes sure that the "(none)" branch above ran at least once.
        QVERIFY(without_default > 0);
        QVERIFY(PreferenceFiles::testShortcutsFileValidity());
    }

    // For one command, "text" is Command::shortcut after loading, "keys" are the sequences its
    // action ends up with, and "written" is the user cell when the registry is turned into a table
    // again. An invalid entry shows why all three are needed: "nokey" for Save File stays as text
    // and is written back, yet the action gets the default Ctrl+S.
    void addUserShortcuts_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("userRows"); // the command's rows in the file, in order
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("written");

        QStringList const save_keys {QStringLiteral("Ctrl+S")};
        // The keyword becomes an empty text. Writing turns that back into "(none)" because Save
        // File has a default; an empty cell would bring ctrl+s back on the next load.
        QTest::newRow("(none) removes every key")
            << saveFile << QStringList {"(none)"} << QString() << QStringList {} << QStringLiteral("(none)");
        // The keyword must match exactly. With a leading blank or another case it is handled like
        // an invalid key: the text is kept and the default keys apply.
        QTest::newRow("(none) with a blank is no keyword")
            << saveFile << QStringList {" (none)"} << QStringLiteral(" (none)") << save_keys
            << QStringLiteral(" (none)");
        QTest::newRow("(None) is no keyword")
            << saveFile << QStringList {"(None)"} << QStringLiteral("(None)") << save_keys << QStringLiteral("(None)");
        QTest::newRow("two alternatives") << saveFile << QStringList {"ctrl+e|f2"} << QStringLiteral("ctrl+e|f2")
                                          << QStringList {"Ctrl+E", "F2"} << QStringLiteral("ctrl+e|f2");
        QTest::newRow("multi-key chord") << saveFile << QStringList {"ctrl+k,ctrl+u"} << QStringLiteral("ctrl+k,ctrl+u")
                                         << QStringList {"Ctrl+K, Ctrl+U"} << QStringLiteral("ctrl+k,ctrl+u");
        // A text equal to the default is written as an empty cell, so the file records only
        // deviations from the defaults.
        QTest::newRow("equal to the default")
            << saveFile << QStringList {"ctrl+s"} << QStringLiteral("ctrl+s") << save_keys << QString();
        QTest::newRow("empty") << saveFile << QStringList {""} << QStringLiteral("ctrl+s") << save_keys << QString();
        QTest::newRow("invalid keeps its text")
            << saveFile << QStringList {"nokey"} << QStringLiteral("nokey") << save_keys << QStringLiteral("nokey");
        // Rows are applied from top to bottom: f5 is set first and then replaced by f6.
        QTest::newRow("lower row wins") << saveFile << QStringList {"f5", "f6"} << QStringLiteral("f6")
                                        << QStringList {"F6"} << QStringLiteral("f6");
        QTest::newRow("deleted row") << saveFile << QStringList {} << QStringLiteral("ctrl+s") << save_keys
                                     << QString();
        QTest::newRow("no default, user keys")
            << replaceNext << QStringList {"f9"} << QStringLiteral("f9") << QStringList {"F9"} << QStringLiteral("f9");
        // Without a default the invalid text is dropped and not kept, unlike in the Save File row
        // above.
        QTest::newRow("no default, invalid entry")
            << replaceNext << QStringList {"nokey"} << QString() << QStringList {} << QString();
        // One typed entry yields two sequences, as the keypad's Enter and the main Return are
        // different keys in Qt. The text stays as typed, so the extra key does not reach the file.
        QTest::newRow("enter brings return")
            << replaceNext << QStringList {"ctrl+enter"} << QStringLiteral("ctrl+enter")
            << QStringList {"Ctrl+Enter", "Ctrl+Return"} << QStringLiteral("ctrl+enter");
    }

    void addUserShortcuts()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, userRows);
        QFETCH(QString, text);
        QFETCH(QStringList, keys);
        QFETCH(QString, written);

        Registry registry;
        // An earlier load's text must not survive.
        registry[command].shortcut = QStringLiteral("f12");
        // The heading row sits at row 1 here and at row 11 in a generated file, so the loader has
        // to find it by its content.
        PreferenceTable table;
        table.setText(0, 0, QStringLiteral("help"));
        table.setText(1, 0, QStringLiteral("Command"));
        table.setText(1, 2, QStringLiteral("User Shortcut"));
        int row = 2;
        // An empty list leaves the table with headings and no command row, which is the deleted
        // row case; two entries fill rows 2 and 3.
        for (QString const& user : userRows) {
            table.setText(row, 0, command);
            table.setText(row++, 2, user);
        }
        PreferenceFiles::addUserShortcuts(table, registry.commands);
        QCOMPARE(registry[command].shortcut, text);
        QCOMPARE(keysOf(registry[command]), keys);
        // Closes the circle: what was loaded must be written so that the next load has the same
        // effect.
        QCOMPARE(writtenUserCell(registry.commands, command), written);
    }

    // Without a header only the texts go back to the defaults.
    void addUserShortcutsWithoutHeader()
    {
        Registry registry;
        registry[saveFile].shortcut = QStringLiteral("f12");
        // Any keys other than ctrl+s would do. They show that the action is left alone while the
        // text returns to its default.
        registry[saveFile].action->setShortcuts(QKeySequence::keyBindings(QKeySequence::Print));
        QList<QKeySequence> const before = registry[saveFile].action->shortcuts();
        PreferenceTable table;
        // "Command" alone does not make a heading row, since no cell says "User Shortcut". The f2
        // below it must therefore be ignored.
        table.setText(0, 0, QStringLiteral("Command"));
        table.setText(1, 0, saveFile);
        table.setText(1, 1, QStringLiteral("f2"));
        PreferenceFiles::addUserShortcuts(table, registry.commands);
        QCOMPARE(registry[saveFile].shortcut, QStringLiteral("ctrl+s"));
        QCOMPARE(registry[saveFile].action->shortcuts(), before);
    }

    void commaInName()
    {
        Registry writer;
        writer[commaName].shortcut = QStringLiteral("ctrl+alt+i");
        PreferenceFiles::makeShortcutsFile(writer.commands);
        // The name contains a comma and so must be quoted. The line breaks at both ends of the
        // pattern pin the complete line, with the default alt+enter in the middle and the user's
        // text last.
        QVERIFY(PrefTest::readFile(shortcutsPath())
                    .contains("\n\"Insert Cells, Move Rest of Row Right\",alt+enter,ctrl+alt+i\n"));

        PreferenceTable table;
        QVERIFY(table.load(shortcutsPath()));
        // If the quotes were not honoured on reading, the comma in the name would split this line
        // into four cells.
        QCOMPARE(table.columnCount(), 3);
        // A second registry starts from the defaults, so the user text found in it can only have
        // come from the file.
        Registry reader;
        PreferenceFiles::addUserShortcuts(table, reader.commands);
        QCOMPARE(reader[commaName].shortcut, QStringLiteral("ctrl+alt+i"));
        QCOMPARE(keysOf(reader[commaName]), QStringList {"Ctrl+Alt+I"});
    }

    void migration()
    {
        // A two-column layout with the user texts in column 1, one unknown command, one empty cell
        // and most commands absent.
        QVERIFY(PrefTest::writeFile(shortcutsPath(),
                                    "old help\n"
                                    "Command,User Shortcut\n"
                                    "Save File,f7\n"
                                    "No Such Command,f8\n"
                                    "Replace Next Match,\n"
                                    "Find,(none)\n"));
        Registry window;
        PreferenceFiles::updateShortcutsFile(window.commands);

        PreferenceTable table;
        QVERIFY(table.load(shortcutsPath()));
        // The full row count shows that absent commands were added and the unknown one was
        // dropped.
        QCOMPARE(table.rowCount(), 339);
        QStringList names;
        QString save_cell;
        QString find_cell;
        for (int r = 12; r < table.rowCount(); ++r) {
            names << table.text(r, 0);
            if (table.text(r, 0) == saveFile)
                save_cell = table.text(r, 2);
            if (table.text(r, 0) == QStringLiteral("Find"))
                find_cell = table.text(r, 2);
        }
        // The text moved from column 1 of the input to column 2 of the rewritten file.
        QCOMPARE(save_cell, QStringLiteral("f7"));
        QCOMPARE(find_cell, QStringLiteral("(none)"));
        QVERIFY(!names.contains(QStringLiteral("No Such Command")));
        QVERIFY(names.contains(replaceNext));
        // The window's registry shares the migrated actions.
        QCOMPARE(keysOf(window[saveFile]), QStringList {"F7"});
        QCOMPARE(keysOf(window[QStringLiteral("Find")]), QStringList {});
    }

    void migrationWithoutHeaderOrFile()
    {
        Registry window;
        PreferenceFiles::makeShortcutsFile(window.commands);
        QByteArray const defaults = PrefTest::readFile(shortcutsPath());
        // The second heading is "Shortcut" and not "User Shortcut", so f7 is not taken over and
        // the result must equal the default file byte for byte.
        QVERIFY(PrefTest::writeFile(shortcutsPath(), "Command,Shortcut\nSave File,f7\n"));
        PreferenceFiles::updateShortcutsFile(window.commands);
        QCOMPARE(PrefTest::readFile(shortcutsPath()), defaults);

        // Updating must not create a file where there is none.
        QFile::remove(shortcutsPath());
        PreferenceFiles::updateShortcutsFile(window.commands);
        QVERIFY(!QFileInfo::exists(shortcutsPath()));
    }
};

// The Q_OBJECT class is defined in a source file, so the output of moc has to be included after
// it.
QTEST_MAIN(TestShortcutsFile)
#include "tst_shortcutsfile.moc"
