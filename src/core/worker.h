#pragma once

#include <memory>
#include <vector>

#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QPointer>

// Divides a progress bar into stages and a stage into equal parts. Percent
// values throughout. Embedded in every Worker; the table model also uses it on
// its own. Used by one thread at a time.
struct ProgressBoundaries {
    // Moves to the next stage; past the last stage the range becomes 0 to 100.
    void incrementIndex();
    // Makes the current range part `part` of `parts` equal parts of the stage.
    void setCurrentMinMax(int part, int parts);

    std::vector<int> boundaries; // upper edge of each stage but the last, ascending
    int index = -1;              // current stage; -1 before the first
    int stage_min = 0;
    int stage_max = 100;
    int current_min = 0; // the part of the stage now being worked on
    int current_max = 100;
};

// Base of the objects that run long jobs, usually on a QThread of their own.
// It reads the operation's shared cancel flag, throttles progress reports to
// one per 100 ms, and maps the job's local progress into its slice of the
// whole operation's bar; it can also fold other workers' progress into it.
// The owner creates it, keeps it for many operations and decides when the
// flag is set. isCanceled() and setCancelPointers() may be called from any
// thread; everything else belongs to the worker's thread, or to the thread
// that sets the job up before it starts.
class Worker : public QObject {
    Q_OBJECT

public:
    Worker(std::shared_ptr<bool> cancel_flag, std::shared_ptr<QMutex> cancel_mutex, QObject* parent = nullptr);

    // Hands the worker another flag and mutex. Safe while a job runs.
    void setCancelPointers(std::shared_ptr<bool> cancel_flag, std::shared_ptr<QMutex> cancel_mutex);
    // False when the worker has no flag or no mutex.
    bool isCanceled() const;
    // The flag and mutex in use, for a job that hands them on to what it
    // makes; either may be null.
    std::shared_ptr<bool> getCancelFlag() const;
    std::shared_ptr<QMutex> getCancelMutex() const;

    // Starts the report throttle; a job calls it before its loop.
    void initiateProgressUpdate();
    // Whether more than 100 ms have passed since the last report (or since
    // initiateProgressUpdate). True when the throttle was never started.
    bool readyForUpdate() const;

    // With listen set, other's updateProgressSignal(float) feeds this worker's
    // updateProgress(float) through a queued connection, so that other's whole
    // 0..1 becomes this worker's current slice. Without it, every entry of
    // other is dropped and the connection cut.
    void listenToProgressUpdates(bool listen, QObject* other);
    void stopListeningToAll();

    ProgressBoundaries progress_boundaries;

signals:
    // The part of the whole operation that is done, 0.0 to 1.0.
    void updateProgressSignal(float proportion);

public slots:
    // Reports the job's local progress (0.0 to 1.0 of the current slice).
    // Returns false, and reports nothing, once the operation is canceled: the
    // job should then stop.
    bool updateProgress(float fraction);

protected:
    QElapsedTimer progress_timer;
    // Guarded pointers: a listened-to worker may be deleted before we stop
    // listening to it.
    QList<QPointer<QObject>> progress_sources;

private:
    // Guards the two pointers below (not the flag itself, which cancel_mutex
    // guards), so that they can be replaced while a job reads them.
    // Lock order: pointers_mutex before *cancel_mutex.
    mutable QMutex pointers_mutex;
    std::shared_ptr<bool> cancel_flag;
    std::shared_ptr<QMutex> cancel_mutex;
};
