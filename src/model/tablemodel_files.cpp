#include "tablemodel.h"

#include <QtCore/QFileInfo>

// Loading, reloading and saving the table's file, and the file settings kept
// in step between the model and its storage.

// ---- Loading ----------------------------------------------------------------------

void TableModel::loadCSV(QString path, bool threaded, bool read_only, QString new_delimiter, QString save_delimiter,
                         EncodingType new_encoding, ParsingStandard parsing_standard)
{
    if (refuseLoadThatCannotFit(path, read_only, new_delimiter, new_encoding, parsing_standard))
        return;
    const TableData::DataContainerType type =
        read_only ? TableData::DataContainerType::READ_ONLY : TableData::DataContainerType::EDITABLE;
    if (tableData.leavesReadOnly(path, type)) {
        // The read-only table stays in storage until the editable one holds
        // the file, and comes back if it does not: only the view's lines go.
        resizingViewOnly = true;
        removeRows(0, rowCount(), QModelIndex());
        removeColumns(0, columnCount(), QModelIndex());
        resizingViewOnly = false;
    } else {
        clearTable(QModelIndex());
    }
    readOnly = read_only;
    delimiter = new_delimiter;
    saveDelimiter = save_delimiter;

    row_sort_data = SortData();
    encoding = new_encoding;
    emit refreshHeadersSignal();
    col_sort_data = SortData();
    emit refreshHeadersSignal();

    setAndApplyFilterAndHiddenArraysList({}, {}, {});

    // Storage announces the end of every successful load, a direct one
    // before loadCSV returns, through loadFinishedSignal, which the
    // constructor connected to onLoadFinished: calling it here as well would
    // finish the load twice.
    // A load that fails ends through onLoadFailed, which leaves an empty
    // table that still shows its buffer lines and minimum size.
    tableData.loadCSV(path, threaded, type, delimiter, saveDelimiter, encoding, parsing_standard);
}

bool TableModel::refuseLoadThatCannotFit(QString const& path, bool read_only)
{
    return tableData.refuseLoadThatCannotFit(
        path, read_only ? TableData::DataContainerType::READ_ONLY : TableData::DataContainerType::EDITABLE);
}

bool TableModel::refuseLoadThatCannotFit(QString const& path, bool read_only, QString const& delimiter,
                                         EncodingType encoding, ParsingStandard parsing_standard)
{
    AbstractDataContainer::ReadSettings const settings {delimiter, encoding, parsing_standard};
    return tableData.refuseLoadThatCannotFit(
        path, read_only ? TableData::DataContainerType::READ_ONLY : TableData::DataContainerType::EDITABLE, &settings);
}

bool TableModel::reloadFile(QString new_delimiter, EncodingType new_encoding, ParsingStandard parsing_standard)
{
    if (delimiter == new_delimiter && encoding == new_encoding && parsingStandard == parsing_standard)
        return false;
    // Refused, the table keeps its settings with its cells.
    if (refuseLoadThatCannotFit(tableData.getFilepath(), readOnly))
        return false;
    delimiter = new_delimiter;
    saveDelimiter = new_delimiter;
    encoding = new_encoding;
    parsingStandard = parsing_standard;
    const QString path = tableData.getFilepath();
    if (path.isEmpty())
        return false;
    loadCSV(path, true, readOnly, delimiter, saveDelimiter, encoding, parsingStandard);
    return true;
}

bool TableModel::reloadFileWithDelimiter(QString new_delimiter)
{
    return reloadFile(new_delimiter, encoding, parsingStandard);
}

bool TableModel::reloadFileWithEncoding(EncodingType new_encoding)
{
    return reloadFile(delimiter, new_encoding, parsingStandard);
}

bool TableModel::reloadFileWithParsingStandard(ParsingStandard parsing_standard)
{
    return reloadFile(delimiter, encoding, parsing_standard);
}

// ---- Saving -----------------------------------------------------------------------

// A large table is written on a thread of its own while the window waits
// (TableData::saveCSV); no edit may change it meanwhile.
bool TableModel::saveCSV(bool flag, bool exclude_concealed)
{
    ++runningWorkerJobs;
    bool const saved = tableData.saveCSV(flag, exclude_concealed);
    --runningWorkerJobs;
    return saved;
}

bool TableModel::saveCSV(QString path, bool flag, bool exclude_concealed)
{
    ++runningWorkerJobs;
    bool const saved = tableData.saveCSV(path, flag, exclude_concealed);
    --runningWorkerJobs;
    return saved;
}

void TableModel::saveAfterEdit()
{
    if (!saveAfterEachEdit)
        return;
    const QString path = tableData.getFilepath();
    if (path.isEmpty())
        return;
    if (saveCSV(false, false))
        emit undoStackCleanChangedSignal(true);
    else
        emit autoSaveFailedSignal(path, tableData.getLastSaveError());
}

QString TableModel::getTableName() const
{
    const QString path = tableData.getFilepath();
    if (path.isEmpty())
        return QStringLiteral("untitled");
    return QFileInfo(path).fileName();
}

// ---- File settings ----------------------------------------------------------------

bool TableModel::setDelimiter(QString new_delimiter, QString save_delimiter)
{
    delimiter = new_delimiter;
    saveDelimiter = save_delimiter;
    tableData.setDelimiter(delimiter, saveDelimiter);
    return true;
}

bool TableModel::setEncoding(EncodingType new_encoding)
{
    // Storage refuses when a cell cannot be written in the new encoding;
    // keeping the old one then keeps the model and its cells in agreement.
    if (!tableData.setEncoding(new_encoding, true))
        return false;
    encoding = new_encoding;
    return true;
}

bool TableModel::setLineEnding(LineEndingType line_ending)
{
    lineEnding = line_ending;
    tableData.setLineEnding(line_ending);
    return true;
}

bool TableModel::setParsingStandard(ParsingStandard parsing_standard)
{
    parsingStandard = parsing_standard;
    tableData.setParsingStandard(parsing_standard);
    return true;
}

bool TableModel::setExtension(QString new_extension)
{
    if (extension == new_extension)
        return false;
    extension = new_extension;
    tableData.setExtension(extension);
    return true;
}

void TableModel::setSaveWithTrailingDelimiters(bool flag)
{
    tableData.setSaveWithTrailingDelimiters(flag);
}

bool TableModel::setDelimiterForFileSaveCommand(QString new_delimiter)
{
    emit setDelimiterSignal(new_delimiter);
    return true;
}

bool TableModel::setLineEndingForFileSaveCommand(LineEndingType line_ending)
{
    emit setLineEndingSignal(line_ending);
    return true;
}

bool TableModel::setEncodingForFileSaveCommand(EncodingType new_encoding)
{
    emit setEncodingSignal(new_encoding);
    return true;
}

bool TableModel::setParsingStandardForFileSaveCommand(ParsingStandard parsing_standard)
{
    emit setParsingStandardSignal(parsing_standard);
    return true;
}
