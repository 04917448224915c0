#pragma once

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QStyledItemDelegate>

// The item delegate of a grid: opens the one-line cell editor (a QuickEdit)
// and reports the edit to the table view through its signals; the typed text
// never reaches the model through it. The view that it is set on owns it (the
// main view its own, and the delegates of its three frozen strips). GUI thread
// only.
class TableDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit TableDelegate(QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    void setEditorData(QWidget* editor, QModelIndex const& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, QModelIndex const& index) const override;
    void updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option,
                              QModelIndex const& index) const override;

    // Colours and font of the editors made afterwards; the grid also paints
    // input-method composition text in the colours.
    void setEditorBackgroundColor(QColor color) { editor_background_color = color; }
    void setTextColor(QColor color) { editor_text_color = color; }
    QColor getEditorBackgroundColor() const { return editor_background_color; }
    QColor getTextColor() const { return editor_text_color; }
    void setFont(QFont new_font) { font = new_font; }
    void setTextSize(int pixels) { font.setPixelSize(pixels); }
    QFont getFont() const { return font; }
    // Whether the editors it makes open with their text selected; otherwise
    // the cursor goes after the text. Applies to editors made afterwards.
    bool getKeepSelection() const { return keep_selection; }
    void setKeepSelection(bool keep) { keep_selection = keep; }
    // Header rows and columns, and whether their editors get a bold font.
    void setNumHeaderRows(int rows) { num_header_rows = rows; }
    void setNumHeaderCols(int cols) { num_header_cols = cols; }
    void setHighlightHeaderRows(bool highlight) { highlight_header_rows = highlight; }
    void setHighlightHeaderCols(bool highlight) { highlight_header_cols = highlight; }
    // While set, filling an editor does not report its text as edited: the
    // view fills editors itself when it opens or re-opens one.
    void setEchoSuppressed(bool suppressed) { echo_suppressed = suppressed; }
    bool isEchoSuppressed() const { return echo_suppressed; }
    // One-shot: the next editor filled starts empty, for a key that replaces
    // a cell too large for the editor.
    void setBlankStart(bool blank) { blank_start = blank; }
    bool isBlankStart() const { return blank_start; }
    // While set, an open editor stays open, its text kept, when the focus
    // leaves it for another window (a question asked over the table);
    // otherwise that ends the edit.
    void setKeptOpenOnFocusLoss(bool keep) { kept_open_on_focus_loss = keep; }

public slots:
    void onTextEdited(QString text);
    void cemEditorDestroyed();
    void commitAndCloseEditor();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    // No focus frame is drawn on the current cell: the main cell has a look
    // of its own.
    void initStyleOption(QStyleOptionViewItem* option, QModelIndex const& index) const override;

signals:
    void editorCreatedSignal(QWidget* editor);
    void textEditedSignal(QString text);
    void nextColumnWithColumnResetSignal();
    void previousColumnWithColumnResetSignal();
    void nextRowWithColumnResetSignal();
    void stopEditingSignal();

private:
    bool keep_selection = true;
    QColor editor_background_color = Qt::white;
    QFont font;
    QColor editor_text_color = Qt::black;
    int num_header_rows = 0;
    int num_header_cols = 0;
    bool highlight_header_rows = false;
    bool highlight_header_cols = false;
    // Changed from the const overrides that fill editors.
    mutable bool echo_suppressed = false;
    mutable bool blank_start = false;
    bool kept_open_on_focus_loss = false;
};
