// The prompts that act on files and folders rather than on cells: going to a
// known file, opening a recent one, duplicating and renaming a file, renaming
// a folder. (Closing a folder is with its command, mainwindow_filecommands.cpp.)
//
// The typed chains take the answer as typed. A target is compared with the
// source as the file it names, not as text: another spelling of the same file
// (".", "//", a link, a relative path) is the same file, and removing it to
// make room would lose it. A file at the target is replaced only by a
// complete new one, renamed over it in one step.

#include "mainwindow.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtWidgets/QPushButton>

#include "appdata.h"
#include "fileplacement.h"
#include "folderfileinfo.h"
#include "launcher.h"
#include "msgbox.h"
#include "paneview.h"
#include "sidebar.h"

namespace {

const QString kOverwrite = QStringLiteral("&Overwrite");
const QString kDontOverwrite = QStringLiteral("Do&n't Overwrite");

// A file entry as an option: its name, its folder below it, its path as the
// answer.
OptionData fileOption(FolderFileInfo const& info)
{
    OptionData option;
    option.text = info.file_name;
    option.description = info.folder_path;
    option.response = info.file_path;
    return option;
}

// The selection when one is given, else the cursor when it lies in the text.
void applyEditorState(Launcher* launcher, QString const& text, int selection_start, int selection_length,
                      int cursor_position)
{
    if (selection_start >= 0 && selection_length >= 1)
        launcher->setEditorSelection(selection_start, selection_length);
    else if (cursor_position >= 0 && cursor_position <= text.size())
        launcher->setEditorCursorPosition(cursor_position);
}

} // namespace

// ---- Go to file and recent files --------------------------------------------------------

bool MainWindow::onGoToFilePrompt()
{
    Launcher* new_launcher = makePromptLauncher(QStringLiteral("Go to File:"));
    std::vector<FolderFileInfo> entries;
    if (side_bar)
        side_bar->getFolderFileInfoVectorAllFiles(entries);
    std::vector<OptionData> options;
    options.reserve(entries.size());
    for (FolderFileInfo const& info : entries) {
        // A table whose file has gone gives an entry without a path.
        if (info.is_file && !info.file_path.isEmpty())
            options.push_back(fileOption(info));
    }
    new_launcher->setOptions(std::move(options));
    new_launcher->adjustHeight(0);
    posePromptLauncher(new_launcher, SLOT(onGoToFilePromptResponseReceived(QString)));
    return true;
}

bool MainWindow::onGoToFilePromptResponseReceived(QString answer)
{
    if (current_pane_view)
        current_pane_view->clearPrevOptionList();
    // Enter on a query that matches nothing sends no file.
    if (!answer.isEmpty())
        openFile(answer);
    return true;
}

bool MainWindow::onOpenRecentFilePrompt()
{
    Launcher* new_launcher = makePromptLauncher(QStringLiteral("Open Recent File:"));
    std::vector<OptionData> options;
    for (QString const& filepath : recent_filepaths) {
        // A file gone since stays in the list; it is only not offered.
        FolderFileInfo const info = Utilities::getFolderFileInfoFromPath(filepath);
        if (info.is_file && !info.file_path.isEmpty() && QFile::exists(info.file_path))
            options.push_back(fileOption(info));
    }
    new_launcher->setOptions(std::move(options));
    posePromptLauncher(new_launcher, SLOT(onOpenRecentFilePromptResponseReceived(QString)));
    return true;
}

bool MainWindow::onOpenRecentFilePromptResponseReceived(QString answer)
{
    if (current_pane_view)
        current_pane_view->clearPrevOptionList();
    if (answer.isEmpty())
        return false;
    if (QFile::exists(answer)) {
        openFile(answer);
        return true;
    }
    handleMissingRecentFile(answer);
    return false;
}

// ---- Duplicate file -------------------------------------------------------------------

bool MainWindow::onDuplicateFilePrompt()
{
    FolderFileInfo const info = Utilities::getFolderFileInfoFromPath(duplicate_filepath);
    QString name = QStringLiteral("%1 %2").arg(info.base_name, QStringLiteral("Duplicate"));
    if (!info.extension.isEmpty())
        name += u'.' + info.extension;
    QString const path = QDir(info.folder_path).filePath(name);
    // The base name, the space and "Duplicate" selected: typing replaces the
    // name and keeps the suffix.
    int const start = int(path.size() - name.size());
    return onDuplicateFilePrompt(path, start, int(info.base_name.size()) + 10, int(path.size()));
}

bool MainWindow::onDuplicateFilePrompt(QString filepath_str, int selection_start, int selection_length,
                                       int cursor_position)
{
    Launcher* new_launcher = makePromptLauncher(QStringLiteral("Duplicate File Name:"));
    // Stays open on the answer, so that a refused answer keeps the text.
    new_launcher->setCloseOnResponse(false);
    new_launcher->setEditorText(filepath_str);
    applyEditorState(new_launcher, filepath_str, selection_start, selection_length, cursor_position);
    new_launcher->adjustHeight(0);
    connect(new_launcher, SIGNAL(launcherResponseWithStateSignal(QString, int, int, int)), this,
            SLOT(onDuplicateFilePromptReceived(QString, int, int, int)));
    placePromptLauncher(new_launcher);
    return true;
}

bool MainWindow::reshowDuplicateFilePrompt(QString const& text, int selection_start, int selection_length,
                                           int cursor_position)
{
    Launcher* open = current_pane_view ? current_pane_view->launcher : nullptr;
    if (!open)
        return onDuplicateFilePrompt(text, selection_start, selection_length, cursor_position);
    auto restore = [open, text, selection_start, selection_length, cursor_position] {
        open->setEditorText(text);
        open->putFocusInPromptEditor();
        applyEditorState(open, text, selection_start, selection_length, cursor_position);
    };
    restore();
    // The message box took the focus; the editor gets it back once the box
    // has gone, and the selection with it. Bound to the launcher, so nothing
    // happens when it has closed by then.
    QTimer::singleShot(0, open, restore);
    return false;
}

bool MainWindow::onDuplicateFilePromptReceived(QString answer)
{
    return onDuplicateFilePromptReceived(answer, -1, 0, int(answer.size()));
}

bool MainWindow::onDuplicateFilePromptReceived(QString answer, int selection_start, int selection_length,
                                               int cursor_position)
{
    FolderFileInfo const info = Utilities::getFolderFileInfoFromPath(duplicate_filepath);
    if (current_pane_view)
        current_pane_view->clearPrevOptionList();
    QString const source = info.file_path;

    if (answer == source || FilePlacement::isSameFile(answer, source)) {
        showMessage(QStringLiteral("Choose a different name from the original."));
        return reshowDuplicateFilePrompt(answer, selection_start, selection_length, cursor_position);
    }
    if (source.isEmpty() || !QFile::exists(source)) {
        showMessage(QStringLiteral("The file doesn't exist. Save it first."));
        if (current_pane_view)
            current_pane_view->closeLauncher();
        return false;
    }
    // No name, no copy: the step waits for one.
    if (answer.isEmpty())
        return reshowDuplicateFilePrompt(answer, selection_start, selection_length, cursor_position);

    bool const target_exists = QFile::exists(answer);
    if (target_exists && askOverwriteFile() != kOverwrite)
        return reshowDuplicateFilePrompt(answer, selection_start, selection_length, cursor_position);

    QString const reason = FilePlacement::copyIntoPlace(source, answer, target_exists);
    if (!reason.isEmpty()) {
        showMessage(QStringLiteral("The file could not be copied.\n\nFile: %1\nCopy: %2\nReason: %3")
                        .arg(source, answer, reason));
        return reshowDuplicateFilePrompt(answer, selection_start, selection_length, cursor_position);
    }
    if (current_pane_view)
        current_pane_view->closeLauncher();
    openFile(answer);
    return true;
}

QString MainWindow::askOverwriteFile()
{
    MsgBox box(this);
    box.setTheme(settings.getTheme());
    box.setText(QStringLiteral("A file already exists there. Do you want to overwrite it?"));
    box.addButton(kOverwrite, QMessageBox::AcceptRole);
    QPushButton* dont_overwrite = box.addButton(kDontOverwrite, QMessageBox::DestructiveRole);
    box.addButton(QStringLiteral("&Cancel"), QMessageBox::RejectRole);
    box.conditionButtons();
    box.setDefaultButton(dont_overwrite);
    box.exec();
    return box.clickedButton() ? box.clickedButton()->text() : QString();
}

// ---- Rename file and folder -----------------------------------------------------------

bool MainWindow::onRenameFilePrompt()
{
    FolderFileInfo const info = Utilities::getFolderFileInfoFromPath(rename_filepath);
    Launcher* new_launcher = makePromptLauncher(QStringLiteral("Rename File:"));
    new_launcher->setEditorText(info.file_path);
    // The name without its last suffix: typing over it keeps the suffix.
    new_launcher->setEditorSelection(int(info.file_path.size() - info.file_name.size()), int(info.base_name.size()));
    new_launcher->adjustHeight(0);
    posePromptLauncher(new_launcher, SLOT(onRenameFilePromptReceived(QString)));
    return true;
}

bool MainWindow::onRenameFilePromptReceived(QString answer)
{
    if (current_pane_view)
        current_pane_view->clearPrevOptionList();
    FolderFileInfo const info = Utilities::getFolderFileInfoFromPath(rename_filepath);
    if (answer == info.file_path || answer.isEmpty())
        return false;
    if (info.file_path.isEmpty() || !QFile::exists(info.file_path)) {
        showMessage(QStringLiteral("The file doesn't exist. Save it first."));
        return false;
    }
    // The same file by another spelling: there is nothing to rename, and
    // "overwriting" it would remove the file itself.
    if (FilePlacement::isSameFile(answer, info.file_path))
        return false;

    bool replace = false;
    if (QFile::exists(answer)) {
        QString const choice = askOverwriteFile();
        if (choice == kDontOverwrite) {
            // Asked again from the file's own path, not the typed one.
            onRenameFilePrompt();
            return false;
        }
        if (choice != kOverwrite)
            return false;
        replace = true;
    }
    return renameFileTo(rename_filepath, answer, replace);
}

bool MainWindow::onRenameFolderPrompt()
{
    FolderFileInfo const info = Utilities::getFolderFileInfoFromPath(rename_folderpath);
    Launcher* new_launcher = makePromptLauncher(QStringLiteral("Rename Folder:"));
    new_launcher->setEditorText(info.folder_path);
    new_launcher->setEditorSelection(int(info.folder_path.size() - info.folder_name.size()),
                                     int(info.folder_name.size()));
    new_launcher->adjustHeight(0);
    posePromptLauncher(new_launcher, SLOT(onRenameFolderPromptReceived(QString)));
    return true;
}

bool MainWindow::onRenameFolderPromptReceived(QString answer)
{
    if (current_pane_view)
        current_pane_view->clearPrevOptionList();
    FolderFileInfo const info = Utilities::getFolderFileInfoFromPath(rename_folderpath);
    if (answer == info.folder_path || answer.isEmpty())
        return false;
    // A file (or nothing) at the stored path is no folder to rename: its
    // record names the folder around it.
    if (info.is_file || info.folder_path.isEmpty() || !QDir(info.folder_path).exists()) {
        showMessage(QStringLiteral("The folder doesn't exist."));
        return false;
    }
    if (FilePlacement::isSameFile(answer, info.folder_path))
        return false;
    if (QDir(answer).exists()) {
        showMessage(QStringLiteral("A folder already exists at that location."));
        return false;
    }
    // The absolute form: the open tables below it are found by that prefix.
    return renameFolder(info.folder_path, answer);
}
