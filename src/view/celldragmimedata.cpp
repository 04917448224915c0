#include "celldragmimedata.h"

#include "tablemodel.h"

CellDragMimeData::CellDragMimeData(TableModel* model)
    : model(model)
{
    if (!model)
        return;
    // More cells than the clipboard's HTML limit: the conversion gives the
    // comma- and tab-separated texts only.
    if (model->numSelectedCells() <= eager_cell_limit)
        built.reset(model->convertCellDataToMime(false));
    else
        expected_formats = {QStringLiteral("text/csv"), QStringLiteral("text/plain")};
}

CellDragMimeData::~CellDragMimeData() = default;

QMimeData const* CellDragMimeData::converted() const
{
    if (!built && model)
        built.reset(model->convertCellDataToMime(false));
    return built.get();
}

QStringList CellDragMimeData::formats() const
{
    return built ? built->formats() : expected_formats;
}

bool CellDragMimeData::hasFormat(QString const& mime_type) const
{
    return formats().contains(mime_type);
}

QVariant CellDragMimeData::retrieveData(QString const& mime_type, QMetaType type) const
{
    Q_UNUSED(type);
    if (!hasFormat(mime_type))
        return QVariant();
    QMimeData const* mime = converted();
    if (!mime || !mime->hasFormat(mime_type))
        return QVariant();
    // QMimeData turns the bytes into the type the caller asked for.
    return mime->data(mime_type);
}
