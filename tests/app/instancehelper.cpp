// The primary instance prints "primary", then each received message as one
// line of hex. A secondary instance sends its command line the way the
// program does and exits with that result.
#include <QtCore/QTextStream>

#include <cstdio>

#include "instancemessage.h"
#include "singleinstanceapplication.h"

int main(int argc, char** argv)
{
    SingleInstanceApplication app(argc, argv, true, SingleInstanceApplication::Mode::User, 1000);
    if (app.isSecondary())
        return InstanceMessage::sendCommandLine(app);

    QObject::connect(&app, &SingleInstanceApplication::receivedMessage, [](quint32, QByteArray const& message) {
        std::printf("%s\n", message.toHex().constData());
        std::fflush(stdout);
    });
    std::printf("primary\n");
    std::fflush(stdout);
    return app.exec();
}
