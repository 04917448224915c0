#pragma once

#include <memory>

#include <QtCore/QMimeData>
#include <QtCore/QPointer>

class TableModel;

// The data a cell drag offers other applications: the model's clipboard
// formats of its selection, without the header row. A small selection is
// converted at once; a large one (a whole column, say) only when a drop
// target first asks for its data, so that starting the drag never walks the
// whole selection. Drops on a grid of this program read no data at all.
// A copy that cannot fit in the memory the program can be given is refused
// before it is built: the drop target then gets no data.
// Owned by the QDrag that carries it; GUI thread only.
class CellDragMimeData : public QMimeData {
    Q_OBJECT

public:
    // Selections of at most this many cells are converted when the drag starts.
    static constexpr int eager_cell_limit = 10000;

    // Reads the model's selection, now or when the data is first asked for;
    // a drag leaves the selection alone while it runs.
    explicit CellDragMimeData(TableModel* model);
    ~CellDragMimeData() override;

    QStringList formats() const override;
    bool hasFormat(QString const& mime_type) const override;
    // Whether the selection has been converted.
    bool isBuilt() const { return built != nullptr; }

protected:
    QVariant retrieveData(QString const& mime_type, QMetaType type) const override;

private:
    QMimeData const* converted() const;

    QPointer<TableModel> model;
    // The formats a large selection converts to, known without converting it.
    QStringList expected_formats;
    mutable std::unique_ptr<QMimeData> built;
    // The copy could not fit: it is not tried again in the same drag.
    mutable bool refused = false;
};
