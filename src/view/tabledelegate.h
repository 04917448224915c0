#pragma once

#include <QtGui/QColor>
#include <QtGui/QFont>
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
    // The editor's font; the text size sets its pixel size.
    void setFont(QFont font);
    void setTextSize(int size);
    // Whether the editors it makes open with their text selected; otherwise
    // the cursor goes after the text. Applies to editors made afterwards.
    bool getKeepSelection() const { return keep_selection; }
    void setKeepSelection(bool keep) { keep_selection = keep; }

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
};
