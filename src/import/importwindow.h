#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include "extensiondata.h"
#include "filetype.h"
#include "nontablefile.h"
#include "settings.h"

class ConversionWorker;
class QAction;
class FileImportWidget;
class ProgressDialog;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QMutex;
class QRubberBand;
class QTabWidget;
class QThread;
class Theme;
class ToggleButton;
class UrlDownload;

// The close button of an import tab: a class of its own, so that a style
// sheet can address it by name.
class CloseTabButton : public QPushButton {
    Q_OBJECT

public:
    using QPushButton::QPushButton;
};

// The window that turns JSON and XML documents into delimited table files.
// It gathers sources (local files chosen or dropped, a URL download, the
// clipboard), shows each in a tab with its type, save path and preview, and
// on Import converts every JSON or XML source on a worker thread into a file
// at its save path, then hands the paths and the table options to its owner
// by filesImportedSignal and closes. The main window creates it as a child
// top-level window, deleted when it closes. The whole text of each source is
// held once, in the text store under the tab's own content key; a tab holds
// at most the first 512,000 characters as its preview. GUI thread only.
class ImportWindow : public QWidget {
    Q_OBJECT

public:
    // The content keys of clipboard sources begin with this text.
    static QString const kClipboardKey;

    ImportWindow(Settings settings, QString const& startFolder, std::vector<ExtensionData> extensions,
                 QWidget* parent = nullptr);
    ~ImportWindow() override;

    // The table parameters from options (an extension missing from the list,
    // or empty, selects "csv"; the other values of options win over the
    // extension's own) and the states of the three toggles.
    void setDefaultOptions(ExtensionData options, bool saveLocalToOriginating, bool openFilesAfterImporting,
                           bool preserveStructure);
    // The theme of the settings, then a copy of them for new tabs and boxes.
    void propagateSettings(Settings settings);
    void setTheme(Theme theme);

    ExtensionData getExtensionData() const;
    bool getSaveLocalToOriginating() const;
    bool getOpenFilesAfterImporting() const;
    bool getPreserveStructure() const;

    // ---- Sources ----
    // A local file as a new tab; a path that a tab already shows (the same
    // text) selects that tab. A file that cannot be read, or that is no
    // regular file, is passed over.
    void openFile(QString path);
    void openFiles(QList<QString> paths);
    void openLocalFilesQuery();
    void openByClipboardContents();
    void openUrlDialog();
    // Starts the download of a URL text; its document becomes a tab.
    void openUrl(QString const& url);
    // Makes the tab of a source from its preview text (at most 512,000
    // characters; truncated: the whole text is longer). contentKey names the
    // whole text in the text store; without one the preview is the text.
    void createTab(QString const& content, SourceType sourceType, QString const& source, bool truncated,
                   QString const& contentKey = QString());

    // ---- Type detection ----
    // A file on disk: by its suffix, else by the first 200 bytes of a
    // regular file (NONE for a pipe, a device or a missing file).
    static FileType getFileType(QString const& path);
    // A new source: by the suffix of its path or URL, else by its text.
    static FileType getFileType(QString const& content, QString const& source);
    // By content alone: a JSON object or array first, or "<" as the very
    // first character (XML); NONE otherwise.
    static FileType getFileTypeFromString(QString const& text);

    // ---- Inspection and test hooks ----
    QTabWidget* tabWidget() const { return m_tabWidget; }
    FileImportWidget* tabAt(int index) const;
    // The whole text of a tab's source, as the import converts it.
    QString wholeText(FileImportWidget const* tab) const;
    qsizetype storedTextCount() const { return sourceContents.size(); }
    QLabel* dropHint() const { return m_dropHint; }
    QRubberBand* dropHighlight() const { return m_dropHighlight; }
    // The download's size limit, idle time-out and overall deadline.
    void setDownloadLimits(qint64 maxBytes, int idleTimeoutMs, int deadlineMs);
    // Called with the run's progress dialog before each conversion starts
    // (index: the conversion's place in the run); a test may cancel there.
    using ConversionObserver = std::function<void(ProgressDialog& dialog, int index)>;
    static void setConversionObserver(ConversionObserver observer);

signals:
    // Once per import run, after the conversions: the files written and the
    // table options they were written with.
    void filesImportedSignal(QList<QString> paths, ExtensionData options);
    // Cancel, or an import run that converts at least one source, is about
    // to close the window.
    void importWindowClosingSignal();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void onLocalFilesButtonClicked();
    void onClipboardContentsButtonClicked();
    void onUrlButtonClicked();
    void onExtensionComboChanged(QString const& text);
    void onSaveDirChanged();
    void onCustomDirBrowseButtonClicked();
    void onTabCloseButtonClicked();
    void onTabChanged(int index);
    void onCloseCurrentTab();
    void onCancelClicked();
    void onImportClicked();
    void onDownloadFinished(QString text, QString source);
    void onDownloadFailed(QString message);
    void onDownloadOutOfMemory();
    void onDownloadProgress(qint64 received, qint64 total);
    void onCancelDownloadClicked();

private:
    void setup();
    void completeExtensionList();
    QList<QString> getListOfExtensions() const;
    ExtensionData getFileParameters() const;

    // Stores a source's whole text under a new content key and makes its tab.
    void addSource(QString text, SourceType sourceType, QString const& source);
    QString newContentKey(SourceType sourceType, QString const& source);

    QString getInitialSaveFilepath(NonTableFile const& file) const;
    QString getSaveFolderpath(NonTableFile const& file) const;
    void updatePathFieldDisplay();
    void setTabCloseButton(int index);
    void closeFile(int index);

    void importFiles();
    // Lets the user change sources and start runs, or not while a run lasts.
    void setSourcesEnabled(bool enabled);
    // Converts the tabs into their save paths on the worker thread; the
    // paths written, the failures as "source: reason" lines, and the sources
    // whose conversion the system refused memory (nothing written for them).
    QList<QString> convertTabs(QList<FileImportWidget*> const& tabs, ExtensionData const& options,
                               QStringList& failures, QStringList& refused);
    bool askToOverwrite(QStringList const& existing);
    void showListBox(QString const& text, QStringList const& lines);

    // Upper panel.
    QWidget* m_upperPanel = nullptr;
    QPushButton* m_localFilesButton = nullptr;
    QPushButton* m_clipboardButton = nullptr;
    QPushButton* m_urlButton = nullptr;
    QComboBox* m_extensionCombo = nullptr;
    QComboBox* m_delimiterCombo = nullptr;
    QComboBox* m_encodingCombo = nullptr;
    QComboBox* m_lineEndingCombo = nullptr;
    QComboBox* m_parsingCombo = nullptr;
    QLineEdit* m_saveFolderEdit = nullptr;
    QPushButton* m_browseButton = nullptr;
    ToggleButton* m_originatingToggle = nullptr;
    QString saveFolderPath;
    ToggleButton* m_preserveToggle = nullptr;
    ToggleButton* m_openAfterToggle = nullptr;

    QTabWidget* m_tabWidget = nullptr;
    QRubberBand* m_dropHighlight = nullptr;
    QLabel* m_dropHint = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_importButton = nullptr;
    QAction* m_closeTabAction = nullptr;

    UrlDownload* m_download = nullptr;
    // What a running download has received, with its Cancel; hidden while
    // none runs.
    QWidget* m_downloadRow = nullptr;
    QLabel* m_downloadLabel = nullptr;
    QProgressBar* m_downloadProgress = nullptr;
    QPushButton* m_cancelDownloadButton = nullptr;
    // The whole text of each open tab's source by the tab's content key.
    QHash<QString, QString> sourceContents;
    quint64 m_nextContentKey = 0;
    std::vector<ExtensionData> extensionList;
    QString iconColor = QStringLiteral("Black");
    QString startFolder;
    int pressedTabIndex = -1;
    Settings settings;

    // The conversion worker and its thread, made for the first import run.
    QThread* m_conversionThread = nullptr;
    ConversionWorker* m_conversionWorker = nullptr;
    std::shared_ptr<bool> m_cancelFlag;
    std::shared_ptr<QMutex> m_cancelMutex;
    quint64 m_conversionGeneration = 0;
    // An import run is waiting for its conversions.
    bool m_importRunning = false;
};
