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

    // Appends a piece of a fill at the end of the text. A very long cell is
    // one paragraph, and laying a paragraph out costs as much as its length:
    // once the text holds something, an append that stays within the last
    // paragraph leaves it to be laid out when it is next shown, or by
    // finishAppends(), instead of laying it out again for every piece.
    void appendFillText(QString const& text);
    // Lays out and shows what the appends left waiting; nothing when none.
    // Not while the editor has no room to show text (the pane closed, or
    // dragged down to nothing): a paragraph of millions of characters takes
    // seconds to lay out, which the window would spend on nothing seen. It
    // is laid out once the editor has room, and the cursor made visible.
    void finishAppends();
    // Whether the editor shows any text: shown, with some height.
    bool hasRoomToShow() const { return isVisible() && height() > 0; }
    // Wraps lines at word boundaries, or anywhere for a text holding a run
    // too long to wrap at word boundaries in reasonable time (laying out a
    // run of n characters with no break in it costs on the order of n
    // squared). Empties the editor first when the wrap mode changes, so that
    // the old text is not laid out anew.
    void chooseWrapModeFor(QString const& text);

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
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Lays out what a fill left waiting once the editor has room for it.
    void finishAppendsOnceShown();
};
