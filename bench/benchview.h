#pragma once

#include <algorithm>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>

#include "holdwatch.h"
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

} // namespace Bench
