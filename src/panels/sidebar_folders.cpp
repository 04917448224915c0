/*
 * Fills and maintains the Folders tree of the side bar from what is on disk. A scan lists a folder
 * into a flat vector of records, in which each entry names its parent by index; the tree is then
 * built from that vector and both record maps are filled along the way. A root's position in
 * top_folderpath_list is meant to equal its position among the top-level items, so opening and
 * closing change both. A rebuild is a close followed by an open at the same position, with
 * selection, expansion, consent and the watch carried across by path, because the items themselves
 * are destroyed.
 */
#include "sidebar.h"

#include <utility>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QSignalBlocker>
#include <QtCore/QTimer>
#include <QtWidgets/QPushButton>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "appdata.h"
#include "msgbox.h"
#include "tablemodel.h"
#include "tableview.h"

namespace {

// The root folder counts as well, and the question comes at the first record beyond this number,
// so the 10,001st.
constexpr int max_records_without_question = 10000;

// The records of a listed subfolder and file, as
// Utilities::getFolderFileInfoFromPath gives them for the entry's absolute
// path. Built from the listed name: a QFileInfo per entry costs more than
// the rest of the scan together.
FolderFileInfo subfolderRecordOf(QString const& folder_path, QString const& name)
{
    // folder_path is the subfolder's own path here, while in a file's record it is the path of the
    // folder that holds the file. Comparisons by folder_path therefore have to check is_file too.
    FolderFileInfo record;
    record.is_file = false;
    record.folder_path = folder_path;
    record.folder_name = name;
    return record;
}

FolderFileInfo fileRecordOf(QString const& file_path, QString const& name, QString const& folder_path,
                            QString const& folder_name, std::int64_t size)
{
    FolderFileInfo record;
    record.is_file = true;
    record.file_name = name;
    record.file_path = file_path;
    record.folder_path = folder_path;
    record.folder_name = folder_name;
    // The last dot decides: "a.tar.gz" gives extension "gz" and base name "a.tar". For ".profile"
    // the part before the dot is empty, so the base name falls back to the whole name while the
    // extension is "profile". A name without a dot also becomes its own base name.
    qsizetype const dot = name.lastIndexOf(u'.');
    if (dot >= 0) {
        record.extension = name.mid(dot + 1);
        record.base_name = name.left(dot);
    }
    if (record.base_name.isEmpty())
        record.base_name = name;
    record.size = size;
    return record;
}

// The size of a listed file (of its target for a link), 0 when it cannot be
// read. `folder_fd` is the open folder the name is relative to.
std::int64_t listedFileSize(int folder_fd, QString const& name)
{
    // The flags argument of 0 makes fstatat follow a symbolic link. A dangling link or a file that
    // vanished after the listing makes the call fail and yields 0.
    struct stat status { };
    if (folder_fd < 0 || ::fstatat(folder_fd, QFile::encodeName(name).constData(), &status, 0) != 0)
        return 0;
    return static_cast<std::int64_t>(status.st_size);
}

QString childPath(QString const& folder_path, QString const& name)
{
    // Only a root such as "/" ends in a slash; without the test its children would become "//etc"
    // and no longer match cleaned paths.
    return folder_path.endsWith(u'/') ? folder_path + name : folder_path + u'/' + name;
}

// Whether `path` is `root` or lies inside it.
bool isInsideRoot(QString const& path, QString const& root)
{
    if (!path.startsWith(root))
        return false;
    // The character after the prefix must be a separator: for root /data/a the path /data/ab has
    // 'b' at position 7 and is refused. The size test comes first, so at() is reached only when
    // the path is longer than the root.
    return path.size() == root.size() || root.endsWith(u'/') || path.at(root.size()) == u'/';
}

// A folder path as the side bar keeps it: absolute and clean, so that the
// watcher's reports and the records name it alike.
QString rootPathOf(QString const& folderpath)
{
    // Symbolic links are not resolved, so a folder opened through a link keeps the path of the
    // link.
    return QDir::cleanPath(QFileInfo(folderpath).absoluteFilePath());
}

} // namespace

// ---- Filters and the scan ---------------------------------------------------

void SideBar::setFilenameFilters(std::vector<ExtensionData> extensions)
{
    // The list is replaced, not extended, and keeps the order of the extensions given.
    filename_filters.clear();
    for (ExtensionData const& extension : extensions) {
        if (extension.extension.isEmpty() || extension.extension == QStringLiteral("(none)"))
            filename_filters.append(QStringLiteral("*"));
        else
            filename_filters.append(QStringLiteral("*.") + extension.extension);
    }
}

// Walks each root with an explicit stack of record indexes. A folder's direct subfolders and then
// its files are appended together, after which the subfolder pushed last is entered next. Each
// entry's index is the position of its parent in `records`, counted from the start of the vector
// and not from the first record added here; a parent always stands before its children.
bool SideBar::populateFolderFileInfoVector(std::vector<FolderFileInfo>& records, QStringList folderpaths,
                                           QStringList file_name_filters, QStringList folder_name_filters,
                                           bool check_limit, bool* consented)
{
    if (consented)
        *consented = false;
    // Counts the records of this call only; what the caller already had in the vector does not use
    // up the limit.
    int count = 0;
    // Canonical paths of the folders listed in this call: a symbolic link
    // back up the tree would otherwise make the walk endless.
    QSet<QString> visited;
    // Returns true when the scan has to stop. Agreement switches the check off for the rest of the
    // call, so the user is asked at most once even with several roots.
    auto const overLimit = [&](QString const& root) {
        ++count;
        if (!check_limit || count <= max_records_without_question)
            return false;
        if (!showNumFileLimitWarning(root))
            return true;
        check_limit = false;
        if (consented)
            *consented = true;
        return false;
    };

    for (QString const& folderpath : folderpaths) {
        QFileInfo const root_info(folderpath);
        // A root that is missing or is not a folder is skipped without failing the call, so the
        // result can be true with nothing added.
        if (!root_info.isDir())
            continue;
        FolderFileInfo root;
        root.is_file = false;
        root.folder_path = folderpath;
        root.folder_name = QDir(folderpath).dirName();
        std::vector<int> stack {static_cast<int>(records.size())};
        records.push_back(root);
        ++count;

        while (!stack.empty()) {
            int const index = stack.back();
            stack.pop_back();
            // Taken as a copy, because the push_back calls below may reallocate the vector. The
            // stack holds indexes rather than pointers for the same reason.
            QString const listed_path = records[static_cast<std::size_t>(index)].folder_path;
            QDir const dir(listed_path);
            QString const canonical = dir.canonicalPath();
            // The canonical path is empty when the folder has vanished since it was listed. As the
            // set spans all roots, with /data and /data/a both given, the contents of /data/a are
            // listed once, under whichever is reached first; the other keeps only its folder
            // record.
            if (canonical.isEmpty() || visited.contains(canonical))
                continue;
            visited.insert(canonical);

            QString const folder_path = dir.absolutePath();
            QString const folder_name = dir.dirName();
            // Hidden folders are left out because QDir::Hidden is not given. Links to folders are
            // included, which is why the visited check is needed.
            QStringList const folders =
                dir.entryList(folder_name_filters, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
            for (QString const& name : folders) {
                FolderFileInfo record = subfolderRecordOf(childPath(folder_path, name), name);
                record.index = index;
                stack.push_back(static_cast<int>(records.size()));
                records.push_back(std::move(record));
                if (overLimit(folderpath))
                    return false;
            }
            QStringList const files = dir.entryList(file_name_filters, QDir::Files, QDir::Name | QDir::IgnoreCase);
            if (files.isEmpty())
                continue;
            // Opened once per folder so that each size lookup resolves a bare name instead of a
            // full path. If opening fails the files are still listed, with size 0.
            int const folder_fd =
                ::open(QFile::encodeName(folder_path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            // The loop is left through this flag instead of a direct return, so that the
            // descriptor is closed first.
            bool stopped = false;
            for (QString const& name : files) {
                FolderFileInfo record = fileRecordOf(childPath(folder_path, name), name, folder_path, folder_name,
                                                     listedFileSize(folder_fd, name));
                record.index = index;
                records.push_back(std::move(record));
                if (overLimit(folderpath)) {
                    stopped = true;
                    break;
                }
            }
            if (folder_fd >= 0)
                ::close(folder_fd);
            if (stopped)
                return false;
        }
    }
    return true;
}

bool SideBar::showNumFileLimitWarning(QString folderpath)
{
    MsgBox box(this);
    box.setTheme(settings.getTheme());
    box.setTextFormat(Qt::RichText);
    // The folder path is escaped because the box shows rich text: a name containing < or & would
    // otherwise be read as markup.
    box.setText(tr("The following folder:<br><br>")
                + QStringLiteral("<strong>%1</strong><br><br>").arg(MsgBox::escaped(folderpath))
                + tr("contains a lot of files and folders.<br>") + tr("It may bog down the program.<br>")
                + tr("Would you like to open it anyway?"));
    // Both buttons have the accept role, so the role cannot tell the answers apart; the result
    // compares the clicked button itself.
    QPushButton* open = box.addButton(tr("&Open"), QMessageBox::AcceptRole);
    box.addButton(tr("Do&n't Open"), QMessageBox::AcceptRole);
    box.conditionButtons();
    box.setDefaultButton(open);
    // No escape button: only a choice ends the box. A closed box (possible
    // only for a test's answerer) counts as declining.
    box.exec();
    return box.clickedButton() == open;
}

// ---- Building and opening -----------------------------------------------------

bool SideBar::populateFoldersTree(QString folderpath, int index, FolderFileInfo selected_ffi)
{
    // Has to start empty: the parent indexes in the records are used below as positions in
    // `items`, which holds only this folder's items.
    std::vector<FolderFileInfo> records;
    bool consented = false;
    // A root the user already agreed to is scanned without the limit check.
    bool const check = !consented_roots.contains(folderpath);
    if (!populateFolderFileInfoVector(records, {folderpath}, filename_filters, {QStringLiteral("*")}, check,
                                      &consented))
        return false;
    if (records.empty())
        return true;
    if (consented)
        consented_roots.insert(folderpath);

    // items[i] belongs to records[i]. Since a parent precedes its children, its item exists by the
    // time a child is added to it.
    std::vector<QTreeWidgetItem*> items;
    items.reserve(records.size());
    QTreeWidgetItem* selected_item = nullptr;
    for (std::size_t i = 0; i < records.size(); ++i) {
        FolderFileInfo const& record = records[i];
        auto* item = new QTreeWidgetItem;
        item->setFont(0, item_font);
        if (record.is_file) {
            item->setText(0, record.file_name);
            item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
            item->setIcon(0, file_icon);
        } else {
            item->setText(0, record.folder_name);
            // A folder shows the expand arrow even when it has no listed children.
            item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            item->setIcon(0, folder_icon);
        }
        enterRecord(item, record);
        items.push_back(item);
        if (i == 0)
            continue;
        // Children are added while the subtree is detached from the tree:
        // one insertion into the view for the whole folder.
        items[static_cast<std::size_t>(record.index)]->addChild(item);
        bool const matches = record.is_file ? selected_ffi.is_file && record.file_path == selected_ffi.file_path
                                            : !selected_ffi.is_file && record.folder_path == selected_ffi.folder_path;
        if (matches)
            selected_item = item;
    }

    // Inserting the root hands the whole subtree to the tree widget. Selecting and expanding come
    // afterwards, as they have no effect on an item that is not in a tree.
    QTreeWidgetItem* root = items.front();
    int const count = folders_tree->topLevelItemCount();
    folders_tree->insertTopLevelItem(index < 0 || index > count ? count : index, root);
    if (selected_item)
        folders_tree->setCurrentItem(selected_item, 0, QItemSelectionModel::Select);
    root->setExpanded(true);
    onFolderOpened(root);
    resizeTrees();
    return true;
}

void SideBar::enterRecord(QTreeWidgetItem* item, FolderFileInfo const& record)
{
    item_to_record[item] = record;
    // A second item of the same path (a folder open twice, nested) takes
    // the entry: the newest item wins.
    record_to_item.insert_or_assign(record, item);
}

// Returns false, with no change to the open folders, for an empty path, a path that is not a
// folder, a folder already open, or a scan the user declined.
bool SideBar::openFolder(QString folderpath, int index, FolderFileInfo selected_ffi)
{
    if (folderpath.isEmpty())
        return false;
    folderpath = rootPathOf(folderpath);
    if (!QFileInfo(folderpath).isDir() || top_folderpath_list.contains(folderpath))
        return false;
    if (!populateFoldersTree(folderpath, index, selected_ffi))
        return false;
    int const count = static_cast<int>(top_folderpath_list.size());
    // Uses the same index rule as the insertion into the tree, so path and item land at the same
    // position: with two folders open, index 1 stays 1, while -1 or 5 appends at 2.
    top_folderpath_list.insert(index < 0 || index > count ? count : index, folderpath);
    // During a rebuild the watch is still in place, so the path is added only when missing.
    if (!folder_watcher->directories().contains(folderpath))
        folder_watcher->addPath(folderpath);
    resizeTrees();
    emit numOpenFoldersChangedSignal(static_cast<int>(top_folderpath_list.size()));
    return true;
}

// ---- Closing --------------------------------------------------------------------

int SideBar::rootIndexOf(QString const& folderpath) const
{
    // Compares the text exactly, so the path must be in the form rootPathOf() gives. The result is
    // -1 when the folder is not open.
    return static_cast<int>(top_folderpath_list.indexOf(folderpath));
}

// Must run before the items are deleted, since both maps hold plain pointers to them.
void SideBar::forgetSubtree(QTreeWidgetItem* item)
{
    std::vector<QTreeWidgetItem*> pending {item};
    while (!pending.empty()) {
        QTreeWidgetItem* current = pending.back();
        pending.pop_back();
        auto const found = item_to_record.find(current);
        if (found != item_to_record.end()) {
            auto const entry = record_to_item.find(found->second);
            // When the same folder is shown twice, the path's entry may belong to the other, newer
            // item; that entry has to survive the closing of this one.
            if (entry != record_to_item.end() && entry->second == current)
                record_to_item.erase(entry);
            item_to_record.erase(found);
        }
        for (int i = 0; i < current->childCount(); ++i)
            pending.push_back(current->child(i));
    }
}

// The path is taken by value because callers pass elements of top_folderpath_list, and the
// matching element is removed below. This overload does not emit the count signal.
void SideBar::closeFolder(QString folderpath)
{
    int const position = rootIndexOf(folderpath);
    if (position < 0)
        return;
    // A rebuild keeps watching: a change made while the folder is scanned
    // is still reported, and rebuilds the folder once more.
    if (folderpath != rebuilding_root && folder_watcher->directories().contains(folderpath))
        folder_watcher->removePath(folderpath);
    top_folderpath_list.removeAt(position);
    consented_roots.remove(folderpath);
    scheduled_rebuilds.removeAll(folderpath);

    // The root's item stands at the folder's position; should it not name
    // the folder, the first top-level item that names it is taken.
    QTreeWidgetItem* root = folders_tree->topLevelItem(position);
    if (root && recordOfItem(root).folder_path != folderpath)
        root = nullptr;
    // Comparing as QDir also accepts a different spelling of the same directory.
    for (int i = 0; i < folders_tree->topLevelItemCount() && !root; ++i) {
        QTreeWidgetItem* item = folders_tree->topLevelItem(i);
        auto const found = item_to_record.find(item);
        if (found != item_to_record.end() && QDir(found->second.folder_path) == QDir(folderpath))
            root = item;
    }
    if (root) {
        forgetSubtree(root);
        // Deleting the item also takes it out of the tree and destroys its children.
        delete root;
    }
    resizeTrees();
}

// Closes the first open folder. The count is announced even when no folder was open.
void SideBar::closeFolder()
{
    if (!top_folderpath_list.isEmpty())
        closeFolder(top_folderpath_list.first());
    emit numOpenFoldersChangedSignal(static_cast<int>(top_folderpath_list.size()));
}

// ---- Rebuilding -----------------------------------------------------------------

void SideBar::onFolderChanged(QString folderpath)
{
    int const position = rootIndexOf(folderpath);
    if (position < 0)
        return;
    // Copied as a record because closing deletes the items. If the current item lies under another
    // root, nothing in the new subtree matches and that selection stays as it is.
    FolderFileInfo current;
    if (QTreeWidgetItem* item = folders_tree->currentItem())
        current = recordOfItem(item);

    QSet<QString> expanded;
    QTreeWidgetItem* old_root = folders_tree->topLevelItem(position);
    std::vector<QTreeWidgetItem*> pending;
    if (old_root)
        pending.push_back(old_root);
    // Children of collapsed folders are visited too, so a folder left expanded inside a collapsed
    // one gets its state back.
    while (!pending.empty()) {
        QTreeWidgetItem* item = pending.back();
        pending.pop_back();
        if (item->isExpanded())
            expanded.insert(recordOfItem(item).folder_path);
        for (int i = 0; i < item->childCount(); ++i)
            pending.push_back(item->child(i));
    }

    // The consent given for this root holds for its rebuilds.
    bool const consented = consented_roots.contains(folderpath);
    rebuilding_root = folderpath;
    closeFolder(folderpath);
    // closeFolder() has just dropped the consent; it must be back before openFolder() scans, or a
    // large folder would raise the question on every rebuild.
    if (consented)
        consented_roots.insert(folderpath);
    bool const reopened = QFileInfo(folderpath).isDir() && openFolder(folderpath, position, current);
    rebuilding_root.clear();
    if (!reopened) {
        // Gone from disk, or declined at the limit warning: the folder stays
        // closed, and the window learns the new count.
        consented_roots.remove(folderpath);
        // The close above left the watch alone because this root was being rebuilt, so it has to
        // be removed here.
        if (folder_watcher->directories().contains(folderpath))
            folder_watcher->removePath(folderpath);
        emit numOpenFoldersChangedSignal(static_cast<int>(top_folderpath_list.size()));
        return;
    }
    QTreeWidgetItem* new_root = folders_tree->topLevelItem(position);
    if (new_root)
        pending.push_back(new_root);
    while (!pending.empty()) {
        QTreeWidgetItem* item = pending.back();
        pending.pop_back();
        FolderFileInfo const record = recordOfItem(item);
        // A file's folder_path names its parent folder and could be found in the expanded set, so
        // files are passed over.
        if (record.is_file)
            continue;
        // Folders that are new since the last scan are not in the set and stay collapsed.
        if (expanded.contains(record.folder_path))
            item->setExpanded(true);
        for (int i = 0; i < item->childCount(); ++i)
            pending.push_back(item->child(i));
    }
    resizeTrees();
}

void SideBar::scheduleFolderRebuild(QString folderpath)
{
    // Several reports of one folder before the timer fires lead to a single rebuild.
    if (!scheduled_rebuilds.contains(folderpath))
        scheduled_rebuilds.append(folderpath);
    if (!rebuild_timer->isActive())
        rebuild_timer->start();
}

void SideBar::rebuildScheduledFolders()
{
    // The list is emptied before the work starts: reports that arrive during a rebuild queue up
    // for the next round, and closeFolder() can remove entries from the member without disturbing
    // this loop.
    QStringList const folderpaths = std::exchange(scheduled_rebuilds, {});
    for (QString const& folderpath : folderpaths)
        onFolderChanged(folderpath);
}

void SideBar::refresh()
{
    // Iterates over a copy, because each rebuild removes and reinserts its path in
    // top_folderpath_list.
    QStringList const folderpaths = top_folderpath_list;
    for (QString const& folderpath : folderpaths)
        onFolderChanged(folderpath);
}

void SideBar::onRefreshFolderCommand()
{
    // A root matches only as a whole folder name: with /data/a and /data/ab
    // open, a folder inside /data/ab belongs to /data/ab.
    for (QString const& root : top_folderpath_list) {
        if (isInsideRoot(context_menu_path, root)) {
            // The rebuild modifies the list being iterated, so the loop must not continue after
            // it.
            onFolderChanged(root);
            return;
        }
    }
}

void SideBar::onFoldersSelectionChanged(QTreeWidgetItem* item)
{
    if (!item)
        return;
    folders_tree->setCurrentItem(item, 0, QItemSelectionModel::Select);
    // Only a file asks for a table to be opened; a folder merely becomes the current item.
    auto const found = item_to_record.find(item);
    if (found != item_to_record.end() && found->second.is_file)
        emit openNewFileSignal(found->second.file_path);
}

// ---- Records --------------------------------------------------------------------

QTreeWidgetItem* SideBar::itemOfRecord(FolderFileInfo const& record) const
{
    auto const found = record_to_item.find(record);
    return found == record_to_item.end() ? nullptr : found->second;
}

FolderFileInfo SideBar::recordOfItem(QTreeWidgetItem* item) const
{
    auto const found = item_to_record.find(item);
    // An unknown or null item gives a default record, so callers need no check of their own before
    // reading the path.
    return found == item_to_record.end() ? FolderFileInfo() : found->second;
}

void SideBar::getFolderFileInfoVectorAllFiles(std::vector<FolderFileInfo>& records)
{
    // Records the caller already had are not taken as listed by this scan.
    std::size_t const first = records.size();
    // With the limit check off the scan never asks and cannot return false, so its result is not
    // needed.
    populateFolderFileInfoVector(records, top_folderpath_list, filename_filters, {QStringLiteral("*")}, false);
    // A table is listed once: not again when the scan listed its file.
    QSet<QString> listed;
    for (std::size_t i = first; i < records.size(); ++i) {
        if (records[i].is_file)
            listed.insert(records[i].file_path);
    }
    for (int i = 0; i < open_files_tree->topLevelItemCount(); ++i) {
        TableView* table = tableOfItem(open_files_tree->topLevelItem(i));
        TableModel* model = table ? table->getModel() : nullptr;
        QString const filepath = model ? model->tableData.getFilepath() : QString();
        // The table's path is brought into the absolute, clean form of the scanned paths before
        // comparing; otherwise a path such as /data/x/../a.csv would be listed a second time.
        if (!filepath.isEmpty() && listed.contains(QDir::cleanPath(QFileInfo(filepath).absoluteFilePath())))
            continue;
        records.push_back(Utilities::getFolderFileInfoFromPath(filepath));
    }
}
