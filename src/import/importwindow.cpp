/*
 * Builds the import window and collects texts from local files, the clipboard and downloads, one
 * tab for each text. The three ways in meet in addSource, which keeps the whole text in
 * sourceContents under a fresh key and gives the tab a preview only. The tab carries that key,
 * which leads back to the whole text and lets closeFile drop both together. The extension, folder
 * and toggle fields feed the proposed save paths, and changes to them are written into the open
 * tabs. setup has to create the widgets before it connects signals, because the slots use several
 * of them at once.
 */
#include "importwindow.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <utility>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QMimeData>
#include <QtCore/QStandardPaths>
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QRubberBand>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include "clipboardoffer.h"
#include "colors.h"
#include "conversionworker.h"
#include "encodings.h"
#include "filedialoghelper.h"
#include "fileformats.h"
#include "fileimportwidget.h"
#include "jsoncontainer.h"
#include "jsonitem.h"
#include "memoryguard.h"
#include "memorymessage.h"
#include "msgbox.h"
#include "offthreadstep.h"
#include "openurldialog.h"
#include "scaledfont.h"
#include "sourcetext.h"
#include "theme.h"
#include "togglebutton.h"
#include "togglebuttonbase.h"
#include "urldownload.h"

// Clipboard texts have no path or URL, so their content keys start with this text. newContentKey
// adds a number, which keeps two clipboard tabs apart.
QString const ImportWindow::kClipboardKey = QStringLiteral("__clipboard__");

namespace {

// From this size on a file is read beside the window: a read and decode of
// a few megabytes take milliseconds.
constexpr qint64 kOffThreadFileBytes = qint64(8) << 20;

} // namespace

namespace {

// The extensions every window knows; each entry's delimiter is also its save
// delimiter.
std::vector<ExtensionData> const& standardParamsList()
{
    // Built on the first call and shared from then on. completeExtensionList copies entries out of
    // it, and their order here is the order in which missing ones are appended.
    static std::vector<ExtensionData> const list = {
        ExtensionData(QStringLiteral("csv"), QStringLiteral(","), QStringLiteral(",")),
        ExtensionData(QStringLiteral("tsv"), QStringLiteral("\t"), QStringLiteral("\t")),
        ExtensionData(QStringLiteral("tab"), QStringLiteral("\t"), QStringLiteral("\t")),
        ExtensionData(QStringLiteral("dsv"), QStringLiteral(";"), QStringLiteral(";")),
        ExtensionData(QStringLiteral("psv"), QStringLiteral("|"), QStringLiteral("|")),
    };
    return list;
}

// Detection by name: the suffix of the last path element, in any letter case.
FileType fileTypeFromName(QString const& name)
{
    // A clipboard source has an empty name, so its type is left to the content check.
    if (name.isEmpty())
        return FileType::NONE;
    // The suffix is what follows the last dot: DATA.JSON gives json, while list.json?x=1 gives
    // json?x=1, matches neither type and is left to the content check.
    QString const suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("json"))
        return FileType::JSON;
    if (suffix == QLatin1String("xml"))
        return FileType::XML;
    return FileType::NONE;
}

// A tool tip that shows its text as written, whatever it holds.
QString plainToolTip(QString const& text)
{
    // No text must mean no tip, as with clipboard tabs; the paragraph markup alone would already
    // count as a tip.
    if (text.isEmpty())
        return {};
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(MsgBox::escaped(text));
}

// The first characters of text whose UTF-8 form fits in maxBytes, never
// splitting a surrogate pair.
QString cutToUtf8Bytes(QString const& text, qsizetype maxBytes)
{
    // i counts UTF-16 units and bytes counts their UTF-8 size. For "aé€" with a limit of 5 the
    // sizes are 1, 2 and 3: after "aé" the sum is 3, the euro sign would make it 6, and the result
    // is "aé".
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        char16_t const c = text.at(i).unicode();
        qsizetype units = 1;
        qsizetype size = 0;
        // A full pair takes two units and 4 bytes and is stepped over as one. A surrogate without
        // its partner falls through to the last branch and counts as 3.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            units = 2;
            size = 4;
        } else if (c < 0x80) {
            size = 1;
        } else if (c < 0x800) {
            size = 2;
        } else {
            size = 3;
        }
        // Tested before the character is counted, so the result can't exceed the limit; it is
        // empty when even the first character is too large.
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        i += units;
    }
    return text.left(i);
}

// Limit for a whole file name with its dot and extension, counted in UTF-8 bytes and not in
// characters. getInitialSaveFilepath cuts names made from URLs to fit it.
constexpr qsizetype kMaxFileNameBytes = 255;

} // namespace

// ---- Construction -----------------------------------------------------------------

ImportWindow::ImportWindow(Settings settings, QString const& startFolder, std::vector<ExtensionData> extensions,
                           QWidget* parent)
    : QWidget(parent)
    , extensionList(std::move(extensions))
    , startFolder(startFolder)
    , settings(std::move(settings))
{
    // The parameter hides the member of the same name, hence this->. The check comes before setup,
    // which shows the folder and takes it as the first custom save folder.
    if (this->startFolder.isEmpty() || !QFileInfo(this->startFolder).isDir())
        this->startFolder = QDir::homePath();
    // -1 means that no middle-button press on a tab is waiting for its release; eventFilter relies
    // on this.
    pressedTabIndex = -1;
    setup();
}

// Stops a running conversion before the window's members go away. The order matters: raise the
// cancel flag, ask the thread to quit, wait for it, and only then delete the worker.
ImportWindow::~ImportWindow()
{
    if (m_conversionThread) {
        if (m_cancelMutex) {
            // The flag is shared with the conversion thread, so it is written under its mutex. The
            // lock ends with this block, before the wait below; holding it there could block a
            // worker that wants the mutex, and wait() would not return.
            QMutexLocker locker(m_cancelMutex.get());
            *m_cancelFlag = true;
        }
        // quit() takes effect when control returns to the thread's event loop, so work already
        // running has to come back first. wait() holds the destructor until then.
        m_conversionThread->quit();
        m_conversionThread->wait();
        // The thread has ended here, so nothing can still be running inside the worker.
        delete m_conversionWorker;
    }
}

// Entries given by the caller win; a standard entry is appended only if its extension is absent. A
// list holding just csv with ";" keeps that entry and gains tsv, tab, dsv and psv. Must run before
// the extension combo is filled. It also guarantees that csv exists, which setDefaultOptions falls
// back on.
void ImportWindow::completeExtensionList()
{
    for (ExtensionData const& standard : standardParamsList()) {
        // The comparison is case-sensitive: an entry "CSV" doesn't count as csv, and both end up
        // in the list.
        bool const known = std::any_of(extensionList.begin(), extensionList.end(), [&](ExtensionData const& entry) {
            return entry.extension == standard.extension;
        });
        if (!known)
            extensionList.push_back(standard);
    }
    // Placeholder for a delimiter that follows from the extension. It is resolved here for reading
    // and saving separately, so that code working with the list afterwards, such as
    // onExtensionComboChanged, gets a real delimiter.
    QString const autoText = QStringLiteral("(auto)");
    for (ExtensionData& entry : extensionList) {
        if (entry.delimiter == autoText)
            entry.delimiter = Utilities::getDefaultDelimiterFromExtension(entry.extension);
        if (entry.save_delimiter == autoText)
            entry.save_delimiter = Utilities::getDefaultDelimiterFromExtension(entry.extension);
    }
}

QList<QString> ImportWindow::getListOfExtensions() const
{
    QList<QString> list;
    for (ExtensionData const& entry : extensionList)
        list.append(entry.extension);
    return list;
}

// Creates widgets, sets their first values, then connects them. Values set before the connections
// don't run the slots, which would otherwise reach m_tabWidget and other widgets before they
// exist.
void ImportWindow::setup()
{
    // arg() fills the lowest-numbered marker present, so a lone %2 takes the argument.
    setWindowTitle(QStringLiteral("Import - %2").arg(QStringLiteral("Gridlark")));
    // Keeps this a window of its own even when it is given a parent.
    setWindowFlags(Qt::Window);
    setAcceptDrops(true);
    // Closing destroys the object, so it must be created with new, and pointers to it must not be
    // used after it has closed.
    setAttribute(Qt::WA_DeleteOnClose);

    // QFont accepts only sizes above zero, so another result leaves the default size in place. The
    // tab font below is treated the same way.
    int const smallPoints = Utilities::scaledPointSize(9);
    QFont smallFont = font();
    if (smallPoints > 0)
        smallFont.setPointSize(smallPoints);

    auto makeGroup = [](QString const& title) {
        auto* group = new QGroupBox(title);
        group->setFlat(true);
        group->setAlignment(Qt::AlignHCenter);
        return group;
    };
    auto makeButton = [](QString const& text, int width, int height) {
        auto* button = new QPushButton(text);
        button->setFlat(true);
        button->setFixedSize(width, height);
        return button;
    };

    // Import From.
    m_localFilesButton = makeButton(QStringLiteral("Local Files"), 90, 25);
    m_clipboardButton = makeButton(QStringLiteral("Clipboard"), 90, 25);
    m_urlButton = makeButton(QStringLiteral("URL"), 90, 25);
    QGroupBox* importFromGroup = makeGroup(QStringLiteral("Import From"));
    auto* importFromLayout = new QVBoxLayout(importFromGroup);
    importFromLayout->setContentsMargins(6, 16, 6, 6);
    importFromLayout->addWidget(m_localFilesButton);
    importFromLayout->addWidget(m_clipboardButton);
    importFromLayout->addWidget(m_urlButton);

    // Table Parameters.
    completeExtensionList();
    auto makeCombo = [](QString const& name, QList<QString> const& items, bool editable) {
        auto* combo = new QComboBox;
        combo->setObjectName(name);
        combo->setEditable(editable);
        combo->addItems(items);
        combo->setFixedSize(190, 22);
        return combo;
    };
    // The extension and the delimiter may be typed freely, while the other three combos offer
    // fixed choices. Typed extensions that match no list entry are ignored by
    // onExtensionComboChanged.
    m_extensionCombo = makeCombo(QStringLiteral("extensionCombo"), getListOfExtensions(), true);
    m_delimiterCombo = makeCombo(QStringLiteral("delimiterCombo"), Utilities::getDelimiterOptions(false), true);
    m_lineEndingCombo = makeCombo(QStringLiteral("lineEndingCombo"), Utilities::getLineEndingOptions(false), false);
    m_lineEndingCombo->setCurrentIndex(1);
    m_encodingCombo = makeCombo(QStringLiteral("encodingCombo"), Utilities::getEncodingOptions(), false);
    m_parsingCombo = makeCombo(QStringLiteral("parsingCombo"), Utilities::getParsingStandardOptions(), false);
    QGroupBox* parametersGroup = makeGroup(QStringLiteral("Table Parameters"));
    auto* parametersLayout = new QGridLayout(parametersGroup);
    parametersLayout->setSpacing(4);
    parametersLayout->setContentsMargins(6, 16, 6, 6);
    QList<QPair<QString, QComboBox*>> const rows = {
        {QStringLiteral("Extension:"), m_extensionCombo},      {QStringLiteral("Delimiter:"), m_delimiterCombo},
        {QStringLiteral("Line Ending:"), m_lineEndingCombo},   {QStringLiteral("Encoding:"), m_encodingCombo},
        {QStringLiteral("Parsing Standard:"), m_parsingCombo},
    };
    for (int row = 0; row < rows.size(); ++row) {
        auto* label = new QLabel(rows[row].first);
        label->setFont(smallFont);
        parametersLayout->addWidget(label, row, 0, Qt::AlignLeft);
        parametersLayout->addWidget(rows[row].second, row, 1, Qt::AlignHCenter);
    }

    // Save To.
    saveFolderPath = startFolder;
    // The field and saveFolderPath start out equal but can part later: the field may show the
    // current tab's folder, while saveFolderPath keeps the custom one.
    m_saveFolderEdit = new QLineEdit(startFolder);
    m_saveFolderEdit->setObjectName(QStringLiteral("saveFolderEdit"));
    m_browseButton = makeButton(QStringLiteral("Browse"), 55, 20);
    m_browseButton->setObjectName(QStringLiteral("browseButton"));
    m_originatingToggle = new ToggleButton(QStringLiteral("Save Local Files to Originating Directory"));
    m_originatingToggle->setObjectName(QStringLiteral("originatingToggle"));
    m_originatingToggle->setFont(smallFont);
    // Set before the toggle is connected, so onSaveDirChanged doesn't run yet. The call to
    // updatePathFieldDisplay at the end of setup brings the field into line with it.
    m_originatingToggle->toggle_switch->setChecked(true);
    QGroupBox* saveGroup = makeGroup(QStringLiteral("Save To"));
    saveGroup->setFixedWidth(325);
    auto* saveLayout = new QVBoxLayout(saveGroup);
    saveLayout->setContentsMargins(6, 16, 6, 6);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_saveFolderEdit);
    folderRow->addWidget(m_browseButton);
    saveLayout->addLayout(folderRow);
    saveLayout->addWidget(m_originatingToggle);

    // Import Options.
    m_openAfterToggle = new ToggleButton(QStringLiteral("Open Files After Importing"));
    m_openAfterToggle->setObjectName(QStringLiteral("openAfterToggle"));
    m_preserveToggle = new ToggleButton(QStringLiteral("Preserve Original File Structure"));
    m_preserveToggle->setObjectName(QStringLiteral("preserveToggle"));
    for (ToggleButton* toggle : {m_openAfterToggle, m_preserveToggle}) {
        toggle->setFont(smallFont);
        toggle->toggle_switch->setChecked(true);
    }
    QGroupBox* optionsGroup = makeGroup(QStringLiteral("Import Options"));
    optionsGroup->setFixedWidth(325);
    auto* optionsLayout = new QVBoxLayout(optionsGroup);
    optionsLayout->setContentsMargins(6, 6, 6, 6);
    optionsLayout->addWidget(m_openAfterToggle);
    optionsLayout->addWidget(m_preserveToggle);

    m_upperPanel = new QWidget;
    auto* upperLayout = new QGridLayout(m_upperPanel);
    // The two left groups span both rows, and the save and option groups share the third column
    // one above the other. The empty fourth column takes the spare width, which keeps the groups
    // at the left.
    upperLayout->addWidget(importFromGroup, 0, 0, 2, 1, Qt::AlignLeft);
    upperLayout->addWidget(parametersGroup, 0, 1, 2, 1, Qt::AlignLeft);
    upperLayout->addWidget(saveGroup, 0, 2);
    upperLayout->addWidget(optionsGroup, 1, 2);
    upperLayout->setColumnStretch(3, 1);

    // Tabs.
    m_tabWidget = new QTabWidget;
    QTabBar* bar = m_tabWidget->tabBar();
    m_tabWidget->setDocumentMode(true);
    bar->setDrawBase(false);
    // Tabs can be dragged to other places, so a close button can't remember an index.
    // onTabCloseButtonClicked searches for the button instead.
    bar->setMovable(true);
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setExpanding(false);
    bar->setElideMode(Qt::ElideRight);
    // The bar's built-in buttons stay off; setTabCloseButton puts a themed one on each tab.
    bar->setTabsClosable(false);
    int const tabPoints = Utilities::scaledPointSize(8);
    QFont tabFont(QStringLiteral("Lucida Sans Unicode"));
    if (tabPoints > 0)
        tabFont.setPointSize(tabPoints);
    bar->setFont(tabFont);
    // Lets eventFilter see middle clicks that reach the tab widget. Their positions are in the tab
    // widget's coordinates, not the bar's.
    m_tabWidget->installEventFilter(this);

    // Buttons.
    m_cancelButton = makeButton(QStringLiteral("Cancel"), 80, 25);
    m_importButton = makeButton(QStringLiteral("Import"), 80, 25);
    m_downloadLabel = new QLabel;
    m_downloadLabel->setObjectName(QStringLiteral("downloadLabel"));
    m_downloadProgress = new QProgressBar;
    m_downloadProgress->setObjectName(QStringLiteral("downloadProgress"));
    m_downloadProgress->setTextVisible(false);
    m_downloadProgress->setFixedSize(160, 12);
    m_cancelDownloadButton = makeButton(QStringLiteral("Cancel Download"), 120, 25);
    m_cancelDownloadButton->setObjectName(QStringLiteral("cancelDownloadButton"));
    m_downloadRow = new QWidget;
    m_downloadRow->setObjectName(QStringLiteral("downloadRow"));
    auto* downloadLayout = new QHBoxLayout(m_downloadRow);
    downloadLayout->setContentsMargins(0, 0, 0, 0);
    downloadLayout->addWidget(m_downloadLabel);
    downloadLayout->addWidget(m_downloadProgress);
    downloadLayout->addWidget(m_cancelDownloadButton);
    // Hidden until onDownloadProgress has something to show.
    m_downloadRow->hide();
    auto* bottomRow = new QHBoxLayout;
    bottomRow->setContentsMargins(6, 6, 6, 6);
    bottomRow->addWidget(m_downloadRow);
    bottomRow->addStretch();
    bottomRow->addWidget(m_cancelButton);
    bottomRow->addWidget(m_importButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_upperPanel);
    layout->addWidget(m_tabWidget, 1);
    layout->addLayout(bottomRow);

    // The highlight and the hint belong to the window but not to its layout, so resizeEvent has to
    // place them. Being created after the layout has taken in the tab widget, they lie above it.
    m_dropHighlight = new QRubberBand(QRubberBand::Rectangle, this);
    m_dropHighlight->hide();
    m_dropHint = new QLabel(QStringLiteral("Drag and drop\nfiles here."), this);
    m_dropHint->setAlignment(Qt::AlignCenter);
    QFont hintFont = m_dropHint->font();
    hintFont.setPointSize(14);
    m_dropHint->setFont(hintFont);
    m_dropHint->show();

    m_download = new UrlDownload(this);
    connect(m_download, &UrlDownload::downloadFinishedSignal, this, &ImportWindow::onDownloadFinished);
    connect(m_download, &UrlDownload::downloadFailedSignal, this, &ImportWindow::onDownloadFailed);
    connect(m_download, &UrlDownload::downloadOutOfMemorySignal, this, &ImportWindow::onDownloadOutOfMemory);
    connect(m_download, &UrlDownload::downloadProgressSignal, this, &ImportWindow::onDownloadProgress);
    // Hides the row without a slot of the window.
    connect(m_download, &UrlDownload::downloadStoppedSignal, m_downloadRow, &QWidget::hide);
    connect(m_cancelDownloadButton, &QPushButton::clicked, this, &ImportWindow::onCancelDownloadClicked);

    // These connections are matched by name at run time. Renaming a slot without changing its text
    // here still compiles, but the connection then fails with a warning on the console.
    connect(m_localFilesButton, SIGNAL(clicked()), this, SLOT(onLocalFilesButtonClicked()));
    connect(m_clipboardButton, SIGNAL(clicked()), this, SLOT(onClipboardContentsButtonClicked()));
    connect(m_urlButton, SIGNAL(clicked()), this, SLOT(onUrlButtonClicked()));
    connect(m_extensionCombo, SIGNAL(currentTextChanged(QString)), this, SLOT(onExtensionComboChanged(QString)));
    connect(m_browseButton, SIGNAL(clicked()), this, SLOT(onCustomDirBrowseButtonClicked()));
    connect(m_saveFolderEdit, SIGNAL(textChanged(QString)), this, SLOT(onSaveDirChanged()));
    // Both the folder text and the toggle lead to the same slot, since either one can change where
    // files go. The slot takes no argument and drops the toggle's value.
    connect(m_originatingToggle, SIGNAL(toggled(bool)), this, SLOT(onSaveDirChanged()));
    connect(m_tabWidget, SIGNAL(currentChanged(int)), this, SLOT(onTabChanged(int)));
    connect(m_cancelButton, SIGNAL(clicked()), this, SLOT(onCancelClicked()));
    connect(m_importButton, SIGNAL(clicked()), this, SLOT(onImportClicked()));
    m_closeTabAction = new QAction(this);
    m_closeTabAction->setShortcut(QKeySequence(QStringLiteral("ctrl+w")));
    addAction(m_closeTabAction);
    connect(m_closeTabAction, SIGNAL(triggered()), this, SLOT(onCloseCurrentTab()));

    // The toggle was switched on before its connection existed, so the folder field and the Browse
    // button must be disabled here once by hand.
    updatePathFieldDisplay();
}

// ---- Options ---------------------------------------------------------------------------

void ImportWindow::setDefaultOptions(ExtensionData options, bool saveLocalToOriginating, bool openFilesAfterImporting,
                                     bool preserveStructure)
{
    // An empty extension, or one that the list doesn't hold in this exact letter case, becomes
    // csv.
    QString extension = options.extension;
    if (extension.isEmpty() || m_extensionCombo->findText(extension, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        extension = QStringLiteral("csv");
    // Must come before the other fields. A change here runs onExtensionComboChanged, which fills
    // them from the list entry and would overwrite the given options if they were set first.
    m_extensionCombo->setCurrentText(extension);

    // The field shows the save delimiter; options.delimiter isn't shown. getExtensionData later
    // reads both delimiters back from this one field.
    m_delimiterCombo->setCurrentText(Utilities::convertDelimiterFromActualToShortReadable(options.save_delimiter));
    m_lineEndingCombo->setCurrentText(Utilities::convertLineEndingTypeToLongString(options.line_ending));
    m_encodingCombo->setCurrentText(Utilities::convertEncodingTypeToString(options.encoding));
    m_parsingCombo->setCurrentText(Utilities::convertParsingStandardToString(options.parsing_standard));

    m_originatingToggle->toggle_switch->setChecked(saveLocalToOriginating);
    m_openAfterToggle->toggle_switch->setChecked(openFilesAfterImporting);
    m_preserveToggle->toggle_switch->setChecked(preserveStructure);
}

// Redraws the close buttons through setTheme and keeps the settings for later tabs and message
// boxes.
void ImportWindow::propagateSettings(Settings settings)
{
    setTheme(settings.getTheme());
    this->settings = settings;
}

void ImportWindow::setTheme(Theme theme)
{
    // The colour becomes part of the icon's file name, so each open tab needs a new button.
    // setTabCloseButton also uses it for tabs added later.
    iconColor = Utilities::iconColorStr(theme.textColor);
    for (int i = 0; i < m_tabWidget->count(); ++i)
        setTabCloseButton(i);
}

ExtensionData ImportWindow::getExtensionData() const
{
    ExtensionData data;
    data.extension = m_extensionCombo->currentText();
    // The window has one delimiter field, so reading and saving get the same value. It holds a
    // readable form that has to be turned back into the real characters.
    data.delimiter = Utilities::convertDelimiterFromShortReadableToActual(m_delimiterCombo->currentText());
    data.save_delimiter = data.delimiter;
    data.line_ending = Utilities::convertLineEndingStringToType(m_lineEndingCombo->currentText());
    data.encoding = Utilities::convertEncodingStringToType(m_encodingCombo->currentText());
    data.parsing_standard = Utilities::convertParsingStringToStandard(m_parsingCombo->currentText());
    return data;
}

ExtensionData ImportWindow::getFileParameters() const
{
    return getExtensionData();
}

bool ImportWindow::getSaveLocalToOriginating() const
{
    return m_originatingToggle->toggle_switch->isChecked();
}

bool ImportWindow::getOpenFilesAfterImporting() const
{
    return m_openAfterToggle->toggle_switch->isChecked();
}

bool ImportWindow::getPreserveStructure() const
{
    return m_preserveToggle->toggle_switch->isChecked();
}

// ---- Type detection ----------------------------------------------------------------

FileType ImportWindow::getFileTypeFromString(QString const& text)
{
    // JSON is tried first and counts only if its first item is an object or an array. A table that
    // begins with a plain number or a quoted word is therefore not taken for JSON.
    JsonContainer container(text);
    if (container.parse(1) && !container.items.isEmpty()) {
        JsonItem const* first = container.items.first();
        if (first->type == JsonItem::OBJECT || first->type == JsonItem::ARRAY)
            return FileType::JSON;
    }
    // The very first character decides: "<a>" counts as XML, while the same text after a space or
    // a line break gives NONE.
    if (!text.isEmpty() && text.front() == u'<')
        return FileType::XML;
    return FileType::NONE;
}

FileType ImportWindow::getFileType(QString const& content, QString const& source)
{
    // The name outranks the content: a source called data.json is JSON whatever its text holds.
    // The text is examined only when the name tells nothing.
    FileType const byName = fileTypeFromName(source);
    if (byName != FileType::NONE)
        return byName;
    return getFileTypeFromString(content);
}

FileType ImportWindow::getFileType(QString const& path)
{
    FileType const byName = fileTypeFromName(path);
    if (byName != FileType::NONE)
        return byName;
    // A pipe or a device could block the read or never end it.
    if (!QFileInfo(path).isFile())
        return FileType::NONE;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return FileType::NONE;
    // At most 200 bytes are read, so the cost doesn't grow with the file. The type rests on this
    // beginning alone.
    return getFileTypeFromString(SourceText::decode(file.read(200)));
}

// ---- Sources -----------------------------------------------------------------------

FileImportWidget* ImportWindow::tabAt(int index) const
{
    // Gives null for an index outside the tabs, including the -1 that stands for no current tab.
    // closeFile and updatePathFieldDisplay depend on that.
    return qobject_cast<FileImportWidget*>(m_tabWidget->widget(index));
}

QString ImportWindow::wholeText(FileImportWidget const* tab) const
{
    // Falls back to the tab's own contents if the store has no entry for its key. For a tab made
    // from a truncated preview that would be the cut text.
    auto const found = sourceContents.constFind(tab->contentKey());
    if (found != sourceContents.constEnd())
        return found.value();
    return tab->getFile().contents;
}

QString ImportWindow::newContentKey(SourceType sourceType, QString const& source)
{
    // The counter keeps keys distinct when one source is opened twice, such as a URL downloaded
    // again. With the bare source as key the second text would replace the first, and closing
    // either tab would remove it for both.
    QString const base = sourceType == SourceType::CLIPBOARD ? kClipboardKey : source;
    return base + u'#' + QString::number(++m_nextContentKey);
}

void ImportWindow::addSource(QString text, SourceType sourceType, QString const& source)
{
    bool const truncated = text.size() > FileImportWidget::kPreviewLength;
    // A text within the preview length is shared with the store, not copied.
    QString const preview = truncated ? text.left(FileImportWidget::kPreviewLength) : text;
    QString const key = newContentKey(sourceType, source);
    // The move may leave text empty, so the preview and the truncated flag have to be worked out
    // first.
    sourceContents.insert(key, std::move(text));
    createTab(preview, sourceType, source, truncated, key);
}

void ImportWindow::openFiles(QList<QString> paths)
{
    // A file that can't be read, or whose reading is cancelled, is passed over and the next ones
    // are still opened.
    for (QString const& path : paths)
        openFile(path);
}

void ImportWindow::openFile(QString path)
{
    // Only regular files: a pipe or a device could block the read or never
    // end it.
    if (!QFileInfo(path).isFile())
        return;
    QFile file(path);
    // Text mode: the line ends read as LF.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    // A path that already has a tab brings that tab forward and isn't read again, so the tab keeps
    // the text it had. Paths are compared as written; two spellings of the same file get two tabs.
    for (int i = 0; i < m_tabWidget->count(); ++i) {
        if (tabAt(i)->getFile().source == path) {
            m_tabWidget->setCurrentIndex(i);
            return;
        }
    }
    // The bytes are decoded a chunk at a time straight into the text, held
    // once, two bytes a character, and then beside its page: the chunks
    // take less than the file's size beside the text, and none of it is
    // left with the heap for the page to grow beside. Weighed first: in a
    // memory cgroup a read past the room would have the system end the
    // program.
    if (!MemoryGuard::fits(2 * file.size()
                               + std::max<std::int64_t>(file.size(), FileImportWidget::previewBytes(file.size())),
                           MemoryGuard::availableBytes())) {
        // For a file of 10 MB the sum weighed is 20 MB for the text plus the larger of 10 MB and
        // the page's estimate, so at least 30 MB.
        MemoryMessage::show(this, settings.getTheme(), QStringLiteral("read this file"));
        return;
    }
    // A large file is read and decoded beside the window (a document of a
    // million records is hundreds of megabytes), with the wait shown and a
    // Cancel that drops what was read: no tab, nothing kept.
    QString text;
    // Declared before the lambda, which uses text, file and stop by reference. All three must
    // outlive the read, and text may be used here only once the read has ended.
    std::atomic<bool> stop = false;
    auto const read = [&] { text = SourceText::readDecoded(file, file.size(), &stop); };
    // The limit is 8 << 20 = 8388608 bytes. A smaller file is read directly on this thread,
    // without a wait display or a Cancel.
    if (file.size() >= kOffThreadFileBytes)
        OffThreadStep::run(QStringLiteral("Reading the file..."), read, &stop);
    else
        read();
    // Closed before the stop check, so a cancelled read releases the file as well. The check
    // itself keeps a partly read text from becoming a tab.
    file.close();
    if (stop.load())
        return;
    addSource(std::move(text), SourceType::LOCAL_FILE, path);
}

void ImportWindow::openLocalFilesQuery()
{
    // The folder may have disappeared since the window was made, so it is checked again before
    // each dialog.
    if (!QFileInfo(startFolder).isDir())
        startFolder = QDir::homePath();
    QString const filter = QStringLiteral("JSON files (*.json);;XML files (*.xml);;Any files(*)");
    // Must match one entry of the filter list letter for letter to be preselected, so change the
    // two together.
    QString selected = QStringLiteral("Any files(*)");
    QList<QString> const paths = FileDialogHelper::getOpenFileNames(
        this, QStringLiteral("Select one or more files to open."), startFolder, filter, &selected);
    if (!paths.isEmpty())
        openFiles(paths);
}

// The text arrives in one of two ways: as bytes taken from another program, which are decoded
// here, or through Qt's clipboard when the state is Unknown. Each way weighs the memory for its
// own copies before making them, and both end in addSource.
void ImportWindow::openByClipboardContents()
{
    // Another program's text is taken from it once and weighed as it
    // arrives, its bytes beside the text decoded from them: in a memory
    // cgroup a read past the room would have the system end the program.
    // Qt reads the clipboard when nothing could tell (the program's own).
    std::optional<ClipboardOffer::Taken> taken = ClipboardOffer::takeTextOrTell(
        MemoryGuard::availableBytes(), ClipboardOffer::Forms::PlainText,
        [this] { MemoryMessage::show(this, settings.getTheme(), QStringLiteral("read the clipboard")); },
        [this] {
            MsgBox box(this);
            box.setTheme(settings.getTheme());
            box.setTextFormat(Qt::PlainText);
            box.setText(ClipboardOffer::notReadText());
            box.addButton(QMessageBox::Ok);
            box.conditionButtons();
            box.exec();
        });
    if (!taken)
        return;
    QString text;
    // The first three states bring no text, so they end without a tab.
    switch (taken->state) {
    case ClipboardOffer::Taken::State::TooLarge:
    case ClipboardOffer::Taken::State::NoAnswer:
    case ClipboardOffer::Taken::State::Stopped:
        return;
    case ClipboardOffer::Taken::State::Text:
        // The bytes taken are held: the text decoded from them, two bytes a
        // character at most, and its page come beside them.
        if (!MemoryGuard::fits(2 * std::int64_t(taken->text.size())
                                   + FileImportWidget::previewBytes(taken->text.size()),
                               MemoryGuard::availableBytes())) {
            // A million bytes are weighed as two million for the decoded text plus the page's
            // estimate. The bytes themselves are already held and so aren't counted again.
            MemoryMessage::show(this, settings.getTheme(), QStringLiteral("read the clipboard"));
            return;
        }
        // The exchange empties taken->text and passes the bytes on as a temporary, so this
        // function doesn't keep them alive while addSource builds the tab.
        text = SourceText::decode(std::exchange(taken->text, QByteArray()));
        break;
    case ClipboardOffer::Taken::State::Unknown:
        // The program's own text is shared, not copied: what the window
        // makes of it is its page, and a copy where a byte-order mark is
        // dropped from it.
        text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
        // A text of a million characters that starts with U+FEFF adds two million bytes for the
        // copy made when the mark is dropped; without the mark that part is 0. The weighing must
        // therefore come before the mark is removed.
        if (!MemoryGuard::fits(FileImportWidget::previewBytes(text.size())
                                   + (text.startsWith(QChar(0xfeff)) ? 2 * std::int64_t(text.size()) : 0),
                               MemoryGuard::availableBytes())) {
            MemoryMessage::show(this, settings.getTheme(), QStringLiteral("read the clipboard"));
            return;
        }
        SourceText::dropByteOrderMark(text);
        break;
    }
    // The empty source makes createTab judge the type by content and leaves the tab without a tool
    // tip.
    addSource(std::move(text), SourceType::CLIPBOARD, QString());
}

void ImportWindow::openUrlDialog()
{
    OpenUrlDialog dialog;
    if (dialog.exec() == QDialog::Accepted)
        openUrl(dialog.urlEdit()->text());
}

void ImportWindow::openUrl(QString const& url)
{
    // The outcome comes back through the download signals connected in setup. A tab appears only
    // when onDownloadFinished runs, not when this call returns.
    m_download->openUrl(url);
}

void ImportWindow::setDownloadLimits(qint64 maxBytes, int idleTimeoutMs, int deadlineMs)
{
    m_download->setLimits(maxBytes, idleTimeoutMs, deadlineMs);
}

void ImportWindow::onDownloadProgress(qint64 received, qint64 total)
{
    QLocale const locale;
    if (total > 0) {
        m_downloadLabel->setText(QStringLiteral("Downloading: %1 of %2")
                                     .arg(locale.formattedDataSize(received), locale.formattedDataSize(total)));
        m_downloadProgress->setRange(0, 1000);
        // Byte counts may exceed the bar's int range, so progress is shown in thousandths: 3000000
        // of 12000000 bytes gives 250. The cap covers a transfer that brings more than the
        // announced total.
        m_downloadProgress->setValue(int(std::min<qint64>(1000, received * 1000 / total)));
    } else {
        m_downloadLabel->setText(QStringLiteral("Downloading: %1 so far").arg(locale.formattedDataSize(received)));
        // A busy bar: the end is not known.
        m_downloadProgress->setRange(0, 0);
    }
    // Shown on every report, so the first one brings up the row that setup hid.
    m_downloadRow->show();
}

void ImportWindow::onCancelDownloadClicked()
{
    m_download->cancel();
    m_downloadRow->hide();
}

void ImportWindow::onDownloadFinished(QString text, QString source)
{
    m_downloadRow->hide();
    // The source string becomes the tab's title and the basis of its save name, and its suffix is
    // the first hint for the file type.
    addSource(std::move(text), SourceType::URL, source);
}

void ImportWindow::onDownloadOutOfMemory()
{
    m_downloadRow->hide();
    MemoryMessage::show(this, settings.getTheme(), QStringLiteral("download this document"));
}

void ImportWindow::onDownloadFailed(QString message)
{
    // Comes before exec(), which doesn't return until the box is closed; the row would otherwise
    // stay visible behind it.
    m_downloadRow->hide();
    MsgBox box(this);
    box.setTheme(settings.getTheme());
    box.setWindowTitle(QStringLiteral("Network error"));
    box.setTextFormat(Qt::RichText);
    box.setText(message);
    box.addButton(QMessageBox::Ok);
    box.conditionButtons();
    box.exec();
}

void ImportWindow::createTab(QString const& content, SourceType sourceType, QString const& source, bool truncated,
                             QString const& contentKey)
{
    NonTableFile file;
    // The type is judged from the preview, since content may be cut. Source type and source must
    // be filled in before getInitialSaveFilepath is called, as it builds the path from them.
    file.file_type = getFileType(content, source);
    file.source_type = sourceType;
    file.source = source;
    file.contents = content;
    QString const savePath = getInitialSaveFilepath(file);
    auto* tab = new FileImportWidget(file, savePath, settings, truncated);
    // Set before the tab joins the widget. From then on slots can reach it, and wholeText and
    // closeFile find its text by this key.
    tab->setContentKey(contentKey);

    m_dropHighlight->hide();
    m_dropHint->hide();

    QString title;
    switch (sourceType) {
    case SourceType::LOCAL_FILE:
        title = QFileInfo(source).fileName();
        break;
    case SourceType::URL:
        title = source;
        break;
    case SourceType::CLIPBOARD:
        title = QStringLiteral("Clipboard");
        break;
    }
    int const index = m_tabWidget->addTab(tab, title);
    m_tabWidget->setTabToolTip(index, plainToolTip(source));
    m_tabWidget->setCurrentIndex(index);
    // Needed for each new tab, since the bar adds no close buttons of its own.
    setTabCloseButton(index);
    tab->focusAndSelectFileEdit();
}

// ---- Save names and folders -----------------------------------------------------------

QString ImportWindow::getInitialSaveFilepath(NonTableFile const& file) const
{
    // Only a local file has an originating folder. With the toggle on and csv chosen,
    // /data/sales.json is proposed as /data/sales.csv; with it off, the folder comes from the
    // field.
    bool const local = file.source_type == SourceType::LOCAL_FILE;
    QString const folder =
        getSaveLocalToOriginating() && local ? QFileInfo(file.source).absolutePath() : m_saveFolderEdit->text();
    QString const extension = m_extensionCombo->currentText();
    QString name;
    switch (file.source_type) {
    case SourceType::LOCAL_FILE:
        // baseName() ends at the first dot: sales.old.json gives sales.
        name = QFileInfo(file.source).baseName();
        break;
    case SourceType::CLIPBOARD:
        name = QStringLiteral("clipboard contents");
        break;
    case SourceType::URL: {
        name = file.source;
        name.replace(QStringLiteral("://"), QStringLiteral("_"));
        name.replace(u'.', u'_');
        name.replace(u'/', u'_');
        // The name with its extension must be a valid file name.
        qsizetype const room = kMaxFileNameBytes - 1 - extension.toUtf8().size();
        // With csv the room is 255 - 1 - 3 = 251 bytes. The extension can be typed and may be long
        // enough to make the room zero or negative, so at least one byte is granted.
        name = cutToUtf8Bytes(name, std::max<qsizetype>(room, 1));
        break;
    }
    }
    name += u'.' + extension;
    // A relative folder in the field is resolved against the program's current directory.
    return QFileInfo(QDir(folder), name).absoluteFilePath();
}

QString ImportWindow::getSaveFolderpath(NonTableFile const& file) const
{
    // Downloads and clipboard texts have no folder of their own, so they go to the custom folder
    // even while the toggle is on.
    if (getSaveLocalToOriginating() && file.source_type == SourceType::LOCAL_FILE)
        return QFileInfo(file.source).absolutePath();
    return saveFolderPath;
}

void ImportWindow::onExtensionComboChanged(QString const& text)
{
    // The combo is editable and reports each keystroke. While "psv" is being typed, "p" and "ps"
    // match no entry, and the fields and tabs stay as they are unless such an entry exists.
    auto const entry = std::find_if(extensionList.begin(), extensionList.end(),
                                    [&](ExtensionData const& data) { return data.extension == text; });
    if (entry == extensionList.end())
        return;
    m_delimiterCombo->setCurrentText(Utilities::convertDelimiterFromActualToShortReadable(entry->save_delimiter));
    m_encodingCombo->setCurrentText(Utilities::convertEncodingTypeToString(entry->encoding));
    m_lineEndingCombo->setCurrentText(Utilities::convertLineEndingTypeToLongString(entry->line_ending));
    m_parsingCombo->setCurrentText(Utilities::convertParsingStandardToString(entry->parsing_standard));
    for (int i = 0; i < m_tabWidget->count(); ++i) {
        FileImportWidget* tab = tabAt(i);
        // The open tabs take the new extension too: with tsv chosen, sales.csv becomes sales.tsv.
        tab->fileNameEdit()->setText(QFileInfo(tab->getSaveFilepath()).baseName() + u'.' + text);
    }
}

void ImportWindow::onSaveDirChanged()
{
    // While the toggle is on the field is disabled and may show a tab's
    // originating folder, which must not become the custom folder.
    if (m_saveFolderEdit->isEnabled())
        saveFolderPath = m_saveFolderEdit->text();
    // The folder label follows the setting in tabs that can be imported; the others keep theirs.
    for (int i = 0; i < m_tabWidget->count(); ++i) {
        FileImportWidget* tab = tabAt(i);
        if (tab->isImportable())
            tab->folderLabel()->setText(getSaveFolderpath(tab->getFile()) + u'/');
    }
    // Must come last. When the toggle is switched off, the field is still disabled above, so the
    // tab's folder it may show isn't stored. This call then puts the custom folder back and
    // enables the field.
    updatePathFieldDisplay();
}

void ImportWindow::updatePathFieldDisplay()
{
    bool const originating = getSaveLocalToOriginating();
    QString text = saveFolderPath;
    // Null when no tab is open; the field then shows the custom folder.
    FileImportWidget* current = tabAt(m_tabWidget->currentIndex());
    if (originating && current && current->getFile().source_type == SourceType::LOCAL_FILE)
        text = QFileInfo(current->getFile().source).absolutePath();
    {
        // Without the blocker setText would run onSaveDirChanged and come back here. When the
        // toggle has just been switched on, the field is still enabled at this point, so the tab's
        // folder would be stored as the custom one.
        QSignalBlocker const blocker(m_saveFolderEdit);
        m_saveFolderEdit->setText(text);
    }
    m_saveFolderEdit->setEnabled(!originating);
    m_browseButton->setEnabled(!originating);
}

void ImportWindow::onCustomDirBrowseButtonClicked()
{
    QString const folder =
        FileDialogHelper::getExistingDirectory(this, QStringLiteral("Save to Folder"), startFolder,
                                               QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // Setting the text runs onSaveDirChanged, which stores the folder and updates the tabs. A
    // cancelled dialog gives an empty path and changes nothing.
    if (!folder.isEmpty())
        m_saveFolderEdit->setText(folder);
}

// ---- Tabs ------------------------------------------------------------------------------

void ImportWindow::setTabCloseButton(int index)
{
    auto* button = new CloseTabButton;
    button->setFlat(true);
    button->setIcon(QIcon(QStringLiteral(":images/Close File X- Windows- %1.png").arg(iconColor)));
    button->setFixedSize(16, 16);
    button->setIconSize(QSize(16, 16));
    button->setFocusPolicy(Qt::ClickFocus);
    QTabBar* bar = m_tabWidget->tabBar();
    // The bar deletes a replaced button only when told to.
    if (QWidget* old = bar->tabButton(index, QTabBar::RightSide))
        old->deleteLater();
    // The bar becomes the button's parent, which is why it is created without one.
    bar->setTabButton(index, QTabBar::RightSide, button);
    connect(button, SIGNAL(clicked()), this, SLOT(onTabCloseButtonClicked()), Qt::UniqueConnection);
}

void ImportWindow::onTabCloseButtonClicked()
{
    auto* button = qobject_cast<QWidget*>(sender());
    QTabBar* bar = m_tabWidget->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        // Compares pointers, since the button's place may have changed with its tab. sender() is
        // set only while a signal is being delivered, so this slot can't be called directly.
        if (bar->tabButton(i, QTabBar::RightSide) == button) {
            closeFile(i);
            return;
        }
    }
}

void ImportWindow::closeFile(int index)
{
    // Null when there is no such tab, for instance when ctrl+w is pressed with no tab open and the
    // index is -1.
    FileImportWidget* tab = tabAt(index);
    if (!tab)
        return;
    // Takes the page out without deleting it, so the pointer stays valid for the key lookup below.
    // The index must not be used after this, as it may now mean the next tab.
    m_tabWidget->removeTab(index);
    // The source's text goes with its tab.
    sourceContents.remove(tab->contentKey());
    // Deferred because closing can start from an event that is still being handled, such as the
    // click on the tab's own button.
    tab->deleteLater();
    // onTabChanged returns early for the index -1 that comes with the last tab's removal, so the
    // folder field is refreshed here.
    if (m_tabWidget->count() == 0) {
        m_dropHint->show();
        updatePathFieldDisplay();
    }
}

void ImportWindow::onCloseCurrentTab()
{
    closeFile(m_tabWidget->currentIndex());
}

void ImportWindow::onTabChanged(int index)
{
    if (index == -1)
        return;
    // Runs before the folder field is updated, which may show the new tab's originating folder.
    if (FileImportWidget* tab = tabAt(index))
        tab->focusAndSelectFileEdit();
    updatePathFieldDisplay();
}

// Closes a tab on a middle click, but only if press and release hit the same one: pressing on tab
// 2 and releasing over tab 3 does nothing. The events are passed on either way.
bool ImportWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tabWidget
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::MiddleButton && mouse->modifiers() == Qt::NoModifier) {
            QTabBar* bar = m_tabWidget->tabBar();
            // The position is relative to the tab widget, while tabAt() expects the bar's own
            // coordinates and gives -1 outside the tabs.
            QPoint const pos = bar->mapFrom(m_tabWidget, mouse->position().toPoint());
            int const index = bar->tabAt(pos);
            if (event->type() == QEvent::MouseButtonPress) {
                pressedTabIndex = index;
            } else {
                // Without the first test a press and a release that both miss the tabs would match
                // as -1 and -1.
                if (pressedTabIndex >= 0 && index == pressedTabIndex)
                    closeFile(index);
                pressedTabIndex = -1;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Drag and drop ---------------------------------------------------------------------

namespace {

// One local file among the URLs is enough to accept the drag; dropEvent later leaves out the rest.
bool holdsLocalFile(QMimeData const* data)
{
    if (!data || !data->hasUrls())
        return false;
    QList<QUrl> const urls = data->urls();
    return std::any_of(urls.begin(), urls.end(), [](QUrl const& url) { return url.isLocalFile(); });
}

} // namespace

void ImportWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The corner points are inclusive, so 20 pixels stay free on both sides. In a window of 800 by
    // 600 with a button 25 high, the area runs from (20, 200) to (779, 534), which leaves 65 below
    // it for the button row.
    QRect const area(QPoint(20, 200), QPoint(width() - 21, height() - m_cancelButton->height() - 41));
    m_dropHighlight->setGeometry(area);
    m_dropHint->setGeometry(area);
}

void ImportWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Unless the drag is accepted here, Qt sends the window neither the moves nor the drop that
    // follow.
    if (holdsLocalFile(event->mimeData())) {
        m_dropHighlight->show();
        event->accept();
    } else {
        event->ignore();
    }
}

void ImportWindow::dragMoveEvent(QDragMoveEvent* event)
{
    // Each move is answered anew with the same test as on entry, so the two must agree.
    if (holdsLocalFile(event->mimeData()))
        event->accept();
    else
        event->ignore();
}

void ImportWindow::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_dropHighlight->hide();
    event->accept();
}

void ImportWindow::dropEvent(QDropEvent* event)
{
    QMimeData const* data = event->mimeData();
    if (data && data->hasUrls()) {
        QList<QString> paths;
        // Remote URLs in a mixed drop are passed over and not downloaded.
        for (QUrl const& url : data->urls()) {
            if (url.isLocalFile())
                paths.append(url.toLocalFile());
        }
        openFiles(paths);
    }
    // Needed even though createTab hides the highlight: a drop may open no new tab, for example
    // when the file is already open or can't be read.
    m_dropHighlight->hide();
    // The program the files were dragged from may still be the active one.
    activateWindow();
}

// ---- Buttons ---------------------------------------------------------------------------

void ImportWindow::onLocalFilesButtonClicked()
{
    openLocalFilesQuery();
}

void ImportWindow::onClipboardContentsButtonClicked()
{
    openByClipboardContents();
}

void ImportWindow::onUrlButtonClicked()
{
    openUrlDialog();
}

void ImportWindow::onCancelClicked()
{
    // Sent before close(), so receivers still find the window whole; closing also leads to its
    // deletion.
    emit importWindowClosingSignal();
    close();
}

void ImportWindow::onImportClicked()
{
    importFiles();
}
