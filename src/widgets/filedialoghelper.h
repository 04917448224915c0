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
    static QString getOpenFileName(QWidget* parent, QString const& caption, QString const& dir,
                                   QString const& filter, QString* selectedFilter,
                                   QFileDialog::Options options = QFileDialog::Options());

    // The chosen existing folder, or an empty text when the user cancels.
    static QString getExistingDirectory(QWidget* parent, QString const& caption, QString const& dir,
                                        QFileDialog::Options options = QFileDialog::ShowDirsOnly);

    // ---- Saving ----
    // The path to save to, or an empty text when the user cancels. A chosen
    // name without a suffix gets the suffix of the selected filter's first
    // pattern ("*.csv" gives ".csv"; "*.*" and "*." give none), also when the
    // answer comes from the answerer.
    static QString getSaveFileName(QWidget* parent, QString const& caption, QString const& dir,
                                   QString const& filter, QString* selectedFilter,
                                   QFileDialog::Options options = QFileDialog::Options());
    // The suffix that a name chosen under the filter entry gets: the first
    // pattern's, without the dot; empty for a wildcard or no suffix.
    static QString defaultSuffixOfFilter(QString const& filter_entry);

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
