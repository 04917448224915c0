#pragma once

#include <algorithm>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>

#include "tablemodel.h"
#include "tableview.h"

namespace Bench {

// Loads the file into the view as the program loads it: on a load thread of
// its own when it is large, with the pane's part in a threaded load done
// here (waking the loader after each progress report, ending the load in
// the view). True once the load has ended with rows.
inline bool loadIntoView(TableView& view, QString const& path)
{
    bool const threaded = TableView::loadsOnOwnThread(QFileInfo(path).size());
    QObject::connect(&view, &TableView::startProgressUpdateSignal, &view, &TableView::onStartProgressUpdate);
    QObject::connect(&view, &TableView::loadProgressUpdateSignal, &view, &TableView::onLoadProgressUpdate);
    QEventLoop loop;
    bool finished = !threaded;
    QObject::connect(&view, &TableView::loadFinishedSignal, &loop, [&] {
        view.onLoadFinished();
        finished = true;
        loop.quit();
    });
    view.loadCSV(path, threaded);
    if (!finished) {
        QTimer::singleShot(600'000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return finished && view.getModel()->rowCountRaw() > 0;
}

// The longest time between two turns of the GUI thread's event loop while it
// runs, start and stop counting as turns.
class HoldWatch {
public:
    HoldWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { turn(); });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_timer.start();
    }
    double stop()
    {
        turn();
        m_timer.stop();
        return double(m_longest) / 1e9;
    }

private:
    void turn()
    {
        qint64 const now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

} // namespace Bench
