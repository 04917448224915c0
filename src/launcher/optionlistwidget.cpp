/*
 * Turns a vector of options into row widgets and keeps two vectors of the same pointers: one in
 * the given order, through which the rows are deleted, and one in display order, whose first
 * visible_count entries are the shown rows. Typed text scores and sorts the display order, selects
 * its first row, resizes the content and ends in placeRows, which scrolling and resizing also
 * reach. Arrow keys move the selection by display position and scroll just enough to show it. A
 * list built from no options has neither a content widget nor rows.
 */
#include "optionlistwidget.h"

#include <algorithm>
#include <climits>

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QScrollBar>

#include "fuzzymatch.h"
#include "listwidget.h"
#include "optionwidget.h"

namespace {

// Rows built at once; the rest are built from the event loop.
constexpr int kRowsBuiltAtOnce = 20;
// The background building lets pending events through after every row whose
// index is a multiple of this.
constexpr int kRowsPerYield = 5;

} // namespace

OptionListWidget::OptionListWidget(std::vector<OptionData> options, Settings settings_in, QWidget* parent)
    : QScrollArea(parent)
    , settings(std::move(settings_in))
{
    row_count = int(options.size());
    visible_count = row_count;
    current_index = 0;
    // The style sheets and tags must exist before the loop below, because each row copies them
    // when it is set up.
    propagateSettings(settings);
    if (options.empty()) {
        hide();
        return;
    }

    list_widget = new ListWidget;
    setWidget(list_widget);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);

    // Every row has the height of one sample row, measured once. The
    // description line gets room only when the first option has one.
    OptionData sample;
    sample.text = QStringLiteral("A");
    sample.primary_tag = QStringLiteral("A");
    sample.secondary_tag = QStringLiteral("A");
    sample.response = QStringLiteral("A");
    if (!options.front().description.isEmpty())
        sample.description = QStringLiteral("A");
    int total = 0;
    int text_height = 0;
    int description_height = 0;
    {
        // The sample is built before it is measured, since computeHeights reports 0 for labels
        // that do not exist.
        OptionWidget sample_row(sample);
        sample_row.fillWidget();
        sample_row.updateOptionLabel();
        int primary_height = 0;
        int secondary_height = 0;
        sample_row.computeHeights(total, text_height, primary_height, secondary_height, description_height);
    }
    row_height = total;

    rows.reserve(options.size());
    for (int i = 0; i < row_count; ++i) {
        auto* row = new OptionWidget(std::move(options[std::size_t(i)]), list_widget);
        // Shown only when placed in view.
        row->hide();
        row->setHeights(total, text_height, description_height);
        row->setStyleSheetAndHTMLTagStrings(normal_style_sheet, selected_style_sheet, text_span_open_tag,
                                            text_span_close_tag, match_open_tag, match_close_tag);
        row->setHighlightColors(text_color, match_color);
        row->updateColors();
        row->highlightOption({});
        row->setIndex(i);
        rows.push_back(row);
        connect(row, &OptionWidget::clickedSignal, this, &OptionListWidget::itemClicked);
        connect(row, &OptionWidget::selectedSignal, this, &OptionListWidget::selectionChangedSignal);
        if (i < kRowsBuiltAtOnce)
            row->fillWidget();
        if (i == current_index) {
            row->setSelected(true);
            selected_row = row;
        }
    }
    display_order = rows;
    list_widget->setContentHeight(visible_count * row_height);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &OptionListWidget::placeRows);

    setAttribute(Qt::WA_DeleteOnClose);
    QTimer::singleShot(1, this, &OptionListWidget::fillListWidgets);
}

OptionListWidget::OptionListWidget(QWidget* parent)
    : QScrollArea(parent)
{
}

OptionListWidget::~OptionListWidget()
{
    being_destroyed = true;
    // The rows go first, while this object is whole: the scroll bar would
    // otherwise report the shrinking list to a half-destroyed object.
    disconnect(verticalScrollBar(), nullptr, this, nullptr);
    placed_rows.clear();
    selected_row = nullptr;
    // Deleting a row takes it out of its parent's children, so the content widget does not delete
    // it a second time.
    for (OptionWidget* row : rows)
        delete row;
    rows.clear();
    display_order.clear();
}

QSize OptionListWidget::sizeHint() const
{
    // Five rows of 25 px ask for 125 px plus the frame; twenty would ask for 500 and are held to
    // maximum_height.
    QSize hint = QScrollArea::sizeHint();
    if (list_widget)
        hint.setHeight(std::min(list_widget->sizeHint().height() + 2 * frameWidth(), maximum_height));
    return hint;
}

void OptionListWidget::fillListWidgets()
{
    if (row_count <= kRowsBuiltAtOnce) {
        all_rows_built = true;
        return;
    }
    // Processing events can close the launcher and delete this list: after
    // each yield only the guard may be looked at.
    QPointer<OptionListWidget> const guard(this);
    // The loop walks rows, whose order stays fixed, so a keystroke handled during a yield can
    // re-rank display_order without making it skip a row. Rows built meanwhile return from
    // fillWidget at once. With 32 rows it yields after indexes 20, 25 and 30.
    for (int i = kRowsBuiltAtOnce; i < row_count; ++i) {
        if (being_destroyed)
            return;
        rows[std::size_t(i)]->fillWidget();
        if (i % kRowsPerYield == 0) {
            QCoreApplication::processEvents();
            if (!guard)
                return;
        }
    }
    all_rows_built = true;
}

void OptionListWidget::updateOptionList(QString prompt_string)
{
    if (row_count == 0)
        return;

    if (prompt_string.isEmpty()) {
        for (OptionWidget* row : rows) {
            row->setScore(0);
            row->highlightOption({});
        }
        display_order = rows;
        visible_count = row_count;
    } else {
        std::vector<int> match;
        int score = -1;
        for (OptionWidget* row : display_order) {
            Utilities::fuzzySearchScoreAndMatch(score, match, prompt_string, row->getText());
            row->setScore(score);
            row->highlightOption(score < 0 ? std::vector<int>() : match);
        }
        // One stable sort from the current order: equal scores keep the order
        // the previous keystroke left, and rows that do not match go to the
        // end in their order.
        auto const key = [](OptionWidget const* row) { return row->getScore() < 0 ? INT_MIN : row->getScore(); };
        // Scores 3, -1, 5, 3 become 5, 3, 3, -1, and visible_count is then 3. The matching rows
        // have to form an unbroken front part, because placing and selecting index display_order
        // only up to visible_count.
        std::stable_sort(display_order.begin(), display_order.end(),
                         [&key](OptionWidget const* a, OptionWidget const* b) { return key(a) > key(b); });
        visible_count = int(std::count_if(display_order.begin(), display_order.end(),
                                          [](OptionWidget const* row) { return row->getScore() >= 0; }));
    }

    selectFirstShownRow();

    // A re-ordered list never shows rows without labels at the top.
    if (!all_rows_built) {
        int const top = std::min(kRowsBuiltAtOnce, row_count);
        for (int i = 0; i < top; ++i)
            display_order[std::size_t(i)]->fillWidget();
    }

    // Ranking and count must be final here: the new height can move the scroll bar, whose
    // valueChanged runs placeRows straight away. The explicit call covers an unchanged scroll
    // value with other rows now in view.
    list_widget->setContentHeight(visible_count * row_height);
    placeRows();
}

void OptionListWidget::selectFirstShownRow()
{
    // With -1 here and a count of 0, onPressDown takes itself to be at the last position and
    // stops, and onPressUp asks for -2, which selectIndex refuses.
    if (visible_count == 0) {
        current_index = -1;
        if (selected_row)
            selected_row->setSelected(false);
        selected_row = nullptr;
        return;
    }
    current_index = 0;
    OptionWidget* first = display_order.front();
    // When the best match is still the selected row it is not deselected first, so setSelected
    // emits no second selectedSignal for it.
    if (selected_row && selected_row != first)
        selected_row->setSelected(false);
    selected_row = first;
    first->setSelected(true);
}

void OptionListWidget::placeRows()
{
    if (!list_widget || being_destroyed)
        return;
    std::vector<OptionWidget*> now;
    if (visible_count > 0 && row_height > 0) {
        int const top = verticalScrollBar()->value();
        // Rows cut by the view's edges count as in view.
        int const first = std::max(0, top / row_height);
        // With rows of 25 px, a scroll value of 60 and a view 100 px high, first is 60 / 25 = 2
        // and last is 159 / 25 = 6. The -1 gives the last visible pixel, so a row starting exactly
        // at the lower edge is left out.
        int const last = std::min(visible_count - 1, (top + std::max(viewport()->height(), 1) - 1) / row_height);
        int const width = list_widget->width();
        for (int position = first; position <= last; ++position) {
            OptionWidget* row = display_order[std::size_t(position)];
            // Build first, then refresh: refreshLabel cannot update a row without labels. This is
            // where a highlight that highlightOption put off for a hidden row reaches its label.
            row->fillWidget();
            row->refreshLabel();
            row->setGeometry(0, position * row_height, width, row_height);
            now.push_back(row);
        }
    }
    for (OptionWidget* row : placed_rows) {
        if (std::find(now.begin(), now.end(), row) == now.end())
            row->hide();
    }
    for (OptionWidget* row : now) {
        if (row->isHidden())
            row->show();
    }
    placed_rows = std::move(now);
}

void OptionListWidget::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    placeRows();
}

void OptionListWidget::onPressUp()
{
    if (current_index != 0)
        selectIndex(current_index - 1);
}

void OptionListWidget::onPressDown()
{
    if (current_index != visible_count - 1)
        selectIndex(current_index + 1);
}

void OptionListWidget::selectIndex(int index)
{
    if (index >= visible_count || index < 0 || index == current_index)
        return;
    if (selected_row)
        selected_row->setSelected(false);
    // Index and row are both updated before setSelected, which leads to selectionChangedSignal, so
    // a directly connected receiver already reads the new selection from this list.
    current_index = index;
    selected_row = display_order[std::size_t(index)];
    selected_row->setSelected(true);
    keepOptionTreeItemInView();
}

void OptionListWidget::keepOptionTreeItemInView()
{
    if (!selected_row || current_index < 0)
        return;
    QScrollBar* bar = verticalScrollBar();
    int const scroll = bar->value();
    // Scrolls the least distance that shows the whole row. With 25 px rows, a 100 px view and
    // scroll 0, position 5 ends at 150 and scrolls to 50; going back up to position 1 then scrolls
    // to 25. A changed value calls placeRows through the scroll bar's signal.
    int const y = current_index * row_height;
    int const height = row_height;
    int const view_height = viewport()->height();
    if (y + height - scroll > view_height)
        bar->setValue(y + height - view_height);
    else if (y < scroll)
        bar->setValue(y);
}

QString OptionListWidget::getSelectedResponseString() const
{
    return selected_row ? selected_row->getResponse() : QString();
}

void OptionListWidget::onCurrentTableChanged(QString filepath)
{
    if (rows.empty())
        return;
    // Looks at the first option as given, not as ranked. Only the description changes; the
    // response the row sends stays as it was.
    OptionWidget* first = rows.front();
    if (!first->getDescription().isEmpty() && first->getText().toLower() == u"(current file)")
        first->setDescription(std::move(filepath));
}

void OptionListWidget::propagateSettings(Settings new_settings)
{
    settings = std::move(new_settings);
    setTheme(settings.getTheme());
}

void OptionListWidget::setTheme(Theme theme)
{
    makeStrings(theme);
}

void OptionListWidget::makeOptionWidgetStyleSheetsAndHTMLTags()
{
    makeStrings(settings.getTheme());
}

// Both sheets repeat the pill rule, because a row has one sheet at a time and it also styles the
// pills inside the row. A selected colour of #336699 comes out as #8c336699, 8c being 140 in hex.
void OptionListWidget::makeStrings(Theme const& theme)
{
    QString const pill_rule = QStringLiteral("PillLabel {background-color: %1; border-radius: 3px; "
                                             "margin: 0px 3px 0px 3px;}")
                                  .arg(theme.hoverItemColor.name());
    normal_style_sheet =
        QStringLiteral("OptionWidget {background-color: %1;}\n").arg(QStringLiteral("transparent")) + pill_rule;
    // The selected row's colour at alpha 140 of 255, as #aarrggbb.
    selected_style_sheet = QStringLiteral("OptionWidget {background-color: #%1%2;}\n")
                               .arg(140, 2, 16, QLatin1Char('0'))
                               .arg(theme.selectedItemColor.name().right(6))
        + pill_rule;
    text_span_open_tag = QStringLiteral("<span style=\"color:%1;\">").arg(theme.textColor.name());
    text_span_close_tag = QStringLiteral("</span>");
    match_open_tag = Utilities::getBoldColorTag(theme.fuzzySearchHighlightedTextColor.name());
    match_close_tag = QStringLiteral("</b>");
    text_color = theme.textColor;
    match_color = theme.fuzzySearchHighlightedTextColor;
}
