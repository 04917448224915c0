// Drags a whole column of a large delimited file in a table view (offscreen)
// and prints one line of figures:
//   rows=… drag_start_ms=… text_on_request_ms=… drop_move_ms=… undo_ms=…
// drag_start: the Shift + press that starts the drag, with a drag loop that
// ends at once (what the user waits for before the drag follows the
// pointer). text_on_request: the plain text another application would ask
// for on a drop there. drop_move: a drop one column to the right, through the
// grid's drag events, moving the column as one undo step. undo: undoing it.
// usage: view_celldrag FILE

#include <cstdio>

#include <QtCore/QElapsedTimer>
#include <QtCore/QMimeData>
#include <QtGui/QDrag>
#include <QtGui/QDropEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

#include "benchmodel.h"
#include "tablemodel.h"
#include "tableview.h"

namespace {

double msSince(QElapsedTimer const& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

QPoint cellCenter(TableView& view, int row, int col)
{
    return view.visualRect(view.model()->index(row, col)).center();
}

void shiftPress(TableView& view, QPoint pos)
{
    QWidget* port = view.viewport();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), QPointF(port->mapToGlobal(pos)), Qt::LeftButton,
                      Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(port, &press);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto* model = new TableModel(true);
    if (!Bench::loadArgumentFile(*model, argc, argv))
        return 2;
    if (model->rowCountModel() < 2 || model->columnCountModel() < 3) {
        std::fprintf(stderr, "need a file of at least 2 rows and 3 columns\n");
        return 1;
    }

    TableView view;
    view.resize(1280, 800);
    view.setModel(model);
    view.show();
    QCoreApplication::processEvents();

    Range column(1, RangeType::COLUMN, RangeIndexType::MODEL);
    RangeVector selection {column};
    Range main_cell(0, 1, RangeIndexType::MODEL);
    model->setSelection(main_cell, selection);

    QElapsedTimer timer;
    QMimeData const* mime = nullptr;
    AbstractTableView::setCellDragRunner([&mime](QDrag* drag) { mime = drag->mimeData(); });
    timer.start();
    shiftPress(view, cellCenter(view, 1, 1));
    double const drag_start_ms = msSince(timer);

    timer.restart();
    const qsizetype text_size = mime ? mime->text().size() : 0;
    double const text_on_request_ms = msSince(timer);

    double drop_move_ms = 0;
    AbstractTableView::setCellDragRunner([&view, &drop_move_ms](QDrag* drag) {
        QElapsedTimer drop_timer;
        drop_timer.start();
        const QPoint at = cellCenter(view, 1, 2);
        QDragEnterEvent enter(at, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
        QDropEvent drop(QPointF(at), Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &drop);
        drop_move_ms = msSince(drop_timer);
    });
    shiftPress(view, cellCenter(view, 1, 1));

    timer.restart();
    view.undo();
    double const undo_ms = msSince(timer);
    AbstractTableView::setCellDragRunner({});

    std::printf("rows=%d drag_start_ms=%.2f text_on_request_ms=%.1f text_chars=%lld drop_move_ms=%.1f undo_ms=%.1f\n",
                model->rowCountModel(), drag_start_ms, text_on_request_ms, static_cast<long long>(text_size),
                drop_move_ms, undo_ms);
    return 0;
}
