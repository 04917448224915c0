#pragma once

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

signals:
    void unicodeTypingSignal(bool enabled);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    bool typing = false;
};
