// Loads a delimited file into a table model and moves 100,000 rows with the
// row move commands on an undo stack, timing the building of each command,
// its first redo and its undo:
//   - a block of 100,000 consecutive rows moved down by 500,000 rows
//     (MoveRowsRelativeCommand): build_s, move_s, undo_s;
//   - 100,000 scattered rows (every tenth) gathered above row 1
//     (MoveRowsAbsoluteCommand): gather_build_s, gather_s, gather_undo_s.
// Prints
//   load_s=… build_s=… move_s=… undo_s=… gather_build_s=… gather_s=…
//   gather_undo_s=… rows=… peak_rss_mb=…
// and exits with 1 when an undo did not restore the first cells of the moved
// rows.
// usage: move_rows FILE

#include <cstdio>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QUndoStack>

#include "benchmodel.h"
#include "benchutil.h"
#include "movelinescommands.h"
#include "tablemodel.h"

namespace {

double seconds(QElapsedTimer& timer)
{
    double const s = double(timer.nsecsElapsed()) / 1e9;
    timer.restart();
    return s;
}

RangeVector rowCells(std::vector<int> const& rows)
{
    RangeVector cells;
    cells.reserve(rows.size());
    for (int row : rows)
        cells.emplace_back(row, 0, RangeIndexType::MODEL);
    cells.front().has_main_cell = true;
    return cells;
}

bool firstCellsAre(TableModel const& model, std::vector<int> const& rows, std::vector<QString> const& texts)
{
    for (std::size_t i = 0; i < rows.size(); i += 997) {
        if (model.tableData.getValueRaw(rows[i], 0).toString() != texts[i])
            return false;
    }
    return true;
}

std::vector<QString> firstCells(TableModel const& model, std::vector<int> const& rows)
{
    std::vector<QString> out(rows.size());
    for (std::size_t i = 0; i < rows.size(); i += 997)
        out[i] = model.tableData.getValueRaw(rows[i], 0).toString();
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TableModel model(true);
    QElapsedTimer timer;
    timer.start();
    if (!Bench::loadArgumentFile(model, argc, argv))
        return 2;
    double const load_s = seconds(timer);
    if (model.rowCountRaw() < 700000) {
        std::fprintf(stderr, "%s: needs at least 700,000 rows\n", argv[1]);
        return 1;
    }

    std::vector<int> block;
    for (int row = 100000; row < 200000; ++row)
        block.push_back(row);
    std::vector<int> scattered;
    for (int row = 5; row < model.rowCountRaw() && scattered.size() < 100000; row += 10)
        scattered.push_back(row);
    const std::vector<QString> block_texts = firstCells(model, block);
    const std::vector<QString> scattered_texts = firstCells(model, scattered);

    QUndoStack stack;
    RangeVector cells = rowCells(block);
    model.setSelection(cells, true);
    timer.restart();
    auto* relative = new MoveRowsRelativeCommand(&model, model.selection, 500000, true);
    double const build_s = seconds(timer);
    stack.push(relative);
    double const move_s = seconds(timer);
    stack.undo();
    double const undo_s = seconds(timer);
    bool const block_back = firstCellsAre(model, block, block_texts);

    cells = rowCells(scattered);
    model.setSelection(cells, true);
    timer.restart();
    auto* absolute = new MoveRowsAbsoluteCommand(&model, model.selection, 1, true);
    double const gather_build_s = seconds(timer);
    stack.push(absolute);
    double const gather_s = seconds(timer);
    stack.undo();
    double const gather_undo_s = seconds(timer);
    bool const scattered_back = firstCellsAre(model, scattered, scattered_texts);

    std::printf("load_s=%.2f build_s=%.3f move_s=%.3f undo_s=%.3f gather_build_s=%.3f gather_s=%.3f "
                "gather_undo_s=%.3f rows=%d peak_rss_mb=%.0f\n",
                load_s, build_s, move_s, undo_s, gather_build_s, gather_s, gather_undo_s, model.rowCountRaw(),
                Bench::peakRssMb());
    if (!block_back || !scattered_back) {
        std::fprintf(stderr, "undo did not restore the moved rows\n");
        return 1;
    }
    return 0;
}
