#include "commandlinerequest.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {

int optionValue(QString const& text)
{
    bool ok = false;
    int const value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

CommandLineRequest CommandLineRequest::fromArguments(QStringList const& arguments, QString const& working_directory)
{
    CommandLineRequest request;
    if (arguments.size() < 2)
        return request;
    request.applies = true;

    QDir const base(working_directory);
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString const& item = arguments[i];
        int* option = nullptr;
        if (item == u"-w")
            option = &request.width;
        else if (item == u"-h")
            option = &request.height;
        else if (item == u"-x")
            option = &request.x;
        else if (item == u"-y")
            option = &request.y;
        if (option) {
            if (i + 1 == arguments.size())
                break;
            *option = optionValue(arguments[++i]);
            continue;
        }

        // An empty argument names nothing (QDir would take it for the
        // current folder). Relative paths mean the sender's folder, never
        // ours: after start-up our current folder is the home folder.
        if (item.isEmpty())
            continue;
        QFileInfo const info(QDir::cleanPath(base.absoluteFilePath(item)));
        // A folder opens in the side bar; anything else goes to the window
        // as a file, which tells the user when it names nothing readable (a
        // missing file, a pipe, a device).
        if (info.isDir())
            request.folders.append(info.filePath());
        else
            request.files.append(info.filePath());
    }
    return request;
}

std::optional<QSize> CommandLineRequest::newSize(QSize current) const
{
    if (width < 1 && height < 1)
        return std::nullopt;
    return QSize(width >= 1 ? width : current.width(), height >= 1 ? height : current.height());
}

std::optional<QPoint> CommandLineRequest::newPosition(QPoint current) const
{
    if (x < 0 && y < 0)
        return std::nullopt;
    return QPoint(x >= 0 ? x : current.x(), y >= 0 ? y : current.y());
}
