#pragma once

#include <algorithm>
#include <cstdint>

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include "nontablefile.h"
#include "settings.h"

class CodeEditor;
class QLabel;
class QLineEdit;

// The page of one source tab of the import window: the source's type and
// origin, the folder and editable file name that its table will be saved
// under, and a read-only, highlighted preview of its text. The window owns
// the page (through its tab widget) and rewrites the folder label and the
// file name when its save folder or extension changes. GUI thread only.
class FileImportWidget : public QWidget {
    Q_OBJECT

public:
    // The longest preview, in characters; a longer text is cut and marked.
    static constexpr qsizetype kPreviewLength = 512000;
    // About what a page for a text of `chars` characters takes: its preview,
    // laid out and highlighted in the editor, at about 24 bytes a character
    // as measured on JSON documents (a window's first page, which sets up
    // the editor, takes the most). A longer text is cut to the preview
    // length twice over, two bytes a character: the page's own copy of the
    // cut text, and the preview text, that copy and its suffix.
    static std::int64_t previewBytes(std::int64_t chars)
    {
        std::int64_t const cuts = chars > kPreviewLength ? 2 * 2 * (kPreviewLength + 16) : 0;
        return 24 * std::clamp<std::int64_t>(chars, 0, kPreviewLength) + cuts;
    }

    // file.contents is the preview text; truncated says that the source's
    // whole text is longer than it.
    FileImportWidget(NonTableFile const& file, QString const& savePath, Settings settings, bool truncated,
                     QWidget* parent = nullptr);
    // An empty page: no type, no source, no text.
    explicit FileImportWidget(QWidget* parent = nullptr);

    void propagateSettings(Settings settings);

    // The folder label joined with the file name; an absolute file name is
    // the save path on its own.
    QString getSaveFilepath() const;
    // JSON and XML pages only: the file name takes the focus with its base
    // name (up to the first ".") selected.
    void focusAndSelectFileEdit();

    NonTableFile const& getFile() const { return file; }
    bool isTruncated() const { return truncated; }
    bool isImportable() const;
    QLineEdit* fileNameEdit() const { return m_fileNameEdit; }
    QLabel* folderLabel() const { return m_folderLabel; }
    CodeEditor* preview() const { return m_preview; }

    // The key of the source's whole text in the window's text store; empty
    // when the page's own text is the whole text.
    QString contentKey() const { return m_contentKey; }
    void setContentKey(QString const& key) { m_contentKey = key; }

    // The text the preview shows for a source text: a text marked truncated
    // gets the suffix as it is; an unmarked one longer than the preview
    // length is cut to it and gets the suffix.
    static QString previewText(QString const& contents, bool truncated);

private:
    void setup();

    QString savePath;
    Settings settings;
    QLineEdit* m_fileNameEdit = nullptr;
    QLabel* m_folderLabel = nullptr;
    CodeEditor* m_preview = nullptr;
    NonTableFile file;
    bool truncated = false;
    QString m_contentKey;
};
