#include "tableview.h"

#include "msgbox.h"
#include "replacelinebreakscommand.h"
#include "setdelimitercommand.h"
#include "setencodingcommand.h"
#include "setlineendingcommand.h"
#include "setparsingstandardcommand.h"
#include "tablemodel.h"

// The file options of the table: set directly when a file is opened or saved
// under a new name, and as undo steps when the user picks a save option. The
// view keeps its own copy (used for its loads and reported by getSettings)
// and hands every value to the model, which passes it on to storage.

// ---- Direct setters ------------------------------------------------------------------

void TableView::setDelimiter(QString new_delimiter_open, QString new_delimiter_save, bool emit_signal)
{
    // Joining fields with an empty text would write a file nobody can read
    // back: no save delimiter means the file's own.
    if (new_delimiter_save.isEmpty())
        new_delimiter_save = new_delimiter_open;
    delimiter_open = new_delimiter_open;
    delimiter_save = new_delimiter_save;
    if (table_model)
        table_model->setDelimiter(delimiter_open, delimiter_save);
    emit updateStatusBarSignal();
    if (emit_signal)
        emit fileMetadataChangedSignal();
}

void TableView::setSaveDelimiter(QString new_delimiter_save, bool emit_signal)
{
    setDelimiter(delimiter_open, new_delimiter_save, emit_signal);
}

void TableView::setLineEnding(LineEndingType new_line_ending, bool emit_signal)
{
    line_ending = new_line_ending;
    if (table_model)
        table_model->setLineEnding(line_ending);
    emit updateStatusBarSignal();
    if (emit_signal)
        emit fileMetadataChangedSignal();
}

void TableView::setEncoding(EncodingType new_encoding, bool emit_signal)
{
    // The model refuses an encoding that some cell cannot be written in (or a
    // conversion of a loaded read-only table); the view then keeps reporting
    // the encoding the file will really be saved in.
    if (!table_model || table_model->setEncoding(new_encoding))
        encoding = new_encoding;
    emit updateStatusBarSignal();
    if (emit_signal)
        emit fileMetadataChangedSignal();
}

void TableView::setParsingStandard(ParsingStandard new_parsing_standard, bool emit_signal)
{
    parsing_standard = new_parsing_standard;
    if (table_model)
        table_model->setParsingStandard(parsing_standard);
    emit updateStatusBarSignal();
    if (emit_signal)
        emit fileMetadataChangedSignal();
}

void TableView::setExtension(QString new_extension)
{
    extension = new_extension;
    if (table_model)
        table_model->setExtension(extension);
}

void TableView::setExtensionData(ExtensionData ext_data)
{
    extension = ext_data.extension;
    delimiter_open = ext_data.delimiter;
    // An extension row may leave the save delimiter blank; it then means the
    // delimiter the file is read with, never an empty separator.
    delimiter_save = ext_data.save_delimiter.isEmpty() ? ext_data.delimiter : ext_data.save_delimiter;
    line_ending = ext_data.line_ending;
    parsing_standard = ext_data.parsing_standard;
    if (table_model) {
        table_model->setExtension(extension);
        table_model->setDelimiter(delimiter_open, delimiter_save);
        table_model->setLineEnding(line_ending);
        if (table_model->setEncoding(ext_data.encoding))
            encoding = ext_data.encoding;
        table_model->setParsingStandard(parsing_standard);
    } else {
        encoding = ext_data.encoding;
    }
    emit updateStatusBarSignal();
}

// ---- Save options as undo steps ---------------------------------------------------------
// Each command keeps the selection and restores it; its redo and undo hand the
// value back to the view through the model's signal.

void TableView::setDelimiterForFileSaveCommand(QString delimiter, bool)
{
    if (table_model)
        pushUndoCommand(new SetDelimiterCommand(table_model, table_model->selection, delimiter, true));
}

void TableView::setLineEndingForFileSaveCommand(LineEndingType new_line_ending, bool)
{
    if (table_model)
        pushUndoCommand(new SetLineEndingCommand(table_model, table_model->selection, new_line_ending, true));
}

bool TableView::setEncodingForFileSaveCommand(EncodingType new_encoding, bool)
{
    if (!table_model)
        return false;
    // The step takes the encoding it undoes to before storage converts the
    // cells. A refused conversion leaves no step behind, so the table is not
    // marked changed; an accepted one makes the step's redo a mere record of
    // the choice.
    auto* command = new SetEncodingCommand(table_model, table_model->selection, new_encoding, true);
    if (!table_model->setEncoding(new_encoding)) {
        delete command;
        return false;
    }
    pushUndoCommand(command);
    return true;
}

void TableView::setParsingStandardForFileSaveCommand(ParsingStandard new_parsing_standard, bool)
{
    if (table_model)
        pushUndoCommand(new SetParsingStandardCommand(table_model, table_model->selection, new_parsing_standard, true));
}

void TableView::setDelimiterSaveSlot(QString delimiter)
{
    if (delimiter == QLatin1String("(auto)"))
        delimiter = Utilities::getDelimiterFromAutoDetect(tableFilepath(), encoding);
    setDelimiterForFileSaveCommand(delimiter, false);
}

void TableView::setLineEndingSaveSlot(LineEndingType new_line_ending)
{
    setLineEndingForFileSaveCommand(new_line_ending, false);
}

bool TableView::setEncodingSavedSlot(EncodingType new_encoding)
{
    return setEncodingForFileSaveCommand(new_encoding, false);
}

void TableView::setParsingStandardSaveSlot(ParsingStandard new_parsing_standard)
{
    setParsingStandardForFileSaveCommand(new_parsing_standard, false);
}

bool TableView::replaceLineBreaksForDelimiterOnlySave(bool model, QString const& replacement)
{
    if (!table_model)
        return false;
    RangeVector cells = table_model->getLineBreakReplacementCells(model, replacement);
    if (cells.empty())
        return false;
    pushUndoCommand(new ReplaceLineBreaksCommand(table_model, std::move(cells)));
    return true;
}

// ---- Saving, renaming and moving ---------------------------------------------------------

void TableView::saveFileSlot()
{
    emit saveFileSignal(this);
}

void TableView::onSaveStarted(QString filepath)
{
    emit saveStartedSignal(filepath);
}

void TableView::onSaveFinished(QString filepath)
{
    emit saveFinishedSignal(filepath);
}

void TableView::onTableSaved()
{
    // The file on disk now uses the save delimiter: reading it again must too.
    if (delimiter_save == delimiter_open)
        return;
    setDelimiter(delimiter_save, delimiter_save, true);
}

void TableView::onAutoSaveFailed(QString filepath, QString reason)
{
    auto_save_failed = true;
    // Also while read-only: the window must show that the file is not saved.
    emit undoStackCleanChangedSignal(false);
    // Not a failure to report: the window asks about the change instead.
    if (table_model && table_model->tableData.lastSaveMetOutsideChange()) {
        emit saveMetOutsideChangeSignal();
        return;
    }

    QString text = QStringLiteral("File failed to save.");
    if (!filepath.isEmpty())
        text += QStringLiteral("\n\nFile: %1").arg(filepath);
    if (!reason.isEmpty())
        text += QStringLiteral("\nReason: %1").arg(reason);

    MsgBox box;
    box.setTheme(theme);
    box.setTextFormat(Qt::PlainText); // the file name shows as written
    box.setText(text);
    box.addButton(QMessageBox::Ok);
    box.conditionButtons();
    box.exec();
}

void TableView::renameFile(QString filepath_new)
{
    emit renameFileSignal(tableFilepath(), filepath_new);
}

void TableView::moveFile()
{
    emit moveFileSignal(tableFilepath());
}
