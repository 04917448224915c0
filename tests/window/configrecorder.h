#pragma once

#include <vector>

#include <QtCore/QObject>

#include "configdata.h"
#include "mainwindow.h"

// Keeps every configuration a window hands to the application, in order.
struct ConfigRecorder {
    explicit ConfigRecorder(MainWindow& window)
        : connection(QObject::connect(&window, &MainWindow::updateConfigFileSignal, &window,
                                      [this](ConfigData const& data) { written.push_back(data); }))
    {
    }
    // The window writes once more when it is destroyed, after the recorder.
    ~ConfigRecorder() { QObject::disconnect(connection); }
    ConfigRecorder(ConfigRecorder const&) = delete;
    ConfigRecorder& operator=(ConfigRecorder const&) = delete;

    QMetaObject::Connection connection;
    std::vector<ConfigData> written;
};
