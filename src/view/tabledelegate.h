#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QStyledItemDelegate>

// The item delegate of a grid: opens the one-line cell editor and reports the
// edit to the table view through its signals. The view that it is set on owns
// it (the main view its own, and the delegates of its three frozen strips).
// GUI thread only.
class TableDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit TableDelegate(QObject* parent = nullptr);

    // Colours of the cell editor; the grid also paints input-method
    // composition text in them.
    void setEditorBackgroundColor(QColor color) { editor_background_color = color; }
    void setTextColor(QColor color) { editor_text_color = color; }
    QColor getEditorBackgroundColor() const { return editor_background_color; }
    QColor getTextColor() const { return editor_text_color; }
    // Whether the editors it makes open with their text selected; otherwise
    // the cursor goes after the text. Applies to editors made afterwards.
    bool getKeepSelection() const { return keep_selection; }
    void setKeepSelection(bool keep) { keep_selection = keep; }
    // Header rows and columns, and whether their editors get a bold font.
    void setNumHeaderRows(int rows) { num_header_rows = rows; }
    void setNumHeaderCols(int cols) { num_header_cols = cols; }
    void setHighlightHeaderRows(bool highlight) { highlight_header_rows = highlight; }
    void setHighlightHeaderCols(bool highlight) { highlight_header_cols = highlight; }

protected:
    // No focus frame is drawn on the current cell: the main cell has a look
    // of its own.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

signals:
    void editorCreatedSignal(QWidget* editor);
    void textEditedSignal(QString text);
    void nextColumnWithColumnResetSignal();
    void previousColumnWithColumnResetSignal();
    void nextRowWithColumnResetSignal();
    void stopEditingSignal();

private:
    QColor editor_background_color = Qt::white;
    QColor editor_text_color = Qt::black;
    bool keep_selection = true;
    int num_header_rows = 0;
    int num_header_cols = 0;
    bool highlight_header_rows = false;
    bool highlight_header_cols = false;
};
