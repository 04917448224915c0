#pragma once

#include <functional>

#include <QtCore/QDir>
#include <QtCore/QStringList>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QTabWidget>

#include "fileimportwidget.h"
#include "importwindow.h"
#include "msgbox.h"

// Helpers of the import window's tests.
namespace ImportTestUtil {

// Answers every message box with the button of the given text (none: the
// box is closed) and records each box's text and informative text.
struct BoxRecorder {
    QStringList texts;
    QStringList informative;
    QStringList titles;
    QString answer;

    BoxRecorder()
    {
        MsgBox::setAnswerer([this](MsgBox& box) -> QAbstractButton* {
            texts.append(box.text());
            informative.append(box.informativeText());
            titles.append(box.windowTitle());
            if (answer.isEmpty())
                return box.buttons().size() == 1 ? box.buttons().first() : nullptr;
            return box.buttonWithText(answer);
        });
    }
    ~BoxRecorder() { MsgBox::setAnswerer({}); }
    BoxRecorder(BoxRecorder const&) = delete;
    BoxRecorder& operator=(BoxRecorder const&) = delete;
};

inline QStringList tabTitles(ImportWindow const& window)
{
    QStringList titles;
    for (int i = 0; i < window.tabWidget()->count(); ++i)
        titles.append(window.tabWidget()->tabText(i));
    return titles;
}

} // namespace ImportTestUtil
