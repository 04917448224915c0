#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>

#include <QtCore/QStringList>
#include <QtTest/QTest>

#include "memoryguard.h"
#include "msgbox.h"
#include "peakresident.h"
#include "tableopsfixture.h"

// The messages shown while it lives, each answered with Ok.
struct ToldMessages {
    QStringList texts;
    ToldMessages()
    {
        MsgBox::setAnswerer([this](MsgBox& box) {
            texts << box.text();
            return box.button(QMessageBox::Ok);
        });
    }
    ~ToldMessages() { MsgBox::setAnswerer({}); }
    ToldMessages(ToldMessages const&) = delete;
    ToldMessages& operator=(ToldMessages const&) = delete;
};

namespace WeighedStep {

// What a step weighed against what it took: its peak growth over the table
// prepared for it, and the largest figure it weighed (negative: none).
struct Measured {
    std::int64_t peak = 0;
    std::int64_t weighed = -1;
};

// How a measured peak is read: it must be over `least` bytes (a smaller one
// would not tell the step from the heap's noise), and the step takes up to
// `unweighed` bytes beside what it weighs (its command, helper threads). With
// room for `over` times its peak the step goes through. The peak is the
// least of `runs` measures, where the heap gives each run's memory back
// before the next (one heap for all threads): what else the process does
// meanwhile (a thread's stack, the system's load) only ever adds to a
// reading.
struct Bounds {
    std::int64_t least = 0;
    std::int64_t unweighed = 0;
    double over = 2;
    int runs = 1;
};

using Prepare = std::function<bool(TableOpsFixture&)>;
using Step = std::function<void(TableView&)>;

// Runs step over tables made by prepare and measures what it takes: one
// undo step, its peak growth over `least`. Reports a failure at the
// caller's file and line and answers false.
inline bool measure(Prepare const& prepare, Step const& step, Bounds bounds, Measured& measured, char const* file,
                    int line)
{
    measured.peak = -1;
    for (int run = 0; run < std::max(bounds.runs, 1); ++run) {
        TableOpsFixture fx;
        if (!QTest::qVerify(prepare(fx), "prepare(fx)", "the table could not be made", file, line))
            return false;
        MemoryGuard::keepWeighingsForTesting(true);
        std::int64_t peak = 0;
        {
            PeakResident watch;
            step(fx.view());
            peak = watch.grownBytes();
        }
        measured.weighed = std::max(measured.weighed, MemoryGuard::weighingsForTesting().largest);
        MemoryGuard::keepWeighingsForTesting(false);
        if (!QTest::qCompare(fx.stack().count(), 1, "undo steps after the measured step", "expected", file, line))
            return false;
        if (measured.peak < 0 || peak < measured.peak)
            measured.peak = peak;
    }
    return QTest::qVerify(measured.peak > bounds.least, "peak > least",
                          qPrintable(QStringLiteral("peak %1 KiB, weighed %2 KiB, at least %3 KiB expected")
                                         .arg(measured.peak / 1024)
                                         .arg(measured.weighed / 1024)
                                         .arg(bounds.least / 1024)),
                          file, line);
}

// The figure a step weighs covers what it takes and not much more: measured,
// then run again over fresh tables; with room for a little less than
// its peak (less what it does not weigh, with the guard's margin) it is
// refused with one memory message and changes nothing, with room for twice
// its peak (or `over` times it) it goes through as one undo step with
// nothing said.
inline bool nearThePeak(Prepare const& prepare, Step const& step, Bounds bounds, char const* file, int line)
{
    Measured measured;
    if (!measure(prepare, step, bounds, measured, file, line))
        return false;
    std::int64_t const peak = measured.peak;
    ToldMessages told;
    for (std::int64_t const room : {MemoryGuard::withMargin(peak - bounds.unweighed) - 1,
                                    MemoryGuard::withMargin(std::int64_t(bounds.over * double(peak)))}) {
        bool const fits = room > MemoryGuard::withMargin(peak);
        told.texts.clear();
        TableOpsFixture fx;
        if (!QTest::qVerify(prepare(fx), "prepare(fx)", "the table could not be made", file, line))
            return false;
        QStringList const before = fx.cells();
        MemoryGuard::setAvailableBytesForTesting(room);
        step(fx.view());
        MemoryGuard::setAvailableBytesForTesting(-1);
        QString const seen =
            QStringLiteral("room for %1 peak %2 KiB (weighed %3 KiB): %4 steps, messages: %5")
                .arg(fits ? QStringLiteral("%1 times the").arg(bounds.over) : QStringLiteral("less than the"))
                .arg(peak / 1024)
                .arg(measured.weighed / 1024)
                .arg(fx.stack().count())
                .arg(told.texts.join(QStringLiteral(" | ")));
        if (!QTest::qVerify(fx.stack().count() == (fits ? 1 : 0), "steps == (fits ? 1 : 0)", qPrintable(seen), file,
                            line))
            return false;
        if (!QTest::qVerify(told.texts.size() == (fits ? 0 : 1), "messages == (fits ? 0 : 1)", qPrintable(seen), file,
                            line))
            return false;
        if (fits)
            continue;
        QString const& text = told.texts.front();
        if (!QTest::qVerify(text.startsWith(QStringLiteral("Not enough memory to "))
                                && text.contains(QStringLiteral("Nothing was changed.")),
                            "a memory message", qPrintable(seen), file, line))
            return false;
        if (!QTest::qCompare(fx.cells(), before, "cells after the refusal", "cells before", file, line))
            return false;
    }
    return true;
}

// With almost no room the step is refused with the memory message before it
// builds anything of size: the program grows by less than a mebibyte, no
// undo step is made and the table is as it was. The step runs twice: what
// the first refusal builds once for all (the message's texts and fonts)
// counts on neither. Reports a failure at the caller's file and line and
// answers false.
inline bool refusedBeforeBuilding(TableOpsFixture& fx, Step const& step, char const* file, int line)
{
    QStringList const before = fx.snapshot();
    ToldMessages told;
    MemoryGuard::setAvailableBytesForTesting(0);
    step(fx.view());
    told.texts.clear();
    std::int64_t growth = 0;
    {
        PeakResident peak;
        MemoryGuard::setAvailableBytesForTesting(std::int64_t(1) << 16);
        step(fx.view());
        MemoryGuard::setAvailableBytesForTesting(-1);
        growth = peak.grownBytes();
    }
    if (!QTest::qCompare(fx.stack().count(), 0, "undo steps after the refusals", "0", file, line))
        return false;
    if (!QTest::qCompare(fx.snapshot(), before, "the table after", "the table before", file, line))
        return false;
    QString const told_text = told.texts.join(QStringLiteral(" | "));
    if (!QTest::qVerify(told.texts.size() == 1 && told_text.startsWith(QStringLiteral("Not enough memory to ")),
                        "one memory message", qPrintable(told_text), file, line))
        return false;
    return QTest::qVerify(growth < (std::int64_t(1) << 20), "growth < 1 MiB",
                          qPrintable(QStringLiteral("grew by %1 KiB").arg(growth / 1024)), file, line);
}

} // namespace WeighedStep

// Checks WeighedStep::nearThePeak at the test's own line and ends the test
// function when it failed (the check has reported why).
#define CHECK_WEIGHED_NEAR_THE_PEAK(prepare, step, bounds)                                                             \
    do {                                                                                                               \
        if (!WeighedStep::nearThePeak((prepare), (step), (bounds), __FILE__, __LINE__))                                \
            return;                                                                                                    \
    } while (false)

// Checks WeighedStep::refusedBeforeBuilding at the test's own line and ends
// the test function when it failed.
#define CHECK_REFUSED_BEFORE_BUILDING(fx, step)                                                                        \
    do {                                                                                                               \
        if (!WeighedStep::refusedBeforeBuilding((fx), (step), __FILE__, __LINE__))                                     \
            return;                                                                                                    \
    } while (false)
