/*
 * Shows the open tables and the folders as two trees stacked in one scroll area, and turns clicks
 * and menu choices into signals. The maps item_to_table and item_to_record lead from a tree row
 * back to its table or to its file or folder. Opening a context menu first stores the path and
 * table under the pointer; the command slots then read them and emit the matching signal, so the
 * work itself is left to the receivers. Changes to the lists ask for a resize, which runs once on
 * a later turn of the event loop.
 */
#include "sidebar.h"

#include <array>

#include <QtCore/QFileSystemWatcher>
#include <QtCore/QSignalBlocker>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include "appdata.h"
#include "colors.h"
#include "commands.h"
#include "tablemodel.h"
#include "tableview.h"
#include "theme.h"

namespace {

// The file and folder commands of the menus, in the order of menu_commands.
enum SideBarCommand {
    SB_OPEN_FILE,
    SB_CLOSE_FOLDER,
    SB_RENAME_FILE,
    SB_DUPLICATE_FILE,
    SB_MOVE_FILE,
    SB_DELETE_FILE,
    SB_COPY_FILE_PATH,
    SB_COPY_FOLDER_PATH,
    SB_COPY_FILE_NAME,
    SB_SHOW_FILE_IN_FILE_SYSTEM,
    SB_OPEN_TERMINAL,
    SB_OPEN_IN_TEXT_EDITOR,
    // Must stay last: its value is the number of commands above and sets the length of
    // side_bar_command_rows.
    SB_COMMAND_COUNT
};

// Ties a command's description, picked out of a Commands object by member pointer, to the slot its
// menu action triggers.
struct SideBarCommandRow {
    Command Commands::*member;
    void (SideBar::*slot)();
};

// The rows must follow the order of SideBarCommand, because contextMenuEntries picks actions by
// that index; two swapped rows would put the wrong command behind a menu entry. A missing row
// would leave null member pointers at the end, which setupContextMenus would then dereference.
constexpr std::array<SideBarCommandRow, SB_COMMAND_COUNT> side_bar_command_rows = {{
    {&Commands::openFile, &SideBar::onOpenFileCommand},
    {&Commands::closeFolder, &SideBar::onCloseFolderCommand},
    {&Commands::renameFile, &SideBar::onRenameFileCommand},
    {&Commands::duplicateFile, &SideBar::onDuplicateFileCommand},
    {&Commands::moveFile, &SideBar::onMoveFileCommand},
    {&Commands::deleteFile, &SideBar::onDeleteFileCommand},
    {&Commands::copyFilePathToClipboard, &SideBar::onCopyFilePathToClipboardCommand},
    {&Commands::copyFolderPathToClipboard, &SideBar::onCopyFolderPathToClipboardCommand},
    {&Commands::copyFileNameToClipboard, &SideBar::onCopyFileNameToClipboardCommand},
    {&Commands::showFileInFileSystem, &SideBar::onShowFileInFileSystemCommand},
    {&Commands::openTerminalToFilesDirectory, &SideBar::onOpenTerminalToFilesDirectoryCommand},
    {&Commands::openFileInTextEditor, &SideBar::onOpenFileInTextEditorCommand},
}};

// Empty for a null table and for one without a model, so callers need no check of their own.
QString sideBarFilepathOf(TableView* table)
{
    TableModel* model = table ? table->getModel() : nullptr;
    return model ? model->tableData.getFilepath() : QString();
}

QString sideBarTableNameOf(TableView* table)
{
    TableModel* model = table ? table->getModel() : nullptr;
    return model ? model->getTableName() : QString();
}

// The trees have no scroll bars of their own because resizeTree makes each as tall as its visible
// rows and the surrounding scroll area does the scrolling. Uniform row heights fit that sum, which
// multiplies the height of the first row.
void setUpTree(QTreeWidget* tree)
{
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setFrameStyle(0);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree->setFocusPolicy(Qt::NoFocus);
    tree->setIconSize(QSize(15, 15));
    tree->setUniformRowHeights(true);
}

// The label starts without a parent; it gets one, and with it an owner, when the layout holding it
// is set on the content widget.
QLabel* makeListLabel(QString const& text)
{
    auto* label = new QLabel(text);
    label->setFont(QFont(QStringLiteral("Lucida Sans Unicode"), 12));
    return label;
}

} // namespace

SideBar::SideBar(Commands const& commands, QWidget* parent)
    : QScrollArea(parent)
{
    folder_watcher = new QFileSystemWatcher(this);
    rebuild_timer = new QTimer(this);
    rebuild_timer->setSingleShot(true);
    // Saving or unpacking many files reports every one of them; one rebuild
    // after the burst does for all.
    rebuild_timer->setInterval(200);
    connect(rebuild_timer, &QTimer::timeout, this, &SideBar::rebuildScheduledFolders);

    content = new SideBarWidget;
    open_files_tree = new SideBarTreeWidget;
    folders_tree = new SideBarTreeWidget;
    setUpTree(open_files_tree);
    setUpTree(folders_tree);

    open_files_label = makeListLabel(tr("Open Files"));
    folders_label = makeListLabel(tr("Folders"));

    layout = new QVBoxLayout;
    layout->addWidget(open_files_label);
    layout->addWidget(open_files_tree);
    layout->addWidget(folders_label);
    layout->addWidget(folders_tree);
    layout->addSpacerItem(new QSpacerItem(1, 1, QSizePolicy::Fixed, QSizePolicy::MinimumExpanding));
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->setSpacing(4);
    content->setLayout(layout);
    // This only queues the resize, so it runs after the constructor has finished and the content
    // widget is in place.
    resizeTrees();

    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidget(content);
    setWidgetResizable(true);

    item_font = QFont(QStringLiteral("Lucida Sans Unicode"), 9);
    setFocusPolicy(Qt::NoFocus);

    // Needs the trees, the labels and the content widget, since it sets their menu policy and
    // reads whether the labels are visible.
    setupContextMenus(commands);

    // itemClicked comes from the mouse and not from setCurrentItem, so selecting a row from code
    // does not activate a table through this connection.
    connect(open_files_tree, &QTreeWidget::itemClicked, this, &SideBar::onOpenFilesSelectionChanged);
    connect(open_files_tree, &QTreeWidget::itemClicked, this, &SideBar::resizeTrees);
    connect(folders_tree, &QTreeWidget::itemClicked, this, &SideBar::onFoldersSelectionChanged);
    connect(folders_tree, &QTreeWidget::itemExpanded, this, &SideBar::resizeTrees);
    connect(folders_tree, &QTreeWidget::itemExpanded, this, &SideBar::onFolderOpened);
    connect(folders_tree, &QTreeWidget::itemCollapsed, this, &SideBar::resizeTrees);
    connect(folders_tree, &QTreeWidget::itemCollapsed, this, &SideBar::onFolderClosed);
    connect(folder_watcher, &QFileSystemWatcher::directoryChanged, this, &SideBar::scheduleFolderRebuild,
            Qt::UniqueConnection);
}

SideBar::~SideBar() = default;

// Can be called again, for instance with changed commands: the old actions are deleted, which also
// ends their connections, and new ones are built from the commands passed in.
void SideBar::setupContextMenus(Commands const& commands)
{
    for (QWidget* widget :
         std::array<QWidget*, 5> {open_files_tree, folders_tree, open_files_label, folders_label, content})
        widget->setContextMenuPolicy(Qt::CustomContextMenu);

    for (Command& command : menu_commands)
        delete command.action;
    menu_commands.clear();
    menu_commands.reserve(side_bar_command_rows.size());
    for (SideBarCommandRow const& row : side_bar_command_rows) {
        // A copy, so that the new action, owned by the side bar, replaces the pointer here and
        // leaves the one in the shared Commands object alone.
        Command command = commands.*row.member;
        command.action = new QAction(command.name, this);
        connect(command.action, &QAction::triggered, this, row.slot);
        menu_commands.push_back(command);
    }

    for (QAction* own : {rename_folder_action, reveal_folder_action, refresh_folder_action, hide_side_bar_action,
                         toggle_open_files_action, toggle_folders_action})
        delete own;
    rename_folder_action = new QAction(tr("Rename Folder"), this);
    reveal_folder_action = new QAction(tr("Reveal Folder in File System"), this);
    refresh_folder_action = new QAction(tr("Refresh"), this);
    hide_side_bar_action = new QAction(tr("Hide Side Bar"), this);
    // The texts chosen here last until showOpenFiles or showFolders sets them again.
    toggle_open_files_action =
        new QAction(open_files_label->isVisible() ? tr("Hide Open Files") : tr("Show Open Files"), this);
    toggle_folders_action = new QAction(folders_label->isVisible() ? tr("Hide Folders") : tr("Show Folders"), this);
    connect(rename_folder_action, &QAction::triggered, this, &SideBar::onRenameFolderCommand);
    connect(reveal_folder_action, &QAction::triggered, this, &SideBar::onRevealFolderInFileSystemCommand);
    connect(refresh_folder_action, &QAction::triggered, this, &SideBar::onRefreshFolderCommand);
    connect(hide_side_bar_action, &QAction::triggered, this, &SideBar::onHideSideBarCommand);
    connect(toggle_open_files_action, &QAction::triggered, this, &SideBar::onToggleOpenFilesCommand);
    connect(toggle_folders_action, &QAction::triggered, this, &SideBar::onToggleFoldersCommand);

    // These widgets outlive a second call, unlike the actions, so the unique connection keeps one
    // request from opening the menu twice.
    for (QWidget* widget :
         std::array<QWidget*, 5> {open_files_tree, folders_tree, open_files_label, folders_label, content})
        connect(widget, &QWidget::customContextMenuRequested, this, &SideBar::onCustomContextMenu,
                Qt::UniqueConnection);
}

// ---- Sizing ---------------------------------------------------------------------

void SideBar::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    resizeTrees();
}

void SideBar::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    resizeTrees();
}

void SideBar::resizeTrees()
{
    // Many requests in one turn of the event loop share a single pass; the flag stays set until
    // resizeTreesNow starts.
    if (resize_pending)
        return;
    resize_pending = true;
    QTimer::singleShot(0, this, &SideBar::resizeTreesNow);
}

void SideBar::resizeTreesNow()
{
    // Cleared before the work, so that a request raised by the resizing itself queues another pass
    // instead of being lost.
    resize_pending = false;
    ++resize_count;
    // The trees get their heights first, because the layout and the content widget's size are
    // worked out from them.
    resizeTree(open_files_tree);
    resizeTree(folders_tree);
    layout->activate();
    content->adjustSize();
    content->updateGeometry();
}

// Fixes the tree's height to its visible rows plus 15 pixels. With no frame and a hidden header,
// three visible rows of 20 pixels give 3 * 20 + 15 = 75; an empty tree gets 15.
void SideBar::resizeTree(QTreeWidget* tree)
{
    // Lays the items out now, so that the row height read below does not come from a stale layout.
    tree->doItemsLayout();
    int height = 2 * tree->frameWidth();
    if (!tree->isHeaderHidden())
        height += tree->header()->height();
    int const row_height = tree->sizeHintForRow(0);
    if (row_height >= 1 && tree->topLevelItemCount() > 0)
        height += row_height * visibleRowCount(tree);
    tree->setFixedHeight(height + 15);
}

int SideBar::visibleRowCount(QTreeWidget const* tree)
{
    // Only expanded items are entered, so that a collapsed folder of many
    // thousand entries costs nothing here.
    int count = 0;
    // An explicit stack takes the place of recursion, so deeply nested folders do not use up the
    // call stack. For one expanded folder holding a file and a collapsed subfolder the count is 3,
    // whatever the subfolder contains.
    std::vector<QTreeWidgetItem const*> pending;
    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i)
        pending.push_back(tree->topLevelItem(i));
    while (!pending.empty()) {
        QTreeWidgetItem const* item = pending.back();
        pending.pop_back();
        // A hidden item drops out together with everything below it, as its children are not
        // pushed.
        if (item->isHidden())
            continue;
        ++count;
        if (!item->isExpanded())
            continue;
        for (int i = item->childCount() - 1; i >= 0; --i)
            pending.push_back(item->child(i));
    }
    return count;
}

// ---- Theme and settings ---------------------------------------------------------

void SideBar::propagateSettings(Settings new_settings)
{
    setTheme(new_settings.getTheme());
    showOpenFiles(new_settings.getValueBool(SettingType::SHOW_SIDE_BAR_OPEN_FILES));
    showFolders(new_settings.getValueBool(SettingType::SHOW_SIDE_BAR_FOLDERS));
    // Moved from last, because the calls above still read new_settings.
    settings = std::move(new_settings);
}

void SideBar::setTheme(Theme const& theme)
{
    QString const color = Utilities::iconColorStr(theme.textColor);
    file_icon = QIcon(QStringLiteral(":images/File - %1%2").arg(color, QStringLiteral(".png")));
    folder_opened_icon = QIcon(QStringLiteral(":images/Folder Opened - %1%2").arg(color, QStringLiteral(".png")));
    folder_icon = QIcon(QStringLiteral(":images/Folder - %1%2").arg(color, QStringLiteral(".png")));
    // The items hold their own copies of the icons, so assigning the members does not change rows
    // already shown. This must come after the assignments above.
    refreshIcons();
    // A new bar takes up the style sheet of the new theme.
    setVerticalScrollBar(new QScrollBar(Qt::Vertical));
}

void SideBar::refreshIcons()
{
    for (int i = 0; i < open_files_tree->topLevelItemCount(); ++i)
        open_files_tree->topLevelItem(i)->setIcon(0, file_icon);
    for (auto const& [item, record] : item_to_record) {
        // Folder rows take the icon for their present state; after that onFolderOpened and
        // onFolderClosed keep it in step.
        if (record.is_file)
            item->setIcon(0, file_icon);
        else
            item->setIcon(0, item->isExpanded() ? folder_opened_icon : folder_icon);
    }
}

void SideBar::onFolderOpened(QTreeWidgetItem* item)
{
    if (item)
        item->setIcon(0, folder_opened_icon);
}

void SideBar::onFolderClosed(QTreeWidgetItem* item)
{
    if (item)
        item->setIcon(0, folder_icon);
}

// ---- Showing the lists ----------------------------------------------------------

void SideBar::showOpenFiles(bool show)
{
    open_files_label->setVisible(show);
    open_files_tree->setVisible(show);
    // The text names what the next use does: with the list shown it offers to hide it.
    toggle_open_files_action->setText(show ? tr("Hide Open Files") : tr("Show Open Files"));
    resizeTrees();
}

void SideBar::showFolders(bool show)
{
    folders_label->setVisible(show);
    folders_tree->setVisible(show);
    toggle_folders_action->setText(show ? tr("Hide Folders") : tr("Show Folders"));
    resizeTrees();
}

bool SideBar::openFilesVisible() const
{
    // Asks for the label's own hidden flag, not isVisible, which is also false while the side bar
    // or its window is not shown.
    return !open_files_label->isHidden();
}

bool SideBar::foldersVisible() const
{
    return !folders_label->isHidden();
}

// ---- Open Files -----------------------------------------------------------------

void SideBar::addTable(TableView* table_view)
{
    // Blocks the signals of the side bar and the tree, so that a change made from code is not
    // reported as if the user had made it.
    QSignalBlocker const block_self(this);
    QSignalBlocker const block_tree(open_files_tree);
    auto* item = new QTreeWidgetItem;
    item->setText(0, sideBarTableNameOf(table_view));
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    item->setFont(0, item_font);
    item->setIcon(0, file_icon);
    int position = open_files_tree->topLevelItemCount();
    QList<QTreeWidgetItem*> const selected = open_files_tree->selectedItems();
    if (!selected.isEmpty()) {
        // The new row goes right below the selected one: with five rows and the second selected,
        // after is 2 and the row lands third. With the last selected, after is 5 and the position
        // stays at the end. An item that is not at top level gives index -1, so after is 0 and the
        // end is used.
        int const after = open_files_tree->indexOfTopLevelItem(selected.first()) + 1;
        if (after > 0 && after < position)
            position = after;
    }
    open_files_tree->insertTopLevelItem(position, item);
    // Clicks and menus find the table through this entry, so a row without it would do nothing
    // when clicked.
    item_to_table[item] = table_view;
    resizeTrees();
}

void SideBar::removeTable(TableView* table_view)
{
    QSignalBlocker const block_self(this);
    QSignalBlocker const block_tree(open_files_tree);
    if (QTreeWidgetItem* item = itemOfTable(table_view)) {
        // The entry goes before the item, since the map would otherwise keep a key pointing to a
        // deleted row. Deleting the item also takes it out of the tree.
        item_to_table.erase(item);
        delete item;
    }
    resizeTrees();
}

void SideBar::renameTable(TableView* table_view)
{
    QSignalBlocker const block_self(this);
    QSignalBlocker const block_tree(open_files_tree);
    if (QTreeWidgetItem* item = itemOfTable(table_view))
        item->setText(0, sideBarTableNameOf(table_view));
}

// Moves both trees to the given table without emitting, so the caller that has just activated it
// gets no activation back. A table without a row clears the selection in the open files, while a
// path without a folder row leaves the folder tree as it was.
void SideBar::selectItem(TableView* table_view)
{
    QSignalBlocker const block_self(this);
    QSignalBlocker const block_tree(open_files_tree);
    QSignalBlocker const block_folders(folders_tree);
    if (QTreeWidgetItem* item = itemOfTable(table_view)) {
        open_files_tree->setCurrentItem(item);
    } else {
        open_files_tree->setCurrentItem(nullptr);
        open_files_tree->clearSelection();
    }
    FolderFileInfo const record = Utilities::getFolderFileInfoFromPath(sideBarFilepathOf(table_view));
    if (QTreeWidgetItem* folder_item = itemOfRecord(record))
        folders_tree->setCurrentItem(folder_item);
}

void SideBar::onOpenFilesSelectionChanged(QTreeWidgetItem* item)
{
    if (!item)
        return;
    open_files_tree->setCurrentItem(item, 0, QItemSelectionModel::Select);
    // The tree only reports the choice; whoever receives the signal makes the table active.
    if (TableView* table = tableOfItem(item))
        emit sideBarItemActivatedSignal(table);
}

TableView* SideBar::tableOfItem(QTreeWidgetItem* item) const
{
    // A null item, as itemAt gives for the empty space below the rows, is simply not found and
    // yields null.
    auto const found = item_to_table.find(item);
    return found == item_to_table.end() ? nullptr : found->second;
}

// The map is keyed by item, so the way back from a table is a linear search; null when the table
// has no row.
QTreeWidgetItem* SideBar::itemOfTable(TableView* table_view) const
{
    for (auto const& [item, table] : item_to_table) {
        if (table == table_view)
            return item;
    }
    return nullptr;
}

// ---- Context menus --------------------------------------------------------------

std::vector<QAction*> SideBar::contextMenuEntries(QWidget* source, QPoint pos)
{
    // A null entry in the returned list stands for a separator, which onCustomContextMenu adds in
    // its place. The actions stay owned by the side bar.
    QAction* const separator = nullptr;
    auto const fileEntries = [&]() -> std::vector<QAction*> {
        return {
            menu_commands[SB_OPEN_FILE].action,
            separator,
            menu_commands[SB_RENAME_FILE].action,
            menu_commands[SB_DUPLICATE_FILE].action,
            menu_commands[SB_MOVE_FILE].action,
            menu_commands[SB_DELETE_FILE].action,
            separator,
            menu_commands[SB_COPY_FILE_PATH].action,
            menu_commands[SB_COPY_FOLDER_PATH].action,
            menu_commands[SB_COPY_FILE_NAME].action,
            separator,
            menu_commands[SB_SHOW_FILE_IN_FILE_SYSTEM].action,
            menu_commands[SB_OPEN_TERMINAL].action,
            menu_commands[SB_OPEN_IN_TEXT_EDITOR].action,
            separator,
            hide_side_bar_action,
        };
    };

    if (source == open_files_tree || source == open_files_tree->viewport()) {
        QTreeWidgetItem* item = open_files_tree->itemAt(pos);
        if (TableView* table = tableOfItem(item)) {
            // Stored for the slot that runs once an entry is chosen. The path is empty for a table
            // without a file path, and commandPath then falls back on the table.
            context_menu_path = sideBarFilepathOf(table);
            context_menu_table = table;
            return fileEntries();
        }
    } else if (source == folders_tree || source == folders_tree->viewport()) {
        auto const found = item_to_record.find(folders_tree->itemAt(pos));
        if (found != item_to_record.end()) {
            // A row of the folder tree is known by its path alone; a table left over from an
            // earlier menu must not be activated by commandPath.
            context_menu_table = nullptr;
            if (found->second.is_file) {
                context_menu_path = found->second.file_path;
                return fileEntries();
            }
            context_menu_path = found->second.folder_path;
            return {rename_folder_action,
                    menu_commands[SB_COPY_FOLDER_PATH].action,
                    reveal_folder_action,
                    refresh_folder_action,
                    separator,
                    hide_side_bar_action};
        }
    } else if (source == open_files_label) {
        return {toggle_open_files_action, separator, hide_side_bar_action};
    } else if (source == folders_label) {
        return {toggle_folders_action, separator, hide_side_bar_action};
    }
    // Reached for the content widget and for a spot in either tree where no known row lies. The
    // stored path and table are not touched, as these entries do not use them.
    return {toggle_open_files_action, toggle_folders_action, separator, hide_side_bar_action};
}

void SideBar::onCustomContextMenu(QPoint pos)
{
    // Works only as a slot called through a signal, since sender() is null on a direct call.
    auto* source = qobject_cast<QWidget*>(sender());
    if (!source)
        return;
    // A tree reports the position in its viewport's coordinates.
    QWidget* origin = source;
    if (auto* tree = qobject_cast<QTreeWidget*>(source))
        origin = tree->viewport();
    QMenu menu(this);
    for (QAction* entry : contextMenuEntries(origin, pos)) {
        if (entry)
            menu.addAction(entry);
        else
            menu.addSeparator();
    }
    // Blocks in an event loop of its own until the menu closes, so the menu can live on the stack.
    // It does not own the actions added to it, so they survive for the next one.
    menu.exec(origin->mapToGlobal(pos));
}

// Compares with the text as shown, so a translated interface needs the translated text. The first
// match wins, the file commands before the side bar's own actions; null when nothing matches.
QAction* SideBar::actionWithText(QString const& text) const
{
    for (Command const& command : menu_commands) {
        if (command.action && command.action->text() == text)
            return command.action;
    }
    for (QAction* own : {rename_folder_action, reveal_folder_action, refresh_folder_action, hide_side_bar_action,
                         toggle_open_files_action, toggle_folders_action}) {
        if (own && own->text() == text)
            return own;
    }
    return nullptr;
}

// Gives the path for a file command. When it is empty but a table was under the pointer, that
// table is activated first, so that directly connected receivers have handled this before the
// command's own signal goes out with the empty path.
QString SideBar::commandPath()
{
    // Copied before the signal, because a receiver might cause the stored path to change.
    QString const path = context_menu_path;
    if (path.isEmpty() && context_menu_table)
        emit sideBarItemActivatedSignal(context_menu_table);
    return path;
}

void SideBar::onOpenFileCommand()
{
    emit openFileCommandSignal(commandPath());
}
void SideBar::onCloseFolderCommand()
{
    // Folder commands send the stored path directly, without commandPath, since they have no table
    // to activate.
    emit closeFolderCommandSignal(context_menu_path);
}
void SideBar::onRenameFileCommand()
{
    emit renameFileCommandSignal(commandPath());
}
void SideBar::onDuplicateFileCommand()
{
    emit duplicateFileCommandSignal(commandPath());
}
void SideBar::onMoveFileCommand()
{
    emit moveFileCommandSignal(commandPath());
}
void SideBar::onDeleteFileCommand()
{
    emit deleteFileCommandSignal(commandPath());
}
void SideBar::onCopyFilePathToClipboardCommand()
{
    emit copyFilePathToClipboardCommandSignal(commandPath());
}
void SideBar::onCopyFolderPathToClipboardCommand()
{
    // The stored path may be a file's or a folder's here, as this action appears in both kinds of
    // menu.
    emit copyFolderPathToClipboardCommandSignal(commandPath());
}
void SideBar::onCopyFileNameToClipboardCommand()
{
    emit copyFileNameToClipboardCommandSignal(commandPath());
}
void SideBar::onShowFileInFileSystemCommand()
{
    emit showFileInFileSystemCommandSignal(commandPath());
}
void SideBar::onOpenTerminalToFilesDirectoryCommand()
{
    emit openTerminalToFilesDirectoryCommandSignal(commandPath());
}
void SideBar::onOpenFileInTextEditorCommand()
{
    emit openFileInTextEditorCommandSignal(commandPath());
}
void SideBar::onRenameFolderCommand()
{
    emit renameFolderCommandSignal(context_menu_path);
}
void SideBar::onRevealFolderInFileSystemCommand()
{
    emit revealFolderInFileSystemCommandSignal(context_menu_path);
}
void SideBar::onHideSideBarCommand()
{
    // The side bar does not hide itself; it only passes the wish on.
    emit hideSideBarCommandSignal();
}
void SideBar::onToggleOpenFilesCommand()
{
    // Nothing changes in this slot: the list and the action's text follow when showOpenFiles is
    // called, as propagateSettings does. The folders toggle works the same way through
    // showFolders.
    emit toggleOpenFilesCommandSignal();
}
void SideBar::onToggleFoldersCommand()
{
    emit toggleFoldersCommandSignal();
}
