// Input methods in a grid: the composition is painted into the selected cells
// until a commit starts an edit, which then takes the committed text.

#include "abstracttableview.h"

#include <algorithm>

#include <QtCore/QScopedValueRollback>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "tablemodel.h"

void AbstractTableView::forwardInputMethodEventToEditor(QInputMethodEvent* e)
{
    if (cell_editor->hasFocus()) {
        QTableView::inputMethodEvent(e);
        return;
    }
    QInputMethodEvent copy(e->preeditString(), e->attributes());
    copy.setCommitString(e->commitString(), e->replacementStart(), e->replacementLength());
    QCoreApplication::sendEvent(cell_editor, &copy);
    e->accept();
}

void AbstractTableView::inputMethodEvent(QInputMethodEvent* e)
{
    TableModel const* table_model = tableModel();
    if ((table_model && table_model->isMousePressed()) || loading || middle_button_key_pressed) {
        QTableView::inputMethodEvent(e);
        return;
    }
    // The edit that a commit starts below may bring the input method back
    // here; the commit is already on its way to the editor.
    if (ime_forwarding) {
        e->accept();
        return;
    }
    if (edit_in_progress) {
        if (cell_editor)
            forwardInputMethodEventToEditor(e);
        else
            QTableView::inputMethodEvent(e);
        return;
    }

    QString const& preedit = e->preeditString();
    if (table_model && preedit != ime_preedit) {
        ime_preedit = preedit;
        viewport()->update();
    }

    const QString commit = e->commitString();
    if (commit.isEmpty()) {
        auto const& attributes = e->attributes();
        if (cell_editor)
            forwardInputMethodEventToEditor(e);
        else if (!preedit.isEmpty()
                 || std::any_of(attributes.cbegin(), attributes.cend(),
                                [](QInputMethodEvent::Attribute const& a) { return a.length > 0; }))
            e->accept();
        else
            QTableView::inputMethodEvent(e);
        return;
    }

    if ((context & Context::READ_ONLY) != Context::NONE) {
        if (cell_editor)
            forwardInputMethodEventToEditor(e);
        else
            e->accept();
        return;
    }

    // A commit in a writable table starts an edit that begins empty, as a
    // typed key would, and then hands it the committed text.
    ime_preedit.clear();
    {
        QScopedValueRollback<bool> const forwarding(ime_forwarding, true);
        QKeyEvent start_key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString());
        emit startEditingSignal(true, &start_key);
    }

    if (auto* editor = qobject_cast<QLineEdit*>(cell_editor.data())) {
        // The edit takes its text from the editor's textEdited, reported
        // once: inserting may report it already, setting text never does.
        bool reported = false;
        const QMetaObject::Connection watch =
            connect(editor, &QLineEdit::textEdited, this, [&reported] { reported = true; });
        if (editor->text() != commit)
            editor->insert(commit);
        disconnect(watch);
        if (!reported)
            emit editor->textEdited(editor->text());
        e->accept();
        return;
    }

    // The edit went to the editor pane, which has the focus now.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != this) {
        QInputMethodEvent commit_event;
        commit_event.setCommitString(commit);
        QCoreApplication::sendEvent(focus, &commit_event);
    }
    e->accept();
}

QVariant AbstractTableView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImCursorRectangle) {
        if (TableModel const* table_model = tableModel()) {
            Range const& main_cell = table_model->mainCell;
            // index() does not check bounds; a main cell outside the shown
            // table has no rectangle to offer.
            if (main_cell.row >= 0 && main_cell.col >= 0 && main_cell.row < table_model->rowCount()
                && main_cell.col < table_model->columnCount()) {
                const QRect cell = visualRect(cellIndex(main_cell.row, main_cell.col));
                // Just below the cell's bottom-left corner, where the
                // candidate window does not cover the cell being typed in.
                return QRect(cell.left() + viewport()->x(), cell.bottom() + viewport()->y() + 1, 1, 1);
            }
        }
    }
    return QTableView::inputMethodQuery(query);
}
