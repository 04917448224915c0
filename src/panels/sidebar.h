#pragma once

#include <map>
#include <vector>

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QFont>
#include <QtGui/QIcon>
#include <QtWidgets/QScrollArea>

#include "command.h"
#include "extensiondata.h"
#include "folderfileinfo.h"
#include "recordcomparators.h"
#include "settings.h"
#include "sidebarwidgets.h"

class Commands;
class QAction;
class QFileSystemWatcher;
class QLabel;
class QTimer;
class QTreeWidgetItem;
class QVBoxLayout;
class TableView;
class Theme;

// The side bar at the left of a main window: "Open Files", one row per open
// table, and "Folders", the folders the user opened as trees of their
// subfolders and of the files that pass the extension filters. Neither tree
// scrolls; the side bar scrolls both as one. It carries out none of the file
// commands of its context menus: it emits one signal per command with the
// path of the right-clicked item.
//
// Owned by the main window's splitter; tables are held only as identities.
// GUI thread only.
class SideBar : public QScrollArea {
    Q_OBJECT
    Q_MOC_INCLUDE("tableview.h")

public:
    explicit SideBar(Commands const& commands, QWidget* parent = nullptr);
    ~SideBar() override;

    virtual void setupContextMenus(Commands const& commands);

    // ---- Open Files ----
    // A new row goes directly below the selected row, else last.
    void addTable(TableView* table_view);
    void removeTable(TableView* table_view);
    void renameTable(TableView* table_view);
    // Marks the table's row, and its file in the folder trees when listed.
    void selectItem(TableView* table_view);

    void propagateSettings(Settings new_settings);
    void setTheme(Theme const& theme);
    void refreshIcons();

    bool openFilesVisible() const;
    bool foldersVisible() const;

    // ---- Folders ----
    // One filter per extension: "*.ext", or "*" for "(none)" or an empty
    // one. Does not rebuild; the caller calls refresh().
    void setFilenameFilters(std::vector<ExtensionData> extensions);
    // Rebuilds every open folder, also when one of them has vanished.
    void refresh();
    // Appends the records of everything in the open folders, then one
    // record per open table whose file those folders do not list (the
    // default record for a table without a file).
    void getFolderFileInfoVectorAllFiles(std::vector<FolderFileInfo>& records);
    // Appends the records of the folders' entries, each after the record of
    // its folder, a folder's subfolders before its files. A folder reached a
    // second time through a symbolic link is listed but not entered again.
    // With check_limit, more than 10,000 records in one call ask the user;
    // false when the user declines (records then hold what was added).
    // *consented (when given) tells whether the user agreed to go on.
    bool populateFolderFileInfoVector(std::vector<FolderFileInfo>& records, QStringList folderpaths,
                                      QStringList file_name_filters, QStringList folder_name_filters, bool check_limit,
                                      bool* consented = nullptr);
    bool populateFoldersTree(QString folderpath, int index, FolderFileInfo selected_ffi);
    // The limit warning: true when the user chooses to open the folder.
    bool showNumFileLimitWarning(QString folderpath);

    // The paths of the open root folders, in the order of their trees.
    QStringList getRootFolderpaths() const { return top_folderpath_list; }
    QStringList getFilenameFilters() const { return filename_filters; }

    // The window's settings as last propagated; the limit warning takes its
    // theme from them.
    Settings settings;

    // ---- Read by tests and the window ----
    SideBarTreeWidget* openFilesTree() const { return open_files_tree; }
    SideBarTreeWidget* foldersTree() const { return folders_tree; }
    QLabel* openFilesLabel() const { return open_files_label; }
    QLabel* foldersLabel() const { return folders_label; }
    QString contextMenuPath() const { return context_menu_path; }
    TableView* tableOfItem(QTreeWidgetItem* item) const;
    QTreeWidgetItem* itemOfTable(TableView* table_view) const;
    // The Folders item of a record (by its path), or null.
    QTreeWidgetItem* itemOfRecord(FolderFileInfo const& record) const;
    FolderFileInfo recordOfItem(QTreeWidgetItem* item) const;
    QIcon fileIcon() const { return file_icon; }
    QIcon folderOpenedIcon() const { return folder_opened_icon; }
    QIcon folderIcon() const { return folder_icon; }
    // The entries of the context menu that a right-click at `pos` on
    // `source` (a tree's viewport coordinates, or the widget's own) gives,
    // in order; null stands for a separator. Sets the context-menu path for
    // the two item menus.
    std::vector<QAction*> contextMenuEntries(QWidget* source, QPoint pos);
    // Every action, the twelve commands' and the side bar's own, by text.
    QAction* actionWithText(QString const& text) const;

    // How often the trees were sized; shows that requests are coalesced.
    int resizeCount() const { return resize_count; }

    // Counts the rows a tree shows: items not hidden whose ancestors are all
    // expanded and not hidden.
    static int visibleRowCount(QTreeWidget const* tree);

public slots:
    void showOpenFiles(bool show);
    void showFolders(bool show);
    void resizeTrees();
    void resizeTreesNow();

    bool openFolder(QString folderpath, int index, FolderFileInfo selected_ffi);
    void closeFolder(QString folderpath);
    void closeFolder();
    void onFolderChanged(QString folderpath);

    void onOpenFilesSelectionChanged(QTreeWidgetItem* item);
    void onFoldersSelectionChanged(QTreeWidgetItem* item);
    void onCustomContextMenu(QPoint pos);
    void onFolderOpened(QTreeWidgetItem* item);
    void onFolderClosed(QTreeWidgetItem* item);
    // Collects the watcher's reports of a root folder and rebuilds it once
    // a short while after the last one.
    void scheduleFolderRebuild(QString folderpath);
    void rebuildScheduledFolders();

    void onOpenFileCommand();
    void onCloseFolderCommand();
    void onRenameFileCommand();
    void onDuplicateFileCommand();
    void onMoveFileCommand();
    void onDeleteFileCommand();
    void onCopyFilePathToClipboardCommand();
    void onCopyFolderPathToClipboardCommand();
    void onCopyFileNameToClipboardCommand();
    void onShowFileInFileSystemCommand();
    void onOpenTerminalToFilesDirectoryCommand();
    void onOpenFileInTextEditorCommand();
    void onRenameFolderCommand();
    void onRevealFolderInFileSystemCommand();
    void onRefreshFolderCommand();
    void onHideSideBarCommand();
    void onToggleOpenFilesCommand();
    void onToggleFoldersCommand();

signals:
    void sideBarItemActivatedSignal(TableView* table_view);
    void openNewFileSignal(QString filepath);
    void numOpenFoldersChangedSignal(int num_open_folders);
    void openFileCommandSignal(QString filepath);
    void closeFolderCommandSignal(QString folderpath);
    void renameFolderCommandSignal(QString folderpath);
    void revealFolderInFileSystemCommandSignal(QString folderpath);
    void renameFileCommandSignal(QString filepath);
    void duplicateFileCommandSignal(QString filepath);
    void moveFileCommandSignal(QString filepath);
    void deleteFileCommandSignal(QString filepath);
    void copyFilePathToClipboardCommandSignal(QString filepath);
    void copyFolderPathToClipboardCommandSignal(QString folderpath);
    void copyFileNameToClipboardCommandSignal(QString filepath);
    void showFileInFileSystemCommandSignal(QString filepath);
    void openTerminalToFilesDirectoryCommandSignal(QString filepath);
    void openFileInTextEditorCommandSignal(QString filepath);
    void hideSideBarCommandSignal();
    void toggleOpenFilesCommandSignal();
    void toggleFoldersCommandSignal();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The path a file command carries. A table without a file has an empty
    // path, which the command slots take for the current table; so that the
    // command acts on the right-clicked row, that table is activated first.
    QString commandPath();
    void resizeTree(QTreeWidget* tree);
    // Takes the entries of an item and its subtree out of both record maps.
    void forgetSubtree(QTreeWidgetItem* item);
    void enterRecord(QTreeWidgetItem* item, FolderFileInfo const& record);
    int rootIndexOf(QString const& folderpath) const;

    SideBarWidget* content = nullptr;
    QVBoxLayout* layout = nullptr;
    SideBarTreeWidget* open_files_tree = nullptr;
    SideBarTreeWidget* folders_tree = nullptr;
    QStringList top_folderpath_list;
    std::map<QTreeWidgetItem*, TableView*> item_to_table;
    std::map<QTreeWidgetItem*, FolderFileInfo> item_to_record;
    std::map<FolderFileInfo, QTreeWidgetItem*> record_to_item;
    QLabel* open_files_label = nullptr;
    QLabel* folders_label = nullptr;
    QFileSystemWatcher* folder_watcher = nullptr;
    QString context_menu_path;
    // The Open Files row whose menu is open, for commandPath().
    QPointer<TableView> context_menu_table;
    QFont item_font;
    QIcon file_icon;
    QIcon folder_opened_icon;
    QIcon folder_icon;
    QStringList filename_filters;
    // The twelve file and folder commands, each with an action of the side
    // bar's own.
    std::vector<Command> menu_commands;
    QAction* hide_side_bar_action = nullptr;
    QAction* toggle_open_files_action = nullptr;
    QAction* toggle_folders_action = nullptr;
    QAction* rename_folder_action = nullptr;
    QAction* reveal_folder_action = nullptr;
    QAction* refresh_folder_action = nullptr;
    bool resize_pending = false;
    int resize_count = 0;

    // Roots whose size the user agreed to: their rebuilds do not ask again.
    QSet<QString> consented_roots;
    // Roots reported changed, rebuilt together when the timer fires.
    QStringList scheduled_rebuilds;
    QTimer* rebuild_timer = nullptr;
    // The root being rebuilt: its watch stays in place meanwhile.
    QString rebuilding_root;
};
