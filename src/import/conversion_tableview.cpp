#include "conversion.h"

#include "memorymessage.h"
#include "tablemodel.h"
#include "tableview.h"

// The forms of the table conversions that take a view. They live with the
// import layer, which builds on the table view; the conversions themselves
// need only the model and run without any widget (src/documents).

ConversionResult Conversion::convertFromTable(FileType type, TableView const* table, QString const& path) const
{
    if (type == FileType::JSON)
        return convertTableToJson(table, path);
    return convertTableToXml(table, path);
}

namespace {

TableModel const* modelOfView(TableView const* view)
{
    return view ? qobject_cast<TableModel const*>(view->model()) : nullptr;
}

// The window lists an export that failed with its reason: one that ran out of
// memory says so.
ConversionResult withReason(ConversionResult result)
{
    if (result.out_of_memory && result.error.isEmpty())
        result.error = MemoryMessage::reason();
    return result;
}

} // namespace

ConversionResult Conversion::convertTableToJson(TableView const* table, QString const& path) const
{
    TableModel const* model = modelOfView(table);
    if (!model)
        return ConversionResult::failure(tr("There is no table to export."));
    return withReason(convertTableToJson(*model, table->getLineEnding(), path));
}

ConversionResult Conversion::convertTableToXml(TableView const* table, QString const& path) const
{
    TableModel const* model = modelOfView(table);
    if (!model)
        return ConversionResult::failure(tr("There is no table to export."));
    return withReason(convertTableToXml(*model, table->getLineEnding(), path));
}
