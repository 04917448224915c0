#include <QtCore/QtGlobal>
#include <QtGui/QGuiApplication>

#include "application.h"
#include "instancemessage.h"
#include "localzone.h"

// Starts Gridlark. A start while Gridlark already runs for this user hands
// its working folder and command line to the running instance and ends.
int main(int argc, char* argv[])
{
    LocalZone::readSystemZoneOnce();
    qputenv("QT_AUTO_SCREEN_SCALE_FACTOR", "1");
    // Kept for the platforms where it still counts; Qt 6 always scales.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling, true);
    QT_WARNING_POP
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);

    Application app(argc, argv, true, SingleInstanceApplication::Mode::User, 1000);
    // A command line that does not reach the running instance is reported on
    // standard error and gives a non-zero exit code.
    if (app.isSecondary())
        return InstanceMessage::sendCommandLine(app, 100);
    return app.exec();
}
