/*
 * Builds, checks, reads and migrates the shortcuts file: help lines, a marker row, a header row
 * and one row per command. Writing runs from the command list through makeShortcutsTable to a
 * save; reading finds the header by its titles and matches rows to commands by name, not by
 * position. A command's text and its keys are kept apart: command.shortcut holds what is shown and
 * saved, the action holds the parsed sequences. A blank user cell stands for the default and the
 * none keyword for no keys, a convention that the writer and the readers share.
 */
#include "preferencefiles.h"

#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtGui/QAction>

#include "appdata.h"
#include "commands.h"
#include "preferencetable.h"
#include "shortcuttext.h"

namespace {

// Sizes the help array and places what follows it: with 10 lines the marker is in row 10, the
// header in row 11 and the first command in row 12.
constexpr int kShortcutsHelpLines = 10;
// Help lines, the marker row and the header row.
constexpr int kRowsBeforeCommands = kShortcutsHelpLines + 2;

// Compared exactly, case included, and also written to files, so changing it would stop existing
// entries from being recognised.
QString const noneKeyword = QStringLiteral("(none)");

void setActionShortcuts(Command const& command, QList<QKeySequence> const& sequences)
{
    // A command without an action only carries its text. setShortcuts replaces the whole list, so
    // an empty list removes the keys the action had.
    if (command.action)
        command.action->setShortcuts(sequences);
}

void findShortcutsHeader(PreferenceTable const& table, int& header_row, int& name_column, int& user_column)
{
    std::vector<int> columns;
    table.getHeaderRowInformation(header_row, columns,
                                  {PreferenceFiles::commandTitle, PreferenceFiles::userShortcutTitle}, -1,
                                  PreferenceFiles::kHeaderSearchRows, PreferenceFiles::kHeaderSearchColumns);
    // The columns come back in the order of the titles passed in. Both entries are read before
    // anyone tests header_row, so the search has to fill them even when it finds no header.
    name_column = columns[0];
    user_column = columns[1];
}

} // namespace

void PreferenceFiles::makeShortcutsTable(PreferenceTable& table, Commands const& commands)
{
    table.insertRows(0, int(commands.command_list.size()) + kRowsBeforeCommands);
    table.insertColumns(0, 3);

    QString const help[kShortcutsHelpLines] = {
        QStringLiteral("Place your desired shortcuts in the \"%1\" column.").arg(userShortcutTitle),
        QStringLiteral("If \"%1\" is blank or invalid,").arg(userShortcutTitle),
        QStringLiteral("the default shortcut will be used."),
        QStringLiteral("To have no shortcuts for a command, use \"(none)\"."),
        QStringLiteral("If you want multiple shortcuts for one command,"),
        QStringLiteral("separate them with a bar (|)."),
        QStringLiteral("If you use the same shortcut for multiple commands,"),
        QStringLiteral("it may not work for any of them."),
        QStringLiteral("The \"%1\" column is for informative").arg(defaultShortcutTitle),
        QStringLiteral("purposes only. Changing it won't make any difference."),
    };
    for (int i = 0; i < kShortcutsHelpLines; ++i)
        table.setText(i, 0, help[i]);
    table.setText(kShortcutsHelpLines, 2, changesMarker);
    int const header = kShortcutsHelpLines + 1;
    table.setText(header, 0, commandTitle);
    table.setText(header, 1, defaultShortcutTitle);
    table.setText(header, 2, userShortcutTitle);

    int row = kRowsBeforeCommands;
    for (Command const& command : commands.command_list) {
        QString const& current = command.shortcut;
        QString const& fallback = command.default_shortcut;
        QString user;
        // With the default "Ctrl+S", an empty current text gives "(none)", "Ctrl+S" gives a blank
        // cell and "Ctrl+T" is written as it is. The blank cell lets the command follow a default
        // that changes later.
        if (!fallback.isEmpty() && current.isEmpty())
            user = noneKeyword;
        else if (current != fallback)
            user = current;
        table.setText(row, 0, command.name);
        table.setText(row, 1, fallback.isEmpty() ? noneKeyword : fallback);
        table.setText(row, 2, user);
        ++row;
    }
}

void PreferenceFiles::makeShortcutsFile(Commands const& commands)
{
    PreferenceTable table;
    makeShortcutsTable(table, commands);
    table.save(Utilities::getShortcutsFilepath());
}

void PreferenceFiles::makeShortcutsFile()
{
    // Parentless actions: they belong to no window and trigger nothing.
    Commands commands;
    commands.populate(nullptr);
    makeShortcutsFile(commands);
    commands.clear();
}

// Only the presence of the header decides; the command rows are not looked at.
bool PreferenceFiles::testShortcutsFileValidity()
{
    PreferenceTable table;
    table.load(Utilities::getShortcutsFilepath());
    int header_row = -1;
    int name_column = -1;
    int user_column = -1;
    findShortcutsHeader(table, header_row, name_column, user_column);
    return header_row != -1;
}

void PreferenceFiles::addUserShortcuts(PreferenceTable& table, Commands& commands)
{
    // Texts restart from the defaults so that nothing of an earlier load
    // survives; the actions change only below.
    for (Command& command : commands.command_list)
        command.shortcut = command.default_shortcut;

    int header_row = -1;
    int name_column = -1;
    int user_column = -1;
    findShortcutsHeader(table, header_row, name_column, user_column);
    if (header_row == -1)
        return;

    // A later row of the same name replaces an earlier one.
    QHash<QString, QString> const user_texts = Utilities::readKeyValuePairs<QHash<QString, QString>>(
        name_column, user_column, header_row, table.rowCount(), table.columnCount(), false, table.cellText());

    for (Command& command : commands.command_list) {
        // A command missing from the file yields an empty text, just like a blank cell, and so
        // takes its default.
        QString const user = user_texts.value(command.name);
        if (user == noneKeyword) {
            command.shortcut.clear();
            setActionShortcuts(command, {});
            continue;
        }
        QList<QKeySequence> const sequences = getKeySequenceList(user);
        if (!sequences.isEmpty()) {
            command.shortcut = user;
            setActionShortcuts(command, sequences);
        } else if (!command.default_shortcut.isEmpty()) {
            // An unusable entry keeps its text, so that the user sees it, but
            // the keys fall back to the default.
            setActionShortcuts(command, getKeySequenceList(command.default_shortcut));
            command.shortcut = user.isEmpty() ? command.default_shortcut : user;
        } else {
            // With neither a usable entry nor a default, keys left on the action by an earlier
            // load must still be taken off.
            setActionShortcuts(command, {});
        }
    }
}

void PreferenceFiles::updateShortcutsFile(Commands const& commands)
{
    QString const path = Utilities::getShortcutsFilepath();
    // Migration rewrites an existing file but does not create one.
    if (!QFileInfo::exists(path))
        return;
    PreferenceTable table;
    table.load(path);
    int header_row = -1;
    int name_column = -1;
    int user_column = -1;
    findShortcutsHeader(table, header_row, name_column, user_column);
    if (header_row == -1) {
        // Without a header no row can be read, so the file is replaced by one made from the
        // commands as passed in.
        makeShortcutsFile(commands);
        return;
    }

    // The copy shares the caller's actions, so the user's keys reach them.
    Commands migrated = commands;
    // The pointers lead into migrated's own list, which must stay unchanged while they are in use.
    QHash<QString, Command*> by_name;
    by_name.reserve(qsizetype(migrated.command_list.size()));
    for (Command& command : migrated.command_list)
        by_name.insert(command.name, &command);

    for (int row = header_row + 1; row < table.rowCount(); ++row) {
        QString const user = table.text(row, user_column);
        if (user.isEmpty())
            continue;
        Command* command = by_name.value(table.text(row, name_column));
        // A row whose name matches no command is dropped, as the rewritten file lists only the
        // commands in migrated.
        if (!command)
            continue;
        // The raw text is stored, "(none)" included: it differs from the default and is therefore
        // written out again unchanged. Text equal to the present default becomes a blank cell.
        command->shortcut = user;
        setActionShortcuts(*command, getKeySequenceList(user));
    }
    makeShortcutsFile(migrated);
}
