/*
 * Builds the page's widgets and turns the save target into two parts that can be changed and
 * joined again. Both constructors end in setup(), which creates the widgets from the stored
 * members; the other methods rely on them being there. After that the save target lives in the
 * folder label and the name field, and getSaveFilepath() reads it from there, not from savePath.
 * The file type decides whether the page offers a name to edit or a message in its place.
 */
#include "fileimportwidget.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "codeeditor.h"

FileImportWidget::FileImportWidget(NonTableFile const& file, QString const& savePath, Settings settings, bool truncated,
                                   QWidget* parent)
    : QWidget(parent)
    , savePath(savePath)
    , settings(std::move(settings))
    , file(file)
    , truncated(truncated)
{
    // setup() must read the members: the settings parameter has been moved from by now.
    setup();
}

FileImportWidget::FileImportWidget(QWidget* parent)
    : QWidget(parent)
{
    setup();
}

bool FileImportWidget::isImportable() const
{
    return file.file_type == FileType::JSON || file.file_type == FileType::XML;
}

QString FileImportWidget::previewText(QString const& contents, bool truncated)
{
    QString const suffix = tr("\n(truncated)");
    // The flag is tested first, so a text that was already cut is not cut again. Unmarked, 512000
    // characters are shown whole, while 512001 lose the last one and gain the suffix.
    if (truncated)
        return contents + suffix;
    if (contents.size() > kPreviewLength)
        return contents.left(kPreviewLength) + suffix;
    return contents;
}

void FileImportWidget::setup()
{
    // The grid and the widgets put in it have no parent yet; they come under this page, which then
    // deletes them, when the grid joins the page's layout below.
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);

    QString typeText;
    switch (file.file_type) {
    case FileType::JSON:
        typeText = QStringLiteral("JSON");
        break;
    case FileType::XML:
        typeText = QStringLiteral("XML");
        break;
    case FileType::NONE:
        typeText = QStringLiteral("Not JSON or XML. Cannot import.");
        break;
    }
    QString sourceText;
    switch (file.source_type) {
    case SourceType::LOCAL_FILE:
        sourceText = QStringLiteral("%1 (Local File)").arg(file.source);
        break;
    case SourceType::URL:
        sourceText = QStringLiteral("%1 (URL)").arg(file.source);
        break;
    case SourceType::CLIPBOARD:
        sourceText = QStringLiteral("Clipboard");
        break;
    }
    // Paths and URLs come from outside: shown as written, never as markup.
    auto plainLabel = [](QString const& text) {
        auto* label = new QLabel(text);
        label->setTextFormat(Qt::PlainText);
        return label;
    };
    auto* typeLabel = plainLabel(typeText);
    typeLabel->setObjectName(QStringLiteral("typeLabel"));
    auto* sourceLabel = plainLabel(sourceText);
    sourceLabel->setObjectName(QStringLiteral("sourceLabel"));
    grid->addWidget(new QLabel(QStringLiteral("Type:")), 0, 0);
    grid->addWidget(typeLabel, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Source:")), 1, 0);
    grid->addWidget(sourceLabel, 1, 1);

    // "/data/out/items.csv" becomes the folder "/data/out/" and the name "items.csv". Without the
    // check for an empty path the label would still show a "/".
    QFileInfo const saveInfo(savePath);
    m_folderLabel = plainLabel(savePath.isEmpty() ? QString() : saveInfo.absolutePath() + u'/');
    m_fileNameEdit = new QLineEdit(saveInfo.fileName());
    auto* saveRow = new QHBoxLayout;
    saveRow->setSpacing(0);
    saveRow->addWidget(m_folderLabel);
    saveRow->addWidget(m_fileNameEdit);
    grid->addWidget(new QLabel(QStringLiteral("Save To:")), 2, 0);
    grid->addLayout(saveRow, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Contents:")), 3, 0);

    m_preview = new CodeEditor(settings, file.file_type);
    m_preview->setReadOnly(true);
    m_preview->setPlainTextWhenShown(previewText(file.contents, truncated));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_preview, 1);

    // Passes the settings on to m_preview, so it has to follow the editor's creation.
    propagateSettings(settings);

    if (!isImportable()) {
        // The label now holds a message instead of a folder, so getSaveFilepath() gives a
        // meaningful path only where isImportable() is true.
        m_folderLabel->setText(QStringLiteral("(Cannot save. Invalid file type.)"));
        m_fileNameEdit->hide();
    } else {
        focusAndSelectFileEdit();
    }
}

void FileImportWidget::propagateSettings(Settings settings)
{
    this->settings = settings;
    m_preview->propagateSettings(settings);
}

QString FileImportWidget::getSaveFilepath() const
{
    return QDir(m_folderLabel->text()).filePath(m_fileNameEdit->text());
}

void FileImportWidget::focusAndSelectFileEdit()
{
    if (!isImportable())
        return;
    m_fileNameEdit->setFocus();
    // For "items.v2.csv" this selects the 5 characters of "items", so typing replaces them and
    // keeps ".v2.csv".
    m_fileNameEdit->setSelection(0, int(QFileInfo(m_fileNameEdit->text()).baseName().size()));
}
