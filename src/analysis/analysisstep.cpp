#include "analysisstep.h"

#include "tabledata.h"
#include "tablemodel.h"
#include "waitprogress.h"

bool AnalysisStep::run(TableModel& model, QString const& label,
                       std::function<void(std::atomic<bool> const& stop)> const& step, std::int64_t cells)
{
    std::atomic<bool> stop {false};
    if (model.rowCountRaw() < TableData::kOffThreadRows && cells < kCellsBeside) {
        step(stop);
        return true;
    }
    // Nothing the user does reaches the table meanwhile, but a reload begun
    // by other means would leave figures of a table that is gone.
    quint64 const generation = model.tableData.loadGeneration();
    model.runStoppableReadingStep(label, stop, [&] { step(stop); });
    return !stop.load() && model.tableData.loadGeneration() == generation;
}

void AnalysisStep::progress(std::int64_t done, std::int64_t all, float from, float to)
{
    if (all <= 0)
        return;
    WaitProgress::setProportion(from + (to - from) * float(double(done) / double(all)));
}
