#include "mainwindow.h"

#include <memory>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtGui/QDropEvent>
#include <QtWidgets/QPushButton>

#include "appdata.h"
#include "fileaccess.h"
#include "filedialoghelper.h"
#include "importwindow.h"
#include "memorymessage.h"
#include "msgbox.h"
#include "paneview.h"
#include "tablemodel.h"
#include "tableview.h"

// Every way of opening a file ends in openFiles: it decides per path whether
// the table is open already, whether the document should be imported
// instead, whether it opens read-only and whether the user is asked about
// its size; then the table is built, configured and loaded.

namespace {

constexpr qint64 bytes_per_mb = 1'048'576;
constexpr int large_file_button_width = 130;

const QString auto_delimiter = QStringLiteral("(auto)");

QString fileTypeName(FileType type)
{
    return type == FileType::JSON ? QStringLiteral("JSON") : QStringLiteral("XML");
}

bool isImportable(FileType type)
{
    return type == FileType::JSON || type == FileType::XML;
}

// The program's own preference files always open editable with fixed
// parameters, wherever they lie.
bool namesPreferenceFile(QString const& filepath)
{
    return filepath.contains(QLatin1String("Settings (User).csv"))
        || filepath.contains(QLatin1String("Shortcuts (User).csv"))
        || filepath.contains(QLatin1String("File Extensions (User).csv"));
}

} // namespace

// ---- Opening a list of paths ----------------------------------------------------------------

bool MainWindow::openFiles(QList<QString> filepaths)
{
    if (settings.getValueBool(SettingType::DETECT_IMPORTED_FILE_TYPE) && !handleImportableFiles(filepaths))
        return false;
    if (filepaths.isEmpty())
        return false;
    return openFilesWith(filepaths, nullptr);
}

bool MainWindow::openFiles(QList<QString> filepaths, ExtensionData parameters)
{
    if (filepaths.isEmpty())
        return false;
    return openFilesWith(filepaths, &parameters);
}

bool MainWindow::openFilesWith(QList<QString> const& filepaths, ExtensionData const* parameters)
{
    bool first_table = true;
    bool opened = false;
    for (QString const& filepath : filepaths) {
        TableView* view = current_pane_view->getTableView(filepath);
        bool const already_open = view != nullptr;
        if (!already_open) {
            // The steps below expect a readable file: a missing path would
            // become an empty table that a later save creates, and a pipe or
            // a device would block the window.
            const QString problem = fileAccessProblem(filepath, false);
            if (!problem.isEmpty()) {
                showOpenFailure(filepath, problem);
                continue;
            }
            view = openOneFile(filepath, parameters);
            if (!view)
                continue;
            addFilepathToRecentFilepaths(filepath);
        }
        if (first_table) {
            setActiveTable(view);
            // A table that was open already keeps its unsaved state.
            if (!already_open)
                view->onTableSavedOrLoaded();
            first_table = false;
        }
        opened = true;
    }
    if (!opened)
        return false;

    addContext(Context::TABLE, true);

    // A new window's empty "untitled" table gives way to the first file.
    const std::vector<TableView*> tables = current_pane_view->getTableViews();
    if (!tables.empty()) {
        TableView* first = tables.front();
        TableModel* model = first->getModel();
        if (model && model->getTableName() == QLatin1String("untitled") && model->rowCountModel() == 0
            && model->columnCountModel() == 0)
            closeFile(first);
    }
    return true;
}

TableView* MainWindow::openOneFile(QString const& filepath, ExtensionData const* parameters)
{
    bool const preference_file = !parameters && namesPreferenceFile(filepath);
    bool const read_only_setting = settings.getValueBool(SettingType::READ_ONLY);
    const QString write_problem = read_only_setting ? QString() : fileAccessProblem(filepath, true);
    bool const read_only = read_only_setting || !write_problem.isEmpty();

    if (parameters && settings.getValueBool(SettingType::DETECT_IMPORTED_FILE_TYPE)) {
        FileType type = FileType::NONE;
        if (!fileTypeOrRefuse(filepath, type))
            return nullptr;
        if (isImportable(type)) {
            switch (askImportOne(type)) {
            case ImportAnswer::IMPORT:
                importFile(filepath);
                return nullptr;
            case ImportAnswer::CANCEL:
                return nullptr;
            case ImportAnswer::DONT_IMPORT:
                break;
            }
        }
    }

    if (preference_file) {
        if (refuseEditableOpen(filepath))
            return nullptr;
        TableView* view = addTableEditorFromFile(filepath, false, true);
        return reportFailedFirstLoad(view, filepath) ? nullptr : view;
    }

    bool open_read_only = read_only;
    if (!read_only) {
        const qint64 size_mb = fileSize(filepath) / bytes_per_mb;
        if (size_mb >= settings.getValueInt(SettingType::MIN_FILE_SIZE_FOR_READ_ONLY_QUERY)) {
            switch (askLargeFile(size_mb)) {
            case LargeFileAnswer::READ_ONLY:
                open_read_only = true;
                break;
            case LargeFileAnswer::EDIT:
                break;
            case LargeFileAnswer::CANCEL:
                return nullptr;
            }
        }
    }
    if (!open_read_only && refuseEditableOpen(filepath))
        return nullptr;
    TableView* view = parameters ? addTableEditorFromFile(filepath, open_read_only, *parameters)
                                 : addTableEditorFromFile(filepath, open_read_only, false);
    if (reportFailedFirstLoad(view, filepath))
        return nullptr;
    // Said once, when the table opens: typing into it does nothing, and the
    // status bar alone would not tell why.
    if (!write_problem.isEmpty()) {
        QPointer<TableView> const guarded(view);
        showMessage(tr("The file was opened read-only because it cannot be written.")
                    + QStringLiteral("\n\nFile: %1\nReason: %2").arg(filepath, write_problem));
        // While the message was up, a load on its own thread may have failed
        // and taken the table with it.
        return guarded.data();
    }
    return view;
}

bool MainWindow::refuseEditableOpen(QString const& filepath)
{
    // Weighed before the table is made: a load that cannot fit in memory is
    // not begun, so that the system never ends the program, with the
    // unsaved work of the other tables, for it.
    const QString refusal = TableData::memoryRefusal(filepath, TableData::DataContainerType::EDITABLE);
    if (refusal.isEmpty())
        return false;
    showOpenFailure(filepath, refusal);
    return true;
}

bool MainWindow::reportFailedFirstLoad(TableView* view, QString const& filepath)
{
    TableModel* model = view ? view->getModel() : nullptr;
    if (!model)
        return false;
    if (model->tableData.isLoading()) {
        followFirstThreadedLoad(view, filepath);
        return false;
    }
    if (model->tableData.isLoadComplete())
        return false;
    // An empty table standing for a file it could not read would be saved
    // over that file.
    const QString reason = model->tableData.getLastLoadError();
    closeFileNoSave(view);
    showOpenFailure(filepath, reason);
    return true;
}

void MainWindow::followFirstThreadedLoad(TableView* view, QString const& filepath)
{
    TableModel* model = view->getModel();
    QPointer<TableView> const guarded(view);
    first_loading_tables.insert(view);
    auto failed = std::make_shared<QMetaObject::Connection>();
    // Queued: the table is closed once its model has finished announcing the
    // failure, never inside that announcement.
    *failed = connect(
        model, &TableModel::loadFailedSignal, this,
        [this, guarded, filepath](QString, QString reason) {
            if (!guarded)
                return;
            first_loading_tables.remove(guarded.data());
            closeFileNoSave(guarded.data());
            removeFilepathFromRecentFilepaths(filepath);
            showOpenFailure(filepath, reason);
        },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    connect(
        model, &TableModel::loadFinishedSignal, this,
        [this, failed, view] {
            disconnect(*failed);
            first_loading_tables.remove(view);
        },
        Qt::SingleShotConnection);
}

void MainWindow::showOpenFailure(QString const& filepath, QString const& reason)
{
    QString message = tr("File failed to open.") + QStringLiteral("\n\nFile: %1").arg(filepath);
    if (!reason.isEmpty())
        message += QStringLiteral("\nReason: %1").arg(reason);
    showMessage(message);
}

MainWindow::LargeFileAnswer MainWindow::askLargeFile(qint64 size_mb)
{
    MsgBox box(this);
    box.setTheme(settings.getTheme());
    box.setText(tr("This file is large (%1 MB).\n").arg(size_mb) + tr("Would you like to open it in read-only mode?"));
    QPushButton* read_only = box.addButton(tr("Open as &Read-Only"), QMessageBox::AcceptRole);
    QPushButton* edit = box.addButton(tr("Open in &Edit Mode"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(tr("&Cancel"), QMessageBox::DestructiveRole);
    box.conditionButtons();
    read_only->setFixedWidth(large_file_button_width);
    edit->setFixedWidth(large_file_button_width);
    box.setDefaultButton(read_only);
    box.exec();
    QAbstractButton* const answer = box.clickedButton();
    if (answer == read_only)
        return LargeFileAnswer::READ_ONLY;
    if (answer == cancel)
        return LargeFileAnswer::CANCEL;
    // Closing the box any other way opens the file as usual.
    return LargeFileAnswer::EDIT;
}

MainWindow::ImportAnswer MainWindow::askImportOne(FileType type)
{
    MsgBox box(this);
    box.setTheme(settings.getTheme());
    box.setText(tr("This appears to be a %1 file.\n").arg(fileTypeName(type)) + tr("Would you like to import it?"));
    QPushButton* import = box.addButton(tr("&Import"), QMessageBox::AcceptRole);
    box.addButton(tr("Do&n't Import"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(tr("&Cancel"), QMessageBox::DestructiveRole);
    box.conditionButtons();
    box.setDefaultButton(import);
    box.exec();
    QAbstractButton* const answer = box.clickedButton();
    if (answer == import)
        return ImportAnswer::IMPORT;
    if (answer == cancel)
        return ImportAnswer::CANCEL;
    return ImportAnswer::DONT_IMPORT;
}

bool MainWindow::fileTypeOrRefuse(QString const& filepath, FileType& type)
{
    // The look at the first characters parses them into a document of its
    // own, whose first block is a few mebibytes: under an address-space
    // limit that is the first thing an open can be refused.
    return MemoryMessage::runUnlessOutOfMemory(this, settings.getTheme(), QStringLiteral("open this file"),
                                               [&] { type = ImportWindow::getFileType(filepath); });
}

bool MainWindow::handleImportableFiles(QList<QString>& filepaths)
{
    QList<std::pair<QString, FileType>> importable;
    for (QString const& filepath : filepaths) {
        FileType type = FileType::NONE;
        if (!fileTypeOrRefuse(filepath, type))
            return false;
        if (isImportable(type))
            importable.append({filepath, type});
    }
    if (importable.isEmpty())
        return true;

    MsgBox box(this);
    box.setTheme(settings.getTheme());
    if (importable.size() == 1) {
        box.setText(tr("This appears to be a %1 file.\n").arg(fileTypeName(importable.front().second))
                    + tr("Would you like to import it?"));
    } else {
        box.setText(tr("The following files are importable.\nWould you like to import them?"));
        QStringList lines;
        for (auto const& [filepath, type] : importable)
            lines.append(QStringLiteral("%1 (%2)").arg(filepath, fileTypeName(type)));
        box.setInformativeText(lines.join(QLatin1Char('\n')));
    }
    QPushButton* import = box.addButton(tr("&Import"), QMessageBox::AcceptRole);
    box.addButton(tr("Do&n't Import"), QMessageBox::AcceptRole);
    box.conditionButtons();
    box.setDefaultButton(import);
    box.exec();
    if (box.clickedButton() != import)
        return true;
    for (auto const& [filepath, type] : importable) {
        filepaths.removeOne(filepath);
        importFile(filepath);
    }
    return true;
}

// ---- Building a table from a file -------------------------------------------------------------

TableView* MainWindow::addTableEditorFromFile(QString filepath, bool read_only, bool preference_file)
{
    TableView* view = makeEmptyTableObject(settings.copySettings(), true);
    // One column fit while the table is put together; the load fits again.
    view->setAutoFitAllowance(1);
    if (preference_file) {
        view->setReadOnly(false, true);
        view->setExtension(QStringLiteral("csv"));
        view->setDelimiter(QStringLiteral(","), QStringLiteral(","), true);
        view->setLineEnding(Utilities::getLineEndingFromPlatform(), true);
        view->setEncoding(EncodingType::UTF_8, true);
        view->setParsingStandard(ParsingStandard::RFC_4180, true);
        view->loadCSV(filepath, false);
        addTableEditorFromView(view, false);
        view->setFrozenColWidths(true);
        view->setFrozenRowHeights(true);
    } else {
        const QString suffix = QFileInfo(filepath).suffix();
        const QString extension = suffix.isEmpty() ? QStringLiteral("(none)") : suffix;
        loadFileWithParameters(view, filepath, read_only, getExtensionDataFromFileExtension(extension), false);
    }
    view->scrollToTopLeft();
    view->setAutoFitAllowance(-1);
    return view;
}

TableView* MainWindow::addTableEditorFromFile(QString filepath, bool read_only, ExtensionData parameters)
{
    TableView* view = makeEmptyTableObject(settings.copySettings(), true);
    view->setAutoFitAllowance(1);
    loadFileWithParameters(view, filepath, read_only, std::move(parameters), true);
    view->scrollToTopLeft();
    view->setAutoFitAllowance(-1);
    return view;
}

void MainWindow::loadFileWithParameters(TableView* view, QString const& filepath, bool read_only,
                                        ExtensionData parameters, bool little_endian_fallback)
{
    view->setReadOnly(read_only, true);

    parameters.encoding = Utilities::getEncodingFromFileByteOrderMark(parameters.encoding, filepath);
    if (parameters.encoding == EncodingType::UTF_16 || parameters.encoding == EncodingType::UTF_32) {
        parameters.encoding = getEncodingFromBom(parameters.encoding, filepath);
        // Only an unreadable file leaves the byte order open.
        if (little_endian_fallback && parameters.encoding == EncodingType::UTF_16)
            parameters.encoding = EncodingType::UTF_16LE;
        else if (little_endian_fallback && parameters.encoding == EncodingType::UTF_32)
            parameters.encoding = EncodingType::UTF_32LE;
    }

    // An empty extension means that no entry was found.
    bool const no_entry = parameters.extension.isEmpty();
    // Both delimiters may ask for detection: the file's head is read once,
    // as characters of the encoding the file is read in.
    QString detected;
    auto const autoDetected = [&detected, &filepath, encoding = parameters.encoding] {
        if (detected.isEmpty())
            detected = Utilities::getDelimiterFromAutoDetect(filepath, encoding);
        return detected;
    };
    if (no_entry || parameters.delimiter == auto_delimiter)
        parameters.delimiter = autoDetected();
    if (!Utilities::delimiterValid(parameters.delimiter))
        parameters.delimiter = QStringLiteral(",");
    if (no_entry || parameters.save_delimiter == auto_delimiter)
        parameters.save_delimiter = autoDetected();
    if (!Utilities::delimiterValid(parameters.save_delimiter))
        parameters.save_delimiter = parameters.delimiter;
    view->setExtensionData(parameters);

    view->loadCSV(filepath, TableView::loadsOnOwnThread(fileSize(filepath)));
    addTableEditorFromView(view, read_only);
    view->setFrozenColWidths(true);
    view->setFrozenRowHeights(true);
}

qint64 MainWindow::fileSize(QString const& filepath) const
{
    if (file_size_source)
        return file_size_source(filepath);
    return Utilities::getFolderFileInfoFromPath(filepath).size;
}

QString MainWindow::fileAccessProblem(QString const& filepath, bool for_writing) const
{
    if (file_access_check)
        return file_access_check(filepath, for_writing);
    return for_writing ? FileAccess::writeProblem(filepath) : FileAccess::readProblem(filepath);
}

// ---- Other ways in ------------------------------------------------------------------------------

void MainWindow::openFile(QString filepath)
{
    if (filepath.isEmpty())
        return;
    openFiles(QList<QString> {filepath});
}

void MainWindow::openRecentFile()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const QString filepath = action->text();
    if (QFile::exists(filepath))
        openFile(filepath);
    else
        handleMissingRecentFile(filepath);
}

void MainWindow::dropEvent(QDropEvent* event)
{
    QMimeData const* mime = event->mimeData();
    if (!mime || !mime->hasUrls())
        return;
    QList<QString> filepaths;
    for (QUrl const& url : mime->urls()) {
        const QString filepath = url.toLocalFile();
        if (QFileInfo(filepath).isDir())
            openFolderInSideBar(filepath);
        else if (url.isLocalFile())
            filepaths.append(filepath);
    }
    openFiles(filepaths);
}

bool MainWindow::openFolder(QString folderpath)
{
    if (!openFolderInSideBar(folderpath))
        return false;
    default_open_folderpath = folderpath;
    return true;
}

QString MainWindow::getCurrentTableDir()
{
    const QString filepath = filepathOfTable(current_pane_view->activeTable());
    const QString folderpath = Utilities::getFolderFileInfoFromPath(filepath).folder_path;
    if (folderpath.isEmpty() || !QDir(folderpath).exists())
        return {};
    return folderpath;
}
