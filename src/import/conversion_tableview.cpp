#include "conversion.h"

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

} // namespace

ConversionResult Conversion::convertTableToJson(TableView const* table, QString const& path) const
{
    TableModel const* model = modelOfView(table);
    if (!model)
        return ConversionResult::failure(tr("There is no table to export."));
    return convertTableToJson(*model, table->getLineEnding(), path);
}

ConversionResult Conversion::convertTableToXml(TableView const* table, QString const& path) const
{
    TableModel const* model = modelOfView(table);
    if (!model)
        return ConversionResult::failure(tr("There is no table to export."));
    return convertTableToXml(*model, table->getLineEnding(), path);
}
