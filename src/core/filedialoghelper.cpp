/*
 * Routes each request for files either to an installed answerer or to QFileDialog. The answerer
 * receives the whole request as one value, with the kind telling it which function was called, and
 * it stays in force until it is replaced.
 */
#include "filedialoghelper.h"

namespace {

// A function-local static is built on first use, so an answerer can be installed at any point of
// start-up.
FileDialogHelper::Answerer& answererSlot()
{
    static FileDialogHelper::Answerer answerer;
    return answerer;
}

} // namespace

QStringList FileDialogHelper::getOpenFileNames(QWidget* parent, QString const& caption, QString const& dir,
                                               QString const& filter, QString* selectedFilter,
                                               QFileDialog::Options options)
{
    options &= ~QFileDialog::DontUseNativeDialog;
    if (Answerer& answerer = answererSlot())
        return answerer({Kind::OPEN_FILE_NAMES, parent, caption, dir, filter, selectedFilter, options});
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter, selectedFilter, options);
}

QString FileDialogHelper::getOpenFileName(QWidget* parent, QString const& caption, QString const& dir,
                                          QString const& filter, QString* selectedFilter,
                                          QFileDialog::Options options)
{
    options &= ~QFileDialog::DontUseNativeDialog;
    if (Answerer& answerer = answererSlot()) {
        const QStringList answer
            = answerer({Kind::OPEN_FILE_NAME, parent, caption, dir, filter, selectedFilter, options});
        // A cancelled request may come back as an empty list, on which first() must not be called.
        return answer.isEmpty() ? QString() : answer.first();
    }
    return QFileDialog::getOpenFileName(parent, caption, dir, filter, selectedFilter, options);
}

void FileDialogHelper::setAnswerer(Answerer answerer) { answererSlot() = std::move(answerer); }

bool FileDialogHelper::hasAnswerer() { return static_cast<bool>(answererSlot()); }
