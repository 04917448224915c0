/*
 * Sends each request for a file or folder either to the installed answerer or to the matching
 * static function of QFileDialog. Both ways get the same options, and a list from the answerer is
 * cut down to one path where the caller expects one. A path for saving then passes through
 * correctSaveSuffix, whichever way it came. The answerer is shared by the whole program and stays
 * in force until setAnswerer replaces it.
 */
#include "filedialoghelper.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

namespace {

// Made on first use and returned by reference, because setAnswerer assigns through it. An empty
// function tests as false, which is how the callers pick the real dialog.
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
    // Cleared before the branch, so the answerer sees the options the real dialog would get.
    options &= ~QFileDialog::DontUseNativeDialog;
    if (Answerer& answerer = fileDialogAnswerer())
        return answerer({Kind::OPEN_FILE_NAMES, parent, caption, dir, filter, selectedFilter, options});
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter, selectedFilter, options);
}

QString FileDialogHelper::getOpenFileName(QWidget* parent, QString const& caption, QString const& dir,
                                          QString const& filter, QString* selectedFilter, QFileDialog::Options options)
{
    options &= ~QFileDialog::DontUseNativeDialog;
    if (Answerer& answerer = fileDialogAnswerer()) {
        const QStringList answer =
            answerer({Kind::OPEN_FILE_NAME, parent, caption, dir, filter, selectedFilter, options});
        // first() needs a non-empty list, so a cancel is sorted out before it; entries after the
        // first are ignored.
        return answer.isEmpty() ? QString() : answer.first();
    }
    return QFileDialog::getOpenFileName(parent, caption, dir, filter, selectedFilter, options);
}

QString FileDialogHelper::getExistingDirectory(QWidget* parent, QString const& caption, QString const& dir,
                                               QFileDialog::Options options)
{
    options &= ~QFileDialog::DontUseNativeDialog;
    if (Answerer& answerer = fileDialogAnswerer()) {
        // A folder request has no filter, so selected_filter is null here and an answerer must
        // check it before writing.
        const QStringList answer =
            answerer({Kind::EXISTING_DIRECTORY, parent, caption, dir, QString(), nullptr, options});
        return answer.isEmpty() ? QString() : answer.first();
    }
    return QFileDialog::getExistingDirectory(parent, caption, dir, options);
}

// ---- Saving ----

QString FileDialogHelper::getSaveFileName(QWidget* parent, QString const& caption, QString const& dir,
                                          QString const& filter, QString* selectedFilter, QFileDialog::Options options)
{
    options &= ~QFileDialog::DontUseNativeDialog;
    // The filter the caller asked for stays readable when the caller passed
    // no place for the dialog to report the chosen one.
    QString chosen_filter = selectedFilter ? *selectedFilter : QString();
    QString path;
    if (Answerer& answerer = fileDialogAnswerer()) {
        const QStringList answer =
            answerer({Kind::SAVE_FILE_NAME, parent, caption, dir, filter, &chosen_filter, options});
        path = answer.isEmpty() ? QString() : answer.first();
    } else {
        path = QFileDialog::getSaveFileName(parent, caption, dir, filter, &chosen_filter, options);
    }
    if (selectedFilter)
        *selectedFilter = chosen_filter;
    // After a cancel the path is empty and comes back empty.
    return correctSaveSuffix(path, &chosen_filter);
}

QStringList FileDialogHelper::suffixesOfFilter(QString const& filter_entry)
{
    // An asterisk, a dot, then everything up to a blank, ")" or ";".
    static const QRegularExpression pattern_expression(QStringLiteral("\\*\\.([^\\s\\);]+)"));
    QStringList suffixes;
    // The capture leaves out "*." but keeps inner dots: "Archives (*.tar.gz *.zip)" gives "tar.gz"
    // and "zip". "Any files(*)" has no dot after the asterisk and gives nothing.
    for (QRegularExpressionMatchIterator it = pattern_expression.globalMatch(filter_entry); it.hasNext();) {
        const QString suffix = it.next().captured(1);
        if (suffix != QStringLiteral("*"))
            suffixes.append(suffix);
    }
    return suffixes;
}

QString FileDialogHelper::defaultSuffixOfFilter(QString const& filter_entry)
{
    const QStringList suffixes = suffixesOfFilter(filter_entry);
    return suffixes.isEmpty() ? QString() : suffixes.first();
}

QString FileDialogHelper::correctSaveSuffix(QString const& answer, QString const* chosenFilter)
{
    // Without the test for an empty answer, a cancelled dialog would come out as ".csv", a path
    // the caller would take for a choice.
    if (answer.isEmpty() || !chosenFilter)
        return answer;
    const QStringList suffixes = suffixesOfFilter(*chosenFilter);
    if (suffixes.isEmpty())
        return answer;
    // A suffix the user typed stays, even one the filter does not name: a
    // typed name is never changed behind the user's back.
    if (!QFileInfo(answer).suffix().isEmpty())
        return answer;
    // "name." has an empty suffix; a second dot would make "name..csv".
    if (answer.endsWith(u'.'))
        return answer + suffixes.first();
    // The suffix is what follows the last dot of the file name, so "report.v2" has already
    // returned unchanged, while "/a.b/report" gets here and becomes "/a.b/report.csv".
    return answer + u'.' + suffixes.first();
}

void FileDialogHelper::setAnswerer(Answerer answerer)
{
    fileDialogAnswerer() = std::move(answerer);
}

bool FileDialogHelper::hasAnswerer()
{
    // The conversion of std::function to bool is explicit, so a return needs the cast.
    return static_cast<bool>(fileDialogAnswerer());
}

namespace Utilities {

QString textEditorFilepathDialog(bool* accepted)
{
    QString selected_filter;
    const QString path =
        FileDialogHelper::getOpenFileName(nullptr, QStringLiteral("Select a text editor."), QStringLiteral("/bin/"),
                                          QStringLiteral("Any files(*)"), &selected_filter);
    // accepted may be null; the empty path alone then tells of a cancel.
    if (accepted)
        *accepted = !path.isEmpty();
    return path;
}

} // namespace Utilities
