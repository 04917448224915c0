#pragma once

#include <QtCore/QMetaMethod>
#include <QtCore/QObject>

// The hook through which Qt's signal dumper sees every emission; exported by
// QtCore, declared in its private headers, which are not installed.
struct QSignalSpyCallbackSet {
    using BeginCallback = void (*)(QObject* caller, int signal_or_method_index, void** argv);
    using EndCallback = void (*)(QObject* caller, int signal_or_method_index);
    BeginCallback signal_begin_callback;
    BeginCallback slot_begin_callback;
    EndCallback signal_end_callback;
    EndCallback slot_end_callback;
};
void Q_CORE_EXPORT qt_register_signal_spy_callbacks(QSignalSpyCallbackSet* callback_set);

// Counts the emissions of one signal by every object of one class, also
// while such an object is still being constructed, when no QSignalSpy can be
// attached to it yet. One counter at a time; GUI thread only.
//
// The hook numbers signals its own way, so the counter learns the number of
// its signal from one emission on a sample object (calibrate).
class EmissionCounter {
public:
    explicit EmissionCounter(QMetaObject const* meta_object)
        : meta(meta_object)
    {
        instance() = this;
        static QSignalSpyCallbackSet set = {&EmissionCounter::onSignal, nullptr, nullptr, nullptr};
        qt_register_signal_spy_callbacks(&set);
    }
    ~EmissionCounter()
    {
        qt_register_signal_spy_callbacks(nullptr);
        instance() = nullptr;
    }
    EmissionCounter(EmissionCounter const&) = delete;
    EmissionCounter& operator=(EmissionCounter const&) = delete;

    // Emits the signal once through `emit_once` on an existing object and
    // keeps the number the hook reports for it. False when none came.
    template <typename Emit> bool calibrate(Emit emit_once)
    {
        calibrating = true;
        signal_index = -1;
        emit_once();
        calibrating = false;
        emissions = 0;
        return signal_index >= 0;
    }

    int count() const { return emissions; }
    void reset() { emissions = 0; }

private:
    static EmissionCounter*& instance()
    {
        static EmissionCounter* current = nullptr;
        return current;
    }

    static void onSignal(QObject* caller, int index, void**)
    {
        EmissionCounter* self = instance();
        if (!self || !caller || !caller->metaObject()->inherits(self->meta))
            return;
        if (self->calibrating) {
            if (self->signal_index < 0)
                self->signal_index = index;
            return;
        }
        if (index == self->signal_index)
            ++self->emissions;
    }

    QMetaObject const* meta;
    int signal_index = -1;
    bool calibrating = false;
    int emissions = 0;
};
