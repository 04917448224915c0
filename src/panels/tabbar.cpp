/*
 * Keeps a row of tabs in step with a list of tables and turns clicks, drags and menu choices into
 * signals about a table or its path. The inner tab bar and `tables` are parallel: insertion,
 * removal and drag moves change both, so an index found in one is valid in the other. Close clicks
 * and middle clicks meet in one slot that maps the index to a table before it emits. A right click
 * first stores the table and path it hit, and the file command slots then send that path through
 * commandPath.
 */
#include "tabbar.h"

#include <algorithm>
#include <array>

#include <QtCore/QFile>
#include <QtCore/QSignalBlocker>
#include <QtGui/QAction>
#include <QtGui/QIcon>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>

#include "colors.h"
#include "commands.h"
#include "settings.h"
#include "tablemodel.h"
#include "tableview.h"
#include "theme.h"

namespace {

// The commands of the context menus, in the order of menu_commands.
enum MenuCommand {
    // The values index menu_commands, which setupContextMenus fills row by row from
    // menu_command_rows. A new command needs its value and its row at the same position, or the
    // menu shows one command under another's place.
    CLOSE_FILE,
    CLOSE_ALL_FILES,
    COPY_FILE_PATH,
    COPY_FOLDER_PATH,
    COPY_FILE_NAME,
    RENAME_FILE,
    DUPLICATE_FILE,
    MOVE_FILE,
    DELETE_FILE,
    SHOW_FILE_IN_FILE_SYSTEM,
    OPEN_TERMINAL,
    OPEN_IN_TEXT_EDITOR,
    NEW_FILE,
    MENU_COMMAND_COUNT
};

// Pairs the member of Commands to copy a command from with the slot that its action runs here.
struct MenuCommandRow {
    Command Commands::*member;
    void (TabBar::*slot)();
};

// The size comes from MENU_COMMAND_COUNT: a row too many does not compile, but a missing one
// leaves null member pointers at the end, which setupContextMenus would dereference.
constexpr std::array<MenuCommandRow, MENU_COMMAND_COUNT> menu_command_rows = {{
    {&Commands::closeFile, &TabBar::onCloseFileCommand},
    {&Commands::closeAllFiles, &TabBar::onCloseAllFilesCommand},
    {&Commands::copyFilePathToClipboard, &TabBar::onCopyFilePathToClipboardCommand},
    {&Commands::copyFolderPathToClipboard, &TabBar::onCopyFolderPathToClipboardCommand},
    {&Commands::copyFileNameToClipboard, &TabBar::onCopyFileNameToClipboardCommand},
    {&Commands::renameFile, &TabBar::onRenameFileCommand},
    {&Commands::duplicateFile, &TabBar::onDuplicateFileCommand},
    {&Commands::moveFile, &TabBar::onMoveFileCommand},
    {&Commands::deleteFile, &TabBar::onDeleteFileCommand},
    {&Commands::showFileInFileSystem, &TabBar::onShowFileInFileSystemCommand},
    {&Commands::openTerminalToFilesDirectory, &TabBar::onOpenTerminalToFilesDirectoryCommand},
    {&Commands::openFileInTextEditor, &TabBar::onOpenFileInTextEditorCommand},
    {&Commands::newFile, &TabBar::onNewFileCommand},
}};

// Width and height in pixels, shared by the button, its icon and the drawn ring.
constexpr int close_button_size = 16;

// Empty for a null table, for a table without a model and for one whose file path is empty;
// callers need not tell these apart.
QString filepathOf(TableView* table)
{
    TableModel* model = table ? table->getModel() : nullptr;
    return model ? model->tableData.getFilepath() : QString();
}

QString tableNameOf(TableView* table)
{
    TableModel* model = table ? table->getModel() : nullptr;
    return model ? model->getTableName() : QString();
}

// A tooltip is taken for rich text when it looks like markup, so a file name
// such as "<b>x</b>.csv" would be rendered instead of shown. Escaped inside a
// paragraph it is always rich text that shows the path exactly as written;
// white-space:pre keeps a long path on one line.
QString plainTextToolTip(QString const& text)
{
    // Empty text must stay empty, since Qt shows no tooltip for it; wrapped in a paragraph it
    // would no longer count as empty.
    if (text.isEmpty())
        return text;
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
}

// The unsaved-state ring, drawn for a colour that has no ready-made image
// (a user theme may choose any highlighted-button colour). Same shape as the
// resource images: a ring inside the 16 x 16 button.
QIcon drawnRing(QColor const& color)
{
    QPixmap pixmap(close_button_size, close_button_size);
    // A new pixmap has undefined contents, so it is cleared before the ring is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2.0));
    painter.setBrush(Qt::NoBrush);
    // Radius 5 with a pen 2 wide paints from radius 4 to 6 around the centre (8, 8), so the ring
    // spans 2 to 14 and leaves 2 pixels free on each side.
    painter.drawEllipse(QPointF(8.0, 8.0), 5.0, 5.0);
    // Painting has to end before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

} // namespace

TabBar::TabBar(Commands const& commands, QWidget* parent)
    : QWidget(parent)
{
    pressed_tab_index = -1;
    tabs = new QTabBar(this);
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs);
    setLayout(layout);

    tabs->setExpanding(false);
    tabs->setElideMode(Qt::ElideRight);
    // Truncated quotient; a very high scaling factor must still give a size.
    int const point_size = static_cast<int>(8 / Utilities::getDpiScalingFactor());
    // A factor of 2 gives size 4; a factor of 16 would truncate to 0, which is not a valid point
    // size, so it becomes 1.
    tabs->setFont(QFont(QStringLiteral("Lucida Sans Unicode"), std::max(1, point_size)));
    // The bar's built-in close buttons stay off because setTabCloseButton places its own button on
    // each tab.
    tabs->setTabsClosable(false);
    // Dragging reorders the bar by itself; onTabMoved must then repeat the move in `tables`.
    tabs->setMovable(true);
    tabs->setFocusPolicy(Qt::NoFocus);
    tabs->setDrawBase(false);

    setupContextMenus(commands);

    connect(tabs, &QTabBar::currentChanged, this, &TabBar::onIndexChanged);
    connect(tabs, &QTabBar::tabCloseRequested, this, &TabBar::onTabCloseRequested);
    connect(tabs, &QTabBar::tabMoved, this, &TabBar::onTabMoved);
}

void TabBar::setupContextMenus(Commands const& commands)
{
    // With this policy a right click arrives as customContextMenuRequested instead of a context
    // menu event.
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The unique connection lets setupContextMenus run again without opening the menu twice per
    // click.
    connect(this, &QWidget::customContextMenuRequested, this, &TabBar::onCustomContextMenu, Qt::UniqueConnection);

    // The actions are the tab bar's own: the window's actions run their slots
    // on the current table, these carry the right-clicked tab's file.
    for (Command& command : menu_commands)
        delete command.action;
    // The old actions are deleted just before, so their pointers must not stay in the list. On the
    // first run the list is empty and the three actions deleted below are null, which delete
    // accepts.
    menu_commands.clear();
    menu_commands.reserve(menu_command_rows.size());
    for (MenuCommandRow const& row : menu_command_rows) {
        // The copy still points to the action held by `commands`. It is replaced before the copy
        // is stored, so the delete loop of a later run meets just the actions made here.
        Command command = commands.*row.member;
        command.action = new QAction(command.name, this);
        connect(command.action, &QAction::triggered, this, row.slot);
        menu_commands.push_back(command);
    }

    delete hide_tab_bar_action;
    delete close_files_left_action;
    delete close_files_right_action;
    hide_tab_bar_action = new QAction(tr("Hide Tab Bar"), this);
    close_files_left_action = new QAction(tr("Close All Files to the Left"), this);
    close_files_right_action = new QAction(tr("Close All Files to the Right"), this);
    connect(hide_tab_bar_action, &QAction::triggered, this, &TabBar::onHideTabBarCommand);
    connect(close_files_left_action, &QAction::triggered, this, &TabBar::onCloseFilesLeftCommand);
    connect(close_files_right_action, &QAction::triggered, this, &TabBar::onCloseFilesRightCommand);
}

// ---- Tabs and tables ----------------------------------------------------------

int TabBar::count() const
{
    return tabs->count();
}

// Null for an index out of range, including the -1 that QTabBar reports for no tab, so callers can
// pass on its results unchecked.
TableView* TabBar::tableAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(tables.size()))
        return nullptr;
    return tables[static_cast<std::size_t>(index)];
}

int TabBar::currentIndex() const
{
    return tabs->currentIndex();
}

int TabBar::getIndexFromTable(TableView* table) const
{
    if (!table)
        return -1;
    // The position in `tables` is the tab index. The pointer is compared and not dereferenced.
    auto const it = std::find(tables.begin(), tables.end(), table);
    return it == tables.end() ? -1 : static_cast<int>(it - tables.begin());
}

void TabBar::addTable(TableView* table)
{
    if (!table || getIndexFromTable(table) >= 0)
        return;
    // The first tab inserted becomes current, which would otherwise be reported while `tables` has
    // no entry for it yet.
    const QSignalBlocker block_tabs(tabs);
    const QSignalBlocker block_self(this);
    // With three tabs and tab 1 current the new one goes to index 2, and the old tab 2 becomes 3.
    // The current tab does not change unless the bar was empty.
    int const index = tabs->count() == 0 ? 0 : tabs->currentIndex() + 1;
    tabs->insertTab(index, tableNameOf(table));
    tabs->setTabToolTip(index, plainTextToolTip(filepathOf(table)));
    tables.insert(tables.begin() + index, table);
    // Comes last because setTabCloseButton does nothing until both the tab and its entry in
    // `tables` exist.
    setTabCloseButton(index);
}

void TabBar::removeTable(TableView* table)
{
    int const index = getIndexFromTable(table);
    if (index < 0)
        return;
    // The remembered pointer must not outlive the table: a later table could be created at the
    // same address and be taken for the right-clicked one.
    if (table == context_menu_table) {
        context_menu_table = nullptr;
        context_menu_index = -1;
    }
    // Removing the current tab makes QTabBar select another one. That change goes unreported, so a
    // caller that needs the new current table has to ask for it.
    const QSignalBlocker block_tabs(tabs);
    const QSignalBlocker block_self(this);
    // removeTab deletes the tab's close button.
    tabs->removeTab(index);
    // The index was looked up before removeTab and still fits `tables`, which has not changed
    // until here.
    tables.erase(tables.begin() + index);
}

void TabBar::renameTable(TableView* table)
{
    int const index = getIndexFromTable(table);
    if (index < 0)
        return;
    const QSignalBlocker block_tabs(tabs);
    const QSignalBlocker block_self(this);
    tabs->setTabText(index, tableNameOf(table));
}

void TabBar::selectTable(TableView* table)
{
    int const index = getIndexFromTable(table);
    if (index >= 0)
        selectTabOnly(index);
}

void TabBar::selectTabOnly(int index)
{
    if (index < 0 || index >= tabs->count())
        return;
    // Blocking the inner bar stops currentChanged, so onIndexChanged does not run and the
    // selection stays silent.
    const QSignalBlocker block_tabs(tabs);
    const QSignalBlocker block_self(this);
    tabs->setCurrentIndex(index);
}

// Unlike selectTabOnly this leaves signals on: a real change runs onIndexChanged, which emits the
// table. Choosing the tab that is already current emits nothing.
void TabBar::selectTabByIndex(int index)
{
    if (index >= 0 && index < tabs->count())
        tabs->setCurrentIndex(index);
}

void TabBar::selectNextTab()
{
    int const n = tabs->count();
    if (n == 0)
        return;
    int const c = tabs->currentIndex();
    // Wraps from the last tab to the first: with three tabs, 2 goes to 0. No current tab (-1) also
    // leads to 0.
    selectTabByIndex(c == n - 1 ? 0 : c + 1);
}

void TabBar::selectPrevTab()
{
    int const n = tabs->count();
    if (n == 0)
        return;
    int const c = tabs->currentIndex();
    // Wraps from the first tab to the last; `<=` sends -1 there too.
    selectTabByIndex(c <= 0 ? n - 1 : c - 1);
}

// QTabBar passes -1 when no tab is left; tableAt then gives null and nothing is emitted.
void TabBar::onIndexChanged(int index)
{
    if (TableView* table = tableAt(index))
        emit tabBarIndexChangedSignal(table);
}

void TabBar::onTabMoved(int from_index, int to_index)
{
    int const n = static_cast<int>(tables.size());
    if (from_index < 0 || from_index >= n || to_index < 0 || to_index >= n || from_index == to_index)
        return;
    TableView* table = tables[static_cast<std::size_t>(from_index)];
    // Erasing before inserting makes to_index the final position, as the bar means it. With A B C
    // D and a move from 0 to 2, the erase leaves B C D and the insert gives B C A D.
    tables.erase(tables.begin() + from_index);
    tables.insert(tables.begin() + to_index, table);
}

// ---- Close buttons ---------------------------------------------------------------

QString TabBar::closeIconName(int index) const
{
    TableView* table = tableAt(index);
    if (!table)
        return {};
    // name() gives "#rrggbb" and mid(1) drops the "#", so pure red looks for ":images/Close File
    // O- ff0000.png".
    if (table->hasUnsavedEdits())
        return QStringLiteral(":images/Close File O- %1.png").arg(unsaved_color.name().mid(1));
    return QStringLiteral(":images/Close File X- Windows- %1.png").arg(Utilities::iconColorStr(icon_color));
}

// Prefers the image resource. If it is missing, a table with unsaved edits gets a drawn ring, grey
// when no valid colour is set, while the cross has no drawn substitute. An index without a table
// gives an empty icon.
QIcon TabBar::closeIcon(int index) const
{
    const QString name = closeIconName(index);
    if (name.isEmpty() || QFile::exists(name))
        return QIcon(name);
    TableView* table = tableAt(index);
    if (table && table->hasUnsavedEdits())
        return drawnRing(unsaved_color.isValid() ? unsaved_color : QColor(Qt::gray));
    return QIcon(name);
}

void TabBar::setTabCloseButton(int index)
{
    if (!tableAt(index) || index >= tabs->count())
        return;
    auto* button = new QPushButton;
    button->setFlat(true);
    button->setFixedSize(close_button_size, close_button_size);
    button->setIconSize(QSize(close_button_size, close_button_size));
    button->setFocusPolicy(Qt::ClickFocus);
    button->setIcon(closeIcon(index));
    connect(button, &QPushButton::clicked, this, &TabBar::onCloseButtonClicked, Qt::UniqueConnection);

    // The tab bar only hides a replaced button; delete it here. Later, since
    // this may run from a signal the old button sent.
    QWidget* old_button = tabs->tabButton(index, QTabBar::RightSide);
    tabs->setTabButton(index, QTabBar::RightSide, button);
    if (old_button) {
        // The old button lives until the event loop deletes it; disconnected, it can no longer
        // reach onCloseButtonClicked, where it would match no tab.
        old_button->disconnect(this);
        old_button->deleteLater();
    }
}

// Rebuilds the button, whose icon is chosen from hasUnsavedEdits at that moment, so the table's
// state must already be updated when this runs. A table without a tab is ignored.
void TabBar::onSavedStatusChanged(bool is_saved, TableView* table_view)
{
    Q_UNUSED(is_saved);
    int const index = getIndexFromTable(table_view);
    if (index >= 0)
        setTabCloseButton(index);
}

void TabBar::onCloseButtonClicked()
{
    // Looked up at click time: a drag moves the buttons with their tabs.
    QObject* button = sender();
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabButton(i, QTabBar::RightSide) == button) {
            onTabCloseRequested(i);
            // Stops at once, because the receiver may have removed the tab and shifted the
            // indexes.
            return;
        }
    }
}

void TabBar::onTabCloseRequested(int index)
{
    if (TableView* table = tableAt(index))
        emit closeFileSignal(table);
}

void TabBar::onTabsCloseRequested(std::vector<int> indexes)
{
    // All indexes are turned into tables before anything is emitted, since closing one tab shifts
    // the rest: with A B C D and indexes 1 and 2, once B is gone index 2 would mean D. Indexes
    // without a table are dropped.
    std::vector<TableView*> to_close;
    to_close.reserve(indexes.size());
    for (int index : indexes) {
        if (TableView* table = tableAt(index))
            to_close.push_back(table);
    }
    emit closeFilesSignal(to_close);
}

void TabBar::setTheme(Theme theme)
{
    icon_color = theme.textColor;
    unsaved_color = theme.highlightedButtonColor;
    // A button's icon is fixed when the button is made, so after the colours change each one is
    // replaced.
    for (int i = 0; i < tabs->count(); ++i)
        setTabCloseButton(i);
}

void TabBar::propagateSettings(Settings settings)
{
    setTheme(settings.getTheme());
}

void TabBar::setTabBackgroundColor(QColor color)
{
    // Replaces this widget's whole style sheet. name() writes the colour as "#rrggbb", so its
    // alpha is lost.
    setStyleSheet(QStringLiteral("TabBar::tab {background: solid %1}").arg(color.name()));
}

// ---- Mouse -------------------------------------------------------------------------

int TabBar::tabAtWrapperPos(QPoint pos) const
{
    // Positions arrive relative to this widget while tabAt expects the inner bar's coordinates.
    // The result is -1 where there is no tab.
    return tabs->tabAt(tabs->mapFrom(this, pos));
}

// The inner tab bar ignores middle-button presses and releases, so they arrive
// here in this widget's coordinates.
void TabBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton && event->modifiers() == Qt::NoModifier) {
        // Only remembers the tab; the close waits for the release. A press beside the tabs stores
        // -1.
        pressed_tab_index = tabAtWrapperPos(event->position().toPoint());
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TabBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton && event->modifiers() == Qt::NoModifier) {
        int const pressed = pressed_tab_index;
        // Cleared before the close is requested, so each press counts for one release at most,
        // wherever that release lands.
        pressed_tab_index = -1;
        // Moving to another tab before letting go cancels the close.
        if (pressed >= 0 && tabAtWrapperPos(event->position().toPoint()) == pressed)
            onTabCloseRequested(pressed);
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// Overrides the default handler, which would schedule a repaint, with one that does nothing.
void TabBar::focusInEvent(QFocusEvent* event)
{
    Q_UNUSED(event);
}

// ---- Context menus -----------------------------------------------------------------

std::vector<QAction*> TabBar::contextMenuEntries(QPoint pos)
{
    std::vector<QAction*> entries;
    int const index = tabAtWrapperPos(pos);
    if (TableView* table = tableAt(index)) {
        // The state the command slots work from later. The path is read now, while the table is
        // kept so that its index can be looked up again if tabs move.
        context_menu_index = index;
        context_menu_table = table;
        context_menu_path = filepathOf(table);
        QAction* const separator = nullptr;
        entries = {
            menu_commands[CLOSE_FILE].action,
            menu_commands[CLOSE_ALL_FILES].action,
            close_files_left_action,
            close_files_right_action,
            separator,
            menu_commands[COPY_FILE_PATH].action,
            menu_commands[COPY_FOLDER_PATH].action,
            menu_commands[COPY_FILE_NAME].action,
            separator,
            menu_commands[RENAME_FILE].action,
            menu_commands[DUPLICATE_FILE].action,
            menu_commands[MOVE_FILE].action,
            menu_commands[DELETE_FILE].action,
            separator,
            menu_commands[SHOW_FILE_IN_FILE_SYSTEM].action,
            menu_commands[OPEN_TERMINAL].action,
            menu_commands[OPEN_IN_TEXT_EDITOR].action,
        };
    } else {
        // No tab was right-clicked: nothing may act on an earlier one.
        context_menu_index = -1;
        context_menu_table = nullptr;
        context_menu_path.clear();
        entries = {menu_commands[NEW_FILE].action};
    }
    // Both menus end in a separator and the hide entry, so a click beside the tabs gives three
    // entries: new file, separator, hide.
    entries.push_back(nullptr);
    entries.push_back(hide_tab_bar_action);
    return entries;
}

void TabBar::onCustomContextMenu(QPoint pos)
{
    // The menu is a local object, but addAction does not take ownership, so the actions survive it
    // and serve the next menu.
    QMenu menu(this);
    for (QAction* entry : contextMenuEntries(pos)) {
        if (entry)
            menu.addAction(entry);
        else
            menu.addSeparator();
    }
    // Blocks until the menu closes; `pos` is in this widget's coordinates, so this widget maps it
    // to the screen.
    menu.exec(mapToGlobal(pos));
}

// A table without a file has an empty path, which the command slots take for
// the current table. So that such a command acts on the right-clicked table,
// its tab is made current first, reported, which makes the window activate it.
QString TabBar::commandPath()
{
    if (context_menu_path.isEmpty()) {
        // If the table was removed in the meantime the pointer is null, the index is -1 and the
        // selection stays as it is.
        int const index = getIndexFromTable(context_menu_table);
        if (index >= 0 && index != tabs->currentIndex())
            selectTabByIndex(index);
    }
    return context_menu_path;
}

void TabBar::onCloseFilesLeftCommand()
{
    int const index = getIndexFromTable(context_menu_table);
    if (index < 0)
        return;
    // Copies the tables before `index`: for tab 2 of A B C D that is A and B, for the first tab an
    // empty list. The copy keeps the list intact while a receiver removes tabs.
    emit closeFilesSignal(std::vector<TableView*>(tables.begin(), tables.begin() + index));
}

void TabBar::onCloseFilesRightCommand()
{
    int const index = getIndexFromTable(context_menu_table);
    if (index < 0)
        return;
    // Starts one past the clicked tab: for tab 2 of A B C D just D, for the last tab an empty
    // list.
    emit closeFilesSignal(std::vector<TableView*>(tables.begin() + index + 1, tables.end()));
}

void TabBar::onCloseFileCommand()
{
    // commandPath runs before the signal goes out, so for a table without a file its tab is
    // already current when receivers see the empty path. The other slots that send a path rely on
    // the same order.
    emit closeFileCommandSignal(commandPath());
}
void TabBar::onCloseAllFilesCommand()
{
    // Concerns no single file, so commandPath is not called and the current tab stays as it is.
    emit closeAllFilesCommandSignal();
}
void TabBar::onCopyFilePathToClipboardCommand()
{
    emit copyFilePathToClipboardCommandSignal(commandPath());
}
void TabBar::onCopyFolderPathToClipboardCommand()
{
    emit copyFolderPathToClipboardCommandSignal(commandPath());
}
void TabBar::onCopyFileNameToClipboardCommand()
{
    emit copyFileNameToClipboardCommandSignal(commandPath());
}
void TabBar::onRenameFileCommand()
{
    emit renameFileCommandSignal(commandPath());
}
void TabBar::onDuplicateFileCommand()
{
    emit duplicateFileCommandSignal(commandPath());
}
void TabBar::onMoveFileCommand()
{
    emit moveFileCommandSignal(commandPath());
}
void TabBar::onDeleteFileCommand()
{
    emit deleteFileCommandSignal(commandPath());
}
void TabBar::onShowFileInFileSystemCommand()
{
    emit showFileInFileSystemCommandSignal(commandPath());
}
void TabBar::onOpenTerminalToFilesDirectoryCommand()
{
    emit openTerminalToFilesDirectoryCommandSignal(commandPath());
}
void TabBar::onOpenFileInTextEditorCommand()
{
    emit openFileInTextEditorCommandSignal(commandPath());
}
void TabBar::onNewFileCommand()
{
    emit newFileCommandSignal();
}
void TabBar::onHideTabBarCommand()
{
    // Only reports the request; the widget's visibility is left to the receiver.
    emit hideTabBarCommandSignal();
}
