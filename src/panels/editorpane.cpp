#include "editorpane.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>

namespace {

// A run of more characters than this without a space wraps anywhere.
constexpr int kLongestRunForWordWrap = 1'000;

bool holdsLongRun(QString const& text)
{
    int run = 0;
    for (QChar const c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > kLongestRunForWordWrap)
            return true;
    }
    return false;
}

} // namespace

// The editor's document layout, which can leave a paragraph that an append
// changed to be laid out later. A text cursor lays out the paragraph it
// inserts into (to know where the cursor stands), and the layout lays it out
// again when told of the change: both wait while an append is under way.
class EditorPaneDocumentLayout : public QPlainTextDocumentLayout {
public:
    explicit EditorPaneDocumentLayout(QTextDocument* document)
        : QPlainTextDocumentLayout(document)
    {
    }

    // Set while the editor appends a piece of a fill.
    bool appending = false;
    // A paragraph waits to be laid out.
    bool waiting = false;

    QRectF blockBoundingRect(QTextBlock const& block) const override
    {
        if (appending && block.layout()->lineCount() == 0)
            return {};
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    }

protected:
    void documentChanged(int from, int chars_removed, int chars_added) override
    {
        QTextDocument* doc = document();
        if (appending && known_block_count == doc->blockCount()) {
            QTextBlock block = doc->findBlock(from);
            if (block == doc->findBlock(std::max(0, from + chars_removed + chars_added - 1))) {
                // Laid out when next shown: the old lines no longer fit the
                // text.
                block.clearLayout();
                waiting = true;
                return;
            }
        }
        QPlainTextDocumentLayout::documentChanged(from, chars_removed, chars_added);
        known_block_count = doc->blockCount();
    }

private:
    // The paragraph count the base layout last saw; -1 before it saw any.
    int known_block_count = -1;
};

EditorPane::EditorPane(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    auto* doc = new QTextDocument(this);
    doc->setDocumentLayout(new EditorPaneDocumentLayout(doc));
    setDocument(doc);
}

void EditorPane::appendFillText(QString const& text)
{
    auto* layout = static_cast<EditorPaneDocumentLayout*>(document()->documentLayout());
    // The first piece is laid out at once: it is what the user sees first.
    layout->appending = !document()->isEmpty();
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    layout->appending = false;
}

void EditorPane::finishAppends()
{
    auto* layout = static_cast<EditorPaneDocumentLayout*>(document()->documentLayout());
    if (!layout->waiting || !hasRoomToShow())
        return;
    layout->waiting = false;
    // The last paragraph is laid out when its bounds are asked for; the
    // layout then reports the new size, and the editor paints it.
    layout->blockBoundingRect(document()->lastBlock());
    layout->requestUpdate();
}

void EditorPane::finishAppendsOnceShown()
{
    auto* layout = static_cast<EditorPaneDocumentLayout*>(document()->documentLayout());
    if (!layout->waiting || layout->appending || !hasRoomToShow())
        return;
    finishAppends();
    ensureCursorVisible();
}

void EditorPane::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    finishAppendsOnceShown();
}

void EditorPane::showEvent(QShowEvent* event)
{
    QPlainTextEdit::showEvent(event);
    finishAppendsOnceShown();
}

void EditorPane::chooseWrapModeFor(QString const& text)
{
    QTextOption::WrapMode const mode =
        holdsLongRun(text) ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (wordWrapMode() == mode)
        return;
    clear();
    setWordWrapMode(mode);
}

bool EditorPane::event(QEvent* event)
{
    if (event->type() != QEvent::KeyPress || consume_navigation_keys)
        return QPlainTextEdit::event(event);

    auto* key_event = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key_event->modifiers();
    switch (key_event->key()) {
    case Qt::Key_Tab:
        if (modifiers == Qt::NoModifier) {
            // Accepted: an ignored key goes on to the parent widgets, whose
            // focus traversal would move the focus on from the table that
            // has just taken it back.
            key_event->accept();
            emit editingFinishedSignal();
            emit nextColumnWithColumnResetSignal();
            return true;
        }
        if (modifiers == Qt::ControlModifier) {
            key_event->accept();
            insertPlainText(QStringLiteral("\t"));
            return true;
        }
        break;
    case Qt::Key_Backtab:
        key_event->accept();
        emit editingFinishedSignal();
        emit previousColumnWithColumnResetSignal();
        return true;
    default:
        break;
    }
    return QPlainTextEdit::event(event);
}

void EditorPane::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    int const key = event->key();

    if (key == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        event->accept();
        emit editingFinishedSignal();
        return;
    }

    if (!consume_navigation_keys && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        // The keypad flag alone still counts as a plain Enter.
        bool const plain = modifiers == Qt::NoModifier || (key == Qt::Key_Enter && modifiers == Qt::KeypadModifier);
        if (plain) {
            event->accept();
            emit editingFinishedSignal();
            emit nextRowWithColumnResetSignal();
            return;
        }
        if (key == Qt::Key_Enter || modifiers == Qt::ControlModifier) {
            // The base handler would ignore a modified Enter; an unmodified
            // one gives the line break the user asked for.
            event->accept();
            QKeyEvent plain_enter(QEvent::KeyPress, Qt::Key_Enter, Qt::NoModifier, QStringLiteral("\r"));
            QPlainTextEdit::keyPressEvent(&plain_enter);
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void EditorPane::focusInEvent(QFocusEvent* event)
{
    switch (event->reason()) {
    case Qt::BacktabFocusReason:
        // Shift+Tab from the table steps back out of an edit, not into one.
        emit editingFinishedSignal();
        return;
    case Qt::MouseFocusReason:
        emit EditorPaneFocusInSignal();
        break;
    default:
        break;
    }
    QPlainTextEdit::focusInEvent(event);
}

void EditorPane::focusOutEvent(QFocusEvent* event)
{
    if (event->reason() == Qt::MouseFocusReason)
        emit editingFinishedSignal();
    QPlainTextEdit::focusOutEvent(event);
}
