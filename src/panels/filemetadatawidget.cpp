#include "filemetadatawidget.h"

FileMetadataWidget::FileMetadataWidget(QWidget* parent)
    : QWidget(parent)
{
}

void FileMetadataWidget::populateWithData() {}

void FileMetadataWidget::setContext(Context context)
{
    setSavedFileOpen((context & Context::FILE_BACKED) != Context::NONE);
    setEnabled((context & Context::TABLE) != Context::NONE);
}

void FileMetadataWidget::setSavedFileOpen(bool open)
{
    Q_UNUSED(open);
}

void FileMetadataWidget::propagateSettings(Settings new_settings)
{
    settings = new_settings;
}

void FileMetadataWidget::adjustSize()
{
    QWidget::adjustSize();
}
