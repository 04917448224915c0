#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include <QtCore/QString>

class TableModel;

// Runs the reading part of an analysis (a whole-column count or statistics)
// beside the window when the table is large: the step reads the table's
// storage under its lock on a thread of its own and writes only what the
// caller owns, while the window goes on painting with the user's input held
// and the step shown under label as progress that the user can stop
// (TableModel::runStoppableReadingStep). A smaller table is read at once.
// GUI thread only.
namespace AnalysisStep {

// Runs step, which looks at stop as it reads and gives up once it is set.
// True when the step read to its end over the table it began with; false
// when it was stopped or a load replaced the table meanwhile: the caller
// then drops what it read and keeps what it shows. Whatever the step throws
// (std::bad_alloc) is thrown again here.
// A step that tells how many cells it visits (cells) also runs beside the
// window on a smaller table from kCellsBeside cells on.
bool run(TableModel& model, QString const& label, std::function<void(std::atomic<bool> const& stop)> const& step,
         std::int64_t cells = 0);
inline constexpr std::int64_t kCellsBeside = 100'000;

// Reports how far a step has come: done of all, between the fractions from
// and to of the whole step. Any thread.
void progress(std::int64_t done, std::int64_t all, float from = 0.0f, float to = 1.0f);

// How many rows a reading loop goes between looks at its stop flag and
// reports of its progress.
inline constexpr int kRowsPerLook = 1 << 15;

} // namespace AnalysisStep
