#pragma once

#include <vector>

#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include "command.h"

class Commands;
class QAction;
class QIcon;
class QTabBar;
class Settings;
class TableView;
class Theme;

// The row of tabs above the tables of one pane: one tab per open table, in the
// order of `tables`. It acts on nothing itself; every user request (select,
// close, the context-menu file commands) is reported by a signal that the main
// window connects. Programmatic changes (add, remove, rename, select) are made
// with signals blocked, so only user actions and the reported selections emit.
// Owned by its pane; does not own the tables. GUI thread only.
class TabBar : public QWidget {
    Q_OBJECT
    Q_MOC_INCLUDE("tableview.h")

public:
    TabBar(Commands const& commands, QWidget* parent = nullptr);

    // ---- Operations of the main window and the pane -----------------------
    // Inserts a tab right after the current one; nothing if the table has one.
    void addTable(TableView* table);
    void removeTable(TableView* table);
    // New text from the table's name; the tooltip keeps the path from addTable.
    void renameTable(TableView* table);
    // Unreported selections.
    void selectTable(TableView* table);
    void selectTabOnly(int index);
    // Reported selections: tabBarIndexChangedSignal follows a change.
    void selectTabByIndex(int index);
    void selectNextTab();
    void selectPrevTab();
    // -1 when the table has no tab.
    int getIndexFromTable(TableView* table) const;
    // Replaces the tab's close button by one showing the table's saved state.
    void setTabCloseButton(int index);
    void setTheme(Theme theme);
    void propagateSettings(Settings settings);
    void setTabBackgroundColor(QColor color);
    void setupContextMenus(Commands const& commands);

    int count() const;
    TableView* tableAt(int index) const;
    int currentIndex() const;

    // The image resource the tab's close button shows (empty for an index
    // without a table): the ring in the unsaved colour or the cross.
    QString closeIconName(int index) const;
    // The entries of the context menu at `pos` (tab bar coordinates), in
    // order; a null entry stands for a separator. Sets context_menu_index and
    // context_menu_path as a right click there does.
    std::vector<QAction*> contextMenuEntries(QPoint pos);

    QTabBar* tabs = nullptr;
    // tables[i] belongs to tab i; not owned.
    std::vector<TableView*> tables;
    int pressed_tab_index = -1;
    int context_menu_index = -1;
    // Empty for a table without a file.
    QString context_menu_path;
    QColor icon_color;
    QColor unsaved_color;
    // Copies of the command rows of the context menu, each with an action of
    // this tab bar's own (not the window's).
    std::vector<Command> menu_commands;
    QAction* hide_tab_bar_action = nullptr;
    QAction* close_files_left_action = nullptr;
    QAction* close_files_right_action = nullptr;

signals:
    void tabBarIndexChangedSignal(TableView* table);
    void closeFileSignal(TableView* table);
    void closeFilesSignal(std::vector<TableView*> tables);
    void closeFileCommandSignal(QString filepath);
    void closeAllFilesCommandSignal();
    void copyFilePathToClipboardCommandSignal(QString filepath);
    void copyFolderPathToClipboardCommandSignal(QString filepath);
    void copyFileNameToClipboardCommandSignal(QString filepath);
    void renameFileCommandSignal(QString filepath);
    void duplicateFileCommandSignal(QString filepath);
    void moveFileCommandSignal(QString filepath);
    void deleteFileCommandSignal(QString filepath);
    void showFileInFileSystemCommandSignal(QString filepath);
    void openTerminalToFilesDirectoryCommandSignal(QString filepath);
    void openFileInTextEditorCommandSignal(QString filepath);
    void newFileCommandSignal();
    void hideTabBarCommandSignal();

public slots:
    void onIndexChanged(int index);
    // is_saved is not looked at: the state is read from the table.
    void onSavedStatusChanged(bool is_saved, TableView* table_view);
    void onTabMoved(int from_index, int to_index);
    void onCloseButtonClicked();
    void onTabCloseRequested(int index);
    void onTabsCloseRequested(std::vector<int> indexes);
    void onCustomContextMenu(QPoint pos);
    void onCloseFilesLeftCommand();
    void onCloseFilesRightCommand();
    void onCloseFileCommand();
    void onCloseAllFilesCommand();
    void onCopyFilePathToClipboardCommand();
    void onCopyFolderPathToClipboardCommand();
    void onCopyFileNameToClipboardCommand();
    void onRenameFileCommand();
    void onDuplicateFileCommand();
    void onMoveFileCommand();
    void onDeleteFileCommand();
    void onShowFileInFileSystemCommand();
    void onOpenTerminalToFilesDirectoryCommand();
    void onOpenFileInTextEditorCommand();
    void onNewFileCommand();
    void onHideTabBarCommand();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // The path a file command of the context menu carries; see the .cpp.
    QString commandPath();
    QIcon closeIcon(int index) const;
    int tabAtWrapperPos(QPoint pos) const;

    // The right-clicked tab's table, so that a command still finds its tab
    // after a move. Only compared, never dereferenced.
    TableView* context_menu_table = nullptr;
};
