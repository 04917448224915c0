// "Export to JSON or XML": up to three steps (which tables, which format,
// where), then one target per table, a question before overwriting, the
// conversions, and a message listing what was written and what failed.
//
// Each conversion reports whether it wrote its document, so the message never
// lists a failed one as done. Two tables that would land on one file (two
// files of one base name sent to one folder, or a chosen path that another
// table's target already names) are caught before anything is written: the
// first table in the list keeps the target, the others are listed as failed.

#include "mainwindow.h"

#include <algorithm>
#include <iterator>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

#include "conversion.h"
#include "filedialoghelper.h"
#include "fileplacement.h"
#include "launcher.h"
#include "msgbox.h"
#include "paneview.h"

namespace {

// Lines of names or paths as the box's rich text, shown one per line.
QString exportLinesParagraph(QStringList const& lines)
{
    QStringList escaped;
    escaped.reserve(lines.size());
    for (QString const& line : lines)
        escaped << line.toHtmlEscaped();
    return QStringLiteral("<p style=\"white-space: pre-wrap;\">") + escaped.join(u'\n') + QStringLiteral("</p>");
}

QString exportLine(ExportOutcome const& outcome)
{
    return QStringLiteral("%1 -> %2").arg(outcome.source_name, QFileInfo(outcome.target).fileName());
}

} // namespace

// ---- Step 1: which tables ---------------------------------------------------------------

bool MainWindow::onExportWhichFilesPrompt()
{
    export_tables.clear();
    export_to_originating_folders = false;
    export_num_with_file = 0;
    export_num_without_file = 0;
    std::vector<TableView*> const all = getAllTableViews();
    for (TableView* table : all) {
        if (table->hasFile())
            ++export_num_with_file;
        else
            ++export_num_without_file;
    }
    if (all.size() == 1) {
        export_tables = all;
        return onExportWhichFormatPrompt();
    }
    Launcher* new_launcher = makePromptLauncher(QStringLiteral("Select Which File(s) to Export:"));
    new_launcher->setOptions(
        {OptionData(QStringLiteral("Current File")), OptionData(QStringLiteral("All Open Files"))});
    new_launcher->adjustHeight(0);
    posePromptLauncher(new_launcher, SLOT(onExportWhichFilesPromptReceived(QString)));
    return true;
}

bool MainWindow::onExportWhichFilesPromptReceived(QString answer)
{
    recordPromptStep(qobject_cast<Launcher*>(sender()), answer, SLOT(onExportWhichFilesPrompt()));
    TableView* current = current_pane_view ? current_pane_view->activeTable() : nullptr;
    if (answer == u"Current File" && current) {
        export_tables = {current};
        bool const has_file = current->hasFile();
        export_num_with_file = has_file ? 1 : 0;
        export_num_without_file = has_file ? 0 : 1;
    } else {
        // "All Open Files", or Enter on a query that matches neither.
        export_tables = getAllTableViews();
    }
    return onExportWhichFormatPrompt();
}

// ---- Step 2: which format ---------------------------------------------------------------

bool MainWindow::onExportWhichFormatPrompt()
{
    Launcher* new_launcher = makePromptLauncher(QStringLiteral("Select Which Format to Export to:"));
    new_launcher->setOptions({OptionData(QStringLiteral("JSON")), OptionData(QStringLiteral("XML"))});
    new_launcher->adjustHeight(0);
    posePromptLauncher(new_launcher, SLOT(onExportWhichFormatPromptReceived(QString)));
    return true;
}

bool MainWindow::onExportWhichFormatPromptReceived(QString answer)
{
    recordPromptStep(qobject_cast<Launcher*>(sender()), answer, SLOT(onExportWhichFormatPrompt()));
    export_file_type = answer == u"JSON" ? FileType::JSON : FileType::XML;
    return onExportWherePrompt();
}

// ---- Step 3: where ----------------------------------------------------------------------

bool MainWindow::onExportWherePrompt()
{
    if (export_num_with_file == 0) {
        // Only tables never saved: each is asked for its own path, and the
        // save dialogs were the whole report.
        if (current_pane_view)
            current_pane_view->clearPrevOptionList();
        exportFiles(export_tables, export_file_type, export_to_originating_folders);
        QString const failures = exportFailuresText();
        if (!failures.isEmpty())
            showMessage(failures);
        return true;
    }

    Launcher* new_launcher =
        makePromptLauncher(export_tables.size() == 1 ? QStringLiteral("Select Where to Save the File:")
                                                     : QStringLiteral("Select Where to Save the Files:"));
    std::vector<OptionData> options;
    if (export_num_with_file == 1) {
        TableView const* first = export_tables.empty() ? nullptr : export_tables.front();
        QString const filepath = first ? filepathOfTable(first) : QString();
        QString const folder = filepath.isEmpty() ? QString() : QFileInfo(filepath).absolutePath();
        options.emplace_back(QStringLiteral("Originating Folder"), folder);
    } else {
        options.emplace_back(QStringLiteral("Originating Folders"));
    }
    options.emplace_back(QStringLiteral("Another Folder"));
    new_launcher->setOptions(std::move(options));
    new_launcher->adjustHeight(0);
    posePromptLauncher(new_launcher, SLOT(onExportWherePromptReceived(QString)));
    return true;
}

bool MainWindow::onExportWherePromptReceived(QString answer)
{
    if (current_pane_view)
        current_pane_view->clearPrevOptionList();
    export_to_originating_folders = answer.contains(QStringLiteral("Originating Folder"));
    exportFiles(export_tables, export_file_type, export_to_originating_folders);
    if (current_pane_view)
        current_pane_view->closeLauncher();
    QTimer::singleShot(20, this, &MainWindow::exportCompleteMessageBox);
    return true;
}

// ---- The export -------------------------------------------------------------------------

void MainWindow::exportFiles(std::vector<TableView*> table_views, FileType type, bool to_originating_folders)
{
    if (table_views.empty())
        return;
    export_targets.clear();
    export_outcomes.clear();

    TableView const* first_with_file = nullptr;
    for (TableView const* table : table_views) {
        if (table->hasFile()) {
            first_with_file = table;
            break;
        }
    }
    QString folder =
        first_with_file ? QFileInfo(filepathOfTable(first_with_file)).absolutePath() : default_open_folderpath;
    if (!to_originating_folders && first_with_file) {
        QString const chosen =
            FileDialogHelper::getExistingDirectory(this, QStringLiteral("Save to Folder"), folder,
                                                   QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
        if (chosen.isEmpty())
            return;
        folder = chosen;
    }

    bool const json = type == FileType::JSON;
    QString const filter = json ? QStringLiteral("JSON File (*.json);;All Files (*.*)")
                                : QStringLiteral("XML File (*.xml);;All Files (*.*)");
    QString const selected_filter = json ? QStringLiteral("JSON File (*.json)") : QStringLiteral("XML File (*.xml)");
    QString const suffix = json ? QStringLiteral(".json") : QStringLiteral(".xml");
    QString const proposed = QDir(folder).filePath(QStringLiteral("untitled")) + suffix;

    // Tables never saved: each asked for its path, shown while it is asked.
    for (TableView* table : table_views) {
        if (table->hasFile())
            continue;
        setActiveTable(table);
        QString chosen_filter = selected_filter;
        QString const target = FileDialogHelper::getSaveFileName(this, QStringLiteral("Export Unsaved File"), proposed,
                                                                 filter, &chosen_filter);
        if (!target.isEmpty())
            export_targets[table] = target;
    }
    // Saved tables: the name up to its first dot, in the chosen folder or
    // beside the table's own file.
    for (TableView* table : table_views) {
        if (!table->hasFile())
            continue;
        QFileInfo const source(filepathOfTable(table));
        QString const target_folder = to_originating_folders ? source.absolutePath() : folder;
        export_targets[table] = QDir(target_folder).filePath(source.baseName() + suffix);
    }

    // One file, one table: a later table that claims a target already taken
    // would replace the earlier one's document.
    std::map<TableView*, QString> refused;
    QSet<QString> claimed;
    for (TableView* table : table_views) {
        auto const found = export_targets.find(table);
        if (found == export_targets.end())
            continue;
        QString const key = FilePlacement::comparablePath(found->second);
        if (claimed.contains(key)) {
            refused[table] = found->second;
            export_targets.erase(found);
        } else {
            claimed.insert(key);
        }
    }

    QStringList existing;
    for (TableView* table : table_views) {
        auto const found = export_targets.find(table);
        if (found != export_targets.end() && QFile::exists(found->second))
            existing << found->second;
    }
    if (!existing.isEmpty()) {
        if (!MsgBox::askToOverwriteFiles(this, settings.getTheme(), existing.size(), exportLinesParagraph(existing))) {
            for (auto it = export_targets.begin(); it != export_targets.end();) {
                if (existing.contains(it->second))
                    it = export_targets.erase(it);
                else
                    ++it;
            }
        }
    }

    for (TableView* table : table_views) {
        QString const filepath = filepathOfTable(table);
        ExportOutcome outcome;
        outcome.source_name = filepath.isEmpty() ? QString() : QFileInfo(filepath).fileName();
        if (auto const clash = refused.find(table); clash != refused.end()) {
            outcome.target = clash->second;
            outcome.error = QStringLiteral("another table of this export is written to the same file");
            export_outcomes.push_back(outcome);
            continue;
        }
        auto const found = export_targets.find(table);
        if (found == export_targets.end())
            continue;
        outcome.target = found->second;
        Conversion conversion;
        ConversionResult const result = conversion.convertFromTable(type, table, outcome.target);
        if (result.canceled)
            outcome.error = QStringLiteral("the export was stopped");
        else if (!result.success)
            outcome.error = result.error.isEmpty() ? QStringLiteral("the document could not be written") : result.error;
        else if (!QFileInfo(outcome.target).isFile())
            outcome.error = QStringLiteral("the document was not written");
        // The targets are those written.
        if (!outcome.written())
            export_targets.erase(found);
        export_outcomes.push_back(outcome);
        // A stop ends the whole export: the tables after this one are not
        // written, and their targets stay as they were.
        if (result.canceled) {
            for (auto it = export_targets.begin(); it != export_targets.end();) {
                bool const done = std::any_of(export_outcomes.begin(), export_outcomes.end(),
                                              [&](ExportOutcome const& o) { return o.target == it->second; });
                it = done ? std::next(it) : export_targets.erase(it);
            }
            break;
        }
    }
}

QString MainWindow::exportFailuresText() const
{
    QStringList lines;
    for (ExportOutcome const& outcome : export_outcomes) {
        if (!outcome.written())
            lines << QStringLiteral("%1 (%2)").arg(outcome.target, outcome.error);
    }
    if (lines.isEmpty())
        return QString();
    return QStringLiteral("The following exports failed:\n") + lines.join(u'\n');
}

// ---- The completion message -------------------------------------------------------------

void MainWindow::exportCompleteMessageBox()
{
    if (export_outcomes.empty())
        return;
    QStringList written;
    QStringList failed;
    for (ExportOutcome const& outcome : export_outcomes) {
        if (outcome.written())
            written << exportLine(outcome);
        else
            failed << QStringLiteral("%1 (%2)").arg(exportLine(outcome), outcome.error);
    }

    MsgBox box(this);
    box.setTheme(settings.getTheme());
    box.setWindowTitle(QStringLiteral("Export Completed"));
    QString informative;
    if (!written.isEmpty()) {
        box.setText(QStringLiteral("The following exports were successfully performed:"));
        informative = exportLinesParagraph(written);
        if (!failed.isEmpty())
            informative += QStringLiteral("<p>The following exports failed:</p>") + exportLinesParagraph(failed);
    } else {
        box.setText(QStringLiteral("The following exports failed:"));
        informative = exportLinesParagraph(failed);
    }
    box.setInformativeText(informative);
    box.addButton(QMessageBox::Ok);
    // Only written documents have a folder worth showing.
    QCheckBox* show_files = nullptr;
    if (!written.isEmpty()) {
        show_files = new QCheckBox(QStringLiteral("Show exported files in file system."));
        show_files->setChecked(true);
        box.setCheckBox(show_files);
    }
    box.conditionButtons();
    box.conditionCheckBox();
    box.exec();

    if (!show_files || !show_files->isChecked())
        return;
    QStringList opened;
    for (ExportOutcome const& outcome : export_outcomes) {
        if (!outcome.written())
            continue;
        QString const folder = QFileInfo(outcome.target).absolutePath();
        if (opened.contains(folder))
            continue;
        opened << folder;
        // A local-file URL made from the path: no character of a folder name
        // is read as URL syntax.
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    }
}
