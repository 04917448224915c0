/*
 * A frameless prompt: a title, an optional description, a line editor, an optional feedback line
 * and an optional list of options, stacked in one layout. The editor is meant to hold the keyboard
 * focus, and eventFilter takes the navigation and Enter keys from it before it sees them. Text
 * changes go from the editor to the list, and an answer leaves through launcherResponseSignal,
 * either as an option's response or as the typed text. Unless told otherwise the launcher then
 * deletes itself once control is back in the event loop.
 */
#include "launcher.h"

#include <algorithm>

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QVBoxLayout>

#include "elidedlabel.h"
#include "fuzzymatch.h"
#include "optionlistwidget.h"

namespace {

QString const launcher_font_family = QStringLiteral("Lucida Sans Unicode");
constexpr int kPageRows = 5;

} // namespace

// The closing stretch keeps the widgets at the top, and later ones are inserted before it. The
// settings come last but still within the constructor, because setQueryDescription needs the bold
// tag that they produce.
Launcher::Launcher(Settings settings_in, QWidget* parent)
    : QWidget(parent)
    , title_font(launcher_font_family, 13)
    , description_font(launcher_font_family, 10)
    , editor_font(launcher_font_family, 13)
    , feedback_font(launcher_font_family, 12)
    , close_on_response(true)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

    title_label = new QLabel(this);
    title_label->setFixedHeight(20);
    title_label->setFont(title_font);

    prompt_editor = new QLineEdit(this);
    prompt_editor->setFixedHeight(25);
    prompt_editor->setFont(editor_font);
    prompt_editor->installEventFilter(this);
    prompt_editor->setAttribute(Qt::WA_MacShowFocusRect, false);

    main_layout = new QVBoxLayout;
    main_layout->addWidget(title_label);
    main_layout->addWidget(prompt_editor);
    main_layout->addStretch();
    setLayout(main_layout);

    // The pane sets the width; the height stays unless adjustHeight fixes it.
    resize(1, 350);
    setAttribute(Qt::WA_DeleteOnClose);
    propagateSettings(std::move(settings_in));
}

Launcher::~Launcher()
{
    // The children die after this body; what they send on the way (the list's
    // scroll bar as the list shrinks) must not reach this half-destroyed
    // launcher.
    disconnect(prompt_editor, nullptr, this, nullptr);
    if (option_list) {
        disconnect(option_list->verticalScrollBar(), nullptr, this, nullptr);
        disconnect(option_list, nullptr, this, nullptr);
    }
}

void Launcher::setQueryTitle(QString title)
{
    title_label->setText(title);
}

// Only the opening tag is replaced, so the text keeps its own closing tags. The label is made on
// first use and put at index 1, between title and editor; its height is fixed after the text is
// set, as the size hint depends on it.
void Launcher::setQueryDescription(QString description)
{
    description.replace(QStringLiteral("<b>"), bold_tag);
    if (!description_label) {
        description_label = new QLabel(this);
        description_label->setFont(description_font);
        main_layout->insertWidget(1, description_label);
    }
    description_label->setText(description);
    description_label->setFixedHeight(description_label->sizeHint().height());
}

// QLineEdit moves the cursor to the end and drops the selection here, so selection and cursor are
// to be set afterwards. The list follows this change through textChanged, while promptEditedSignal
// stays silent, as textEdited reports only the user's edits.
void Launcher::setEditorText(QString text)
{
    prompt_editor->setText(text);
}

void Launcher::setEditorSelection(int start, int length)
{
    prompt_editor->setSelection(start, length);
}

// This also clears a selection, so calling it after setEditorSelection undoes that call.
void Launcher::setEditorCursorPosition(int position)
{
    prompt_editor->setCursorPosition(position);
}

void Launcher::setCloseOnResponse(bool close)
{
    close_on_response = close;
}

// The early return keeps a second call from adding another label and from connecting the signal
// twice, which would report each edit two times.
void Launcher::setupEntryFeedback()
{
    if (entry_feedback_label)
        return;
    // A feedback text can be longer than the launcher is wide: it ends in
    // "…" there instead of widening the launcher past its place or being cut.
    entry_feedback_label = new ElidedLabel(this);
    entry_feedback_label->setFont(feedback_font);
    main_layout->insertWidget(main_layout->indexOf(prompt_editor) + 1, entry_feedback_label);
    connect(prompt_editor, &QLineEdit::textEdited, this, &Launcher::promptEditedSignal);
}

// Without an earlier setupEntryFeedback the text is dropped.
void Launcher::setEntryFeedbackText(QString text)
{
    if (entry_feedback_label)
        entry_feedback_label->setFullText(text);
}

// An empty vector changes nothing: a list set earlier stays in place. Otherwise the old list is
// deleted and replaced by a new one.
void Launcher::setOptions(std::vector<OptionData> options)
{
    if (options.empty())
        return;
    if (option_list) {
        // Deleting the list may move its scroll bar, which would pull the focus to the editor in
        // the middle of the replacement.
        disconnect(option_list->verticalScrollBar(), nullptr, this, nullptr);
        disconnect(prompt_editor, &QLineEdit::textChanged, option_list, nullptr);
        delete option_list;
    }
    // Created without a parent; inserting it into the layout makes it a child of the launcher,
    // which then owns it.
    option_list = new OptionListWidget(std::move(options), settings);
    // Under the editor, or under the feedback line when there is one; the
    // description, when there is one, stands under the title.
    int const position = (entry_feedback_label ? 4 : 3) - (description_label ? 0 : 1);
    // With title and editor alone the index is 3 - 1 = 2, right after the editor; with both
    // description and feedback line it is 4.
    main_layout->insertWidget(position, option_list);
    QWidget const* inner = option_list->widget();
    option_list->resize(width(), inner ? std::min(inner->height(), OptionListWidget::maximum_height) : -1);

    connect(prompt_editor, &QLineEdit::textChanged, option_list, &OptionListWidget::updateOptionList);
    connect(option_list, &OptionListWidget::itemClicked, this, &Launcher::returnOptionResponseString);
    // Scrolling the list with the mouse hands the focus back to the editor.
    connect(option_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &Launcher::putFocusInPromptEditor);
    connect(option_list, &OptionListWidget::selectionChangedSignal, this, &Launcher::selectionChangedSignal);
}

// Call it once the parts are in place: it counts those present now and then fixes the height. A
// sum of 200 with extra 10 gives 200 * 0.85 + 70 + 10 = 250.
void Launcher::adjustHeight(int extra)
{
    int sum = title_label->sizeHint().height() + prompt_editor->sizeHint().height();
    if (description_label)
        sum += description_label->sizeHint().height();
    if (entry_feedback_label)
        sum += entry_feedback_label->sizeHint().height();
    if (option_list)
        sum += option_list->sizeHint().height();
    setFixedHeight(int(sum * 0.85 + 70) + extra);
}

void Launcher::setFixedHeight(int height)
{
    // The class name is needed, as the plain name would call this method again without end.
    QWidget::setFixedHeight(height);
}

QString Launcher::getSelectedResponseString() const
{
    return option_list ? option_list->getSelectedResponseString() : QString();
}

// A list without rows counts as no list, and the typed text is returned.
void Launcher::onPressEnter()
{
    // With options the answer is always an option's response: empty when the
    // typed text matches none.
    if (option_list && option_list->getRowCount() > 0)
        returnOptionResponseString(option_list->getSelectedResponseString());
    else
        returnPromptString();
}

void Launcher::onPressUp()
{
    if (option_list)
        option_list->onPressUp();
}

void Launcher::onPressDown()
{
    if (option_list)
        option_list->onPressDown();
}

// A page is five single steps, so what happens at the end of the list is decided by the list's own
// onPressUp.
void Launcher::onPressPageUp()
{
    for (int i = 0; i < kPageRows; ++i)
        onPressUp();
}

void Launcher::onPressPageDown()
{
    for (int i = 0; i < kPageRows; ++i)
        onPressDown();
}

// The editor's state is read before the first signal, so both signals describe the same moment
// whatever the slots do to the editor.
void Launcher::returnPromptString()
{
    QString const text = prompt_editor->text();
    int const selection_start = prompt_editor->selectionStart();
    int const selection_length = int(prompt_editor->selectedText().size());
    int const cursor_position = prompt_editor->cursorPosition();
    // The deletion waits for the event loop: the answer slots still read this
    // launcher's title.
    if (close_on_response)
        closeLauncher();
    // A slot of the first signal may delete the launcher. The pointer is then null and the second
    // signal is not sent from a destroyed object.
    QPointer<Launcher> const self(this);
    emit launcherResponseSignal(text);
    if (self)
        emit launcherResponseWithStateSignal(text, selection_start, selection_length, cursor_position);
}

// Nothing of the launcher is touched after the signal, so no guard is needed here.
void Launcher::returnOptionResponseString(QString option_response_string)
{
    if (close_on_response)
        closeLauncher();
    emit launcherResponseSignal(option_response_string);
}

// Asks for deletion directly, without a close event. Asking again before it happens has no further
// effect.
void Launcher::closeLauncher()
{
    deleteLater();
}

void Launcher::onCurrentTableChanged(QString filepath)
{
    if (option_list)
        option_list->onCurrentTableChanged(std::move(filepath));
}

// The new settings are stored first, since both the theme and the list are served from the stored
// copy.
void Launcher::propagateSettings(Settings new_settings)
{
    settings = std::move(new_settings);
    setTheme(settings.getTheme());
    if (option_list)
        option_list->propagateSettings(settings);
}

// The tag takes effect when setQueryDescription next runs; a text already in the label is not
// rewritten.
void Launcher::setTheme(Theme theme)
{
    bold_tag = Utilities::getBoldColorTag(theme.fuzzySearchHighlightedTextColor.name());
}

void Launcher::putFocusInPromptEditor()
{
    prompt_editor->setFocus(Qt::OtherFocusReason);
}

// Returning true keeps a key from the editor, returning false lets the editor handle it as usual.
// Events of other objects and other kinds of event go to the base class.
bool Launcher::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != prompt_editor || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);

    auto const* key_event = static_cast<QKeyEvent*>(event);
    // The keypad flag comes with arrow keys of the number pad; it is no
    // modifier the user holds.
    Qt::KeyboardModifiers const modifiers = key_event->modifiers() & ~Qt::KeypadModifier;
    switch (key_event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        onPressEnter();
        return true;
    case Qt::Key_Up:
        onPressUp();
        return true;
    case Qt::Key_Down:
        onPressDown();
        return true;
    case Qt::Key_PageUp:
        onPressPageUp();
        return true;
    case Qt::Key_PageDown:
        onPressPageDown();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // A plain arrow key drops the selection and puts the cursor at its edge: with 4 to 7
        // selected, Left goes to 4 and Right to 7. With a modifier held, or nothing selected, the
        // editor moves the cursor itself.
        if (modifiers == Qt::NoModifier && prompt_editor->hasSelectedText()) {
            int const start = prompt_editor->selectionStart();
            int const end = prompt_editor->selectionEnd();
            prompt_editor->setCursorPosition(key_event->key() == Qt::Key_Left ? start : end);
            return true;
        }
        return false;
    case Qt::Key_Minus:
        // On macOS Qt reports the Command key as Control and the Control key as Meta, so either
        // one works there. A minus without them is typed into the editor.
        if (modifiers & (Qt::ControlModifier | Qt::MetaModifier)) {
            emit goBackSignal();
            return true;
        }
        return false;
    default:
        return false;
    }
}

// A QWidget subclass gets no style sheet background or border by itself; drawing PE_Widget with
// its own option provides them.
void Launcher::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
