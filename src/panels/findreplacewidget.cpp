/*
 * Builds the find/replace bar from three row layouts that move in and out of a replaceable main
 * layout as the mode changes. Edits and toggles emit a live query read from the fields, while the
 * buttons first push the field texts onto the histories and then emit a query read from those
 * histories. Option keys typed in a field pass through the event filter up to the bar, which flips
 * the matching toggle. Showing the bar emits the live query again, and hiding it emits a default
 * one. A mode must be chosen with setFindConfiguration or setReplaceConfiguration before the rows
 * are laid out.
 */
#include "findreplacewidget.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>

#include "colors.h"
#include "lineedit.h"
#include "scaledfont.h"

namespace {

// Fixed heights of the whole bar. Replace mode adds 40 pixels for one more row of 30 pixel fields
// and its spacing.
constexpr int find_mode_height = 80;
constexpr int replace_mode_height = 120;

// One option toggle: its icon's name and size, its tooltip.
struct ToggleLook {
    // Becomes part of a resource path in toggleIconPath, so it has to match the image file's name
    // exactly, spaces included.
    char const* icon_name;
    QSize icon_size;
    char const* tooltip;
};

// In the order of the options row.
constexpr ToggleLook toggle_looks[] = {
    {"Case Sensitive", {18, 13}, "Case Sensitive (alt+a)"},
    {"Regex", {18, 13}, "Regular Expressions (alt+/)"},
    {"Whole Word", {23, 18}, "Match Whole Word (alt+shift+w)"},
    {"Whole Cell", {23, 18}, "Match Whole Cell (alt+shift+l)"},
    {"In Selected Cells", {23, 18}, "Match Only in Selected Cells (alt+shift+s)"},
    {"Highlight Matches", {23, 18}, "Highlight Matches (alt+shift+h)"},
    {"Preview Replace", {23, 18}, "Preview Replace (alt+shift+p)"},
};

// "Whole Word" with "Black" gives ":images/Whole Word- Black.png"; the space after the hyphen
// belongs to the file name.
QString toggleIconPath(char const* icon_name, QString const& color_word)
{
    return QStringLiteral(":images/") + QString::fromLatin1(icon_name) + QStringLiteral("- ") + color_word
        + QStringLiteral(".png");
}

QString closeIconPath(QString const& color_word)
{
    return QStringLiteral(":images/Close File X- Linux- ") + color_word + QStringLiteral(".png");
}

QFont helveticaFont(float points)
{
    QFont font(QStringLiteral("Helvetica"));
    int const size = Utilities::scaledPointSize(points);
    // QFont accepts only point sizes above zero; otherwise the font keeps its default size.
    if (size > 0)
        font.setPointSize(size);
    return font;
}

// A history's newest entry, or the empty text without one.
QString newest(QStringList const& history)
{
    // Entries are prepended, so the first one is the newest.
    return history.isEmpty() ? QString() : history.first();
}

// Adds the text in front unless it repeats the newest entry.
void pushIfNew(QStringList& history, QString const& text)
{
    // Only the newest entry is compared: searching a, b, a leaves three entries, while a, a leaves
    // one. On an empty history an empty text equals newest() and is not recorded.
    if (text != newest(history))
        history.prepend(text);
}

} // namespace

// The fields, toggles and buttons must exist before fillOptionsRow, setTheme and showReplaceRow,
// which use their pointers without a null check.
FindReplaceWidget::FindReplaceWidget(QWidget* parent)
    : QWidget(parent)
{
    main_layout = new QVBoxLayout;
    options_row = new QHBoxLayout;
    find_row = new QHBoxLayout;
    replace_row = new QHBoxLayout;
    for (QHBoxLayout* row : {options_row, find_row, replace_row})
        row->setSpacing(3);
    // Takes up the free width of the options row, which keeps the close button at the right end.
    // The row owns it once fillOptionsRow has added it.
    spacer = new QSpacerItem(1, 1, QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);

    setupFields();
    setupToggles();
    setupButtons();
    setupMessageAndClose();
    setLayout(main_layout);
    fillOptionsRow();

    // Lets the bar itself take focus by Tab or click; focusInEvent then hands it on to the find
    // field.
    setFocusPolicy(Qt::StrongFocus);
    setTheme(Theme());
    // The rows are laid out once a mode is chosen; until then no row is shown.
    showReplaceRow(false);
    // The casts give the braced list a single element type, since LineEdit and QPushButton
    // pointers together would not deduce one. fillFindRow shows these widgets again when the first
    // mode is chosen.
    for (QWidget* widget : {static_cast<QWidget*>(find_edit), static_cast<QWidget*>(find_next_button),
                            static_cast<QWidget*>(find_prev_button), static_cast<QWidget*>(find_all_button)})
        widget->hide();
}

FindReplaceWidget::~FindReplaceWidget()
{
    // A row out of the main layout has no owner; its widgets are the bar's.
    for (QHBoxLayout* row : {options_row, find_row, replace_row}) {
        // A row inside the main layout has that layout as parent and is deleted along with it. In
        // find mode, for example, only the replace row has no parent and is deleted here.
        if (!row->parent())
            delete row;
    }
}

void FindReplaceWidget::setupFields()
{
    QFont field_font;
    field_font.setPointSize(12);
    find_edit = new LineEdit(this);
    replace_edit = new LineEdit(this);
    for (LineEdit* edit : {find_edit, replace_edit}) {
        edit->setFixedHeight(30);
        edit->setFont(field_font);
        // Turns off the native focus ring; the attribute has an effect on macOS only.
        edit->setAttribute(Qt::WA_MacShowFocusRect, false);
        // Lets eventFilter see the key presses before the field handles them.
        edit->installEventFilter(this);
    }
    find_edit->setPlaceholderText(QStringLiteral("Find"));
    replace_edit->setPlaceholderText(QStringLiteral("Replace"));
    // textEdited fires for the user's edits only, so a setText from code emits no live query.
    connect(find_edit, &QLineEdit::textEdited, this, &FindReplaceWidget::onFindEdited);
    connect(replace_edit, &QLineEdit::textEdited, this, &FindReplaceWidget::onReplaceEdited);
}

void FindReplaceWidget::setupToggles()
{
    // Addresses of the members, because the pointers are still null here. This array, the handlers
    // below, toggle_looks and the array in setTheme are matched by index, so a new toggle goes at
    // the same position in all four.
    QPushButton** toggles[] = {&case_sensitive_button,    &regex_button,
                               &whole_word_button,        &whole_cell_button,
                               &in_selected_cells_button, &highlight_matches_button,
                               &preview_replace_button};
    using Slot = void (FindReplaceWidget::*)(bool);
    const Slot handlers[] = {
        &FindReplaceWidget::onCaseSensitiveButtonToggled,   &FindReplaceWidget::onRegexButtonToggled,
        &FindReplaceWidget::onWholeWordButtonToggled,       &FindReplaceWidget::onWholeCellButtonToggled,
        &FindReplaceWidget::onInSelectedCellsButtonToggled, &FindReplaceWidget::onHighlightMatchesButtonToggled,
        &FindReplaceWidget::onPreviewReplaceButtonToggled};
    for (std::size_t i = 0; i < std::size(toggle_looks); ++i) {
        auto* button = new QPushButton(this);
        button->setFixedSize(30, 25);
        button->setIconSize(toggle_looks[i].icon_size);
        button->setToolTip(QString::fromLatin1(toggle_looks[i].tooltip));
        // Toggles take focus by click but stay out of the Tab order, so Tab moves between the
        // fields.
        button->setFocusPolicy(Qt::ClickFocus);
        button->setCheckable(true);
        button->setFlat(true);
        // toggled also fires when code changes the state, so setChecked and toggle() reach the
        // handler just as a click does.
        connect(button, &QPushButton::toggled, this, handlers[i]);
        *toggles[i] = button;
    }
}

void FindReplaceWidget::setupButtons()
{
    const QFont font = helveticaFont(10);
    // The slots take no argument, so the checked flag of clicked is dropped. The font is captured
    // by reference, which is fine because the lambda is used only inside this function.
    auto make = [this, &font](QString const& text, void (FindReplaceWidget::*slot)()) {
        auto* button = new QPushButton(text, this);
        button->setFixedSize(85, 30);
        button->setFont(font);
        button->setFocusPolicy(Qt::ClickFocus);
        button->setFlat(true);
        connect(button, &QPushButton::clicked, this, slot);
        return button;
    };
    find_next_button = make(QStringLiteral("Find Next"), &FindReplaceWidget::onFindNextMatchButtonClicked);
    find_prev_button = make(QStringLiteral("Find Prev"), &FindReplaceWidget::onFindPrevMatchClicked);
    find_all_button = make(QStringLiteral("Find All"), &FindReplaceWidget::onFindAllButtonClicked);
    replace_next_button = make(QStringLiteral("Replace Next"), &FindReplaceWidget::onReplaceNextMatchButtonClicked);
    replace_prev_button = make(QStringLiteral("Replace Prev"), &FindReplaceWidget::onReplacePrevButtonClicked);
    replace_all_button = make(QStringLiteral("Replace All"), &FindReplaceWidget::onReplaceAllButtonClicked);
}

void FindReplaceWidget::setupMessageAndClose()
{
    message_label = new QLabel(this);
    message_label->setFont(helveticaFont(12));

    close_button = new QPushButton(this);
    close_button->setIconSize(QSize(18, 13));
    close_button->setFixedSize(30, 25);
    close_button->setToolTip(QStringLiteral("Close (esc)"));
    close_button->setCheckable(false);
    close_button->setFocusPolicy(Qt::ClickFocus);
    close_button->setFlat(true);
    // The click is only passed on: the bar does not hide itself here. closedSignal follows from
    // hideEvent once the bar is really hidden.
    connect(close_button, &QPushButton::clicked, this, &FindReplaceWidget::closeButtonClickedSignal);
}

void FindReplaceWidget::fillOptionsRow()
{
    for (QPushButton* toggle : {case_sensitive_button, regex_button, whole_word_button, whole_cell_button,
                                in_selected_cells_button, highlight_matches_button, preview_replace_button})
        options_row->addWidget(toggle);
    options_row->addSpacing(10);
    options_row->addWidget(message_label);
    options_row->addSpacerItem(spacer);
    options_row->addWidget(close_button);
}

// A row is filled once: its widgets then stay in it, also while the row is
// out of the main layout.
void FindReplaceWidget::fillFindRow()
{
    // A second addWidget would insert the widgets again, so a filled row is left as it is.
    if (find_row->count() > 0)
        return;
    find_row->addWidget(find_edit);
    find_row->addWidget(find_next_button);
    find_row->addWidget(find_prev_button);
    find_row->addWidget(find_all_button);
    for (QWidget* widget : {static_cast<QWidget*>(find_edit), static_cast<QWidget*>(find_next_button),
                            static_cast<QWidget*>(find_prev_button), static_cast<QWidget*>(find_all_button)})
        widget->show();
}

// Unlike fillFindRow this shows nothing; the caller does that with showReplaceRow.
void FindReplaceWidget::fillReplaceRow()
{
    if (replace_row->count() > 0)
        return;
    replace_row->addWidget(replace_edit);
    replace_row->addWidget(replace_next_button);
    replace_row->addWidget(replace_prev_button);
    replace_row->addWidget(replace_all_button);
}

// A row out of the main layout keeps its widgets as children of the bar:
// they are hidden so that they do not stand over the shown rows.
void FindReplaceWidget::showReplaceRow(bool show)
{
    for (QWidget* widget : {static_cast<QWidget*>(replace_edit), static_cast<QWidget*>(replace_next_button),
                            static_cast<QWidget*>(replace_prev_button), static_cast<QWidget*>(replace_all_button)})
        widget->setVisible(show);
}

// Leaves the new main layout empty and not yet set on the bar: the caller adds the rows for its
// mode and then calls setLayout.
void FindReplaceWidget::rebuildMainLayout()
{
    // takeAt hands each row layout back without a parent, so deleting the
    // old main layout leaves the rows and their widgets alone.
    while (QLayoutItem* item = main_layout->takeAt(0)) {
        // For a nested layout the item is the row object itself, so deleting it would destroy a
        // row that is still needed.
        if (!item->layout())
            delete item;
    }
    // QWidget refuses a new layout while it still has one, so the old one must be gone before the
    // caller's setLayout.
    delete main_layout;
    main_layout = new QVBoxLayout;
}

void FindReplaceWidget::setFindConfiguration()
{
    // Choosing the current mode again is a no-op, which spares the layout a rebuild.
    if (mode == FindReplaceQuery::FIND_QUERY)
        return;
    const std::int32_t previous = mode;
    mode = FindReplaceQuery::FIND_QUERY;
    rebuildMainLayout();
    // Coming from replace mode, the find row has already been filled.
    if (previous != FindReplaceQuery::REPLACE_QUERY)
        fillFindRow();
    setFixedHeight(find_mode_height);
    // Only the button is hidden; its checked state survives and counts again in replace mode.
    preview_replace_button->hide();
    main_layout->addLayout(options_row);
    main_layout->addLayout(find_row);
    setLayout(main_layout);
    // The replace row is now outside the main layout, so its widgets have to be hidden explicitly.
    showReplaceRow(false);
}

void FindReplaceWidget::setReplaceConfiguration()
{
    if (mode == FindReplaceQuery::REPLACE_QUERY)
        return;
    const std::int32_t previous = mode;
    mode = FindReplaceQuery::REPLACE_QUERY;
    rebuildMainLayout();
    // The find row is needed in replace mode too, and is still empty if this is the first mode
    // chosen.
    if (previous == FindReplaceQuery::NO_QUERY)
        fillFindRow();
    fillReplaceRow();
    setFixedHeight(replace_mode_height);
    main_layout->addLayout(options_row);
    main_layout->addLayout(find_row);
    main_layout->addLayout(replace_row);
    setLayout(main_layout);
    showReplaceRow(true);
    // Tab in the find field goes straight to the replace field.
    setTabOrder(find_edit, replace_edit);
    preview_replace_button->show();
}

// The source chosen by `from_fields` affects only the two texts; the mode and toggles are read as
// they stand now in both cases.
FindReplaceQuery FindReplaceWidget::getFindReplaceQuery(bool from_fields) const
{
    FindReplaceQuery query;
    query.mode = mode;
    if (from_fields) {
        query.find_text = find_edit->displayText();
        query.replace_text = replace_edit->displayText();
    } else {
        // The button slots push the field text first, so this is what was just searched for. The
        // find buttons leave the replace history alone: with "b" typed in the replace field but
        // "a" last used, Find Next sends "a" as the replace text.
        query.find_text = newest(find_history);
        query.replace_text = newest(replace_history);
    }
    query.case_sensitive = case_sensitive_button->isChecked();
    query.whole_word = whole_word_button->isChecked();
    query.whole_cell = whole_cell_button->isChecked();
    query.regex = regex_button->isChecked();
    query.in_selected_cells = in_selected_cells_button->isChecked();
    query.highlight_matches = highlight_matches_button->isChecked();
    // Cells show their replaced texts only while the bar can replace.
    query.preview_replace = preview_replace_button->isChecked() && mode == FindReplaceQuery::REPLACE_QUERY;
    return query;
}

// Ignores the query's mode; switching modes is left to the two configuration methods.
void FindReplaceWidget::setFindReplaceQuery(FindReplaceQuery query)
{
    find_history.prepend(query.find_text);
    replace_history.prepend(query.replace_text);
    // Each change emits at once, with the texts from the fields and the later toggles still in
    // their old state. If three toggles change, three live queries go out and only the last has
    // all the new states.
    case_sensitive_button->setChecked(query.case_sensitive);
    regex_button->setChecked(query.regex);
    whole_word_button->setChecked(query.whole_word);
    whole_cell_button->setChecked(query.whole_cell);
    in_selected_cells_button->setChecked(query.in_selected_cells);
    highlight_matches_button->setChecked(query.highlight_matches);
    preview_replace_button->setChecked(query.preview_replace);
}

// Reads the fields, so highlighting can follow the typing before anything has entered a history.
void FindReplaceWidget::emitFindReplaceQuery()
{
    emit findReplaceQuerySignal(getFindReplaceQuery(true));
}

void FindReplaceWidget::addFindStringToList()
{
    pushIfNew(find_history, find_edit->text());
}

void FindReplaceWidget::addReplaceStringToList()
{
    pushIfNew(replace_history, replace_edit->text());
}

// The message stays until the find text is edited or another message replaces it.
void FindReplaceWidget::noMatch(QString find_text)
{
    message_label->setText(QStringLiteral("No matches found for \"%1\".").arg(find_text));
    message_label->adjustSize();
}

void FindReplaceWidget::queryError(QString const& reason)
{
    message_label->setText(QStringLiteral("Invalid regular expression: %1.").arg(reason));
    message_label->adjustSize();
}

void FindReplaceWidget::setTheme(Theme theme)
{
    // Before any theme the icons are the black ones.
    const QString word = theme.textColor.isValid() ? Utilities::iconColorStr(theme.textColor) : QStringLiteral("Black");
    // Same order as toggle_looks, whose index picks the icon.
    QPushButton* const toggles[] = {
        case_sensitive_button,    regex_button,          whole_word_button, whole_cell_button, in_selected_cells_button,
        highlight_matches_button, preview_replace_button};
    for (std::size_t i = 0; i < std::size(toggle_looks); ++i)
        toggles[i]->setIcon(QIcon(toggleIconPath(toggle_looks[i].icon_name, word)));
    close_button->setIcon(QIcon(closeIconPath(word)));
}

void FindReplaceWidget::propagateSettings(Settings new_settings)
{
    // The argument is moved from here, so the theme has to be read from the member.
    settings = std::move(new_settings);
    setTheme(settings.getTheme());
}

// ---- Toggles: each sets its state and tells the live query -----------------------

void FindReplaceWidget::onCaseSensitiveButtonToggled(bool enabled)
{
    // When called through toggled, the button already has this state, so setChecked changes
    // nothing and cannot recurse. It matters when the slot is called directly. The other toggle
    // slots work the same way.
    case_sensitive_button->setChecked(enabled);
    emitFindReplaceQuery();
}

void FindReplaceWidget::onRegexButtonToggled(bool enabled)
{
    regex_button->setChecked(enabled);
    emitFindReplaceQuery();
}

void FindReplaceWidget::onWholeWordButtonToggled(bool enabled)
{
    whole_word_button->setChecked(enabled);
    emitFindReplaceQuery();
}

void FindReplaceWidget::onWholeCellButtonToggled(bool enabled)
{
    whole_cell_button->setChecked(enabled);
    emitFindReplaceQuery();
}

void FindReplaceWidget::onInSelectedCellsButtonToggled(bool enabled)
{
    in_selected_cells_button->setChecked(enabled);
    emitFindReplaceQuery();
}

void FindReplaceWidget::onHighlightMatchesButtonToggled(bool enabled)
{
    highlight_matches_button->setChecked(enabled);
    emitFindReplaceQuery();
}

void FindReplaceWidget::onPreviewReplaceButtonToggled(bool enabled)
{
    // The emitted query carries the preview only in replace mode; see getFindReplaceQuery.
    preview_replace_button->setChecked(enabled);
    emitFindReplaceQuery();
}

// ---- Buttons: record the texts searched for, then emit from the histories ---------

void FindReplaceWidget::onFindNextMatchButtonClicked()
{
    // Must come before the emit, because getFindReplaceQuery(false) takes the text from the
    // history.
    addFindStringToList();
    emit findNextMatchButtonClickedSignal(getFindReplaceQuery(false));
}

void FindReplaceWidget::onFindPrevMatchClicked()
{
    addFindStringToList();
    emit findPrevMatchClickedSignal(getFindReplaceQuery(false));
}

void FindReplaceWidget::onFindAllButtonClicked()
{
    addFindStringToList();
    emit findAllButtonClickedSignal(getFindReplaceQuery(false));
}

void FindReplaceWidget::onReplaceNextMatchButtonClicked()
{
    // The replace slots push both texts, so the emitted query matches both fields.
    addFindStringToList();
    addReplaceStringToList();
    emit replaceNextMatchButtonClickedSignal(getFindReplaceQuery(false));
}

void FindReplaceWidget::onReplacePrevButtonClicked()
{
    addFindStringToList();
    addReplaceStringToList();
    emit replacePrevButtonClickedSignal(getFindReplaceQuery(false));
}

void FindReplaceWidget::onReplaceAllButtonClicked()
{
    addFindStringToList();
    addReplaceStringToList();
    emit replaceAllButtonClickedSignal(getFindReplaceQuery(false));
}

void FindReplaceWidget::onFindEdited()
{
    // A message about the former text no longer applies. Editing the replace text leaves it in
    // place, since the search is unchanged.
    message_label->clear();
    emitFindReplaceQuery();
}

void FindReplaceWidget::onReplaceEdited()
{
    emitFindReplaceQuery();
}

// ---- Keys, focus and visibility ------------------------------------------------------

QPushButton* FindReplaceWidget::toggleForKey(int key, Qt::KeyboardModifiers modifiers) const
{
    // Modifiers are compared exactly: Ctrl+Alt+A, for example, matches neither block and returns
    // null.
    if (modifiers == Qt::AltModifier) {
        switch (key) {
        case Qt::Key_A:
            return case_sensitive_button;
        case Qt::Key_Slash:
            return regex_button;
        default:
            return nullptr;
        }
    }
    if (modifiers == (Qt::AltModifier | Qt::ShiftModifier)) {
        switch (key) {
        // Case sensitivity answers to A with or without Shift, whereas regex uses a different key
        // in each block.
        case Qt::Key_A:
            return case_sensitive_button;
        case Qt::Key_R:
            return regex_button;
        case Qt::Key_W:
            return whole_word_button;
        case Qt::Key_L:
            return whole_cell_button;
        case Qt::Key_S:
            return in_selected_cells_button;
        case Qt::Key_H:
            return highlight_matches_button;
        case Qt::Key_P:
            return preview_replace_button;
        default:
            return nullptr;
        }
    }
    return nullptr;
}

bool FindReplaceWidget::eventFilter(QObject* watched, QEvent* event)
{
    // An option key typed in a field is left unaccepted and kept from the
    // field: Qt then hands the key press to the bar, which applies it.
    if (event->type() == QEvent::KeyPress && (watched == find_edit || watched == replace_edit)) {
        auto* key_event = static_cast<QKeyEvent*>(event);
        // Only looks the toggle up. Flipping it here as well would undo the flip made in
        // keyPressEvent.
        if (toggleForKey(key_event->key(), key_event->modifiers())) {
            // Key events arrive accepted, so without this call returning true would swallow the
            // key instead of passing it to the bar.
            key_event->ignore();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindReplaceWidget::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (QPushButton* toggle = toggleForKey(event->key(), modifiers)) {
        // Goes through toggled to the handler, which emits the live query.
        toggle->toggle();
    } else if ((event->key() == Qt::Key_Return && modifiers == Qt::NoModifier) || event->key() == Qt::Key_Enter) {
        // Keypad Enter finds with any modifiers, Return only alone. Also in
        // replace mode: Return finds, it never replaces.
        onFindNextMatchButtonClicked();
        // Keeps the typing in the find field, even if Return was pressed in the replace field.
        find_edit->setFocus(Qt::OtherFocusReason);
    }
    // Left unaccepted: keys the bar does not use, Escape among them, go on
    // to the window.
    QWidget::keyPressEvent(event);
}

// Giving focus to the bar puts the cursor in the find field with its text selected, so typing
// replaces the previous search.
void FindReplaceWidget::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (!find_edit->text().isEmpty())
        find_edit->selectAll();
    find_edit->setFocus(Qt::OtherFocusReason);
}

void FindReplaceWidget::showEvent(QShowEvent* event)
{
    // The fields and toggles keep their state while hidden, so the live query is restored from
    // them.
    emitFindReplaceQuery();
    QWidget::showEvent(event);
}

void FindReplaceWidget::hideEvent(QHideEvent* event)
{
    // Replaces the live query whatever the fields still hold, and goes out before closedSignal.
    emit findReplaceQuerySignal(FindReplaceQuery());
    emit closedSignal();
    QWidget::hideEvent(event);
}
