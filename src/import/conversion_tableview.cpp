#include "conversion.h"

#include <atomic>

#include "memorymessage.h"
#include "tabledata.h"
#include "tablemodel.h"
#include "tableview.h"
#include "waitprogress.h"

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

// Runs an export of the view's table: a large table is read and its document
// written beside the window, shown as progress under label that the user can
// stop. A stopped export commits no file: the target stays as it was.
template <typename Convert>
ConversionResult besideWindow(TableView const* view, QString const& label, Convert&& convert)
{
    TableModel* model = view->getModel();
    if (!model || model->rowCountRaw() < TableData::kOffThreadRows)
        return convert(ConversionProgress());
    std::atomic<bool> stop {false};
    ConversionResult result = ConversionResult::cancel();
    model->runStoppableReadingStep(label, stop, [&] {
        result = convert([&stop](float fraction) {
            WaitProgress::setProportion(fraction);
            return !stop.load();
        });
    });
    return result;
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
    return withReason(besideWindow(table, tr("Exporting to JSON..."), [&](ConversionProgress const& progress) {
        return convertTableToJson(*model, table->getLineEnding(), path, progress);
    }));
}

ConversionResult Conversion::convertTableToXml(TableView const* table, QString const& path) const
{
    TableModel const* model = modelOfView(table);
    if (!model)
        return ConversionResult::failure(tr("There is no table to export."));
    return withReason(besideWindow(table, tr("Exporting to XML..."), [&](ConversionProgress const& progress) {
        return convertTableToXml(*model, table->getLineEnding(), path, progress);
    }));
}
