#include "celldragmimedata.h"

#include <new>
#include <stdexcept>

#include "heaptrim.h"
#include "memoryguard.h"
#include "tablemodel.h"

CellDragMimeData::CellDragMimeData(TableModel* model)
    : model(model)
{
    if (!model)
        return;
    // More cells than the clipboard's HTML limit: the conversion gives the
    // comma- and tab-separated texts only.
    // A copy refused for want of memory still offers the texts, so that the
    // drag can be dropped on the grid, which reads no data.
    if (model->numSelectedCells() > eager_cell_limit || !converted())
        expected_formats = {QStringLiteral("text/csv"), QStringLiteral("text/plain")};
}

CellDragMimeData::~CellDragMimeData() = default;

QMimeData const* CellDragMimeData::converted() const
{
    // Asked for by a drop target, in the middle of the drag: a copy that
    // cannot fit is weighed and refused before it is built, and gives the
    // target nothing.
    if (!built && model && !refused) {
        try {
            built.reset(model->convertCellDataToMime(false, MemoryGuard::availableBytes()));
        } catch (std::bad_alloc const&) {
            built.reset();
        } catch (std::length_error const&) {
            built.reset();
        }
        refused = !built;
        if (refused)
            HeapTrim::schedule();
    }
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
