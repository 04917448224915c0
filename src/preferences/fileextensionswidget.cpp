/*
 * Builds the preferences page on which each file extension has a row of combo boxes, and writes
 * the edits back into the user's extensions file. Construction notes the starting extensions,
 * builds the table and ends it with an empty row; from then on the table's cell widgets are the
 * only store of the edits. Changes to a combo box pass through onComboBoxChanged, which signals
 * the edit, keeps the ASCII separated texts of a row together and adds a new empty row when the
 * last one is used. Nothing reaches the disk until apply().
 */
#include "fileextensionswidget.h"

#include <array>
#include <map>

#include <QtCore/QFileInfo>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#include "appdata.h"
#include "encodings.h"
#include "fileformats.h"
#include "preferencefiles.h"
#include "preferencepage.h"
#include "preferencetable.h"
#include "scaledfont.h"

namespace {

// These three texts are compared exactly with the cells of a row, and setting one selects the list
// item of the same text. A box that is not editable ignores setCurrentText for a text it does not
// list, so they must match the option lists.
QString const unitSeparatorText = QStringLiteral("Unit Separator");
QString const recordSeparatorText = QStringLiteral("Record Separator");
QString const asciiSeparatedText = QStringLiteral("ASCII Separated Values");

constexpr std::array<int, 7> kColumnWidths = {100, 100, 150, 200, 150, 75, 75};
// Room the table keeps beyond its last row and column.
constexpr int kTableMargin = 20;

QFont lucidaFont(float points)
{
    QFont font(QStringLiteral("Lucida Sans Unicode"));
    int const size = Utilities::scaledPointSize(points);
    if (size > 0)
        font.setPointSize(size);
    return font;
}

// The six titles the file's header row is found by, in the order of the
// columns the page writes: the key, then the five values.
std::vector<QString> extensionFileTitles()
{
    return {QStringLiteral("Extension"),   QStringLiteral("Delimiter"), QStringLiteral("Delimiter (Save)"),
            QStringLiteral("Line Ending"), QStringLiteral("Encoding"),  QStringLiteral("Parsing Standard")};
}

} // namespace

FileExtensionsWidget::FileExtensionsWidget(Settings settings, std::vector<ExtensionData> extensions, QWidget* parent)
    : QScrollArea(parent)
    , extension_list(std::move(extensions))
{
    Q_UNUSED(settings);
    // The keys go through the same sanitiser as the cells in apply(), or a row still shown could
    // look cleared there and be removed from the file.
    for (ExtensionData const& data : extension_list) {
        QString const extension = Utilities::sanitizeExtension(data.extension);
        if (!extension.isEmpty())
            initial_extensions.insert(extension);
    }
    setupWidget();
}

FileExtensionsWidget::~FileExtensionsWidget() = default;

void FileExtensionsWidget::setupWidget()
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Needed before the table is built, because addRow gives this font to each combo box.
    cell_font = lucidaFont(9.0f);
    makeExtensionsTable();

    auto* title = new QLabel(QStringLiteral("File Extension Parameters"));
    title->setFont(PreferencePage::lightFont(12.0f));
    auto* subtitle = new QLabel(QStringLiteral("Set the parameters for various file extensions below."));
    subtitle->setFont(PreferencePage::lightFont(9.0f));

    restore_defaults_button = PreferencePage::makeRestoreDefaultsButton(QStringLiteral("Restore Default Parameters"));
    connect(restore_defaults_button, &QPushButton::clicked, this,
            &FileExtensionsWidget::onRestoreDefaultsButtonClicked);

    QHBoxLayout* restore_row = PreferencePage::centredRow(restore_defaults_button);

    auto* column = new QVBoxLayout;
    column->addWidget(title);
    column->addWidget(subtitle);
    column->addSpacing(20);
    column->addWidget(extensions_table);
    column->addSpacing(10);
    column->addLayout(restore_row);

    content_widget = new QWidget(this);
    auto* content_layout = new QHBoxLayout(content_widget);
    content_layout->addLayout(column);
    content_layout->addStretch();
    // The layout has to be in place by now, since QScrollArea takes the widget's size from it
    // here. The area is not set to resize its widget, so later height changes are made by
    // fitSizesToContents.
    setWidget(content_widget);
    fitWidthToContents();
}

void FileExtensionsWidget::fitWidthToContents()
{
    // The page never scrolls sideways: it is at least as wide as the table
    // and the vertical scroll bar beside it, and the window that holds it
    // takes that as its own minimum.
    QMargins const margins = viewportMargins();
    int const width = content_widget->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width()
        + 2 * frameWidth() + margins.left() + margins.right();
    setMinimumWidth(width);
}

void FileExtensionsWidget::makeExtensionsTable()
{
    extensions_table = new QTableWidget(0, 7);
    for (ExtensionData const& data : extension_list)
        addRow(data, false);
    // The empty row must come last: apply() leaves out the last row, and onComboBoxChanged treats
    // it as the one for new extensions.
    addEmptyRow();

    extensions_table->setShowGrid(false);
    extensions_table->verticalHeader()->hide();
    extensions_table->setSelectionMode(QAbstractItemView::NoSelection);
    extensions_table->setFocusPolicy(Qt::NoFocus);
    for (int column = 0; column < int(kColumnWidths.size()); ++column)
        extensions_table->setColumnWidth(column, kColumnWidths[std::size_t(column)]);
    fitSizesToContents();

    extensions_table->setHorizontalHeaderLabels({QStringLiteral("Extension"), QStringLiteral("Delimiter"),
                                                 QStringLiteral("Line Ending"), QStringLiteral("Encoding"),
                                                 QStringLiteral("Parsing Standard"), QString(), QString()});
    QHeaderView* header = extensions_table->horizontalHeader();
    header->setFont(lucidaFont(10.0f));
    header->setObjectName(QStringLiteral("file_ext_options_hor_header"));
}

// Appends a row and fills it from the record, or leaves it blank when empty_row is set. In a blank
// row the boxes after the first stay on their first list item, and apply() takes those if the user
// only types an extension.
void FileExtensionsWidget::addRow(ExtensionData const& data, bool empty_row)
{
    int const rows = extensions_table->rowCount();
    // While the page is being built this row already belongs to a record and its buttons are
    // enabled, so nothing changes; without records there is no earlier row to enable.
    if (empty_row && rows > 0) {
        // The old empty row now holds an extension of its own.
        buttonAt(rows - 1, DEFAULT_COLUMN)->setEnabled(true);
        buttonAt(rows - 1, CLEAR_COLUMN)->setEnabled(true);
    }
    int const row = rows;
    extensions_table->insertRow(row);

    auto makeCombo = [this](QStringList const& items, bool editable) {
        auto* combo = new QComboBox;
        combo->setEditable(editable);
        combo->setFont(cell_font);
        combo->addItems(items);
        return combo;
    };

    QStringList extension_items = {QString()};
    extension_items << Utilities::getExtensionOptions();
    QComboBox* extension = makeCombo(extension_items, true);
    extension->setCurrentText(empty_row ? QString() : Utilities::sanitizeExtension(data.extension));

    QComboBox* delimiter = makeCombo(Utilities::getDelimiterOptions(true), true);
    if (!empty_row)
        delimiter->setCurrentText(Utilities::convertDelimiterToUserString(data.delimiter));

    QComboBox* line_ending = makeCombo(Utilities::getLineEndingOptions(true), false);
    if (!empty_row)
        line_ending->setCurrentText(Utilities::convertLineEndingTypeToLongString(data.line_ending));

    QList<QString> encodings;
    Utilities::getEncodingStringList(encodings);
    QComboBox* encoding = makeCombo(encodings, false);
    if (!empty_row)
        encoding->setCurrentText(Utilities::convertEncodingTypeToString(data.encoding));

    QComboBox* standard = makeCombo(Utilities::getParsingStandardOptions(), false);
    if (!empty_row)
        standard->setCurrentText(Utilities::convertParsingStandardToString(data.parsing_standard));

    auto* default_button = new QPushButton(QStringLiteral("Default"));
    default_button->setFlat(true);
    default_button->setEnabled(!empty_row);
    auto* clear_button = new QPushButton(QStringLiteral("Clear"));
    clear_button->setFlat(true);
    clear_button->setEnabled(!empty_row);

    extensions_table->setCellWidget(row, EXTENSION_COLUMN, extension);
    extensions_table->setCellWidget(row, DELIMITER_COLUMN, delimiter);
    extensions_table->setCellWidget(row, LINE_ENDING_COLUMN, line_ending);
    extensions_table->setCellWidget(row, ENCODING_COLUMN, encoding);
    extensions_table->setCellWidget(row, PARSING_STANDARD_COLUMN, standard);
    extensions_table->setCellWidget(row, DEFAULT_COLUMN, default_button);
    extensions_table->setCellWidget(row, CLEAR_COLUMN, clear_button);

    // Only now, so that filling the row announces no change.
    for (QComboBox* combo : {extension, delimiter, line_ending, encoding, standard})
        connect(combo, &QComboBox::currentTextChanged, this, &FileExtensionsWidget::onComboBoxChanged);
    connect(default_button, &QPushButton::clicked, this, &FileExtensionsWidget::onDefaultButtonClicked);
    connect(clear_button, &QPushButton::clicked, this, &FileExtensionsWidget::onClearButtonClicked);

    fitSizesToContents();
}

void FileExtensionsWidget::addEmptyRow()
{
    addRow(ExtensionData(), true);
}

QComboBox* FileExtensionsWidget::comboAt(int row, int column) const
{
    return qobject_cast<QComboBox*>(extensions_table->cellWidget(row, column));
}

QPushButton* FileExtensionsWidget::buttonAt(int row, int column) const
{
    return qobject_cast<QPushButton*>(extensions_table->cellWidget(row, column));
}

int FileExtensionsWidget::rowOfWidget(QObject const* widget, int column) const
{
    // The row is looked up by widget at each click because removals shift rows: clearing row 2
    // moves row 3 up, and a number kept from the time of connecting would be wrong.
    for (int row = 0; row < extensions_table->rowCount(); ++row) {
        if (extensions_table->cellWidget(row, column) == widget)
            return row;
    }
    return -1;
}

// The order of the texts is that of the columns from DELIMITER_COLUMN to PARSING_STANDARD_COLUMN,
// which setRowToDefault relies on. An empty list means the extension has no defaults.
QStringList FileExtensionsWidget::getDefaultValues(QString extension)
{
    QString const lf = QStringLiteral("Mac/Linux (LF)");
    QString const utf8 = QStringLiteral("UTF-8");
    QString const rfc = QStringLiteral("RFC 4180");
    if (extension == QLatin1String("csv"))
        return {QStringLiteral("(auto)"), lf, utf8, rfc};
    if (extension == QLatin1String("tsv") || extension == QLatin1String("tab"))
        return {QStringLiteral("tab"), lf, utf8, rfc};
    if (extension == QLatin1String("dsv"))
        return {QStringLiteral(";"), lf, utf8, rfc};
    if (extension == QLatin1String("psv"))
        return {QStringLiteral("|"), lf, utf8, rfc};
    return {};
}

QString FileExtensionsWidget::convertLineEndingWidgetToFileString(QString text)
{
    // The platform choice is caught before the conversion, so the file keeps the general choice
    // instead of naming a fixed ending. Other texts are reduced to the file's short form, such as
    // "Mac/Linux (LF)" to "Unix".
    if (text.contains(QLatin1String("platform")))
        return QStringLiteral("(platform)");
    LineEndingType const type = Utilities::convertLineEndingStringToType(text);
    if (type == LineEndingType::INVALID)
        return QString();
    return Utilities::convertLineEndingTypeToShortString(type, false);
}

void FileExtensionsWidget::setRowToDefault(int row)
{
    QComboBox const* extension = comboAt(row, EXTENSION_COLUMN);
    if (!extension)
        return;
    QStringList const defaults = getDefaultValues(extension->currentText());
    if (defaults.isEmpty())
        return;
    // Text i belongs to column DELIMITER_COLUMN + i, so for psv "|" goes to column 1, the line
    // ending to 2, UTF-8 to 3 and RFC 4180 to 4. Each box whose text changes also runs
    // onComboBoxChanged, which reports the edit.
    for (int i = 0; i < defaults.size(); ++i) {
        if (QComboBox* combo = comboAt(row, DELIMITER_COLUMN + i))
            combo->setCurrentText(defaults[i]);
    }
}

void FileExtensionsWidget::setAsciiSeparatedValues(int row, bool set)
{
    QComboBox* delimiter = comboAt(row, DELIMITER_COLUMN);
    QComboBox* line_ending = comboAt(row, LINE_ENDING_COLUMN);
    QComboBox* standard = comboAt(row, PARSING_STANDARD_COLUMN);
    if (!delimiter || !line_ending || !standard)
        return;
    // Each change below runs onComboBoxChanged again for its cell; those
    // inner passes find their texts in place and change nothing more.
    if (set) {
        delimiter->setCurrentText(unitSeparatorText);
        line_ending->setCurrentText(recordSeparatorText);
        standard->setCurrentText(asciiSeparatedText);
        return;
    }
    // A cell is reset only while it still holds its ASCII separated text, so an edit in an
    // ordinary row changes nothing here. If the user replaces "Unit Separator" with ";", the
    // delimiter keeps ";", while the line ending returns to its first item and the standard to
    // "RFC 4180".
    if (delimiter->currentText() == unitSeparatorText)
        delimiter->setCurrentText(QStringLiteral(","));
    if (line_ending->currentText() == recordSeparatorText)
        line_ending->setCurrentIndex(0);
    if (standard->currentText() == asciiSeparatedText)
        standard->setCurrentText(QStringLiteral("RFC 4180"));
}

// Fixes the table at the size of its rows and columns, so that the page scrolls rather than the
// table. With a header 25 pixels high and six rows of 30, the height is 25 + 180 + 1 + 20 = 226.
void FileExtensionsWidget::fitSizesToContents()
{
    QHeaderView const* horizontal = extensions_table->horizontalHeader();
    QHeaderView const* vertical = extensions_table->verticalHeader();
    int height = horizontal->isHidden() ? 0 : horizontal->sizeHint().height();
    int const rows = extensions_table->rowCount();
    if (rows > 0)
        height += vertical->sectionPosition(rows - 1) + vertical->sectionSize(rows - 1);
    height += 1 + kTableMargin;
    int width = vertical->isHidden() ? 0 : vertical->sizeHint().width();
    int const columns = extensions_table->columnCount();
    if (columns > 0)
        width += horizontal->sectionPosition(columns - 1) + horizontal->sectionSize(columns - 1);
    width += 1 + kTableMargin;

    // The minimum height doubles as the record of the last fitted height, so it must be read
    // before the new size is set. The page changes by the difference: a new row of 30 pixels turns
    // a page of 500 into 530. While the table is first filled there is no page widget yet.
    int const old_height = extensions_table->minimumHeight();
    extensions_table->setMinimumSize(width, height);
    extensions_table->setMaximumSize(width, height);
    if (content_widget)
        content_widget->setFixedHeight(content_widget->height() + height - old_height);
}

void FileExtensionsWidget::propagateSettings(Settings new_settings)
{
    settings = new_settings;
}

void FileExtensionsWidget::onComboBoxChanged()
{
    emit updateSignal();
    int const last_row = extensions_table->rowCount() - 1;
    // Called directly, outside any slot, sender() is null: the search then finds no cell and the
    // method ends after updateSignal.
    QObject const* changed = sender();
    int row = -1;
    int column = -1;
    for (int r = 0; r < extensions_table->rowCount() && row < 0; ++r) {
        for (int c = EXTENSION_COLUMN; c <= PARSING_STANDARD_COLUMN; ++c) {
            if (extensions_table->cellWidget(r, c) == changed) {
                row = r;
                column = c;
                break;
            }
        }
    }
    if (row < 0)
        return;
    auto const* combo = static_cast<QComboBox const*>(changed);
    QString const text = combo->currentText();
    bool const ascii = text == recordSeparatorText || text == unitSeparatorText || text == asciiSeparatedText;
    setAsciiSeparatedValues(row, ascii);
    // Only the extension cell of the last row adds a row. With last_row 5, the first letter typed
    // there creates row 6; the next letter finds last_row at 6 and adds nothing.
    if (column == EXTENSION_COLUMN && row == last_row)
        addEmptyRow();
}

void FileExtensionsWidget::onDefaultButtonClicked()
{
    int const row = rowOfWidget(sender(), DEFAULT_COLUMN);
    if (row >= 0)
        setRowToDefault(row);
}

// Works on the rows still shown: cleared rows do not come back, and rows whose extension has no
// defaults, the empty one included, stay unchanged.
void FileExtensionsWidget::onRestoreDefaultsButtonClicked()
{
    for (int row = 0; row < extensions_table->rowCount(); ++row)
        setRowToDefault(row);
}

void FileExtensionsWidget::onClearButtonClicked()
{
    int const row = rowOfWidget(sender(), CLEAR_COLUMN);
    if (row < 0)
        return;
    extensions_table->removeRow(row);
    fitSizesToContents();
    // Removing a row changes no combo box, so the edit has to be reported here. The file keeps the
    // extension until apply().
    emit updateSignal();
}

void FileExtensionsWidget::apply()
{
    // Every row but the trailing empty one, keyed by its sanitised extension
    // so that "CSV" or " .csv" updates the file's "csv" row; a lower row
    // wins over an upper one of the same extension.
    std::map<QString, std::array<QString, 5>> collected;
    for (int row = 0; row < extensions_table->rowCount() - 1; ++row) {
        QString const extension = Utilities::sanitizeExtension(comboAt(row, EXTENSION_COLUMN)->currentText());
        // A row whose extension was blanked counts as cleared: if the page was built with that
        // extension and no other row names it, it is removed from the file below.
        if (extension.isEmpty())
            continue;
        QString const delimiter =
            Utilities::convertDelimiterToUserString(comboAt(row, DELIMITER_COLUMN)->currentText());
        // The page has a single delimiter cell, so its text fills both "Delimiter" and "Delimiter
        // (Save)".
        collected[extension] = {
            delimiter, delimiter, convertLineEndingWidgetToFileString(comboAt(row, LINE_ENDING_COLUMN)->currentText()),
            comboAt(row, ENCODING_COLUMN)->currentText(), comboAt(row, PARSING_STANDARD_COLUMN)->currentText()};
    }

    QString const path = Utilities::getExtensionsFilepath();
    if (!QFileInfo::exists(path)) {
        emit makeExtensionsFileSignal();
        // Without a file there is no header to write under: start from the
        // default file rather than drop the edits.
        PreferenceFiles::makeExtensionsFile();
    }

    PreferenceTable file;
    file.load(path);
    std::vector<QString> const titles = extensionFileTitles();
    int header_row = -1;
    std::vector<int> columns;
    file.getHeaderRowInformation(header_row, columns, titles, 5, PreferenceFiles::kHeaderSearchRows,
                                 PreferenceFiles::kHeaderSearchColumns);
    int const key_column = columns.empty() ? -1 : columns[0];
    if (header_row < 0 || key_column < 0)
        return;

    // Rows of extensions that the page was built with and no longer shows
    // were cleared: they leave the file, from the bottom up.
    for (int row = file.rowCount() - 1; row > header_row; --row) {
        // Going upwards, a removal shifts only rows already visited. Blank rows stay, because
        // initial_extensions holds no empty key, and so do extensions the page was not built with.
        // Renaming "csv" to "txt" on the page removes the first here and appends the second below.
        QString const key = Utilities::sanitizeExtension(file.text(row, key_column));
        if (initial_extensions.count(key) && !collected.count(key))
            file.removeRows(row, 1);
    }

    std::set<QString> present;
    for (int row = header_row + 1; row < file.rowCount(); ++row)
        present.insert(Utilities::sanitizeExtension(file.text(row, key_column)));
    for (auto const& [extension, texts] : collected) {
        Q_UNUSED(texts);
        if (!present.count(extension)) {
            // Writing at rowCount() appends, and the count is asked for anew each time, so several
            // new extensions get a row each. Their values follow in the next loop.
            file.setText(file.rowCount(), key_column, extension);
        }
    }

    // Each row is looked up by itself, so if the file lists an extension twice, both rows get the
    // page's texts.
    for (int row = header_row + 1; row < file.rowCount(); ++row) {
        auto const found = collected.find(Utilities::sanitizeExtension(file.text(row, key_column)));
        if (found == collected.end())
            continue;
        for (std::size_t i = 0; i < found->second.size(); ++i) {
            // The key is columns[0], hence the offset by one. In a file without a save column,
            // columns may be {0, 1, -1, 2, 3, 4}: value 0 goes to column 1, value 1 is skipped and
            // value 2 goes to column 2.
            int const column = columns[i + 1];
            if (column >= 0)
                file.setText(row, column, found->second[i]);
        }
    }
    file.save(path);
}
