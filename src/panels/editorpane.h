#pragma once

#include <QtWidgets/QPlainTextEdit>

// The multi-line editor below the tables, which shows and edits the active
// table's main cell. It only turns keys and focus changes into signals; the
// pane that owns it (PaneView) fills it and passes its text to the table.
// GUI thread only.
class EditorPane : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit EditorPane(QWidget* parent = nullptr);

    // True: Tab, Backtab and Enter edit the text. False: they finish the
    // edit and move the table's main cell.
    bool consume_navigation_keys = true;

    // Public: the pane hands it the key that started an edit by typing, so
    // that the key lands in the text under the same rules as in the editor.
    void keyPressEvent(QKeyEvent* event) override;

signals:
    void editingFinishedSignal();
    void nextRowWithColumnResetSignal();
    void nextColumnWithColumnResetSignal();
    void previousColumnWithColumnResetSignal();
    void EditorPaneFocusInSignal();

protected:
    // Tab and Backtab are taken here, before focus traversal sees them.
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
