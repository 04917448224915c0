#pragma once

#include <QtCore/QCoreApplication>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "elidedlabel.h"
#include "launcher.h"
#include "msgbox.h"
#include "prevoptionwidget.h"
#include "slottestutil.h"
#include "windowtestaccess.h"

// Helpers of the prompt-chain tests: a shown window with a small table of
// given cells, the user typing an answer into the open launcher, the state
// of the launcher and of the answered-step rows in comparable texts, and the
// message boxes answered with Ok and recorded.
namespace PromptTest {

// Answers every message box with Ok and keeps its text.
struct Messages {
    Messages()
    {
        MsgBox::setAnswerer([this](MsgBox& box) -> QAbstractButton* {
            texts << box.text();
            return box.button(QMessageBox::Ok);
        });
    }
    ~Messages() { MsgBox::setAnswerer({}); }
    QStringList texts;
};

struct Window {
    explicit Window(QStringList const& lines)
    {
        table = SlotTest::addTableOf(window, lines);
        model = table->getModel();
        window.resize(1000, 700);
        window.show();
        exposed = QTest::qWaitForWindowExposed(&window);
    }
    void select(QString const& notation) { SlotTest::select(table, notation); }
    QString cells() const { return SlotTest::cells(table); }
    QString cell(int row, int col) const { return model->data(model->index(row, col), Qt::DisplayRole).toString(); }
    int undoCount() const { return table->getUndoStack()->count(); }

    // Types the text into the open launcher and presses Enter; with options
    // the text filters them and Enter sends the selected one (nothing
    // matching: an empty answer). The answered launcher is gone afterwards.
    void answer(QString const& text)
    {
        QVERIFY(access(window).launcher());
        QTest::keyClicks(access(window).launcher()->getPromptEditor(), text);
        QTest::keyClick(access(window).launcher()->getPromptEditor(), Qt::Key_Return);
        settle();
    }
    void type(QString const& text)
    {
        QVERIFY(access(window).launcher());
        QTest::keyClicks(access(window).launcher()->getPromptEditor(), text);
    }
    void clearEditor()
    {
        QVERIFY(access(window).launcher());
        QLineEdit* editor = access(window).launcher()->getPromptEditor();
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
    }
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QString title() const
    {
        return access(window).launcher() ? access(window).launcher()->getTitleLabel()->text()
                                         : QStringLiteral("(none)");
    }
    QString description() const
    {
        return access(window).launcher() && access(window).launcher()->getDescriptionLabel()
            ? access(window).launcher()->getDescriptionLabel()->text()
            : QString();
    }
    // The whole feedback text, not the part that fits the line.
    QString feedback() const
    {
        if (!access(window).launcher() || !access(window).launcher()->getEntryFeedbackLabel())
            return QStringLiteral("(no line)");
        QLabel const* label = access(window).launcher()->getEntryFeedbackLabel();
        if (auto const* elided = qobject_cast<ElidedLabel const*>(label))
            return elided->fullText();
        return label->text();
    }
    // "title | answer" of each answered-step row.
    QStringList rows() const
    {
        QStringList texts;
        for (PrevOptionWidget const* row : access(window).current_pane_view()->getPrevOptions())
            texts << row->getTitle() + QStringLiteral(" | ") + row->getAnswer();
        return texts;
    }

    MainWindow window;
    TableView* table = nullptr;
    TableModel* model = nullptr;
    bool exposed = false;
};

} // namespace PromptTest
