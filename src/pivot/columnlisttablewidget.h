#pragma once

#include <functional>

#include <QtGui/QDropEvent>
#include <QtWidgets/QTableWidget>

class QMimeData;
class QRubberBand;

// One drag-and-drop column list of the pivot controls ("Left Headers", "Top
// Headers" or "Data"). Each row is an entry: a check box, the column label
// (with the model column under Qt::UserRole), a delete button and a spacer.
// Dragging an entry carries its row as "application/column-list-data"; the
// controls widget decides what a drop does. The application style sheet
// selects it by its class name. Owned by the controls widget; GUI thread only.
class ColumnListTableWidget : public QTableWidget {
    Q_OBJECT

public:
    explicit ColumnListTableWidget(QWidget* parent = nullptr);
    ColumnListTableWidget(int width, QWidget* parent = nullptr);

    // Gives every entry's delete button the icon of this colour ("Black" or
    // "White").
    void setDeleteButtonColors(QString const& colour);

    // The row under a drop or drag at y (viewport coordinates); -1 below the
    // last row or in an empty list.
    int rowAtDropPosition(int y) const;
    // The y of the drop line for a drag at y: the top of the row there, or
    // the bottom of the last row (0 in an empty list).
    int dropLineY(int y) const;

    // Set by the owner to refuse drags of the list data that it will not
    // move (from a foreign source, or naming no entry); unset, the format
    // alone decides.
    std::function<bool(QMimeData const*, QObject* source)> drop_filter;

    QRubberBand* drop_highlight = nullptr;
    int list_width = 170;

signals:
    void dragStartedSignal(QString text);
    void dragMoveSignal(QPoint mouse_pos, QPoint line_start_pos, int line_width);
    void itemDroppedSignal(QDropEvent* event);
    // A drag started here has ended, dropped or not.
    void dragEndedSignal();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void startDrag(Qt::DropActions supported_actions) override;

private:
    void setup();
    bool acceptable(QDropEvent const* event) const;
};
