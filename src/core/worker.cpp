/*
 * Turns a job's local progress into a proportion of the whole operation and lets the job learn of
 * a cancel at the same call. A job starts the timer, asks readyForUpdate() in its loop and then
 * calls updateProgress(), which checks the cancel flag, maps the fraction into the current range
 * and restarts the timer. Progress from other workers enters through the same slot, so it is
 * mapped and stopped in the same way.
 */
#include "worker.h"

#include <cmath>

#include <QtCore/QMutexLocker>

namespace {

constexpr qint64 progress_interval_ms = 100;

} // namespace

// With boundaries {20, 70} the calls give 0 to 20, 20 to 70, 70 to 100, and from then on 0 to 100.
// With no boundaries the first stage is already 0 to 100.
void ProgressBoundaries::incrementIndex()
{
    ++index;
    int const n = int(boundaries.size());
    if (index < 0 || index > n) {
        stage_min = current_min = 0;
        stage_max = current_max = 100;
        return;
    }
    stage_min = index == 0 ? 0 : boundaries[std::size_t(index - 1)];
    stage_max = index == n ? 100 : boundaries[std::size_t(index)];
    current_min = stage_min;
    current_max = stage_max;
}

// For the stage 20 to 70 and part 1 of 4, the edges are 12.5 rounded to 13, plus 20, and 25 plus
// 20: 33 to 45. Both edges use one formula, so a part ends exactly where the next begins.
void ProgressBoundaries::setCurrentMinMax(int part, int parts)
{
    if (parts <= 0) {
        // No parts to divide into: the whole stage is current.
        current_min = stage_min;
        current_max = stage_max;
        return;
    }
    // In float like the reported proportions; std::round takes halves away
    // from zero, and the sum is then truncated.
    float const width = float(stage_max - stage_min);
    current_min = int(std::round(float(part) * width / float(parts)) + float(stage_min));
    current_max = int(std::round(float(part + 1) * width / float(parts)) + float(stage_min));
}

Worker::Worker(std::shared_ptr<bool> cancel_flag, std::shared_ptr<QMutex> cancel_mutex, QObject* parent)
    : QObject(parent)
{
    setCancelPointers(std::move(cancel_flag), std::move(cancel_mutex));
}

void Worker::setCancelPointers(std::shared_ptr<bool> flag, std::shared_ptr<QMutex> mutex)
{
    // isCanceled() holds pointers_mutex while it uses the old mutex, so the old
    // flag and mutex cannot be released under it.
    QMutexLocker locker(&pointers_mutex);
    cancel_mutex = std::move(mutex);
    cancel_flag = std::move(flag);
}

bool Worker::isCanceled() const
{
    QMutexLocker pointers_locker(&pointers_mutex);
    if (!cancel_flag || !cancel_mutex)
        return false;
    QMutexLocker flag_locker(cancel_mutex.get());
    return *cancel_flag;
}

std::shared_ptr<bool> Worker::getCancelFlag() const
{
    QMutexLocker pointers_locker(&pointers_mutex);
    return cancel_flag;
}

std::shared_ptr<QMutex> Worker::getCancelMutex() const
{
    QMutexLocker pointers_locker(&pointers_mutex);
    return cancel_mutex;
}

void Worker::initiateProgressUpdate()
{
    progress_timer.start();
}

bool Worker::readyForUpdate() const
{
    return !progress_timer.isValid() || progress_timer.elapsed() > progress_interval_ms;
}

// Does not check the throttle itself; the caller asks readyForUpdate() first. In the range 33 to
// 45 a fraction of 0.5 is sent as 0.39.
bool Worker::updateProgress(float fraction)
{
    if (isCanceled())
        return false;
    ProgressBoundaries const& p = progress_boundaries;
    float const proportion = (float(p.current_min) + float(p.current_max - p.current_min) * fraction) / 100.0f;
    emit updateProgressSignal(proportion);
    progress_timer.start();
    return true;
}

void Worker::listenToProgressUpdates(bool listen, QObject* other)
{
    if (!other)
        return;
    if (listen) {
        progress_sources.append(other);
        // Connected by signature because other is a plain QObject. A repeated call adds a list
        // entry but no second connection, which would report everything twice.
        connect(other, SIGNAL(updateProgressSignal(float)), this, SLOT(updateProgress(float)),
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    } else {
        progress_sources.removeAll(other);
        disconnect(other, SIGNAL(updateProgressSignal(float)), this, SLOT(updateProgress(float)));
    }
}

void Worker::stopListeningToAll()
{
    for (QPointer<QObject> const& source : std::as_const(progress_sources)) {
        if (source)
            disconnect(source.data(), SIGNAL(updateProgressSignal(float)), this, SLOT(updateProgress(float)));
    }
    progress_sources.clear();
}
