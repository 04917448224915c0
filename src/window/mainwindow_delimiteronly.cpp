/*
 * Checks a table about to be saved without quoting, asks the user for a remedy, and finishes the
 * save once that remedy is applied. The check counts the troublesome cells and, if there are some,
 * opens a message box whose choices record the save in the pending_save_ fields. Change and
 * Replace then go through launchers that answer later by signal, while Remove acts at once. Each
 * launcher answer ends in one of three ways: the pending save is resumed, it is dropped, or a
 * further prompt is posed with it still in place. The fields must therefore be set before a
 * launcher is posed and emptied before the save runs again.
 */
#include "mainwindow.h"

#include <utility>

#include <QtWidgets/QPushButton>

#include "fileformats.h"
#include "launcher.h"
#include "msgbox.h"
#include "optiondata.h"
#include "paneview.h"
#include "tablemodel.h"
#include "tableview.h"

// Saves of tables whose save format writes cells without quoting. A cell
// holding a line break or the save delimiter would come back as other rows
// or cells when the file is read, so such a save stops and asks how to go on;
// the interrupted save is kept as the pending save and runs again once the
// chosen remedy has been applied.

namespace {

QString cellCountSentence(int count, QString const& what)
{
    // The number is filled in before the text, so a percent sign in the text is not taken for a
    // place marker. A count of 3 with "line breaks" gives "3 cells contain line breaks."
    return count == 1 ? QStringLiteral("1 cell contains %1.").arg(what)
                      : QStringLiteral("%1 cells contain %2.").arg(count).arg(what);
}

} // namespace

// Returns true when the caller may go on and write, false when it must stop because the user has
// been asked.
bool MainWindow::resolveDelimiterOnlyLineBreakSave(TableView* table, DelimiterOnlyPendingSaveType type,
                                                   bool visible_only, QString filepath)
{
    if (!table || !table->getModel())
        return true;
    if (table->getParsingStandard() != ParsingStandard::DELIMITER_ONLY)
        return true;
    // Counted against the save delimiter, the one that will be written. With visible_only the
    // count is asked for the visible data alone, to match what the save would write.
    const TableModel::UnquotableCellCount count =
        table->getModel()->countUnquotableCells(visible_only, table->getSaveDelimiter());
    if (count.line_breaks == 0 && count.delimiters == 0)
        return true;
    return promptDelimiterOnlyLineBreakAction(table, type, count.line_breaks, visible_only, filepath, count.delimiters);
}

// Here count is the number of cells with line breaks and delimiter_count the number holding the
// delimiter. The result is false whatever the user picks, so the calling save ends here in every
// case.
bool MainWindow::promptDelimiterOnlyLineBreakAction(TableView* table, DelimiterOnlyPendingSaveType type, int count,
                                                    bool visible_only, QString filepath, int delimiter_count)
{
    MsgBox box(this);
    box.setTheme(settings.getTheme());
    box.setIcon(QMessageBox::NoIcon);
    // The text is read as markup, which is why the delimiter's name is escaped below: a "<" would
    // otherwise start a tag.
    box.setTextFormat(Qt::RichText);

    QStringList sentences;
    if (count > 0)
        sentences << cellCountSentence(count, QStringLiteral("line breaks"));
    // A cell holding the delimiter cannot be mended by replacing line breaks:
    // only a format with quoting writes it whole.
    if (delimiter_count > 0)
        sentences << cellCountSentence(
            delimiter_count,
            QStringLiteral("the delimiter %1")
                .arg(Utilities::convertDelimiterFromActualToLongReadable(table->getSaveDelimiter()).toHtmlEscaped()));
    // One cell with the delimiter is enough to withdraw Replace and Remove: with 3 line break
    // cells and 1 delimiter cell the box offers only Change and Cancel.
    bool const replace_possible = delimiter_count == 0;
    const QString remedies = replace_possible
        ? QStringLiteral("- Change Parsing Standard<br>- Replace them<br>- Remove them<br>- Cancel")
        : QStringLiteral("- Change Parsing Standard<br>- Cancel");
    box.setText(QStringLiteral("Cannot save as <b>Delimiter Only</b>.<br><br>%1 You can either:<br><br>%2<br><br>"
                               "What would you like to do?")
                    .arg(sentences.join(u' '), remedies));

    QPushButton* change_button = box.addButton(QStringLiteral("Change"), QMessageBox::AcceptRole);
    // These stay null when the buttons are not offered, and the comparisons after the box closes
    // test for that first.
    QPushButton* replace_button = nullptr;
    QPushButton* remove_button = nullptr;
    if (replace_possible) {
        replace_button = box.addButton(QStringLiteral("Replace"), QMessageBox::AcceptRole);
        remove_button = box.addButton(QStringLiteral("Remove"), QMessageBox::DestructiveRole);
    }
    box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.conditionButtons();
    box.exec();

    QAbstractButton* clicked = box.clickedButton();
    if (!clicked)
        return false;
    // Buttons are told apart by pointer, since Change and Replace share the accept role. Cancel
    // matches no branch, so it records no pending save.
    if (clicked == change_button) {
        setPendingDelimiterOnlySave(table, type, visible_only, filepath);
        onDelimiterOnlyParsingStandardLauncher();
    } else if (replace_button && clicked == replace_button) {
        setPendingDelimiterOnlySave(table, type, visible_only, filepath);
        onDelimiterOnlyLineBreakReplacementLauncher();
    } else if (remove_button && clicked == remove_button) {
        setPendingDelimiterOnlySave(table, type, visible_only, filepath);
        // An empty replacement deletes the line breaks. No launcher is needed, so the replacement
        // and the resumed save both run inside this call, and their result is not passed on to the
        // caller.
        applyDelimiterOnlyLineBreakReplacement(QString());
    }
    // The save that asked writes nothing; a resumed one writes later.
    return false;
}

void MainWindow::setPendingDelimiterOnlySave(TableView* table, DelimiterOnlyPendingSaveType type, bool visible_only,
                                             QString filepath)
{
    pending_save_type = type;
    pending_save_table = table;
    pending_save_flag = visible_only;
    pending_save_filepath = filepath;
    // An earlier save's restore step must not run for this one. A step meant for this save has to
    // be stored after this call.
    pending_save_restore = {};
}

void MainWindow::clearPendingDelimiterOnlySave()
{
    // A dropped Save As never moved the table: it keeps its old file's format.
    const std::function<void()> restore = std::exchange(pending_save_restore, {});
    // The fields are emptied before the step runs, so code reached from it finds no pending save,
    // and a second clear does nothing.
    forgetPendingDelimiterOnlySave();
    if (restore)
        restore();
}

// Empties the fields without running the restore step. The resume relies on this, because it
// decides about the step only after it knows how the save went.
void MainWindow::forgetPendingDelimiterOnlySave()
{
    pending_save_type = DelimiterOnlyPendingSaveType::NONE;
    pending_save_table = nullptr;
    pending_save_flag = false;
    pending_save_filepath.clear();
    pending_save_restore = {};
}

bool MainWindow::hasPendingDelimiterOnlySave() const
{
    // The table is held by a guarded pointer that turns null when the table is destroyed. The type
    // can then still be set, which is why callers that get false here also clear the leftovers.
    return pending_save_type != DelimiterOnlyPendingSaveType::NONE && !pending_save_table.isNull();
}

bool MainWindow::resumePendingDelimiterOnlySave()
{
    TableView* table = pending_save_table.data();
    const DelimiterOnlyPendingSaveType type = pending_save_type;
    bool const visible_only = pending_save_flag;
    const QString filepath = pending_save_filepath;
    const std::function<void()> restore = pending_save_restore;
    // Everything needed was copied first, because this wipes the fields. Done before saving, it
    // leaves a launcher destroyed from now on with nothing to drop, and a new pending save set
    // during the save is not wiped afterwards.
    forgetPendingDelimiterOnlySave();
    if (!table)
        return false;

    // Stays false if the type matches neither branch, which counts as a failed save for the
    // restore step below.
    bool saved = false;
    if (type == DelimiterOnlyPendingSaveType::SAVE)
        saved = saveFile(table);
    else if (type == DelimiterOnlyPendingSaveType::SAVE_AS)
        saved = finishSaveFileAs(table, filepath, visible_only);
    // As in an uninterrupted Save As: a table left on its old file writes
    // that file the way it was read.
    if (restore && (!saved || visible_only))
        restore();
    if (saved)
        addContext(Context::FILE_BACKED);
    return saved;
}

bool MainWindow::applyDelimiterOnlyLineBreakReplacement(QString replacement)
{
    // A copy of the guarded pointer, since resuming empties the field. It also turns null if the
    // table is destroyed during the save, hence the second test of it below.
    QPointer<TableView> table = pending_save_table;
    // The order matters: the pending check proves the table exists before it is dereferenced. If
    // the replacement is refused, the save is dropped and nothing is written.
    if (!hasPendingDelimiterOnlySave()
        || !table->replaceLineBreaksForDelimiterOnlySave(pending_save_flag, replacement)) {
        clearPendingDelimiterOnlySave();
        return false;
    }
    bool const saved = resumePendingDelimiterOnlySave();
    if (saved && table) {
        // The replacement may have changed the main cell's text, so the pane is told again, but
        // only if it is showing this table.
        if (current_pane_view && current_pane_view->activeTable() == table)
            current_pane_view->onMainCellChanged(table->getMainCell(true));
        table->resizeColumnsToContents();
    }
    return saved;
}

// ---- The prompts ----------------------------------------------------------------------

void MainWindow::poseDelimiterOnlyLauncher(Launcher* new_launcher, std::function<bool(QString)> answer_slot)
{
    new_launcher->adjustHeight(0);
    // The window is the connection's context, so the slot cannot run after the window is
    // destroyed. The slot's bool result is ignored.
    connect(new_launcher, &Launcher::launcherResponseSignal, this,
            [answer_slot = std::move(answer_slot)](QString answer) { answer_slot(answer); });
    // Before the pane's own clean-up. Escape, and only Escape (not a later
    // prompt over it), drops the save: unless a replacement made `launcher`
    // name another launcher, it names this one or (being a guarded pointer,
    // which may already read null while this one is destroyed) none.
    connect(new_launcher, &QObject::destroyed, this, [this, posed = static_cast<QObject*>(new_launcher)]() {
        bool const not_replaced = launcher.isNull() || static_cast<QObject*>(launcher.data()) == posed;
        if (not_replaced && pending_save_type != DelimiterOnlyPendingSaveType::NONE)
            clearPendingDelimiterOnlySave();
    });
    lookupForgetSteps();
    current_pane_view->launcher_wants_selection = false;
    // Assigned before the pane takes the launcher: if the pane destroys the previous one in that
    // call, the handler above sees a different name here and keeps the pending save. Choosing
    // Custom depends on this.
    launcher = new_launcher;
    current_pane_view->setLauncher(new_launcher);
}

bool MainWindow::onDelimiterOnlyParsingStandardLauncher()
{
    Launcher* new_launcher = makePromptLauncher(QStringLiteral("Select a different Parsing Standard:"));
    // The labels are also the keys: the answer handler compares the same strings, so a label
    // changed only here would make its choice drop the save.
    new_launcher->setOptions({OptionData(QStringLiteral("RFC 4180")), OptionData(QStringLiteral("All Quotes")),
                              OptionData(QStringLiteral("Sparse Quotes"))});
    poseDelimiterOnlyLauncher(
        new_launcher, [this](QString answer) { return onDelimiterOnlyParsingStandardLauncherReceived(answer); });
    return true;
}

bool MainWindow::onDelimiterOnlyParsingStandardLauncherReceived(QString answer)
{
    if (current_pane_view)
        current_pane_view->clearPrevOptionList();
    ParsingStandard standard = ParsingStandard::RFC_4180;
    if (answer == QStringLiteral("RFC 4180"))
        standard = ParsingStandard::RFC_4180;
    else if (answer == QStringLiteral("All Quotes"))
        standard = ParsingStandard::ALL_QUOTES;
    else if (answer == QStringLiteral("Sparse Quotes"))
        standard = ParsingStandard::SPARSE_QUOTES;
    else {
        // An answer that matches no option drops the save instead of falling back to a default
        // standard.
        clearPendingDelimiterOnlySave();
        return false;
    }
    if (!hasPendingDelimiterOnlySave()) {
        clearPendingDelimiterOnlySave();
        return false;
    }
    // Must come before the resume, which saves at once: while the table still reports
    // DELIMITER_ONLY, the check would count the same cells and ask again.
    pending_save_table->setParsingStandardForFileSaveCommand(standard, true);
    return resumePendingDelimiterOnlySave();
}

bool MainWindow::onDelimiterOnlyLineBreakReplacementLauncher()
{
    Launcher* new_launcher = makePromptLauncher(QStringLiteral("Replace line breaks with:"));
    new_launcher->setOptions({OptionData(QStringLiteral("Space")), OptionData(QStringLiteral("Comma")),
                              OptionData(QStringLiteral("Tab")), OptionData(QStringLiteral("\\n")),
                              OptionData(QStringLiteral("Custom"))});
    poseDelimiterOnlyLauncher(
        new_launcher, [this](QString answer) { return onDelimiterOnlyLineBreakReplacementLauncherReceived(answer); });
    return true;
}

bool MainWindow::onDelimiterOnlyLineBreakReplacementLauncherReceived(QString answer)
{
    if (current_pane_view)
        current_pane_view->clearPrevOptionList();
    // The table may have gone while the launcher was open. Testing this before Custom avoids
    // posing another prompt for a save that can no longer run.
    if (!hasPendingDelimiterOnlySave()) {
        clearPendingDelimiterOnlySave();
        return false;
    }
    if (answer == QStringLiteral("Custom"))
        return onDelimiterOnlyCustomLineBreakReplacementLauncher();

    // The \n option inserts two characters, a backslash and an n. A real line feed would put back
    // the very break being replaced.
    QString replacement;
    if (answer == QStringLiteral("Space"))
        replacement = QStringLiteral(" ");
    else if (answer == QStringLiteral("Comma"))
        replacement = QStringLiteral(",");
    else if (answer == QStringLiteral("Tab"))
        replacement = QStringLiteral("\t");
    else if (answer == QStringLiteral("\\n"))
        replacement = QStringLiteral("\\n");
    else {
        clearPendingDelimiterOnlySave();
        return false;
    }
    // A refused choice keeps the pending save and poses the list again. With a comma as save
    // delimiter, picking Comma shows the message and returns here for another choice.
    if (!acceptDelimiterOnlyReplacement(replacement)) {
        onDelimiterOnlyLineBreakReplacementLauncher();
        return false;
    }
    return applyDelimiterOnlyLineBreakReplacement(replacement);
}

bool MainWindow::onDelimiterOnlyCustomLineBreakReplacementLauncher()
{
    // No options are set, so the answer is the user's own text, and the handler uses it untrimmed.
    Launcher* new_launcher = makePromptLauncher(QStringLiteral("Custom Line Break Replacement:"));
    poseDelimiterOnlyLauncher(new_launcher, [this](QString answer) {
        return onDelimiterOnlyCustomLineBreakReplacementLauncherReceived(answer);
    });
    return true;
}

bool MainWindow::onDelimiterOnlyCustomLineBreakReplacementLauncherReceived(QString answer)
{
    if (current_pane_view)
        current_pane_view->clearPrevOptionList();
    if (!hasPendingDelimiterOnlySave()) {
        clearPendingDelimiterOnlySave();
        return false;
    }
    if (!acceptDelimiterOnlyReplacement(answer)) {
        onDelimiterOnlyCustomLineBreakReplacementLauncher();
        return false;
    }
    // An empty answer removes the line breaks.
    return applyDelimiterOnlyLineBreakReplacement(answer);
}

bool MainWindow::acceptDelimiterOnlyReplacement(QString const& replacement)
{
    // The empty test below is needed because every string contains the empty string: without it, a
    // missing table or delimiter would refuse all replacements. With ";" as delimiter, "a;b" is
    // refused and "a b" accepted.
    const QString delimiter = pending_save_table ? pending_save_table->getSaveDelimiter() : QString();
    // The replacement would put the delimiter into cells that are written
    // without quoting: each would split into two when the file is read.
    if (delimiter.isEmpty() || !replacement.contains(delimiter))
        return true;
    showMessage(QStringLiteral("The replacement contains the delimiter (%1); the cells would split when the file "
                               "is read. Choose another replacement.")
                    .arg(Utilities::convertDelimiterFromActualToLongReadable(delimiter)));
    return false;
}
