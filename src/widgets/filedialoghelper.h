#pragma once

#include <functional>

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QFileDialog>

class QWidget;

// The one way the program asks the user for files. Wraps QFileDialog's static
// functions, never switching the desktop's own dialog off whatever options the
// caller passes. GUI thread only.
//
// Tests answer the dialogs without showing them: while an answerer is set,
// each function hands it the request and returns its answer (an empty list
// stands for a cancelled dialog).
class FileDialogHelper {
public:
    enum class Kind {
        OPEN_FILE_NAMES,
        OPEN_FILE_NAME,
        SAVE_FILE_NAME,
        EXISTING_DIRECTORY,
    };

    // What a dialog would have been opened with. The answerer may write the
    // chosen filter through selected_filter when it is not null.
    struct Request {
        Kind kind = Kind::OPEN_FILE_NAMES;
        QWidget* parent = nullptr;
        QString caption;
        QString dir;
        QString filter;
        QString* selected_filter = nullptr;
        QFileDialog::Options options;
    };
    using Answerer = std::function<QStringList(Request const& request)>;

    // The chosen existing files, or an empty list when the user cancels.
    static QStringList getOpenFileNames(QWidget* parent, QString const& caption, QString const& dir,
                                        QString const& filter, QString* selectedFilter,
                                        QFileDialog::Options options = QFileDialog::Options());
    // The chosen existing file, or an empty text when the user cancels.
    static QString getOpenFileName(QWidget* parent, QString const& caption, QString const& dir, QString const& filter,
                                   QString* selectedFilter, QFileDialog::Options options = QFileDialog::Options());

    // The chosen existing folder, or an empty text when the user cancels.
    static QString getExistingDirectory(QWidget* parent, QString const& caption, QString const& dir,
                                        QFileDialog::Options options = QFileDialog::ShowDirsOnly);

    // ---- Saving ----
    // The path to save to, or an empty text when the user cancels, corrected
    // by correctSaveSuffix with the filter the user chose (also when the
    // answer comes from the answerer, and also when the caller passes no
    // place for the chosen filter: the dialog still reports one).
    static QString getSaveFileName(QWidget* parent, QString const& caption, QString const& dir, QString const& filter,
                                   QString* selectedFilter, QFileDialog::Options options = QFileDialog::Options());
    // The suffixes a filter entry names, in order, without "*.": every
    // "*.xyz" pattern except "*.*" ("CSV files (*.csv *.tsv)" gives csv, tsv).
    static QStringList suffixesOfFilter(QString const& filter_entry);
    // The first of suffixesOfFilter, or an empty text.
    static QString defaultSuffixOfFilter(QString const& filter_entry);
    // A name chosen for saving under the chosen filter: a name without a
    // suffix gets the filter's first suffix ("report" and "report." become
    // "report.csv"); a suffix the user typed is kept, whatever the filter,
    // and so is every name when the filter names no suffix or there is no
    // chosen filter at all. Only the file name counts: "/a.b/report" has no
    // suffix.
    static QString correctSaveSuffix(QString const& answer, QString const* chosenFilter);

    // The answerer that stands in for the user; an empty function restores
    // the real dialogs.
    static void setAnswerer(Answerer answerer);
    static bool hasAnswerer();
};

namespace Utilities {

// Asks for a text editor program. Returns its path, empty when the user
// cancels; *accepted tells which. The path is meant to be started directly
// with a file as its argument, never through a shell.
QString textEditorFilepathDialog(bool* accepted);

} // namespace Utilities
