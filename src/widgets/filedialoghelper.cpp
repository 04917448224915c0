#include "filedialoghelper.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

namespace {

FileDialogHelper::Answerer& fileDialogAnswerer()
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
    if (Answerer& answerer = fileDialogAnswerer())
        return answerer({Kind::OPEN_FILE_NAMES, parent, caption, dir, filter, selectedFilter, options});
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter, selectedFilter, options);
}

QString FileDialogHelper::getOpenFileName(QWidget* parent, QString const& caption, QString const& dir,
                                          QString const& filter, QString* selectedFilter,
                                          QFileDialog::Options options)
{
    options &= ~QFileDialog::DontUseNativeDialog;
    if (Answerer& answerer = fileDialogAnswerer()) {
        const QStringList answer
            = answerer({Kind::OPEN_FILE_NAME, parent, caption, dir, filter, selectedFilter, options});
        return answer.isEmpty() ? QString() : answer.first();
    }
    return QFileDialog::getOpenFileName(parent, caption, dir, filter, selectedFilter, options);
}

QString FileDialogHelper::getExistingDirectory(QWidget* parent, QString const& caption, QString const& dir,
                                               QFileDialog::Options options)
{
    options &= ~QFileDialog::DontUseNativeDialog;
    if (Answerer& answerer = fileDialogAnswerer()) {
        const QStringList answer
            = answerer({Kind::EXISTING_DIRECTORY, parent, caption, dir, QString(), nullptr, options});
        return answer.isEmpty() ? QString() : answer.first();
    }
    return QFileDialog::getExistingDirectory(parent, caption, dir, options);
}

// ---- Saving ----

QString FileDialogHelper::getSaveFileName(QWidget* parent, QString const& caption, QString const& dir,
                                          QString const& filter, QString* selectedFilter,
                                          QFileDialog::Options options)
{
    options &= ~QFileDialog::DontUseNativeDialog;
    // The filter the caller asked for stays readable when the caller passed
    // no place for the dialog to report the chosen one.
    QString chosen_filter = selectedFilter ? *selectedFilter : QString();
    QString path;
    if (Answerer& answerer = fileDialogAnswerer()) {
        const QStringList answer
            = answerer({Kind::SAVE_FILE_NAME, parent, caption, dir, filter, &chosen_filter, options});
        path = answer.isEmpty() ? QString() : answer.first();
    } else {
        path = QFileDialog::getSaveFileName(parent, caption, dir, filter, &chosen_filter, options);
    }
    if (selectedFilter)
        *selectedFilter = chosen_filter;
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    const QString suffix = defaultSuffixOfFilter(chosen_filter);
    if (suffix.isEmpty())
        return path;
    // "name." has an empty suffix; a second dot would make "name..csv".
    if (path.endsWith(u'.'))
        return path + suffix;
    return path + u'.' + suffix;
}

QString FileDialogHelper::defaultSuffixOfFilter(QString const& filter_entry)
{
    // The patterns stand in the last parentheses: "CSV File (*.csv *.txt)".
    static const QRegularExpression patterns_expression(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    const QRegularExpressionMatch match = patterns_expression.match(filter_entry);
    const QString patterns = match.hasMatch() ? match.captured(1) : filter_entry;
    const QString first = patterns.section(u' ', 0, 0, QString::SectionSkipEmpty);
    const qsizetype dot = first.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    const QString suffix = first.mid(dot + 1);
    if (suffix.isEmpty() || suffix.contains(u'*') || suffix.contains(u'?') || suffix.contains(u'['))
        return {};
    return suffix;
}

void FileDialogHelper::setAnswerer(Answerer answerer) { fileDialogAnswerer() = std::move(answerer); }

bool FileDialogHelper::hasAnswerer() { return static_cast<bool>(fileDialogAnswerer()); }

namespace Utilities {

QString textEditorFilepathDialog(bool* accepted)
{
    QString selected_filter;
    const QString path = FileDialogHelper::getOpenFileName(
        nullptr, QStringLiteral("Select a text editor."), QStringLiteral("/bin/"),
        QStringLiteral("Any files(*)"), &selected_filter);
    if (accepted)
        *accepted = !path.isEmpty();
    return path;
}

} // namespace Utilities
