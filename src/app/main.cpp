#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>

#include "appdata.h"
#include "mainwindow.h"

// Starts Gridlark: one main window, themed, with the files named on the
// command line open in it.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Gridlark"));
    QDir().mkpath(Utilities::getAppDataLocation());

    // The window deletes itself when it closes.
    auto* window = new MainWindow;
    app.setStyleSheet(window->settings.getTheme().getStyleSheet());

    // Names that are not files (folders, missing paths, options) are left out.
    QList<QString> filepaths;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QFileInfo info(arguments[i]);
        if (info.isFile())
            filepaths.append(info.absoluteFilePath());
    }
    if (!filepaths.isEmpty())
        window->openFiles(filepaths);
    window->show();
    return app.exec();
}
