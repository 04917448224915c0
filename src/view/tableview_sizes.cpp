// Row heights and column widths of the main grid: defaults, caps and floors,
// auto-fit by sampling, explicit sizes, the scroll range and the question
// asked before fitting a very large table.

#include "tableview.h"

#include <algorithm>
#include <vector>

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTableWidget>

#include "frozentableview.h"
#include "longesttexts.h"
#include "msgbox.h"
#include "sectionsteps.h"
#include "tablemodel.h"
#include "tlcornerbutton.h"

bool TableView::suppress_auto_fit_warnings = false;

namespace {

// Tables with more lines than this make fitting slow enough to ask first.
constexpr int many_lines = 10000;

// Sets a default section size on several headers at once. Their per-section
// resize signals are blocked: the strips copy sizes section by section, which
// would run once per row of the table.
void setDefaultSectionSizes(std::initializer_list<QHeaderView*> headers, int size)
{
    for (QHeaderView* header : headers) {
        if (!header)
            continue;
        bool const was_blocked = header->blockSignals(true);
        header->setDefaultSectionSize(size);
        header->blockSignals(was_blocked);
    }
}

QHeaderView* verticalOf(QTableView* table)
{
    return table ? table->verticalHeader() : nullptr;
}
QHeaderView* horizontalOf(QTableView* table)
{
    return table ? table->horizontalHeader() : nullptr;
}

// Sizes that follow their lines through edits that the model announces only
// as a change of the section count at its end, or not at all. Each section
// is resized only when its size changes, so a header of default sizes costs
// one read per section after the first line touched.
void setSectionSize(QHeaderView* header, int section, int size)
{
    if (header->sectionSize(section) != size)
        header->resizeSection(section, size);
}

// The sizes of the header's sections from first to the end (from `last`,
// exclusive, on), each read once: a section's size takes the header a few
// look-ups, and tables have millions of rows.
std::vector<int> sectionSizesFrom(QHeaderView* header, int first, int last)
{
    std::vector<int> sizes;
    sizes.reserve(std::size_t(std::max(last - first, 0)));
    for (int section = first; section < last; ++section)
        sizes.push_back(header->sectionSize(section));
    return sizes;
}

// Before the header drops as many sections at its end as `removed` names
// (ascending, distinct): every later section's size moves over the removed
// ones. Returns the sizes the removed sections had. Each section from the
// first removed one on is read once; only those whose size changes are
// resized.
std::vector<int> shiftSizesForRemoval(QHeaderView* header, std::vector<int> const& removed)
{
    int const count = header->count();
    std::vector<int> sizes;
    sizes.reserve(removed.size());
    if (removed.empty())
        return sizes;
    int const first = std::clamp(removed.front(), 0, count);
    std::vector<int> const old = sectionSizesFrom(header, first, count);
    for (int line : removed)
        sizes.push_back(line >= first && line < count ? old[std::size_t(line - first)] : header->defaultSectionSize());
    int target = first;
    auto next = removed.begin();
    for (int source = first; source < count; ++source) {
        while (next != removed.end() && *next < source)
            ++next;
        if (next != removed.end() && *next == source)
            continue;
        int const size = old[std::size_t(source - first)];
        if (size != old[std::size_t(target - first)])
            header->resizeSection(target, size);
        ++target;
    }
    return sizes;
}

// After the header grew by places.size() sections at its end: the sizes move
// towards the end to open the places (ascending, distinct, as they are now),
// which take `sizes` (the default size where it has none). Only the sections
// that were there before the growth are read, once each from the first place
// on (the sections just added hold the default size), and only those whose
// size changes are resized: after millions of rows inserted all through a
// table of default heights, none.
void shiftSizesForInsertion(QHeaderView* header, std::vector<int> const& places, std::vector<int> const& sizes)
{
    int const count = header->count();
    std::size_t open = places.size();
    while (open > 0 && places[open - 1] >= count)
        --open;
    if (open == 0)
        return;
    int const first = std::max(places.front(), 0);
    int const old_count = count - int(open);
    int const default_size = header->defaultSectionSize();
    std::vector<int> const old = sectionSizesFrom(header, first, old_count);
    // Walking up from the first place, each section takes the size of the
    // next old section not yet moved, or a place's size.
    std::size_t next = 0;
    std::size_t source = 0;
    for (int t = first; t < count; ++t) {
        int size = default_size;
        if (next < open && places[next] == t) {
            if (next < sizes.size())
                size = sizes[next];
            ++next;
        } else if (source < old.size()) {
            size = old[source++];
        }
        int const now = t < old_count ? old[std::size_t(t - first)] : default_size;
        if (size != now)
            header->resizeSection(t, size);
    }
}

// After the lines moved to the places (both ascending, as TableData moves
// them): the sizes of the span they touched move along.
void moveSizes(QHeaderView* header, std::vector<int> const& lines, std::vector<int> const& places)
{
    if (lines.empty() || lines.size() != places.size())
        return;
    int const first = std::max(std::min(lines.front(), places.front()), 0);
    int const last = std::min(std::max(lines.back(), places.back()), header->count() - 1);
    if (first > last)
        return;
    std::vector<int> old_sizes;
    old_sizes.reserve(std::size_t(last - first + 1));
    for (int line = first; line <= last; ++line)
        old_sizes.push_back(header->sectionSize(line));
    std::vector<int> new_sizes = old_sizes;
    for (int line = first; line <= last; ++line) {
        int const to = TableData::positionAfterMove(lines, places, line);
        if (to >= first && to <= last)
            new_sizes[std::size_t(to - first)] = old_sizes[std::size_t(line - first)];
    }
    for (int line = first; line <= last; ++line)
        setSectionSize(header, line, new_sizes[std::size_t(line - first)]);
}

// Holds off the updates of headers while many of their sections are
// resized. A header whose updates are on works out where each section it
// resizes lies in its viewport, which after any resize means counting the
// positions of all its sections anew: a resize of every section would cost
// the square of their count. The headers update once at the end.
class HeldHeaderUpdates {
public:
    explicit HeldHeaderUpdates(std::initializer_list<QHeaderView*> headers)
    {
        for (QHeaderView* header : headers) {
            if (header && header->updatesEnabled()) {
                header->setUpdatesEnabled(false);
                m_held.emplace_back(header);
            }
        }
    }
    ~HeldHeaderUpdates()
    {
        for (QPointer<QHeaderView> const& header : m_held) {
            if (header)
                header->setUpdatesEnabled(true);
        }
    }
    HeldHeaderUpdates(HeldHeaderUpdates const&) = delete;
    HeldHeaderUpdates& operator=(HeldHeaderUpdates const&) = delete;

private:
    std::vector<QPointer<QHeaderView>> m_held;
};

// What the header keeps for each line it resizes until it lays them out: a
// list that grows by doubling, up to two ints a line.
constexpr std::int64_t kResizedLineBytes = 8;

} // namespace

// ---- Defaults, caps and flags -------------------------------------------------

void TableView::setDefaultRowHeight(int height)
{
    default_row_height = height;
    setDefaultSectionSizes({verticalHeader(), verticalOf(frozen_rows_table), verticalOf(frozen_cols_table),
                            verticalOf(frozen_corner_table)},
                           height);
    enforceAutoFitRowHeight(true);
    refreshView();
}

void TableView::setDefaultColumnWidth(int width)
{
    default_col_width = width;
    setDefaultSectionSizes({horizontalHeader(), horizontalOf(frozen_rows_table), horizontalOf(frozen_cols_table),
                            horizontalOf(frozen_corner_table)},
                           width);
    enforceAutoFitColWidth(true);
    refreshView();
}

void TableView::setMaximumRowHeight(int height, bool notify)
{
    if (table_model)
        table_model->maxRowHeight = height;
    max_row_height = height;
    enforceAutoFitRowHeight(true);
    if (notify)
        emit fileMetadataChangedSignal();
}

void TableView::setMaximumColumnWidth(int width, bool notify)
{
    if (table_model)
        table_model->maxColumnWidth = width;
    max_col_width = width;
    enforceAutoFitColWidth(true);
    if (notify)
        emit fileMetadataChangedSignal();
}

void TableView::setAutoFitRowHeight(bool fit, bool notify)
{
    if (table_model)
        table_model->autoFitRowHeight = fit;
    auto_fit_row_height = fit;
    // Wrapped text is what makes a fitted row taller than one line.
    setWordWrap(fit);
    enforceAutoFitRowHeight(true);
    if (notify)
        emit fileMetadataChangedSignal();
}

void TableView::setAutoFitColWidth(bool fit, bool notify)
{
    if (table_model)
        table_model->autoFitColumnWidth = fit;
    auto_fit_col_width = fit;
    enforceAutoFitColWidth(true);
    if (notify)
        emit fileMetadataChangedSignal();
}

void TableView::setResizeContentsPrecision(int precision)
{
    resize_contents_precision = precision;
    horizontalHeader()->setResizeContentsPrecision(precision);
    verticalHeader()->setResizeContentsPrecision(precision);
}

// ---- Row fitting ------------------------------------------------------------------

int TableView::calculateAutoFitRowHeight(int row)
{
    return calculateAutoFitRowHeight(row, verticalHeader()->resizeContentsPrecision());
}

int TableView::calculateAutoFitRowHeight(int row, int num_eval_cols)
{
    if (!table_model)
        return 0;
    int const cols = table_model->columnCountModel();
    const QFontMetrics metrics(cell_font);
    int const margin = style()->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, this) + 1;
    int const step = SectionSteps::sampleStep(cols, num_eval_cols);
    constexpr int text_flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    int height = 0;
    for (int col = num_header_cols; col < cols; col = SectionSteps::nextSample(col, step)) {
        if (isColumnHidden(col))
            continue;
        const QString text = table_model->data(table_model->index(row, col), Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        int const available = std::max(1, columnWidth(col) - 2 * margin);
        const QRect box = metrics.boundingRect(QRect(0, 0, available, 100000), text_flags, text);
        int const measured = box.height() + 2 * margin;
        if (measured >= max_row_height)
            return max_row_height;
        height = std::max(height, measured);
    }
    if (height > 0 && showGrid())
        ++height;
    return height;
}

void TableView::enforceAutoFitRowHeight(bool scroll)
{
    if (!auto_fit_row_height || !table_model)
        return;
    QHeaderView* const header = verticalHeader();
    int const rows = table_model->rowCount();
    {
        const HeldHeaderUpdates held(
            {header, verticalOf(frozen_rows_table), verticalOf(frozen_cols_table), verticalOf(frozen_corner_table)});
        for (int row = 0; row < rows; ++row) {
            int const height = calculateAutoFitRowHeight(row);
            if (height > 0)
                header->resizeSection(row, height);
        }
        enforceMinimumRowHeight();
        enforceEmptyRowHeight();
        enforceMaximumRowHeight();
    }
    if (scroll)
        scrollToMainCell(true, false);
}

void TableView::enforceAutoFitRowHeights(std::vector<int> rows)
{
    if (!auto_fit_row_height || !table_model)
        return;
    for (int row : rows) {
        int const height = calculateAutoFitRowHeight(row);
        if (height > 0)
            verticalHeader()->resizeSection(row, height);
        enforceMinimumRowHeight(row);
        enforceEmptyRowHeight(row);
        enforceMaximumRowHeight(row);
    }
}

void TableView::enforceAutoFitRowHeight(int row)
{
    enforceAutoFitRowHeights({row});
}

void TableView::enforceMinimumRowHeight()
{
    int const rows = verticalHeader()->count();
    for (int row = 0; row < rows; ++row)
        enforceMinimumRowHeight(row);
}

void TableView::enforceMinimumRowHeight(int row)
{
    if (rowHeight(row) < default_row_height)
        verticalHeader()->resizeSection(row, default_row_height);
}

void TableView::enforceMaximumRowHeight()
{
    int const rows = verticalHeader()->count();
    for (int row = 0; row < rows; ++row)
        enforceMaximumRowHeight(row);
}

void TableView::enforceMaximumRowHeight(int row)
{
    if (rowHeight(row) > max_row_height)
        verticalHeader()->resizeSection(row, max_row_height);
}

void TableView::enforceMaximumColumnWidth()
{
    int const cols = horizontalHeader()->count();
    for (int col = 0; col < cols; ++col)
        enforceMaximumColumnWidth(col);
}

void TableView::enforceMaximumColumnWidth(int col)
{
    if (columnWidth(col) > max_col_width)
        horizontalHeader()->resizeSection(col, max_col_width);
}

void TableView::enforceEmptyRowHeight()
{
    if (!table_model)
        return;
    int const model_rows = table_model->rowCountModel();
    for (int row = 0; row < model_rows; ++row)
        enforceEmptyRowHeight(row);
    int const rows = table_model->rowCount();
    for (int row = model_rows; row < rows; ++row)
        verticalHeader()->resizeSection(row, default_row_height);
}

void TableView::enforceEmptyRowHeight(int row)
{
    if (!table_model)
        return;
    if (row < table_model->rowCountModel()) {
        // Only a row squeezed to nothing (an animation, say) needs the floor
        // back, and only when no cell of it shows text.
        if (rowHeight(row) > verticalHeader()->minimumSectionSize())
            return;
        int const cols = table_model->columnCountModel();
        for (int col = 0; col < cols; ++col) {
            if (!table_model->data(table_model->index(row, col), Qt::DisplayRole).toString().isEmpty())
                return;
        }
    }
    verticalHeader()->resizeSection(row, default_row_height);
}

void TableView::enforceEmptyColumnWidth()
{
    if (!table_model)
        return;
    int const model_cols = table_model->columnCountModel();
    for (int col = 0; col < model_cols; ++col)
        enforceEmptyColumnWidth(col);
    int const cols = table_model->columnCount();
    for (int col = model_cols; col < cols; ++col)
        horizontalHeader()->resizeSection(col, default_col_width);
}

void TableView::enforceEmptyColumnWidth(int col)
{
    if (!table_model)
        return;
    if (col < table_model->columnCountModel()) {
        if (columnWidth(col) > horizontalHeader()->minimumSectionSize())
            return;
        int const rows = table_model->rowCountModel();
        for (int row = 0; row < rows; ++row) {
            if (!table_model->data(table_model->index(row, col), Qt::DisplayRole).toString().isEmpty())
                return;
        }
    }
    horizontalHeader()->resizeSection(col, default_col_width);
}

// ---- Column fitting -----------------------------------------------------------

int TableView::estimateMaxWidthForColumnMainTable(int col, int num_eval_rows, int empty_width, int max_width,
                                                  bool& empty)
{
    empty = true;
    if (!table_model)
        return empty_width;
    int const rows = table_model->rowCountModel();
    int const step = SectionSteps::sampleStep(rows, num_eval_rows);
    LongestTexts longest;
    for (int row = num_header_rows; row < rows; row = SectionSteps::nextSample(row, step)) {
        // One text too long for the cap decides the column without laying
        // anything out. average_char_width is the estimate per character:
        // the cell font's average width times 1.1. The stored length tells
        // first: a cell of millions of characters (a column joined into
        // one) is not decoded to be found too long.
        if (max_width >= 0 && qint64(table_model->shownLengthAtLeast(row, col)) * average_char_width > max_width)
            return max_width;
        const QString text = table_model->data(table_model->index(row, col), Qt::DisplayRole).toString();
        if (max_width >= 0 && qint64(text.size()) * average_char_width > max_width)
            return max_width;
        if (!text.isEmpty())
            empty = false;
        longest.offer(text);
    }

    // A column without text takes the empty width whatever a layout says:
    // new and freshly emptied tables are sized without measuring anything.
    if (empty && empty_width >= 0)
        return max_width >= 0 ? std::min(empty_width, max_width) : empty_width;

    // Qt lays out the few longest texts in the cell font; it knows the
    // style's margins, which a width estimate from the metrics would miss.
    QList<QString> const& texts = longest.texts();
    ensureMeasuringTables();
    for (int i = 0; i < 5; ++i)
        five_cell_items[i]->setText(i < texts.size() ? texts[i] : QString());
    five_cell_table->resizeColumnToContents(0);
    int width = five_cell_table->columnWidth(0);
    if (max_width >= 0 && width > max_width)
        width = max_width;
    return width;
}

void TableView::resizeColumnToContents(int col, int num_eval_rows)
{
    bool empty = true;
    int const estimate =
        estimateMaxWidthForColumnMainTable(col, num_eval_rows, default_col_width, max_col_width, empty);
    // The header rows take part through the strip that shows them; while
    // they are not frozen the strip has no model, and they are measured in
    // the grid itself.
    // (public in the base class, protected in QTableView)
    QAbstractItemView* const strip = frozen_rows_table;
    int header_hint = -1;
    if (strip && strip->model() && table_model) {
        header_hint = strip->sizeHintForColumn(col);
    } else if (table_model) {
        int const rows = std::min(num_header_rows, table_model->rowCount());
        for (int row = 0; row < rows; ++row)
            header_hint = std::max(header_hint, sizeHintForIndex(table_model->index(row, col)).width());
        if (header_hint >= 0 && showGrid())
            ++header_hint;
    }
    horizontalHeader()->resizeSection(col, std::min(std::max(estimate, header_hint), max_col_width));
}

void TableView::resizeColumnsToContents()
{
    if (!table_model)
        return;
    int const precision = horizontalHeader()->resizeContentsPrecision();
    if (table_model->columnCount() <= kFitEveryColumnUpTo) {
        col_fit_pass_open = false;
        cols_fitted.clear();
        for (int col = 0; col < table_model->columnCount(); ++col)
            resizeColumnToContents(col, precision);
        return;
    }
    // Measuring the texts of every column of a table as wide as a long
    // table is long would hold the window for seconds: the columns are
    // fitted as they come into view, the header columns (shown in their
    // strip) and those shown now at once.
    col_fit_pass_open = true;
    cols_fitted.assign(std::size_t(table_model->columnCount()), false);
    int const header_cols = std::min(num_header_cols, table_model->columnCount());
    for (int col = 0; col < header_cols; ++col)
        fitAwaitingColumn(col, precision);
    fitShownColumns();
}

void TableView::fitAwaitingColumn(int col, int precision)
{
    if (!col_fit_pass_open || col < 0)
        return;
    if (std::size_t(col) >= cols_fitted.size())
        cols_fitted.resize(std::size_t(col) + 1, false);
    if (cols_fitted[std::size_t(col)])
        return;
    cols_fitted[std::size_t(col)] = true;
    resizeColumnToContents(col, precision);
}

void TableView::fitShownColumns()
{
    shown_cols_fit_posted = false;
    if (!col_fit_pass_open || !table_model)
        return;
    QHeaderView* const header = horizontalHeader();
    int const precision = header->resizeContentsPrecision();
    int const right = viewport()->width();
    int const count = header->count();
    int visual = std::max(0, header->visualIndexAt(0));
    if (visual >= count)
        return;
    // The columns are fitted with the headers' updates off: a header that
    // shows its change works out where the section stands, which after the
    // resize before it means the place of every section again, and on
    // millions of columns each fit would take milliseconds. The places are
    // followed here instead, and the headers updated once at the end.
    HeldHeaderUpdates const held(
        {header, horizontalOf(frozen_rows_table), horizontalOf(frozen_cols_table), horizontalOf(frozen_corner_table)});
    // From the first column shown to the right edge; each fit changes the
    // width of its column, and so how many columns are shown after it.
    int position = header->sectionViewportPosition(header->logicalIndex(visual));
    for (; visual < count && position < right; ++visual) {
        int const col = header->logicalIndex(visual);
        if (header->isSectionHidden(col))
            continue;
        fitAwaitingColumn(col, precision);
        position += header->sectionSize(col);
    }
}

void TableView::postFitShownColumns()
{
    if (!col_fit_pass_open || shown_cols_fit_posted)
        return;
    shown_cols_fit_posted = true;
    QTimer::singleShot(0, this, [this] { fitShownColumns(); });
}

void TableView::enforceAutoFitColWidth(bool scroll)
{
    if (col_auto_fit_count == 0)
        return;
    if (col_auto_fit_count > 0)
        --col_auto_fit_count;
    if (!auto_fit_col_width)
        return;
    resizeColumnsToContents();
    if (scroll && table_model)
        scrollToCell(table_model->mainCell.row, table_model->mainCell.col, true, false, Axis::BOTH);
}

void TableView::enforceAutoFitColWidths(std::vector<int> cols)
{
    if (!auto_fit_col_width)
        return;
    for (int col : cols)
        resizeColumnToContents(col, 50);
}

void TableView::enforceAutoFitColWidth(int col)
{
    enforceAutoFitColWidths({col});
}

// ---- Explicit sizes ---------------------------------------------------------------

void TableView::setRowHeights(int height)
{
    if (!table_model)
        return;
    // The selected rows are listed, and the header keeps a size for each
    // row it resizes.
    runUnlessOutOfMemory(QStringLiteral("change these row heights"), [&] {
        weighListedLines(*table_model, table_model->selection, true, kResizedLineBytes);
        std::vector<int> rows;
        table_model->getOrderedSetOfSelectedRows(rows, RangeIndexType::MODEL, false);
        const HeldHeaderUpdates held({verticalHeader(), verticalOf(frozen_rows_table), verticalOf(frozen_cols_table),
                                      verticalOf(frozen_corner_table)});
        for (int row : rows)
            verticalHeader()->resizeSection(row, height);
    });
}

void TableView::setColWidths(int width)
{
    if (!table_model)
        return;
    runUnlessOutOfMemory(QStringLiteral("change these column widths"), [&] {
        weighListedLines(*table_model, table_model->selection, false, kResizedLineBytes);
        std::vector<int> cols;
        table_model->getOrderedSetOfSelectedCols(cols, RangeIndexType::MODEL, false);
        const HeldHeaderUpdates held({horizontalHeader(), horizontalOf(frozen_rows_table),
                                      horizontalOf(frozen_cols_table), horizontalOf(frozen_corner_table)});
        for (int col : cols)
            horizontalHeader()->resizeSection(col, width);
    });
}

void TableView::resizeRows(std::vector<int> rows, std::vector<int> sizes)
{
    const std::size_t n = std::min(rows.size(), sizes.size());
    for (std::size_t i = 0; i < n; ++i)
        verticalHeader()->resizeSection(rows[i], std::min(sizes[i], max_row_height));
}

void TableView::resizeRow(int row, int size)
{
    resizeRows({row}, {size});
}

void TableView::resizeCols(std::vector<int> cols, std::vector<int> sizes)
{
    const std::size_t n = std::min(cols.size(), sizes.size());
    for (std::size_t i = 0; i < n; ++i)
        horizontalHeader()->resizeSection(cols[i], std::min(sizes[i], max_col_width));
}

void TableView::resizeCol(int col, int size)
{
    resizeCols({col}, {size});
}

// ---- Sizes that follow their columns --------------------------------------------------

void TableView::shiftColWidthsForRemoval(std::vector<int> const& cols, std::vector<int>& widths)
{
    widths = shiftSizesForRemoval(horizontalHeader(), cols);
}

void TableView::shiftColWidthsForInsertion(std::vector<int> const& cols, std::vector<int> const& widths)
{
    shiftSizesForInsertion(horizontalHeader(), cols, widths);
}

void TableView::shiftRowHeightsForInsertion(std::vector<int> const& rows)
{
    shiftSizesForInsertion(verticalHeader(), rows, {});
}

void TableView::shiftRowHeightsForRemoval(std::vector<int> const& rows)
{
    shiftSizesForRemoval(verticalHeader(), rows);
}

void TableView::moveColWidths(std::vector<int> const& cols, std::vector<int> const& places)
{
    moveSizes(horizontalHeader(), cols, places);
}

// ---- Scroll range -------------------------------------------------------------------

void TableView::enforceTableSize()
{
    if (!table_model)
        return;
    table_model->enforceTableSize();
    auto const content_end = [](QHeaderView* header) {
        const int last = header->count() - 1;
        return last < 0 ? 0 : header->sectionPosition(last) + header->sectionSize(last);
    };
    const QRect viewport_rect = viewport()->geometry();
    verticalScrollBar()->setMaximum(std::max(0, content_end(verticalHeader()) - viewport_rect.height()));
    horizontalScrollBar()->setMaximum(std::max(0, content_end(horizontalHeader()) - viewport_rect.width()));
}

// ---- The large-table question ------------------------------------------------------

void TableView::warnAutoFitIfLargeFile()
{
    if (suppress_auto_fit_warnings || !table_model)
        return;
    int const rows = table_model->rowCountModel();
    int const cols = table_model->columnCountModel();
    bool const many_rows = rows > many_lines;
    bool const many_cols = cols > many_lines;

    bool rows_off = false;
    bool cols_off = false;
    QString message;
    if (auto_fit_row_height && auto_fit_col_width && many_rows && many_cols) {
        rows_off = cols_off = true;
        message = tr("This file has a lot of rows (%1) and columns (%2).\n").arg(rows).arg(cols)
            + tr("Auto-Fit Row Height and Auto-Fit Column Width are enabled, so loading will take a while.\n")
            + tr("Would you like to disable them?");
    } else if (auto_fit_col_width && many_cols) {
        cols_off = true;
        message = tr("This file has a lot of columns (%1).\n").arg(cols)
            + tr("Auto-Fit Column Width is enabled, so loading will take a while.\n")
            + tr("Would you like to disable Auto-Fit Column Width?");
    } else if (auto_fit_row_height && many_rows) {
        rows_off = true;
        message = tr("This file has a lot of rows (%1).\n").arg(rows)
            + tr("Auto-Fit Row Height is enabled, so loading will take a while.\n")
            + tr("Would you like to disable Auto-Fit Row Height?");
    } else {
        return;
    }

    MsgBox box;
    box.setTheme(theme);
    box.setText(message);
    QPushButton* const disable = box.addButton(tr("&Disable Auto-Fit"), QMessageBox::AcceptRole);
    QPushButton* const keep = box.addButton(tr("&Keep Auto-Fit"), QMessageBox::RejectRole);
    auto* const dont_ask = new QCheckBox(tr("Don't ask me again"));
    box.setCheckBox(dont_ask);
    box.conditionButtons();
    box.conditionCheckBox();
    for (QPushButton* button : {disable, keep})
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(button->text()) + 20);
    box.setDefaultButton(disable);
    box.exec();

    if (box.clickedButton() == disable) {
        if (rows_off)
            setAutoFitRowHeight(false, true);
        if (cols_off)
            setAutoFitColWidth(false, true);
    }
    if (dont_ask->isChecked()) {
        suppress_auto_fit_warnings = true;
        emit suppressAutoFitWarningsChangedSignal(true);
    }
}

// ---- Header slots -------------------------------------------------------------------

void TableView::columnResized(int column, int oldWidth, int newWidth)
{
    // A column sized otherwise (by hand, or fitted alone) keeps that size
    // when it comes into view.
    if (col_fit_pass_open && column >= 0 && std::size_t(column) < cols_fitted.size())
        cols_fitted[std::size_t(column)] = true;
    if (frozen_rows_table)
        frozen_rows_table->setColumnWidth(column, newWidth);
    if (column < num_header_cols) {
        if (frozen_cols_table)
            frozen_cols_table->setColumnWidth(column, newWidth);
        if (frozen_corner_table)
            frozen_corner_table->setColumnWidth(column, newWidth);
    }
    // QTableView::columnResized runs through Qt's own connection.
    Q_UNUSED(oldWidth);
}

void TableView::rowResized(int row, int oldHeight, int newHeight)
{
    bool const header_row = row < num_header_rows;
    if (header_row && frozen_rows_table)
        frozen_rows_table->setRowHeight(row, newHeight);
    if (frozen_cols_table)
        frozen_cols_table->setRowHeight(row, newHeight);
    if (header_row && frozen_corner_table)
        frozen_corner_table->setRowHeight(row, newHeight);
    // QTableView::rowResized runs through Qt's own connection.
    Q_UNUSED(oldHeight);
}

void TableView::columnsInserted(QModelIndex const&, int first, int last)
{
    if (!frozen_rows_table)
        return;
    // Interactive headers with the same default take new columns in at that
    // width, each of them: nothing to copy, and millions of new columns
    // looked at one by one would hold the window.
    QHeaderView const* const header = horizontalHeader();
    QHeaderView const* const strip = frozen_rows_table->horizontalHeader();
    if (header->defaultSectionSize() == strip->defaultSectionSize()
        && header->sectionResizeMode(first) == QHeaderView::Interactive
        && strip->sectionResizeMode(first) == QHeaderView::Interactive)
        return;
    for (int col = first; col <= last; ++col)
        frozen_rows_table->setColumnWidth(col, columnWidth(col));
}

void TableView::onHorizontalMouseReleased()
{
    horizontal_anchor = -1;
    kept_selection.clear();
}

void TableView::onVerticalMouseReleased()
{
    vertical_anchor = -1;
    kept_selection.clear();
}

void TableView::onHorizontalGeometryChanged()
{
    corner_button->setFixedHeight(horizontalHeader()->height());
}

void TableView::onVerticalGeometryChanged()
{
    corner_button->setFixedWidth(verticalHeader()->width());
}

void TableView::onSelectionChanged()
{
    emit selectionChangedSignal(this);
}
