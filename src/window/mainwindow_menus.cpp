/*
 * Builds the window's whole menu bar from lists of command names. Each name is looked up in a
 * table made from the window's commands, and the action found there goes into the menu, so a menu
 * entry and the command's shortcut share one action. The lists decide only grouping and order:
 * entries, separators and submenus appear in the order in which the calls append them. The command
 * list must therefore be filled before the menus are set up. The build can be repeated, because
 * the old menus are removed first and every menu pointer is then set anew.
 */
#include "mainwindow.h"

#include <initializer_list>

#include <QtCore/QHash>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

// The commands that are in no menu; they are added to the window itself so
// that their shortcuts work.
static constexpr char const* window_only_commands[] = {
    "Close All Files Except Current",
    "Switch to Tab 1",
    "Switch to Tab 2",
    "Switch to Tab 3",
    "Switch to Tab 4",
    "Switch to Tab 5",
    "Switch to Tab 6",
    "Switch to Tab 7",
    "Switch to Tab 8",
    "Switch to Tab 9",
    "Switch to Tab 10",
    "Toggle Enable Check for Updates",
    "Toggle Detect Imported File Type Upon Opening File",
};

// Runs in a fixed order: index the commands by name, remove the old menus, create the top-level
// menus, fill them, then attach the commands that have no menu. A command name that changes in the
// command list must change here too, since the name is the only link between the two.
void MainWindow::setupMenus()
{
    // Lives only for this call and holds plain pointers, so destroying it leaves the actions
    // untouched. The lambda below captures it by reference and must not outlive the function.
    QHash<QString, QAction*> actions;
    // Makes room for all commands up front, so the table does not have to grow and rehash while it
    // is filled. The cast gives the signed size type that QHash expects.
    actions.reserve(qsizetype(commands.command_list.size()));
    // Inserting a name a second time replaces the first action, so with two commands of the same
    // name only the later one could be reached from a menu. Command names have to be unique.
    for (Command const& command : commands.command_list)
        actions.insert(command.name, command.action);
    // Items are named by their command; "-" is a separator.
    auto addItems = [&actions](QMenu* menu, std::initializer_list<char const*> items) {
        // Entries are appended and nothing is cleared, so a second call for the same menu
        // continues where the first one stopped. The file, data and view menus rely on this to
        // place submenus among their entries.
        for (const char* item : items) {
            const QString name = QString::fromUtf8(item);
            // Only a name that is exactly one hyphen counts as a separator. "Sort Selected Row -
            // Ascending" contains a hyphen but is looked up as a command.
            if (name == u"-") {
                menu->addSeparator();
                continue;
            }
            // For an unknown name value() returns a null pointer and adds nothing to the table,
            // whereas operator[] would insert an empty entry.
            QAction* action = actions.value(name);
            // A misspelled or renamed command stops a debug build here, with the name in the
            // message. In a release build the assertion does nothing, and the check below leaves
            // the entry out of the menu.
            Q_ASSERT_X(action, "setupMenus", item);
            // The menu takes the action itself, not a copy, and does not become its owner. Text,
            // shortcut, checked and enabled state therefore come from the command; the string in
            // the list is only the key and is not what the user sees.
            if (action)
                menu->addAction(action);
        }
    };

    // QMainWindow creates an empty bar on the first request and returns the same one afterwards,
    // so a rebuild works on the existing bar.
    QMenuBar* menu_bar = menuBar();
    // The bar's clear() keeps the menus it created, so a rebuild deletes the
    // old ones itself (submenus go with their parents). The commands' actions
    // are children of the window and stay.
    menu_bar->clear();
    // Each of these pointers must be null or point to a live menu; deleting null does nothing.
    // Submenus must stay out of this list, because a submenu named after its parent would be
    // deleted twice. Until the lines below assign them again, these pointers and those of the
    // submenus refer to destroyed menus and must not be used.
    for (QMenu* menu : {file_menu, edit_menu, data_menu, selection_menu, find_menu, view_menu, tools_menu, go_to_menu,
                        preferences_menu, contact_us_menu, help_menu})
        delete menu;
    const QFont font(QStringLiteral("Lucida Sans Unicode"), 10);
    menu_bar->setFont(font);

    file_menu = menu_bar->addMenu(QStringLiteral("&File"));
    // A menu is a window of its own, and by default a window does not inherit its parent's font.
    // Setting the font on the bar alone would not reach the menus, so each top-level menu gets it
    // as well.
    file_menu->setFont(font);
    edit_menu = menu_bar->addMenu(QStringLiteral("&Edit"));
    edit_menu->setFont(font);
    data_menu = menu_bar->addMenu(QStringLiteral("&Data"));
    data_menu->setFont(font);
    selection_menu = menu_bar->addMenu(QStringLiteral("&Selection"));
    selection_menu->setFont(font);
    // The letter after the ampersand opens the menu together with Alt. File already uses F, so
    // this one takes N. The eleven letters on the bar all differ, and a new menu needs one that is
    // still free, since a shared letter no longer opens a menu directly.
    find_menu = menu_bar->addMenu(QStringLiteral("Fi&nd"));
    find_menu->setFont(font);
    view_menu = menu_bar->addMenu(QStringLiteral("&View"));
    view_menu->setFont(font);
    tools_menu = menu_bar->addMenu(QStringLiteral("&Tools"));
    tools_menu->setFont(font);
    go_to_menu = menu_bar->addMenu(QStringLiteral("&Go To"));
    go_to_menu->setFont(font);
    preferences_menu = menu_bar->addMenu(QStringLiteral("&Preferences"));
    preferences_menu->setFont(font);
    contact_us_menu = menu_bar->addMenu(QStringLiteral("Contact &Us"));
    contact_us_menu->setFont(font);
    help_menu = menu_bar->addMenu(QStringLiteral("&Help"));
    help_menu->setFont(font);

    addItems(file_menu, {"New File", "New Window", "Open File", "Open Folder"});
    // addMenu appends at the current end, so this call has to stand between the two lists: four
    // commands come first and the submenu becomes the fifth entry. It is created without entries,
    // also on a rebuild. openRecentFile takes the path from the text of the action that was
    // triggered.
    recent_files_menu = file_menu->addMenu(QStringLiteral("Open &Recent File"));
    // Continues the file menu after the submenu. With all names found, these fifteen items are
    // entries 6 to 20, separators included, and Reload follows as entry 21.
    addItems(file_menu,
             {"-", "Save File", "Save File As", "Save Visible Data As", "Save All Files", "-", "Close File",
              "Close All Files", "Close Folder", "-", "Print", "-", "Import from JSON or XML", "Export to JSON or XML",
              "Export to PDF"});
    reload_menu = file_menu->addMenu(QStringLiteral("Reload"));
    // The submenu's place in the file menu was fixed by addMenu; filling it afterwards does not
    // move it.
    addItems(reload_menu,
             {"Reload File", "Reload File with Different Parameters", "Reload File with Delimiter",
              "Reload File with Encoding", "Reload File with Parsing Standard"});
    save_options_menu = file_menu->addMenu(QStringLiteral("Save Options"));
    addItems(save_options_menu,
             {"Set Parameters for File Save", "Set Delimiter for File Save", "Set Line Ending for File Save",
              "Set Encoding for File Save", "Set Parsing Standard for File Save", "-",
              "Toggle Save With Trailing Delimiters"});
    file_location_menu = file_menu->addMenu(QStringLiteral("File Location Information"));
    addItems(file_location_menu,
             {"Copy File Path to Clipboard", "Copy Folder Path to Clipboard", "Copy File Name to Clipboard"});
    // The leading separator divides the three submenus above from the commands that follow.
    addItems(file_menu,
             {"-", "Duplicate File", "Move File", "Rename File", "Delete File", "-", "Show File in File System",
              "Open Terminal to File's Directory", "Open File in Text Editor", "-",
              "Set Behavior When File Is Changed Externally", "Set Text Editor", "Toggle Save After Each Edit",
              "Toggle Remove Extraneous Rows/Columns on File Save", "-", "Exit"});
    addItems(edit_menu,
             {"Undo", "Redo", "-", "Cut Cell(s)", "Copy Cell(s)", "Copy Cell(s) with Header",
              "Copy Cell(s) to Markdown", "Copy Cell(s) to HTML", "Paste Cell(s)", "Paste Cell(s) (Special)", "-",
              "Edit Selected Cell", "Stop Editing", "-", "Toggle Read-Only",
              "Set Minimum File Size for Read-Only Mode Query (MB)", "Toggle Retain Sort and Filters Upon File Refresh",
              "Toggle Let Editor Pane Consume Navigation Keystrokes"});
    // The data menu is still empty here, so its submenus come first and its direct commands are
    // added below them.
    move_menu = data_menu->addMenu(QStringLiteral("&Move"));
    // The space and the three dots in names such as "Move Cell Contents To ..." belong to the key.
    // A single ellipsis character would not match.
    addItems(move_menu,
             {"Move Cell Contents Up", "Move Cell Contents Down", "Move Cell Contents Left", "Move Cell Contents Right",
              "-", "Move Row(s) Up", "Move Row(s) Down", "Move Column(s) Left", "Move Column(s) Right", "-",
              "Move Cell Contents To ...", "Move Row(s) Just Above Row ...",
              "Move Column(s) to the Left of Column ..."});
    insert_menu = data_menu->addMenu(QStringLiteral("&Insert"));
    addItems(insert_menu,
             {"Insert Row(s) Before", "Insert Column(s) Before", "Insert Row(s) After", "Insert Column(s) After",
              "Insert Row(s) Before Multiple Times", "Insert Column(s) Before Multiple Times", "-",
              "Insert Cells, Move Rest of Row Right", "Insert Cells, Move Rest of Column Down"});
    transpose_menu = data_menu->addMenu(QStringLiteral("&Transpose"));
    addItems(transpose_menu, {"Transpose Table", "Transpose Selected Cells"});
    case_menu = data_menu->addMenu(QStringLiteral("&Case"));
    addItems(case_menu,
             {"Upper Case", "Lower Case", "Title Case", "Upper Camel Case", "Lower Camel Case", "Upper Snake Case",
              "Lower Snake Case", "Convert to Acronym"});
    format_menu = data_menu->addMenu(QStringLiteral("&Format"));
    addItems(
        format_menu,
        {"Convert Date/Time Format", "Convert Number Format", "Place Current Date/Time Stamp (Now) in Selected Cells"});
    numbers_menu = data_menu->addMenu(QStringLiteral("&Numbers"));
    addItems(numbers_menu,
             {"Zero-Fill Whole Numbers", "Remove Leading Zeros", "Random Integers in Selected Cells",
              "Random Decimals (Floats) in Selected Cells", "Set Number of Decimals"});
    delete_menu = data_menu->addMenu(QStringLiteral("&Delete"));
    // "Row(s)" and "Rows" are different keys: "Remove Duplicate Row(s)" and "Remove Duplicate Rows
    // (Based on Selected Columns Only)" are two separate commands.
    addItems(delete_menu,
             {"Clear Cell Contents",
              "Remove Row(s)",
              "Remove Column(s)",
              "-",
              "Remove Duplicate Row(s)",
              "Remove Duplicate Column(s)",
              "Remove Duplicate Rows (Based on Selected Columns Only)",
              "Remove Duplicate Columns (Based on Selected Rows Only)",
              "-",
              "Remove Empty Row(s)",
              "Remove Empty Column(s)",
              "Remove Empty Rows (Based on Selected Columns Only)",
              "Remove Empty Columns (Based on Selected Rows Only)",
              "Remove Selected Cells, Move Rest of Row Left",
              "-",
              "Remove Selected Cells, Move Rest of Column Up",
              "Remove Selected Cells and the Rest of Their Rows",
              "Remove Selected Cells and the Rest of Their Columns",
              "-",
              "Remove All Filtered Out and Hidden Data"});
    sort_menu = data_menu->addMenu(QStringLiteral("&Sort"));
    addItems(sort_menu,
             {"Sort Selected Column - Ascending", "Sort Selected Column - Descending", "-",
              "Sort Selected Row - Ascending", "Sort Selected Row - Descending",
              "Sort Selected Cells Horizontally - Ascending", "Sort Selected Cells Horizontally - Descending", "-",
              "Sort Selected Cells Vertically - Ascending", "Sort Selected Cells Vertically - Descending", "-",
              "Toggle Case Sensitive Sorting"});
    // P is used here because D already belongs to the Delete submenu. String Manipulation and
    // Filter likewise use R and L, as S and F belong to Sort and Format.
    duplicate_menu = data_menu->addMenu(QStringLiteral("Du&plicate"));
    addItems(duplicate_menu,
             {"Duplicate Cell Contents To ...", "Duplicate Selected Cell Contents Up",
              "Duplicate Selected Cell Contents Down", "Duplicate Selected Cell Contents Left",
              "Duplicate Selected Cell Contents Right", "Duplicate Row(s)", "Duplicate Column(s)",
              "Duplicate Row(s) Multiple Times", "Duplicate Column(s) Multiple Times"});
    multi_cell_menu = data_menu->addMenu(QStringLiteral("&Multi-cell"));
    addItems(multi_cell_menu,
             {"Copy Main Cell Contents to All Selected Cells", "Fill Selected Cells with Series", "-",
              "Reshape Selected Cells Row-Wise", "Reshape Selected Cells Column-Wise"});
    string_menu = data_menu->addMenu(QStringLiteral("St&ring Manipulation"));
    addItems(string_menu,
             {"Join Selected Cells Horizontally", "Join Selected Cells Vertically",
              "Join Selected Cells Horizontally, Move Rest of Row Left", "-", "Split Selected Cells Horizontally",
              "Split Selected Cells Vertically", "Split Selected Cells Horizontally, Move Rest of Row Right", "-",
              "Keep Only Left Part of Selected Cells", "Keep Only Middle Part of Selected Cells",
              "Keep Only Right Part of Selected Cells"});
    filter_menu = data_menu->addMenu(QStringLiteral("Fi&lter"));
    addItems(filter_menu,
             {"Add Filter", "Add Filter with Regular Expressions", "View/Edit Filter(s)", "-", "Filter Selected Row",
              "Filter Selected Column", "Filter Selected Row with Regular Expressions",
              "Filter Selected Column with Regular Expressions", "-",
              "Filter Selected Row(s) with Selected Cell Contents",
              "Filter Selected Column(s) with Selected Cell Contents", "Select Values in Selected Column to Filter",
              "-", "Remove Individual Filter(s)", "Remove All Filters", "-", "Refresh Filters"});
    hide_show_menu = data_menu->addMenu(QStringLiteral("&Hide/Show"));
    addItems(hide_show_menu,
             {"Hide Selected Row(s)", "Hide Selected Column(s)", "Hide All But Selected Row(s)",
              "Hide All But Selected Column(s)", "Hide Empty Row(s)", "Hide Empty Column(s)", "-",
              "Show All Hidden Row(s)", "Show All Hidden Column(s)", "Show Hidden Row(s) in Selection",
              "Show Hidden Column(s) in Selection", "Show Empty Row(s)", "Show Empty Column(s)"});
    // Thirteen submenus precede this call, so the separator is entry 14 and the direct commands
    // start at entry 15.
    addItems(data_menu,
             {"-", "Prepend Cell Contents", "Append Cell Contents", "Trim Selected Cell(s)", "-",
              "Fill Selected Cells with UUID/GUID", "Set UUID Type", "List Character Encodings",
              "Remove Extraneous Rows and Columns", "Add or Update ID Column",
              "Parse Selected Cell Contents as Table"});
    // The lookup is case-sensitive: "Select Left To Start of Row" has a capital T in "To", while
    // "Select Right to End of Row" does not. Evening out the spelling here alone would lose the
    // entry.
    addItems(selection_menu,
             {"Select Up",
              "Select Down",
              "Select Left",
              "Select Right",
              "-",
              "Select Up by a Block",
              "Select Down by a Block",
              "Select Left by a Block",
              "Select Right by a Block",
              "-",
              "Select Up to Top of Column (Header Excluded)",
              "Select Down to Bottom of Column",
              "Select Left To Start of Row (Header Excluded)",
              "Select Right to End of Row",
              "-",
              "Select Entire Column(s)",
              "Select Entire Column(s) (Header Excluded)",
              "Select Entire Row(s)",
              "Select Entire Row(s) (Header Excluded)",
              "Select Entire Table",
              "-",
              "Move Selection Up",
              "Move Selection Down",
              "Move Selection Left",
              "Move Selection Right",
              "-",
              "Move Selection Up by a Block",
              "Move Selection Down by a Block",
              "Move Selection Left by a Block",
              "Move Selection Right by a Block",
              "-",
              "Invert Selection by Rows (Header Excluded)",
              "Invert Selection by Columns (Header Excluded)",
              "-",
              "Select Duplicate Row(s)",
              "Select Duplicate Column(s)",
              "Select From Main Cell To ...",
              "Select Duplicate Rows (Based on Selected Columns Only)",
              "Select Duplicate Columns (Based on Selected Rows Only)",
              "-",
              "Add Next Match to Selection",
              "Select All Matches"});
    addItems(find_menu,
             {"Find", "Find Next Match", "Find Previous Match", "Find All Matches", "-", "Replace",
              "Replace Next Match", "Replace Previous Match", "Replace All Matches"});
    // The list ends with a separator because the three submenus created next are appended right
    // after it.
    addItems(view_menu,
             {"Toggle Show Tab Bar",
              "Toggle Show Side Bar",
              "Toggle Show File Metadata",
              "Toggle Show Side Bar Open Files",
              "Toggle Show Side Bar Folders",
              "Toggle Show Row Labels",
              "Toggle Show Column Labels",
              "Toggle Show Editor Pane",
              "-",
              "Set First Row Index",
              "Set First Column Index",
              "Toggle Represent Columns as Letters",
              "Set Font",
              "Set Text Size",
              "Set Theme",
              "Toggle Shade Every Other Row",
              "Toggle Shade Every Other Column",
              "Toggle Highlight Main Selected Cell's Row",
              "Toggle Highlight Main Selected Cell's Column",
              "Toggle Snap to Row After Scrolling",
              "Toggle Snap to Column After Scrolling",
              "-"});
    table_size_menu = view_menu->addMenu(QStringLiteral("&Table Size"));
    addItems(table_size_menu,
             {"Set Minimum Number of Table Rows", "Set Minimum Number of Table Columns", "Set Number of Buffer Rows",
              "Set Number of Buffer Columns"});
    grid_size_menu = view_menu->addMenu(QStringLiteral("&Grid Size"));
    addItems(grid_size_menu,
             {"Set Selected Row Height(s)", "Set Selected Column Width(s)", "Set Default Row Height",
              "Set Default Column Width", "Set Maximum Row Height for Auto-Fit",
              "Set Maximum Column Width for Auto-Fit", "Toggle Auto-Fit Row Height", "Toggle Auto-Fit Column Width"});
    headers_menu = view_menu->addMenu(QStringLiteral("&Headers"));
    addItems(headers_menu,
             {"Set Header Rows to Selected Row", "Set Header Columns to Selected Column",
              "Set Headers to Selected Cell", "Set Number of Header Rows", "Set Number of Header Columns", "-",
              "Remove Header Rows", "Remove Header Columns", "Remove All Headers", "-", "Toggle Highlight Header Rows",
              "Toggle Highlight Header Columns", "-", "Toggle Freeze Header Rows", "Toggle Freeze Header Columns",
              "Toggle Freeze Header Rows and Columns"});
    addItems(tools_menu,
             {"Command Launcher", "-", "Open File Analysis Window", "Statistics - Selected Columns",
              "Statistics - All Columns", "Statistics - Selected Cells", "Statistics - Selected Cells by Columns",
              "Column Analysis - Selected Columns", "Column Analysis - All Columns", "Unique Values - Selected Column",
              "Pivot Table - Selected Columns", "-", "Column Lookup"});
    // Only the relative tab switches are listed here; those to a numbered tab are in
    // window_only_commands. A command taken out of a menu list needs a place there, or nothing in
    // this function attaches its action to a widget and its shortcut can stop working.
    addItems(go_to_menu,
             {"Go to File",
              "Go to Cell",
              "-",
              "Switch to Tab on the Right",
              "Switch to Tab on the Left",
              "-",
              "Scroll Up One Screen",
              "Scroll Down One Screen",
              "Scroll Left One Screen",
              "Scroll Right One Screen",
              "Scroll to Top",
              "Scroll to Bottom",
              "Scroll to Far Left",
              "Scroll to Far Right",
              "-",
              "Go Up One Screen",
              "Go Down One Screen",
              "Go Left One Screen",
              "Go Right One Screen",
              "Go to Top",
              "Go to Bottom",
              "Go to Far Left",
              "Go to Far Right",
              "-",
              "Follow Selected Hyperlink(s)",
              "Email Selected Email Addresses",
              "Web Search for Selected Terms",
              "Web Search for Selected Places in Map",
              "Set Search Engine",
              "Set Online Map"});
    addItems(preferences_menu,
             {"Preferences", "-", "Edit Settings", "Edit Keyboard Shortcuts", "Edit File Extension Options", "-",
              "Open Preference File Folder"});
    addItems(contact_us_menu, {"Report a Bug", "Request a Feature", "Take a Survey", "General Feedback/Questions"});
    addItems(help_menu,
             {"Documentation", "Open Tutorial", "Restore Tutorial to Default", "-", "About", "Check for Updates",
              "View Changelog"});

    // addAction ignores an action the window holds already.
    for (char const* name : window_only_commands) {
        // Unlike in addItems, no assertion guards this lookup: a name without a command is skipped
        // silently in debug builds too, so a typing error in window_only_commands shows only as a
        // shortcut that does nothing.
        if (QAction* action = actions.value(QString::fromUtf8(name)))
            addAction(action);
    }

    // Also brings back a bar that was hidden before the call, so code that wants it hidden must
    // hide it again after a rebuild.
    menu_bar->show();
}
