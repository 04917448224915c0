#pragma once

#include <functional>

#include <QtWidgets/QInputDialog>

// The input dialog that centres itself over its parent (or the active
// window) when it shows. Made and run on the GUI thread; owned by its caller.
//
// Tests answer the dialogs without showing them: while an answerer is set,
// exec() hands the fully built dialog to it; the answerer may set the
// dialog's value and returns whether the user accepts.
class InputDialog : public QInputDialog {
    Q_OBJECT

public:
    using Answerer = std::function<bool(InputDialog& dialog)>;

    explicit InputDialog(QWidget* parent = nullptr);

    int exec() override;

    // The answerer that stands in for the user; an empty function restores
    // the real dialog.
    static void setAnswerer(Answerer answerer);
    static bool hasAnswerer();

protected:
    void showEvent(QShowEvent* event) override;
};
