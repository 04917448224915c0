#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QLineEdit>

// The native virtual-key code with which Windows reports a key that an input
// method is about to process; its text arrives as an input-method event.
inline constexpr quint32 ime_processing_virtual_key = 229;

// The one-line editor that a grid's TableDelegate lays over the main cell.
// Owned by the item view that opened it. The grid reads its typing flag to
// tell a key typed into the editor from one meant for the grid. GUI thread
// only.
class QuickEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit QuickEdit(QWidget* parent = nullptr);

    // From a key press that reaches the line edit until the next key release.
    bool isTyping() const { return typing; }
    // When false, gaining the focus puts the cursor after the text instead of
    // keeping the text selected.
    bool getKeepSelection() const { return keep_selection; }
    void setKeepSelection(bool keep) { keep_selection = keep; }
    void setEditorColors(QColor background, QColor text);

signals:
    void unicodeTypingSignal(bool enabled);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;

private:
    bool keep_selection = true;
    bool typing = false;
    // The last mouse press in the editor was a right-click: the focus that
    // comes back after its context menu leaves the cursor where it was.
    bool right_press = false;
    bool composing = false;
};
