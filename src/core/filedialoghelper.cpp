#include "filedialoghelper.h"

QString FileDialogHelper::getOpenFileName(QWidget* parent, QString const& caption, QString const& dir,
                                          QString const& filter, QString* selectedFilter,
                                          QFileDialog::Options options)
{
    options &= ~QFileDialog::DontUseNativeDialog;
    return QFileDialog::getOpenFileName(parent, caption, dir, filter, selectedFilter, options);
}
