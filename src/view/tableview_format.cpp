#include "tableview.h"

#include "msgbox.h"

void TableView::onAutoSaveFailed(QString filepath, QString reason)
{
    auto_save_failed = true;
    // Also while read-only: the window must show that the file is not saved.
    emit undoStackCleanChangedSignal(false);

    QString text = QStringLiteral("File failed to save.");
    if (!filepath.isEmpty())
        text += QStringLiteral("\n\nFile: %1").arg(filepath);
    if (!reason.isEmpty())
        text += QStringLiteral("\nReason: %1").arg(reason);

    MsgBox box;
    box.setTheme(theme);
    box.setText(text);
    box.addButton(QMessageBox::Ok);
    box.conditionButtons();
    box.exec();
}
