/*
 * Holds one option's strings from the start but creates its labels, pills and layout only when
 * fillWidget runs, which lets the list spread that cost. Until then new matches, colours and the
 * selected state are just stored, and fillWidget picks them up. The list hands over style strings,
 * colours and heights before it calls fillWidget. Later highlights go to the label at once on a
 * visible row and wait for refreshLabel on the others. The response leaves through selectedSignal
 * or clickedSignal.
 */
#include "optionwidget.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QStyleOption>

#include "fuzzymatch.h"
#include "highlightlabel.h"
#include "pilllabel.h"

namespace {

QString const row_font_family = QStringLiteral("Lucida Sans Unicode");

} // namespace

OptionWidget::OptionWidget(OptionData option, QWidget* parent)
    : QWidget(parent)
    , text(std::move(option.text))
    , description(std::move(option.description))
    , primary_tag(std::move(option.primary_tag))
    , secondary_tag(std::move(option.secondary_tag))
    , response(std::move(option.response))
{
    // Taken from the member, since option.text has been moved from by now.
    if (response.isEmpty())
        response = text;
    // The layout is decided by these flags, set here: setDescription on a row that began without a
    // description creates no label for it.
    has_description = !description.isEmpty();
    has_primary_tag = !primary_tag.isEmpty();
    has_secondary_tag = !secondary_tag.isEmpty();
    setAttribute(Qt::WA_DeleteOnClose);
}

OptionWidget::OptionWidget(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

OptionWidget::~OptionWidget() = default;

void OptionWidget::setStyleSheetAndHTMLTagStrings(QString& normal_style_sheet_in, QString& selected_style_sheet_in,
                                                  QString& text_span_open_tag_in, QString& text_span_close_tag_in,
                                                  QString& match_open_tag_in, QString& match_close_tag_in)
{
    normal_style_sheet = normal_style_sheet_in;
    selected_style_sheet = selected_style_sheet_in;
    text_span_open_tag = text_span_open_tag_in;
    text_span_close_tag = text_span_close_tag_in;
    match_open_tag = match_open_tag_in;
    match_close_tag = match_close_tag_in;
    // 0 stands for no sheet applied, so the next updateColors on a built row sets one even when
    // the selection has not changed.
    applied_sheet = 0;
    label_stale = true;
}

void OptionWidget::setHighlightColors(QColor const& text_colour, QColor const& match_colour)
{
    text_color = text_colour;
    match_color = match_colour;
    if (text_label)
        text_label->setColors(text_color, match_color);
}

void OptionWidget::setHeights(int total, int text_h, int description_h)
{
    // A total of 0 selects the default heights: 30 px, or at least 45 for a row with a
    // description.
    if (total == 0) {
        if (has_description)
            setMinimumHeight(45);
        else
            setFixedHeight(30);
    } else {
        setFixedHeight(total);
    }
    text_height = text_h;
    description_height = description_h;
}

void OptionWidget::computeHeights(int& total, int& text_h, int& primary_pill_h, int& secondary_pill_h,
                                  int& description_h) const
{
    // Parts that are not built count as 0, so fillWidget has to run first. Pill heights are
    // reported but left out of the total: a text of 20 and a description of 12 give 37 with the 5
    // px added.
    text_h = text_label ? text_label->sizeHint().height() : 0;
    primary_pill_h = primary_pill ? primary_pill->sizeHint().height() : 0;
    secondary_pill_h = secondary_pill ? secondary_pill->sizeHint().height() : 0;
    description_h = (has_description && description_label) ? description_label->sizeHint().height() : 0;
    total = text_h + description_h + 5;
}

void OptionWidget::fillWidget()
{
    // 0 is unbuilt, 1 under construction, 2 built. Setting 1 first makes a nested call return at
    // once, and later calls do nothing, so callers need not check.
    if (label_state != 0)
        return;
    label_state = 1;

    text_label = new HighlightLabel(this);
    text_label->setText(text);
    text_label->setMatches(matches);
    text_label->setColors(text_color, match_color);
    text_label->setMinimumWidth(200);
    text_label->setFixedHeight(text_height);
    text_label->setFont(QFont(row_font_family, 12));
    label_stale = false;

    auto makePill = [this](QString const& tag, int bottom_margin, int point_size) {
        auto* pill = new PillLabel(this);
        pill->setTextFormat(Qt::PlainText);
        pill->setText(tag);
        pill->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        pill->setContentsMargins(0, 0, 0, bottom_margin);
        pill->setFont(QFont(row_font_family, point_size));
        pill->adjustSize();
        return pill;
    };
    if (has_primary_tag)
        primary_pill = makePill(primary_tag, 1, 10);
    if (has_secondary_tag)
        secondary_pill = makePill(secondary_tag, 2, 8);
    if (has_description) {
        description_label = new QLabel(this);
        description_label->setTextFormat(Qt::PlainText);
        description_label->setText(description);
        description_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        description_label->setFixedHeight(description_height);
        description_label->setFont(QFont(row_font_family, 8));
    }

    auto* top_line = new QHBoxLayout;
    top_line->addWidget(text_label);
    top_line->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Fixed));
    if (primary_pill && secondary_pill) {
        top_line->addWidget(primary_pill);
        top_line->addWidget(secondary_pill);
    } else if (primary_pill) {
        // Where the secondary pill would stand in rows that have one.
        top_line->addWidget(primary_pill);
        top_line->addSpacing(75);
    } else if (secondary_pill) {
        top_line->addWidget(secondary_pill);
    }
    top_line->setSpacing(0);
    top_line->setContentsMargins(4, 0, 4, 0);

    if (has_description) {
        auto* description_line = new QHBoxLayout;
        description_line->addWidget(description_label);
        description_line->addStretch();
        description_line->setSpacing(0);
        description_line->setContentsMargins(4, 0, 4, 0);
        auto* both = new QVBoxLayout(this);
        both->addLayout(top_line);
        both->addLayout(description_line);
        both->setSpacing(description_height > 0 ? 2 : 0);
        both->setContentsMargins(4, 0, 4, 0);
    } else {
        setLayout(top_line);
    }

    // State 2 has to be set before updateColors, which ignores a row in any other state; a
    // selection made before building gets its sheet here.
    label_state = 2;
    updateColors();
    // Styling a row the first time it is shown is the dearest part of
    // showing it; done here, it happens while the row is built, mostly in
    // the background, instead of on the keystroke that brings it into view.
    ensurePolished();
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->ensurePolished();
}

QString OptionWidget::getHighlightedText() const
{
    // Works from matches and not from the label, so it gives the current highlight even while the
    // label is stale.
    return Utilities::highlightOption(text, matches, text_span_open_tag, text_span_close_tag, match_open_tag,
                                      match_close_tag);
}

void OptionWidget::highlightOption(std::vector<int> new_matches)
{
    // The same matches need no new label: a pending one is still pending.
    if (new_matches == matches)
        return;
    matches = std::move(new_matches);
    label_stale = true;
    // When thousands of rows are ranked, only the visible ones pay for a label update; for the
    // rest label_stale stays set until placeRows calls refreshLabel.
    if (isVisible())
        updateOptionLabel();
}

void OptionWidget::updateOptionLabel()
{
    // A row that is not built yet takes the current highlight when it is.
    if (label_state != 2)
        return;
    text_label->setMatches(matches);
    label_stale = false;
}

void OptionWidget::refreshLabel()
{
    if (label_stale)
        updateOptionLabel();
}

void OptionWidget::setDescription(QString new_description)
{
    description = std::move(new_description);
    if (description_label)
        description_label->setText(description);
}

void OptionWidget::setSelected(bool is_selected)
{
    // Only the change to selected is announced; selecting a selected row again just reaches
    // updateColors, which finds the wanted sheet in place.
    if (is_selected && !selected)
        emit selectedSignal(response);
    selected = is_selected;
    updateColors();
}

void OptionWidget::updateColors()
{
    // A style sheet costs a restyle of the row and its labels; rows that are
    // not built are never on screen, so they take theirs when they are built.
    if (label_state != 2)
        return;
    int const wanted = selected ? 2 : 1;
    if (applied_sheet == wanted)
        return;
    setStyleSheet(selected ? selected_style_sheet : normal_style_sheet);
    applied_sheet = wanted;
}

void OptionWidget::mousePressEvent(QMouseEvent* event)
{
    // Answers on the press, not the release. The handler neither calls the base class nor ignores
    // the event, so a press on a row does not travel on to its parent.
    if (event->button() == Qt::LeftButton)
        emit clickedSignal(response);
}

void OptionWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QStyleOption option;
    // A QWidget subclass shows a style sheet background only if it draws this primitive itself;
    // without it the normal and selected backgrounds would not appear.
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
