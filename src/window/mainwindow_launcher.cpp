/*
 * Turns commands into launcher options and turns the chosen text back into a triggered action. A
 * prompt method gathers candidates, poseCommandLauncher drops those that are hidden or do not fit
 * the window's context, and the caller then poses the launcher. The answer arrives later in
 * onCommandLauncherResponseReceived. The only link between an option and its command is the text
 * from makeCommandLauncherName, so both directions must build it the same way.
 */
#include "mainwindow.h"

#include <QtGui/QAction>

#include "launcher.h"
#include "optiondata.h"
#include "paneview.h"
#include "setting.h"
#include "tableview.h"

// The command launcher (the palette of every command the context allows)
// and the short lists of commands that the status-bar labels open. Both
// offer commands by their launcher names and run the one answered.

QString MainWindow::makeCommandLauncherName(Command command)
{
    // A menu path of "-" marks a command shown by its name alone. Otherwise the path leads: "File"
    // and "Save" would give "File: Save".
    if (command.menu_path == u"-")
        return command.name;
    return QStringLiteral("%1: %2").arg(command.menu_path, command.name);
}

// The first tag shows the current value of the setting behind the command, the second its
// shortcut. Global commands read the window's settings and table commands the copy passed in; a
// command of another scope gets no value.
OptionData MainWindow::makeCommandLauncherOption(Command const& command, Settings const& table_settings)
{
    OptionData option;
    option.text = makeCommandLauncherName(command);
    Settings const* values = nullptr;
    if (command.scope == ScopeType::GLOBAL)
        values = &settings;
    else if (command.scope == ScopeType::TABLE)
        values = &table_settings;
    if (values) {
        // The setting may be absent, null or without a label function. Each case is tested before
        // the call and leaves the tag empty.
        auto const found = values->settings_by_type.find(command.setting_type);
        if (found != values->settings_by_type.end() && found->second && found->second->value_label)
            option.primary_tag = found->second->value_label();
    }
    option.secondary_tag = command.shortcut;
    return option;
}

// Finds the list's own entry for a named command by comparing action pointers, not names. If none
// matches, the argument itself is returned, so the reference is good only while the list or the
// argument lives.
Command const& MainWindow::registryEntryOf(Command const& member) const
{
    for (Command const& command : commands.command_list) {
        if (command.action == member.action)
            return command;
    }
    return member;
}

// Returns a launcher that is filled but not yet shown, which lets the caller adjust its height
// before posing it.
Launcher* MainWindow::poseCommandLauncher(QString const& title, std::vector<Command> const& candidates)
{
    // The edit in progress becomes its own undo step before anything runs.
    if (current_table_view)
        current_table_view->stopEditing(true);
    // A copy of the table's values; its records are let go once the options
    // hold their labels.
    Settings table_settings = current_table_view ? current_table_view->getSettings(false) : Settings();

    std::vector<OptionData> options;
    options.reserve(candidates.size());
    for (Command const& command : candidates) {
        // The context is checked for the short lists too, so a prompt that names two commands may
        // show one or none.
        if (!command.show_in_launcher || !command.matchesContext(window_context))
            continue;
        options.push_back(makeCommandLauncherOption(command, table_settings));
    }

    Launcher* new_launcher = makePromptLauncher(title);
    new_launcher->setOptions(std::move(options));
    table_settings.clear();
    return new_launcher;
}

// Without a pane there is nowhere to pose the launcher; nothing happens and true is still
// returned. The other prompts that build a list do the same.
bool MainWindow::onCommandLauncher()
{
    if (!current_pane_view)
        return true;
    Launcher* new_launcher = poseCommandLauncher(QStringLiteral("Command:"), commands.command_list);
    posePromptLauncher(new_launcher, SLOT(onCommandLauncherResponseReceived(QString)));
    return true;
}

bool MainWindow::onFileModeOptionsPrompt()
{
    if (!current_pane_view)
        return true;
    // The braces make a temporary vector of copies that lasts for this call. That is enough, since
    // the options are built inside it.
    Launcher* new_launcher = poseCommandLauncher(
        QStringLiteral("File Mode Commands:"),
        {registryEntryOf(commands.toggleReadOnly), registryEntryOf(commands.setMinimumFileSizeForReadOnlyModeQueryMb)});
    new_launcher->adjustHeight(0);
    posePromptLauncher(new_launcher, SLOT(onCommandLauncherResponseReceived(QString)));
    return true;
}

bool MainWindow::onEncodingOptionsPrompt()
{
    if (!current_pane_view)
        return true;
    Launcher* new_launcher = poseCommandLauncher(
        QStringLiteral("Encoding Commands:"),
        {registryEntryOf(commands.reloadFileWithEncoding), registryEntryOf(commands.setEncodingForFileSave)});
    new_launcher->adjustHeight(0);
    posePromptLauncher(new_launcher, SLOT(onCommandLauncherResponseReceived(QString)));
    return true;
}

bool MainWindow::onDelimiterOptionsPrompt()
{
    if (!current_pane_view)
        return true;
    Launcher* new_launcher = poseCommandLauncher(
        QStringLiteral("Delimiter Commands:"),
        {registryEntryOf(commands.reloadFileWithDelimiter), registryEntryOf(commands.setDelimiterForFileSave)});
    new_launcher->adjustHeight(0);
    posePromptLauncher(new_launcher, SLOT(onCommandLauncherResponseReceived(QString)));
    return true;
}

bool MainWindow::onFiltersOptionsPrompt()
{
    if (!current_pane_view)
        return true;
    // Tests one bit of the context, so other flags set at the same time do not matter.
    bool const filtered = (window_context & Context::FILTERED) != Context::NONE;
    std::vector<Command> candidates;
    // With filters applied, the commands about them come first; refreshing
    // is left to the menu.
    if (filtered) {
        candidates.push_back(registryEntryOf(commands.viewEditFilters));
        candidates.push_back(registryEntryOf(commands.removeIndividualFilters));
        candidates.push_back(registryEntryOf(commands.removeAllFilters));
    }
    // The members are walked by address, so each command is copied once, when it is pushed. The
    // order here is the order handed to the launcher. Before the context check there are nine
    // candidates, or twelve with filters applied.
    for (Command const* member :
         {&commands.addFilter, &commands.addFilterWithRegularExpressions, &commands.filterSelectedRow,
          &commands.filterSelectedColumn, &commands.filterSelectedRowsWithSelectedCellContents,
          &commands.filterSelectedColumnsWithSelectedCellContents, &commands.filterSelectedRowWithRegularExpressions,
          &commands.filterSelectedColumnWithRegularExpressions, &commands.selectValuesInSelectedColumnToFilter})
        candidates.push_back(registryEntryOf(*member));
    Launcher* new_launcher = poseCommandLauncher(QStringLiteral("Filter Commands:"), candidates);
    // The longer list of a filtered table keeps the height of its layout.
    if (!filtered)
        new_launcher->adjustHeight(0);
    posePromptLauncher(new_launcher, SLOT(onCommandLauncherResponseReceived(QString)));
    return true;
}

bool MainWindow::onTableDimensionsOptionsPrompt()
{
    if (!current_pane_view)
        return true;
    std::vector<Command> candidates;
    for (Command const* member : {&commands.removeExtraneousRowsAndColumns, &commands.setMinimumNumberOfTableRows,
                                  &commands.setMinimumNumberOfTableColumns, &commands.setNumberOfBufferRows,
                                  &commands.setNumberOfBufferColumns})
        candidates.push_back(registryEntryOf(*member));
    Launcher* new_launcher = poseCommandLauncher(QStringLiteral("Table Dimensions Commands:"), candidates);
    new_launcher->adjustHeight(0);
    posePromptLauncher(new_launcher, SLOT(onCommandLauncherResponseReceived(QString)));
    return true;
}

// Opens no list of commands but goes straight to the line ending command with an empty argument.
// Since poseCommandLauncher is not involved, the edit in progress has to be ended here.
bool MainWindow::onLineEndingOptionsPrompt()
{
    if (current_table_view)
        current_table_view->stopEditing(true);
    commandSetLineEndingForFileSave(QString());
    return true;
}

bool MainWindow::onCommandLauncherResponseReceived(QString response)
{
    if (current_pane_view)
        current_pane_view->clearPrevOptionList();
    // Every command is looked up, whatever the context: a disabled action
    // ignores the trigger.
    if (!response.isEmpty()) {
        // The label of each command is rebuilt and compared with the answer, and the first match
        // wins. Two commands with the same path and name could not be told apart, so labels need
        // to be unique.
        for (Command const& command : commands.command_list) {
            if (makeCommandLauncherName(command) == response) {
                // A matched command without an action still counts as handled and returns true.
                if (command.action)
                    command.action->activate(QAction::Trigger);
                return true;
            }
        }
    }
    // Reached for an empty or unknown answer: the keyboard focus goes back to the table. After a
    // match the focus is left to the command that ran.
    if (current_table_view)
        current_table_view->setFocus(Qt::OtherFocusReason);
    return false;
}
