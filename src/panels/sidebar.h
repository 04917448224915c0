#pragma once

#include <vector>

#include <QtCore/QDir>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QScrollArea>

#include "extensiondata.h"
#include "settings.h"
#include "folderfileinfo.h"

class Commands;
class TableView;

// The side bar of open files and folders. The application style sheet selects
// it by its class name. Owned by the main window's splitter; GUI thread only.
// Not built yet: it shows no lists and never emits its signals; its
// operations only keep what they are given.
class SideBar : public QScrollArea {
    Q_OBJECT
    Q_MOC_INCLUDE("tableview.h")

public:
    explicit SideBar(Commands const& commands, QWidget* parent = nullptr)
        : QScrollArea(parent)
    {
        Q_UNUSED(commands);
    }

    // Marks the table's entry in the list of open files.
    void selectItem(TableView* table_view) { Q_UNUSED(table_view); }
    // The folder trees list the files of these extensions.
    void setFilenameFilters(std::vector<ExtensionData> extensions) { filename_filters = std::move(extensions); }
    // Rebuilds every open folder.
    void refresh() {}
    void propagateSettings(Settings new_settings) { settings = std::move(new_settings); }

    std::vector<ExtensionData> filename_filters;
    Settings settings;

    // Shows or hides the "Open Files" and the "Folders" list.
    void showOpenFiles(bool show) { Q_UNUSED(show); }
    void showFolders(bool show) { Q_UNUSED(show); }

    // Opens an existing folder that is not open yet at the position (-1: at
    // the end), with `selected` marked in its tree; false for a missing or an
    // already open folder.
    // The stand-in keeps the list of open folders without their trees.
    bool openFolder(QString const& folderpath, int position, FolderFileInfo selected)
    {
        Q_UNUSED(selected);
        if (!QDir(folderpath).exists() || top_folderpath_list.contains(folderpath))
            return false;
        top_folderpath_list.insert(position < 0 ? top_folderpath_list.size() : position, folderpath);
        emit numOpenFoldersChangedSignal(int(top_folderpath_list.size()));
        return true;
    }
    // Closes one open folder; announces nothing.
    void closeFolder(QString const& folderpath) { top_folderpath_list.removeAll(folderpath); }
    // Closes the first open folder, if any, and announces the count.
    void closeFolder()
    {
        if (!top_folderpath_list.isEmpty())
            top_folderpath_list.removeFirst();
        emit numOpenFoldersChangedSignal(int(top_folderpath_list.size()));
    }

    // The paths of the open top-level folders, in the side bar's order.
    QStringList getRootFolderpaths() const { return top_folderpath_list; }
    QStringList top_folderpath_list;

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
};
