#include "importwindow.h"

#include <QtCore/QFileInfo>

FileType ImportWindow::getFileType(QString const& path)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("json"), Qt::CaseInsensitive) == 0)
        return FileType::JSON;
    if (suffix.compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0)
        return FileType::XML;
    return FileType::NONE;
}
