#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtGui/QUndoStack>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QPushButton>

#include "appdata.h"
#include "filedialoghelper.h"
#include "mainwindow.h"
#include "msgbox.h"
#include "setmodeldatacommand.h"
#include "tablemodel.h"
#include "tableview.h"
#include "windowtestaccess.h"
#include "windowtestutil.h"

// Helpers of the saving and closing tests: a window over csv and tsv options,
// scripted answers for message boxes and save dialogs, and one-cell edits.
namespace SaveTest {

using WindowTest::useTestAppData;

inline QByteArray readFile(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline bool writeFile(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// csv: "," with LF; tsv: tab with LF; both UTF-8 and RFC 4180.
inline void setExtensions(MainWindow& window)
{
    ExtensionData csv(QStringLiteral("csv"), QStringLiteral(","), QStringLiteral(","));
    ExtensionData tsv(QStringLiteral("tsv"), QStringLiteral("\t"), QStringLiteral("\t"));
    access(window).user_extensions() = {csv, tsv};
}

// One undoable edit of a model cell.
inline void editCell(TableView* view, int row, int col, QString const& text)
{
    Range cell(row, col, RangeIndexType::MODEL);
    cell.value = text;
    RangeVector cells;
    cells.push_back(cell);
    view->pushUndoCommand(new SetModelDataCommand(view->getModel(), cells, false, true));
}

inline QString cellText(TableView* view, int row, int col)
{
    TableModel* model = view->getModel();
    return model->data(model->index(row, col), Qt::DisplayRole).toString();
}

// Stands in for the user at message boxes: records each box's text and
// button texts, and clicks the button with the next scripted text (none left,
// or an empty text: the box is closed without a click).
struct BoxAnswers {
    QStringList texts;
    QList<QStringList> buttons;
    QStringList defaults;
    QList<Qt::TextFormat> formats;
    QStringList script;
    std::function<void()> on_ask;

    BoxAnswers()
    {
        MsgBox::setAnswerer([this](MsgBox& box) -> QAbstractButton* {
            texts << box.text();
            formats << box.textFormat();
            QStringList names;
            for (QAbstractButton* button : box.buttons())
                names << button->text();
            buttons << names;
            defaults << (box.defaultButton() ? box.defaultButton()->text() : QString());
            if (on_ask)
                on_ask();
            const QString answer = script.isEmpty() ? QString() : script.takeFirst();
            return answer.isEmpty() ? nullptr : box.buttonWithText(answer);
        });
    }
    ~BoxAnswers() { MsgBox::setAnswerer({}); }
};

// Stands in for the user at file dialogs: records each request and answers
// with the next scripted path (none left: cancelled). A scripted filter, when
// given, becomes the selected one.
struct DialogAnswers {
    QList<FileDialogHelper::Request> requests;
    QStringList selected_filters;
    QStringList paths;
    QStringList filters;

    DialogAnswers()
    {
        FileDialogHelper::setAnswerer([this](FileDialogHelper::Request const& request) {
            requests << request;
            selected_filters << (request.selected_filter ? *request.selected_filter : QString());
            if (!filters.isEmpty() && request.selected_filter)
                *request.selected_filter = filters.takeFirst();
            return paths.isEmpty() ? QStringList() : QStringList {paths.takeFirst()};
        });
    }
    ~DialogAnswers() { FileDialogHelper::setAnswerer({}); }
};

} // namespace SaveTest
