// Find and replace in one table: where the selection and the main cell go
// after a find, the undo steps of the replacements, the no-match report, and
// the highlight of the matches among the visible cells while the bar is open.
// Matching, replacement texts and search order are the model's.

#include "tableview.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <QtWidgets/QScrollBar>

#include "memoryguard.h"
#include "progresscancelfilter.h"
#include "progressdialog.h"
#include "rangestores.h"
#include "setmodeldatacommand.h"
#include "tablemodel.h"
#include "userinputhold.h"

namespace {

bool isMatch(Range const& range)
{
    return range != Range();
}

// One find or replace step: `step` asks the model for the next match (or
// replaces it) and answers the cell, or an empty range when there is none.
// A new search that finds nothing tells the bar, with the text it looked
// for.
template <typename Step>
std::optional<Range> stepToMatch(TableView& view, FindReplaceQuery query, bool new_search, Step step)
{
    const QString find_text = query.find_text;
    // A search that runs out of memory has found nothing and changed
    // nothing; the user is told.
    Range match;
    if (!view.runUnlessOutOfMemory(QStringLiteral("search the table"),
                                   [&] { match = step(*view.getModel(), std::move(query), new_search); }))
        return std::nullopt;
    if (isMatch(match))
        return match;
    // A search the user stopped found nothing, but did not look everywhere.
    if (new_search && view.getModel()->lastFindCompleted())
        emit view.noMatchSignal(find_text);
    return std::nullopt;
}

// A found cell becomes the selection, or within the selection its main cell.
void showMatch(TableView& view, Range match, bool in_selection)
{
    if (in_selection)
        view.getModel()->setMainCell(match);
    else
        view.getModel()->setSelection(match);
    view.scrollToMainCell(true, false);
}

// Pushes the step of one replaced cell (raw, new text first, old text
// second). Within the selection, the selection stays and its main cell moves
// to the replaced cell, after undo as after redo. Only the replaced cell's
// texts are recorded: it is the only cell the step changes, and the
// selections to restore need no values.
void pushReplacement(TableView& view, Range replaced, bool in_selection)
{
    TableModel* model = view.getModel();
    if (!in_selection) {
        view.pushUndoCommand(new SetModelDataCommand(model, RangeVector {std::move(replaced)}, true, true));
        view.scrollToMainCell(true, false);
        return;
    }
    Range main_cell = replaced;
    model->setMainCell(main_cell);
    const RangeVector after = RangeStores::placesOf(model->selection);
    // The old value is read again as the stored cell, so that undo gives
    // back the bytes of a cell whose text would not give them back.
    auto* command = new SetModelDataCommand(model, RangeVector {std::move(replaced)}, true, true);
    command->setSelectionCells(after);
    view.pushUndoCommand(command);
    view.scrollToMainCell(true, false);
}

} // namespace

void TableView::findNextMatch(FindReplaceQuery query, bool new_search)
{
    if (!table_model)
        return;
    bool const in_selection = query.in_selected_cells;
    if (auto match =
            stepToMatch(*this, std::move(query), new_search, [](TableModel& model, FindReplaceQuery q, bool s) {
                return model.findNextMatch(std::move(q), s);
            }))
        showMatch(*this, std::move(*match), in_selection);
}

void TableView::findPrevMatch(FindReplaceQuery query, bool new_search)
{
    if (!table_model)
        return;
    bool const in_selection = query.in_selected_cells;
    if (auto match =
            stepToMatch(*this, std::move(query), new_search, [](TableModel& model, FindReplaceQuery q, bool s) {
                return model.findPrevMatchMatch(std::move(q), s);
            }))
        showMatch(*this, std::move(*match), in_selection);
}

void TableView::replaceNextMatch(FindReplaceQuery query, bool new_search)
{
    if (!table_model)
        return;
    bool const in_selection = query.in_selected_cells;
    if (auto replaced =
            stepToMatch(*this, std::move(query), new_search, [](TableModel& model, FindReplaceQuery q, bool s) {
                return model.replaceNextMatch(std::move(q), s);
            }))
        pushReplacement(*this, std::move(*replaced), in_selection);
}

void TableView::replacePrevMatch(FindReplaceQuery query, bool new_search)
{
    if (!table_model)
        return;
    bool const in_selection = query.in_selected_cells;
    if (auto replaced =
            stepToMatch(*this, std::move(query), new_search, [](TableModel& model, FindReplaceQuery q, bool s) {
                return model.replacePrevMatch(std::move(q), s);
            }))
        pushReplacement(*this, std::move(*replaced), in_selection);
}

std::vector<FindResult> TableView::findAll(FindReplaceQuery query)
{
    if (!table_model)
        return {};
    std::vector<FindResult> results;
    if (!runUnlessOutOfMemory(QStringLiteral("find every match"),
                              [&] { results = table_model->findAll(std::move(query), true); }))
        return {};
    return results;
}

namespace {

// The block the allocator hands out for a request of `bytes`, its header and
// rounding included; none for nothing.
std::int64_t heapBlockBytes(std::int64_t bytes)
{
    return bytes <= 0 ? 0 : std::max<std::int64_t>(32, (bytes + 8 + 15) & ~std::int64_t(15));
}

// What a find's list holds: its records, each result's match offsets and
// the text it keeps.
std::int64_t resultsBytes(std::vector<FindResult> const& results)
{
    std::int64_t bytes = std::int64_t(results.capacity() * sizeof(FindResult));
    for (FindResult const& result : results) {
        bytes += heapBlockBytes(std::int64_t(result.positions.capacity() * sizeof(int)));
        if (result.range.value.metaType().id() == QMetaType::QString) {
            QString const text = result.range.value.toString();
            bytes += text.isEmpty() ? 0 : heapBlockBytes(16 + 2 * (std::int64_t(text.capacity()) + 1));
        }
    }
    return bytes;
}

// The cells of the matches in model indexes, in the selection's own order
// (by column, then row) and each once, the first match found the main cell.
// Reads the model's header lines and index origins only.
RangeVector cellsOfMatches(TableModel const& model, std::vector<FindResult> const& results)
{
    RangeVector ranges;
    ranges.reserve(results.size());
    for (FindResult const& result : results)
        ranges.push_back(model.getModelRange(Range(result.range.row, result.range.col, result.range.index_type)));
    ranges.front().has_main_cell = true;
    auto const less = [](Range const& a, Range const& b) { return a.col < b.col || (a.col == b.col && a.row < b.row); };
    if (!std::is_sorted(ranges.begin(), ranges.end(), less)) {
        // A list that comes row by row is put in column order through an
        // order of its places, the ranges then moved along its cycles in
        // place (no second list). The index breaks ties, so the first of a
        // cell named twice stays first, as a stable sort keeps it.
        std::vector<std::pair<std::uint64_t, std::uint32_t>> order(ranges.size());
        for (std::size_t i = 0; i < ranges.size(); ++i)
            order[i] = {(std::uint64_t(std::uint32_t(ranges[i].col)) << 32) | std::uint32_t(ranges[i].row),
                        std::uint32_t(i)};
        std::sort(order.begin(), order.end());
        for (std::size_t start = 0; start < order.size(); ++start) {
            if (order[start].second == start)
                continue;
            Range held = std::move(ranges[start]);
            std::size_t at = start;
            while (order[at].second != start) {
                std::size_t const from = order[at].second;
                ranges[at] = std::move(ranges[from]);
                order[at].second = std::uint32_t(at);
                at = from;
            }
            ranges[at] = std::move(held);
            order[at].second = std::uint32_t(at);
        }
        std::vector<std::pair<std::uint64_t, std::uint32_t>>().swap(order);
        // The same cell twice keeps its first, as the selection would, and
        // the main-cell mark if the other had it.
        std::size_t kept = 0;
        for (std::size_t i = 1; i < ranges.size(); ++i) {
            if (ranges[i].row == ranges[kept].row && ranges[i].col == ranges[kept].col) {
                ranges[kept].has_main_cell = ranges[kept].has_main_cell || ranges[i].has_main_cell;
                continue;
            }
            if (++kept != i)
                ranges[kept] = std::move(ranges[i]);
        }
        ranges.erase(ranges.begin() + std::ptrdiff_t(kept + 1), ranges.end());
    }
    return ranges;
}

// What selecting the matches of a search on a large table takes whatever
// their number: measured at 1.5 to 2 MiB.
constexpr std::int64_t kSelectMatchesFixedBytes = std::int64_t(2) << 20;

} // namespace

bool TableView::selectFindResults(std::vector<FindResult> results)
{
    if (!table_model || results.empty())
        return false;
    // Millions of matches are millions of ranges: counting what the list
    // holds, making a cell of each match, letting the list go and working
    // out the selection of those cells run beside the window, and the
    // selection then takes them as they are. A smaller list goes the same
    // way at once.
    QString const action = QStringLiteral("select these cells");
    QString const label = QStringLiteral("Selecting the matches...");
    std::int64_t const matches = std::int64_t(results.size());
    // The results hold their texts until the places are taken: the new list
    // and the work of setting it come on top of them, weighed with them
    // against the room there was before the list was made. So does what
    // the search left in the heap beside them, which the new list, one block,
    // cannot take.
    std::int64_t held = 0;
    if (!runUnlessOutOfMemory(action, [&] {
            table_model->runReadingStep(
                label, [&] { held = resultsBytes(results); }, matches);
        }))
        return false;
    held +=
        TableData::findAllLeftBytes(matches, std::int64_t(table_model->rowCountRaw()) + table_model->columnCountRaw());
    // Beside the lists, a fixed part (at most what they hold, so that a few
    // matches still fit a small room): the search's job and its wait, and
    // the work on a thread beside the window, take their first heap pages.
    held += std::min(kSelectMatchesFixedBytes, held);
    MemoryGuard::Claim claim;
    claim.update(held, held);
    if (!claim.fits(held + TableModel::selectionBytes(matches), held)) {
        showNotEnoughMemory(action);
        return false;
    }
    claim.update(held, held);
    return runUnlessOutOfMemory(action, [&] {
        // Put in order, sized and its lookup built as the setter does it,
        // and the rectangles of the status bar's sum made, so that the
        // window's thread only moves it in.
        Range const main_cell = table_model->mainCell;
        TableModel::PreparedSelection prepared;
        table_model->runReadingStep(
            label,
            [&] {
                RangeVector ranges = cellsOfMatches(*table_model, results);
                std::vector<FindResult>().swap(results);
                prepared = table_model->prepareSelection(std::move(ranges), main_cell);
                table_model->prepareSelectionStats(prepared);
            },
            matches);
        table_model->installSelection(std::move(prepared), true);
    });
}

bool TableView::selectUnlessOutOfMemory(std::int64_t bytes, std::function<void()> const& select)
{
    const QString action = QStringLiteral("select these cells");
    if (!MemoryGuard::fits(bytes, MemoryGuard::availableBytes())) {
        showNotEnoughMemory(action);
        return false;
    }
    return runUnlessOutOfMemory(action, select);
}

bool TableView::invertSelection(bool by_rows)
{
    if (!table_model)
        return false;
    TableModel& model = *table_model;
    return selectUnlessOutOfMemory(model.invertSelectionBytes(by_rows), [&] {
        if (by_rows)
            model.invertSelectionByRowsHeaderExcluded();
        else
            model.invertSelectionByColumnsHeaderExcluded();
    });
}

void TableView::replaceAll(FindReplaceQuery query)
{
    if (!table_model)
        return;
    const RangeVector selection = RangeStores::placesOf(table_model->selection);
    // Many cells go row by row, every shown data cell of the table or of
    // the selection walked once.
    RangeVector searched = selection;
    if (!query.in_selected_cells) {
        Range all(RangeType::TABLE, RangeIndexType::MODEL);
        all.row = 0;
        all.col = 0;
        searched = RangeVector {all};
    }
    CellRewrite rewrite;
    rewrite.make = [replace = table_model->tableData.replacerOf(query)](std::int64_t, QString const& text) {
        return replace(text);
    };
    bool const many = query.in_selected_cells
        ? table_model->numSelectedCells() >= many_cells_threshold
        : std::int64_t(table_model->rowCountModel()) * table_model->columnCountModel() >= many_cells_threshold;
    if (many && rewriteManyCells(searched, rewrite, StoredTextCells::Reach::Data)) {
        scrollToMainCell(true, false);
        return;
    }
    // The step reads the old texts of the replaced cells only, into their
    // second stores: it holds each changed cell's old and new text once.
    if (!runUnlessOutOfMemory(QStringLiteral("replace these texts"), [&] {
            RangeVector cells = table_model->replaceAll(std::move(query));
            auto* command = new SetModelDataCommand(table_model, std::move(cells), true, true);
            command->setSelectionCells(selection);
            pushUndoCommand(command);
        }))
        return;
    scrollToMainCell(true, false);
}

namespace {

// The progress display of a search on the model's worker: a progress dialog
// that shows itself once the search has run for a second. Input is held
// meanwhile (see UserInputHold), but Escape, wherever it is pressed, and the
// dialog's Cancel button stop the search (ProgressCancelFilter, made after
// the hold). The dialog blocks no window, so that Escape reaches the filter
// whichever window has the focus.
class WorkerSearchProgress : public QObject {
public:
    WorkerSearchProgress(TableView& view, TableModel& model, QString const& label, void (TableModel::*cancel)())
    {
        m_dialog = new ProgressDialog(label, QStringLiteral("Cancel"), 0, 100, &view);
        m_dialog->setWindowModality(Qt::NonModal);
        m_dialog->setMinimumDuration(kShowAfterMs);
        // Starts the wait before the dialog shows itself.
        m_dialog->setValue(0);
        QObject::connect(m_dialog, &QProgressDialog::canceled, &model, cancel);
        QPointer<ProgressDialog> dialog = m_dialog;
        m_progress = QObject::connect(&model, &TableModel::updateProgressSignal, m_dialog, [dialog](float done) {
            if (dialog)
                dialog->setValue(std::clamp(int(done * 100.0f), 0, 99));
        });
        m_cancelFilter.emplace([&model, cancel] { (model.*cancel)(); }, m_dialog);
    }

    ~WorkerSearchProgress() override
    {
        m_cancelFilter.reset();
        QObject::disconnect(m_progress);
        if (m_dialog) {
            m_dialog->hide();
            m_dialog->deleteLater();
        }
    }

private:
    static constexpr int kShowAfterMs = 1000;
    UserInputHold m_hold;
    QPointer<ProgressDialog> m_dialog;
    std::optional<ProgressCancelFilter> m_cancelFilter;
    QMetaObject::Connection m_progress;
};

} // namespace

void TableView::onFindJobStarted()
{
    if (table_model)
        find_job_progress = std::make_unique<WorkerSearchProgress>(*this, *table_model, QStringLiteral("Finding..."),
                                                                   &TableModel::cancelFind);
}

void TableView::onFindJobEnded()
{
    find_job_progress.reset();
}

void TableView::onRepeatedLinesJobStarted()
{
    if (table_model)
        repeats_job_progress = std::make_unique<WorkerSearchProgress>(
            *this, *table_model, QStringLiteral("Finding repeated lines..."), &TableModel::cancelRepeatedLines);
}

void TableView::onRepeatedLinesJobEnded()
{
    repeats_job_progress.reset();
}

void TableView::onFindReplaceEdited(FindReplaceQuery query)
{
    find_replace_query = std::move(query);
    updateFindReplaceMatches();
}

void TableView::onFindReplaceClosed()
{
    if (table_model)
        table_model->onFindReplaceClosed();
    find_replace_query = FindReplaceQuery();
    updateFindReplaceMatches();
}

void TableView::findInAllFiles(FindReplaceQuery)
{
}

void TableView::replaceInAllFiles(FindReplaceQuery)
{
}

namespace {

// The model lines a viewport axis shows, plus one beyond: from the line at
// 0 to the one after the line at the far edge. When no line stands at the
// far edge, the lines end inside the viewport and every line to the last
// one is shown.
bool visibleLines(int first, int at_edge, int count, int& from, int& to)
{
    if (first < 0 || count <= 0)
        return false;
    from = first;
    to = at_edge < 0 ? count - 1 : std::min(at_edge + 1, count - 1);
    return from <= to;
}

} // namespace

void TableView::updateFindReplaceMatches()
{
    if (!table_model)
        return;
    const Context context = getContext();
    if ((context & Context::FIND_REPLACE) == Context::NONE || (context & Context::CELL_EDITING) != Context::NONE)
        return;
    FindReplaceQuery const& query = find_replace_query;
    if (!query.highlight_matches && !query.preview_replace) {
        clearHighlightedRange();
        return;
    }

    int first_row = 0;
    int last_row = -1;
    int first_col = 0;
    int last_col = -1;
    RangeVector matches;
    if (visibleLines(rowAt(0), rowAt(viewport()->height()), table_model->rowCountModel(), first_row, last_row)
        && visibleLines(columnAt(0), columnAt(viewport()->width()), table_model->columnCountModel(), first_col,
                        last_col)) {
        std::vector<int> positions;
        for (int row = first_row; row <= last_row; ++row) {
            for (int col = first_col; col <= last_col; ++col) {
                positions.clear();
                if (!table_model->determineMatch(query, row, col, positions))
                    continue;
                Range cell(row, col, RangeIndexType::MODEL);
                cell.value = table_model->tableData.getValueModel(row, col);
                if (query.preview_replace) {
                    Range replaced = table_model->replace(query, cell, positions, true);
                    if (isMatch(replaced))
                        cell = std::move(replaced);
                }
                matches.push_back(std::move(cell));
            }
        }
    }
    setHighlightedRange(std::move(matches));
    table_model->setFindReplaceQuery(query);
}
