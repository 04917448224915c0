#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QRubberBand>

// Drawn over the pivot controls while a list entry is dragged: a box with the
// entry's label at the mouse and the line where the entry would land. The
// controls widget owns it and sets its fields; GUI thread only.
class OverlayWidget : public QRubberBand {
    Q_OBJECT

public:
    explicit OverlayWidget(QWidget* parent = nullptr);

    bool dragging = false;
    QString drag_text;
    QPoint mouse_pos;
    QPoint line_start;
    QPoint line_end;
    QColor box_color;
    QColor line_color;

public slots:
    void onDragMoved(QPoint mouse_pos, QPoint line_start_pos, int line_width);

protected:
    void paintEvent(QPaintEvent* event) override;
};
