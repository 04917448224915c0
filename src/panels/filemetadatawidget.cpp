/*
 * Builds and runs the side panel that shows a table's file details and settings in three groups:
 * metadata, load parameters and save parameters. populateWithData copies values from table_model
 * into the controls. In the other direction each control runs a slot that emits a panel signal, so
 * the panel asks for changes and does not write to the table itself. Load parameters are sent
 * together when the reload button is clicked, while save parameters are sent as they change, with
 * three of them kept in step by setAsciiSeparatedValues. Renaming runs its dialogs here, may
 * delete a file that is in the way, and then hands over the new path.
 */
#include "filemetadatawidget.h"

#include <algorithm>
#include <array>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QPainter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QVBoxLayout>

#include "abstractdatacontainer.h"
#include "appdata.h"
#include "folderfileinfo.h"
#include "inputdialog.h"
#include "msgbox.h"
#include "scaledfont.h"
#include "tablemodel.h"
#include "togglebutton.h"
#include "togglebuttonbase.h"

// Populating blocks the panel's own signals step by step, but the children's
// signals still reach the panel's slots: the save-side handlers run (and may
// move each other's boxes through setAsciiSeparatedValues) while what they
// emit is swallowed. So nothing reaches a table while the panel fills itself,
// and switching tables never writes one table's values into another.

namespace {

const QChar kUnitSeparator(0x1F);
// The text the save delimiter box shows for U+001F. setAsciiSeparatedValues compares the box's
// text with it, so it has to be the same wording that the delimiter conversions use.
const QString kUnitSeparatorText = QStringLiteral("Unit Separator");
const QString kAutoText = QStringLiteral("(auto)");
const QString kUnsavedText = QStringLiteral("(unsaved)");
const QString kNoValueText = QStringLiteral("-");

constexpr int kSpinWidth = 50;
constexpr int kSpinHeight = 20;
constexpr int kComboWidth = 190;
constexpr int kComboHeight = 22;
constexpr int kSmallButtonWidth = 55;
constexpr int kSmallButtonHeight = 20;
constexpr int kWideButtonHeight = 25;
constexpr int kSpacing = 6;
constexpr int kTrailingStretch = 255;
// Must stay equal to the place of RECORD_SEPARATOR in line_ending_list and of its text in the save
// box, which makeSaveGroup spells out by hand.
constexpr int kSaveLineEndingRecordSeparatorIndex = 2;

// Blocks a widget's signals for one scope.
class SignalBlock {
public:
    // Inside the initializers "object" is the parameter, not the member. blockSignals returns the
    // earlier state, which is kept for the destructor.
    explicit SignalBlock(QObject* object)
        : object(object)
        , was_blocked(object->blockSignals(true))
    {
    }
    // Puts back the earlier state instead of plainly unblocking, so a block nested in another one,
    // or in a caller's own blockSignals, does not end the outer one early.
    ~SignalBlock() { object->blockSignals(was_blocked); }
    SignalBlock(SignalBlock const&) = delete;
    SignalBlock& operator=(SignalBlock const&) = delete;

private:
    QObject* object;
    bool was_blocked;
};

// Turns a value into its box index. A value the list lacks gives 0, the same answer as for the
// first entry, so callers cannot tell the two apart. In parsing_standard_list, for example,
// ALL_QUOTES gives 2.
template <typename T> int positionIn(std::vector<T> const& list, T value)
{
    auto const it = std::find(list.begin(), list.end(), value);
    return it == list.end() ? 0 : int(it - list.begin());
}

QSpinBox* makeSpinBox(int minimum, int maximum, QFont const& font, QString const& name)
{
    auto* spin = new QSpinBox;
    // The range also clamps values set from code: with 0 to 100, a setValue(120) shows 100.
    spin->setRange(minimum, maximum);
    spin->setFixedSize(kSpinWidth, kSpinHeight);
    spin->setFont(font);
    spin->setObjectName(name);
    return spin;
}

QComboBox* makeComboBox(QStringList const& items, bool editable, QString const& name)
{
    auto* combo = new QComboBox;
    combo->setEditable(editable);
    // Adding items to an empty box selects the first one, so the index starts at 0. This happens
    // before connectChildren, so no slot hears of it.
    combo->addItems(items);
    combo->setFixedSize(kComboWidth, kComboHeight);
    combo->setObjectName(name);
    return combo;
}

QPushButton* makeButton(QString const& text, QSize size, QFont const& font, QString const& name)
{
    auto* button = new QPushButton(text);
    button->setFlat(true);
    // The font has to be set before sizeHint is read below, as the hint is measured with it. A
    // small button of width 55 whose text needs 70 becomes 70 wide; the height stays as given.
    button->setFont(font);
    button->setObjectName(name);
    // The given width, or the text's own when the font needs more.
    button->setFixedSize(std::max(size.width(), button->sizeHint().width()), size.height());
    return button;
}

ToggleButton* makeToggle(QString const& text, QString const& name)
{
    auto* toggle = new ToggleButton(text);
    toggle->setObjectName(name);
    return toggle;
}

// A file's own path and a would-be target are the same file when their
// canonical paths agree, or when they differ only in letter case (on a file
// system that ignores case the target then is the file itself).
bool isSameFile(QString const& own_path, QString const& target)
{
    // The canonical path is empty for a file that does not exist. Without the test for empty, two
    // missing files would count as the same one.
    const QString own_canonical = QFileInfo(own_path).canonicalFilePath();
    if (!own_canonical.isEmpty() && own_canonical == QFileInfo(target).canonicalFilePath())
        return true;
    // Compares the spelling when the canonical paths settle nothing. cleanPath resolves "." and
    // ".." first, so "/d/x/../a.csv" and "/d/A.csv" match.
    return QDir::cleanPath(QFileInfo(own_path).absoluteFilePath())
               .compare(QDir::cleanPath(QFileInfo(target).absoluteFilePath()), Qt::CaseInsensitive)
        == 0;
}

} // namespace

FileMetadataWidget::FileMetadataWidget(QWidget* parent)
    : QWidget(parent)
{
    setupWidget();
}

// ---- Construction -------------------------------------------------------------------

void FileMetadataWidget::handleEncodings()
{
    // Not offered: plain UTF-16 and UTF-32 and their detected byte orders.
    encoding_list = {EncodingType::UTF_8, EncodingType::UTF_16BE, EncodingType::UTF_16LE, EncodingType::UTF_32LE,
                     EncodingType::UTF_32BE};
    // Walks the enum's integer values, both ends included. It relies on each number in that range
    // being an encoding to offer: an enumerator added between these two appears in both encoding
    // boxes, and a gap would be offered as well.
    for (int value = int(EncodingType::ISO_8859_1); value <= int(EncodingType::SHIFT_JIS); ++value)
        encoding_list.push_back(EncodingType(value));
    // Big5 reads before its Hong Kong extension.
    encoding_list.insert(encoding_list.end(),
                         {EncodingType::BIG5, EncodingType::BIG5_HKSCS, EncodingType::GB18030, EncodingType::KOI8_U,
                          EncodingType::KOI8_R});
}

void FileMetadataWidget::handleLineEndings()
{
    // The order is the save box's index order: 0 for CRLF, 1 for LF, 2 for the record separator.
    // The box's texts, the constant for index 2 and the literal 0 and 1 in setLineEndingValues and
    // setAsciiSeparatedValues all depend on it.
    line_ending_list = {LineEndingType::WINDOWS, LineEndingType::UNIX, LineEndingType::RECORD_SEPARATOR};
}

void FileMetadataWidget::handleParsingStandards()
{
    // Both parsing standard boxes take their texts from this list in this order, so an index in a
    // box is also an index here.
    parsing_standard_list = {ParsingStandard::RFC_4180, ParsingStandard::DELIMITER_ONLY, ParsingStandard::ALL_QUOTES,
                             ParsingStandard::SPARSE_QUOTES, ParsingStandard::ASCII_SEPARATED_VALUES};
}

void FileMetadataWidget::setupWidget()
{
    // The lists come first because the load and save groups fill their boxes from them. With an
    // empty list the encoding boxes would have no items.
    handleEncodings();
    handleLineEndings();
    handleParsingStandards();

    auto* layout = new QVBoxLayout;
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->addWidget(makeFileGroup());
    layout->addWidget(makeLoadGroup());
    // Has to be the last group built: it sets the bold font on the name labels that all three
    // groups have collected.
    layout->addWidget(makeSaveGroup());
    layout->addStretch(kTrailingStretch);
    setLayout(layout);

    // Connected once all controls exist and hold their first values, so building the panel sends
    // no changes.
    connectChildren();
    propagateSettings(settings);
}

namespace {

QGroupBox* makeGroupBox(QString const& title)
{
    auto* group = new QGroupBox(title);
    group->setFlat(true);
    group->setAlignment(Qt::AlignHCenter);
    return group;
}

QGridLayout* makeGroupGrid()
{
    auto* grid = new QGridLayout;
    grid->setContentsMargins(kSpacing, kSpacing, kSpacing, kSpacing);
    grid->setAlignment(Qt::AlignLeft);
    grid->setSizeConstraint(QLayout::SetMinimumSize);
    return grid;
}

// Serves both for a whole row of controls and for the pair of a spin box and its label inside such
// a row.
QHBoxLayout* makeRow()
{
    auto* row = new QHBoxLayout;
    row->setSpacing(kSpacing);
    return row;
}

// A spin box with its label beside it, as one item of a row.
QHBoxLayout* labelledSpin(QSpinBox* spin, QString const& text)
{
    auto* pair = makeRow();
    pair->addWidget(spin);
    pair->addWidget(new QLabel(text));
    return pair;
}

QFont panelFont(bool bold)
{
    // Starts from the application's default font, so only the size and weight are the panel's own.
    QFont font;
    font.setPointSize(Utilities::scaledPointSize(10.0f));
    font.setBold(bold);
    return font;
}

QFont buttonFont()
{
    return QFont(QStringLiteral("Helvetica"), Utilities::scaledPointSize(10.0f));
}

// One text for each encoding, in list order. The slots turn a box index straight back into
// encoding_list[index], so nothing may be skipped or sorted here.
QStringList encodingTexts(std::vector<EncodingType> const& list)
{
    QStringList texts;
    for (EncodingType encoding : list)
        texts << Utilities::convertEncodingTypeToString(encoding);
    return texts;
}

// Keeps list order for the same reason as encodingTexts: box index and list index are used
// interchangeably.
QStringList parsingStandardTexts(std::vector<ParsingStandard> const& list)
{
    QStringList texts;
    for (ParsingStandard standard : list)
        texts << Utilities::convertParsingStandardToString(standard);
    return texts;
}

} // namespace

// Lays out names in column 0 and controls in column 1. The two columns are filled separately and
// meet only through their row numbers.
QGroupBox* FileMetadataWidget::makeFileGroup()
{
    const QFont value_font = panelFont(false);
    QGroupBox* group = makeGroupBox(QStringLiteral("File Metadata"));
    QGridLayout* grid = makeGroupGrid();
    grid->setSpacing(kSpacing);

    // The place in this array is the grid row. A new entry in the middle shifts the ones after it,
    // so the row numbers given to the controls further down have to move with it.
    const std::array<QString, 10> names {QStringLiteral("File Name:"),      QStringLiteral("Folder Path:"),
                                         QStringLiteral("File Size:"),      QStringLiteral("File Dimensions:"),
                                         QStringLiteral("Read-Only:"),      QStringLiteral("Header Rows:"),
                                         QStringLiteral("Header Columns:"), QStringLiteral("Auto-Fit:"),
                                         QStringLiteral("Max Size (px):"),  QStringLiteral("First Index:")};
    for (int row = 0; row < int(names.size()); ++row) {
        auto* label = new QLabel(names[row]);
        // Kept so that makeSaveGroup can set the bold font once for the names of all groups.
        name_labels.push_back(label);
        grid->addWidget(label, row, 0);
    }

    // Names and folders come from outside: shown as written, never as markup.
    auto makeValueLabel = [&](QString const& text, QString const& name) {
        auto* label = new QLabel(text);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setFont(value_font);
        label->setObjectName(name);
        return label;
    };
    file_name_label = makeValueLabel(QStringLiteral("(untitled)"), QStringLiteral("fileNameLabel"));
    folder_label = makeValueLabel(kNoValueText, QStringLiteral("folderLabel"));
    // A long folder path wraps over several lines, so this label may grow in height, unlike the
    // size and dimensions labels, which are held to 20 pixels.
    folder_label->setMaximumHeight(1000);
    folder_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    size_label = makeValueLabel(kNoValueText, QStringLiteral("sizeLabel"));
    size_label->setFixedHeight(20);
    dimensions_label = makeValueLabel(kNoValueText, QStringLiteral("dimensionsLabel"));
    dimensions_label->setFixedHeight(20);

    const QSize small_button(kSmallButtonWidth, kSmallButtonHeight);
    rename_button = makeButton(QStringLiteral("Rename"), small_button, buttonFont(), QStringLiteral("renameButton"));
    move_button = makeButton(QStringLiteral("Move"), small_button, buttonFont(), QStringLiteral("moveButton"));

    auto* name_row = new QHBoxLayout;
    name_row->addWidget(file_name_label);
    name_row->addWidget(rename_button);
    grid->addLayout(name_row, 0, 1);
    auto* folder_row = new QHBoxLayout;
    folder_row->setSizeConstraint(QLayout::SetMinimumSize);
    folder_row->addWidget(folder_label);
    folder_row->addWidget(move_button);
    grid->addLayout(folder_row, 1, 1);
    grid->addWidget(size_label, 2, 1);
    grid->addWidget(dimensions_label, 3, 1);

    read_only_toggle = makeToggle(QString(), QStringLiteral("readOnlyToggle"));
    grid->addWidget(read_only_toggle, 4, 1);

    // A table with 120 header rows would show 100 here. As the panel's signals are blocked while
    // it fills itself, that clamped number is not sent back to the table.
    header_rows_spin = makeSpinBox(0, 100, value_font, QStringLiteral("headerRowsSpin"));
    header_rows_frozen_toggle = makeToggle(QStringLiteral("Frozen"), QStringLiteral("headerRowsFrozenToggle"));
    header_rows_highlighted_toggle =
        makeToggle(QStringLiteral("Highlighted"), QStringLiteral("headerRowsHighlightedToggle"));
    header_cols_spin = makeSpinBox(0, 100, value_font, QStringLiteral("headerColsSpin"));
    header_cols_frozen_toggle = makeToggle(QStringLiteral("Frozen"), QStringLiteral("headerColsFrozenToggle"));
    header_cols_highlighted_toggle =
        makeToggle(QStringLiteral("Highlighted"), QStringLiteral("headerColsHighlightedToggle"));
    auto_fit_rows_toggle = makeToggle(QStringLiteral("Rows"), QStringLiteral("autoFitRowsToggle"));
    auto_fit_cols_toggle = makeToggle(QStringLiteral("Columns"), QStringLiteral("autoFitColsToggle"));
    // Starts at 1, so a maximum size of zero cannot be entered.
    max_row_size_spin = makeSpinBox(1, 10000, value_font, QStringLiteral("maxRowSizeSpin"));
    max_col_size_spin = makeSpinBox(1, 10000, value_font, QStringLiteral("maxColSizeSpin"));
    // Negative first indexes are allowed, down to -1000.
    first_row_index_spin = makeSpinBox(-1000, 1000, value_font, QStringLiteral("firstRowIndexSpin"));
    first_col_index_spin = makeSpinBox(-1000, 1000, value_font, QStringLiteral("firstColIndexSpin"));

    QHBoxLayout* header_rows_row = makeRow();
    header_rows_row->addWidget(header_rows_spin);
    header_rows_row->addWidget(header_rows_frozen_toggle);
    header_rows_row->addWidget(header_rows_highlighted_toggle);
    QHBoxLayout* header_cols_row = makeRow();
    header_cols_row->addWidget(header_cols_spin);
    header_cols_row->addWidget(header_cols_frozen_toggle);
    header_cols_row->addWidget(header_cols_highlighted_toggle);
    QHBoxLayout* auto_fit_row = makeRow();
    auto_fit_row->addWidget(auto_fit_rows_toggle);
    auto_fit_row->addWidget(auto_fit_cols_toggle);
    QHBoxLayout* max_size_row = makeRow();
    max_size_row->addLayout(labelledSpin(max_row_size_spin, QStringLiteral("Row")));
    max_size_row->addLayout(labelledSpin(max_col_size_spin, QStringLiteral("Column")));
    QHBoxLayout* first_index_row = makeRow();
    first_index_row->addLayout(labelledSpin(first_row_index_spin, QStringLiteral("Row")));
    first_index_row->addLayout(labelledSpin(first_col_index_spin, QStringLiteral("Column")));
    // Rows 0 to 4 were filled one by one above. The loop puts the header rows controls in row 5
    // and ends with the first indexes in row 9, so its order has to follow the names array.
    int row = 5;
    for (QHBoxLayout* layout : {header_rows_row, header_cols_row, auto_fit_row, max_size_row, first_index_row}) {
        // The stretch takes the spare width at the end of the row, which keeps the controls next
        // to each other on the left.
        layout->addStretch(kTrailingStretch);
        grid->addLayout(layout, row++, 1);
    }

    // The labels, boxes and buttons were created without a parent. Setting the layout makes the
    // group their parent, and from then on it deletes them.
    group->setLayout(grid);
    return group;
}

// Builds the boxes that say how to read the file again. connectChildren leaves these boxes
// unconnected: changing one does nothing until onReloadFileButtonClicked reads them all.
QGroupBox* FileMetadataWidget::makeLoadGroup()
{
    QGroupBox* group = makeGroupBox(QStringLiteral("Load Parameters"));
    QGridLayout* grid = makeGroupGrid();

    delimiter_load_combo =
        makeComboBox(Utilities::getDelimiterOptions(true), true, QStringLiteral("loadDelimiterCombo"));
    encoding_load_combo = makeComboBox(encodingTexts(encoding_list), false, QStringLiteral("loadEncodingCombo"));
    parsing_standard_load_combo =
        makeComboBox(parsingStandardTexts(parsing_standard_list), false, QStringLiteral("loadParsingStandardCombo"));
    reload_button = makeButton(QStringLiteral("Reload File"), QSize(kComboWidth, kWideButtonHeight), buttonFont(),
                               QStringLiteral("reloadButton"));
    // A click then leaves the keyboard focus where it was, and Tab passes the button by.
    reload_button->setFocusPolicy(Qt::NoFocus);

    addParameterNames(grid);
    grid->addWidget(delimiter_load_combo, 0, 1, Qt::AlignHCenter);
    // Fills the row named "Line Ending:", which has no box on the load side. Without something
    // here the name from addParameterNames would stand alone.
    grid->addWidget(new QLabel(QStringLiteral("(Can load with any line ending.)")), 1, 1, Qt::AlignHCenter);
    grid->addWidget(encoding_load_combo, 2, 1, Qt::AlignHCenter);
    grid->addWidget(parsing_standard_load_combo, 3, 1, Qt::AlignHCenter);
    grid->addWidget(reload_button, 4, 1, Qt::AlignHCenter);

    group->setLayout(grid);
    return group;
}

// The names of the four load or save parameters, down the grid's first column.
void FileMetadataWidget::addParameterNames(QGridLayout* grid)
{
    // Shared by the load and save groups, so both must keep these parameters in rows 0 to 3 in
    // this order.
    const std::array<QString, 4> names {QStringLiteral("Delimiter:"), QStringLiteral("Line Ending:"),
                                        QStringLiteral("Encoding:"), QStringLiteral("Parsing Standard:")};
    for (int row = 0; row < int(names.size()); ++row) {
        auto* label = new QLabel(names[row]);
        name_labels.push_back(label);
        grid->addWidget(label, row, 0, Qt::AlignLeft);
    }
}

QGroupBox* FileMetadataWidget::makeSaveGroup()
{
    QGroupBox* group = makeGroupBox(QStringLiteral("Save Parameters"));
    QGridLayout* grid = makeGroupGrid();

    delimiter_save_combo =
        makeComboBox(Utilities::getDelimiterOptions(false), true, QStringLiteral("saveDelimiterCombo"));
    // Each keystroke sends the text as typed: an inline completion would send
    // "Unit Separator" for a typed "u" and switch the whole convention.
    delimiter_save_combo->setCompleter(nullptr);
    // These texts are written out, not made from line_ending_list, so they have to be changed
    // together with it: index 0 is WINDOWS, 1 is UNIX and 2 is RECORD_SEPARATOR.
    line_ending_save_combo = makeComboBox(
        {QStringLiteral("CRLF (Windows)"), QStringLiteral("LF (Mac/Linux)"), QStringLiteral("Record Separator")}, false,
        QStringLiteral("saveLineEndingCombo"));
    encoding_save_combo = makeComboBox(encodingTexts(encoding_list), false, QStringLiteral("saveEncodingCombo"));
    parsing_standard_save_combo =
        makeComboBox(parsingStandardTexts(parsing_standard_list), false, QStringLiteral("saveParsingStandardCombo"));
    save_button = makeButton(QStringLiteral("Save File"), QSize(kComboWidth, kWideButtonHeight), buttonFont(),
                             QStringLiteral("saveButton"));
    save_button->setFocusPolicy(Qt::NoFocus);

    addParameterNames(grid);
    grid->addWidget(delimiter_save_combo, 0, 1, Qt::AlignHCenter);
    grid->addWidget(line_ending_save_combo, 1, 1, Qt::AlignHCenter);
    grid->addWidget(encoding_save_combo, 2, 1, Qt::AlignHCenter);
    grid->addWidget(parsing_standard_save_combo, 3, 1, Qt::AlignHCenter);
    grid->addWidget(save_button, 4, 1, Qt::AlignHCenter);

    group->setLayout(grid);

    // Reaches the labels of all groups built so far. A group built after this one would keep the
    // normal font on its names.
    const QFont name_font = panelFont(true);
    for (QLabel* label : name_labels)
        label->setFont(name_font);
    return group;
}

// Joins each control to its slot by name. Such connections are checked only at run time: a renamed
// slot or changed parameter type still compiles, and the control then does nothing but leave a
// warning in the log.
void FileMetadataWidget::connectChildren()
{
    connect(rename_button, SIGNAL(clicked()), this, SLOT(onRenameFileButtonClicked()));
    connect(move_button, SIGNAL(clicked()), this, SLOT(onMoveFileButtonClicked()));
    connect(read_only_toggle, SIGNAL(toggled(bool)), this, SLOT(onReadOnlyChanged(bool)));
    connect(header_rows_spin, SIGNAL(valueChanged(int)), this, SLOT(onNumHeaderRowsSpinChanged(int)));
    connect(header_cols_spin, SIGNAL(valueChanged(int)), this, SLOT(onNumHeaderColsSpinChanged(int)));
    connect(header_rows_frozen_toggle, SIGNAL(toggled(bool)), this, SLOT(onHeaderRowsFrozenCheckChanged(bool)));
    connect(header_cols_frozen_toggle, SIGNAL(toggled(bool)), this, SLOT(onHeaderColsFrozenCheckChanged(bool)));
    connect(header_rows_highlighted_toggle, SIGNAL(toggled(bool)), this,
            SLOT(onHeaderRowsHighlightedCheckChanged(bool)));
    connect(header_cols_highlighted_toggle, SIGNAL(toggled(bool)), this,
            SLOT(onHeaderColsHighlightedCheckChanged(bool)));
    connect(auto_fit_rows_toggle, SIGNAL(toggled(bool)), this, SLOT(onAutoFitRowsChanged(bool)));
    connect(auto_fit_cols_toggle, SIGNAL(toggled(bool)), this, SLOT(onAutoFitColsChanged(bool)));
    connect(max_row_size_spin, SIGNAL(valueChanged(int)), this, SLOT(onMaxRowSizeChanged(int)));
    connect(max_col_size_spin, SIGNAL(valueChanged(int)), this, SLOT(onMaxColSizeChanged(int)));
    connect(first_row_index_spin, SIGNAL(valueChanged(int)), this, SLOT(onFirstRowIndexChanged(int)));
    connect(first_col_index_spin, SIGNAL(valueChanged(int)), this, SLOT(onFirstColIndexChanged(int)));
    // Listens to the text and not the index, because this box can be edited: a typed delimiter
    // need not be one of the items.
    connect(delimiter_save_combo, SIGNAL(currentTextChanged(QString)), this,
            SLOT(onDelimiterSaveComboChanged(QString)));
    connect(encoding_save_combo, SIGNAL(currentIndexChanged(int)), this, SLOT(onEncodingSaveComboChanged(int)));
    connect(line_ending_save_combo, SIGNAL(currentIndexChanged(int)), this, SLOT(onLineEndingSaveComboChanged(int)));
    connect(parsing_standard_save_combo, SIGNAL(currentIndexChanged(int)), this,
            SLOT(onParsingStandardSaveComboChanged(int)));
    connect(reload_button, SIGNAL(clicked()), this, SLOT(onReloadFileButtonClicked()));
    connect(save_button, SIGNAL(clicked()), this, SLOT(onSaveFileButtonClicked()));
}

// ---- Public operations ----------------------------------------------------------------

void FileMetadataWidget::populateWithData()
{
    // The guard for the steps below: setTableSettings and the setters after it use table_model
    // without testing it themselves.
    if (!table_model)
        return;
    setSavedFileValues();
    setTableSettings();
    // Changing the save delimiter runs its slot, which can move the line ending and parsing
    // standard boxes. The later steps start from that outcome.
    setDelimiterValues();
    setLineEndingValues();
    setEncodingValues();
    setParsingStandardValues();
    adjustSize();
}

void FileMetadataWidget::setContext(Context context)
{
    // The context is a set of flags, tested one by one. The two calls do not undo each other: a
    // disabled panel disables its children too, so with FILE_BACKED but without TABLE nothing can
    // be used, yet the file controls come back once the panel is enabled.
    setSavedFileOpen((context & Context::FILE_BACKED) != Context::NONE);
    setEnabled((context & Context::TABLE) != Context::NONE);
}

// Switches the controls that need a file on disk. The save side is left alone, so a table without
// a file can still be saved. Opening only enables the controls; the labels get their texts from
// setSavedFileValues.
void FileMetadataWidget::setSavedFileOpen(bool open)
{
    for (QWidget* widget :
         std::initializer_list<QWidget*> {rename_button, move_button, delimiter_load_combo, encoding_load_combo,
                                          parsing_standard_load_combo, reload_button})
        widget->setEnabled(open);
    if (!open) {
        file_name_label->setText(kUnsavedText);
        folder_label->setText(kNoValueText);
        size_label->setText(kNoValueText);
        dimensions_label->setText(kNoValueText);
    }
    adjustSize();
}

// Replaces the stored settings. Message boxes ask them for the theme each time one opens, so a new
// theme shows from the next box on.
void FileMetadataWidget::propagateSettings(Settings new_settings)
{
    settings = std::move(new_settings);
}

void FileMetadataWidget::adjustSize()
{
    // The class name is needed: QWidget::adjustSize is hidden by this method, which would
    // otherwise call itself without end.
    QWidget::adjustSize();
}

QString FileMetadataWidget::sizeText(qint64 bytes)
{
    struct Unit {
        qint64 size;
        char const* name;
    };
    // Ordered from largest to smallest, because the first unit that fits is used. With KB first,
    // everything from 1024 bytes up would be given in KB.
    static constexpr std::array<Unit, 4> units {{{Q_INT64_C(1099511627776), "TB"},
                                                 {Q_INT64_C(1073741824), "GB"},
                                                 {Q_INT64_C(1048576), "MB"},
                                                 {Q_INT64_C(1024), "KB"}}};
    for (Unit const& unit : units) {
        // 1536 bytes are too few for MB but enough for KB, and 1536 / 1024 gives "1.5 KB (1,536
        // bytes)", with the separators of the current locale. 1023 bytes fit no unit and fall
        // through to the plain byte count.
        if (bytes >= unit.size)
            return QStringLiteral("%L1 %2 (%L3 bytes)")
                .arg(double(bytes) / double(unit.size), 0, 'f', 1)
                .arg(QLatin1String(unit.name))
                .arg(bytes);
    }
    return QStringLiteral("%L1 bytes").arg(bytes);
}

// ---- Populating -----------------------------------------------------------------------

QString FileMetadataWidget::tableFilepath() const
{
    // Returns an empty path both without a table and without a data container. setSavedFileValues
    // reads an empty path as "no saved file".
    if (!table_model)
        return QString();
    AbstractDataContainer* container = table_model->tableData.getDataContainer();
    return container ? container->getFilepath() : QString();
}

void FileMetadataWidget::setSavedFileValues()
{
    SignalBlock block(this);
    const QString path = tableFilepath();
    if (path.isEmpty()) {
        // Also resets the labels, so the details of the table shown before do not stay behind.
        setSavedFileOpen(false);
        return;
    }
    setSavedFileOpen(true);
    const FolderFileInfo info = Utilities::getFolderFileInfoFromPath(path);
    file_name_label->setText(info.file_name);
    folder_label->setText(info.folder_path);
    size_label->setText(sizeText(info.size));
    // Uses the saved row and column counts, as this group describes the file and not the table's
    // current contents.
    dimensions_label->setText(
        QStringLiteral("%1 rows x %2 columns").arg(table_model->savedNumRows).arg(table_model->savedNumCols));
}

void FileMetadataWidget::setTableSettings()
{
    SignalBlock block(this);
    // Needs a table; populateWithData has made sure of one. The reference is const, so filling the
    // controls cannot alter the model.
    TableModel const& model = *table_model;
    // If this flips the switch, onReadOnlyChanged runs, finds that the switch already agrees with
    // the model and changes nothing back.
    read_only_toggle->toggle_switch->setChecked(model.readOnly);
    header_rows_spin->setValue(model.numVisibleHeaderRows);
    header_cols_spin->setValue(model.numHeaderCols);
    header_rows_frozen_toggle->toggle_switch->setChecked(model.freezeHeaderRows);
    header_cols_frozen_toggle->toggle_switch->setChecked(model.freezeHeaderColumns);
    header_rows_highlighted_toggle->toggle_switch->setChecked(model.highlightHeaderRows);
    header_cols_highlighted_toggle->toggle_switch->setChecked(model.highlightHeaderColumns);
    auto_fit_rows_toggle->toggle_switch->setChecked(model.autoFitRowHeight);
    auto_fit_cols_toggle->toggle_switch->setChecked(model.autoFitColumnWidth);
    max_row_size_spin->setValue(model.maxRowHeight);
    max_col_size_spin->setValue(model.maxColumnWidth);
    first_row_index_spin->setValue(model.firstRowIndex);
    first_col_index_spin->setValue(model.firstColIndex);
}

void FileMetadataWidget::setDelimiterValues()
{
    SignalBlock block(this);
    QString load_text = Utilities::convertDelimiterFromActualToShortReadable(table_model->delimiter);
    QString save_text = Utilities::convertDelimiterFromActualToShortReadable(table_model->saveDelimiter);
    // "(auto)" is a request and not a delimiter, so the box shows what detection finds for the
    // table's file. The save delimiter is handled the same way below, with the same path and
    // encoding.
    if (table_model->delimiter == kAutoText)
        load_text = Utilities::getDelimiterFromAutoDetect(tableFilepath(), table_model->encoding);
    if (table_model->saveDelimiter == kAutoText)
        save_text = Utilities::getDelimiterFromAutoDetect(tableFilepath(), table_model->encoding);
    delimiter_load_combo->setCurrentText(load_text);
    // Runs the save delimiter's slot when the text changes, and through it possibly
    // setAsciiSeparatedValues. The load box above has no slot.
    delimiter_save_combo->setCurrentText(save_text);
}

void FileMetadataWidget::setLineEndingValues()
{
    SignalBlock block(this);
    // A box that shows the convention of ASCII separated values keeps it.
    if (line_ending_save_combo->currentIndex() == kSaveLineEndingRecordSeparatorIndex)
        return;
    // A two-way choice: WINDOWS shows CRLF, and any other value shows LF.
    line_ending_save_combo->setCurrentIndex(table_model->lineEnding == LineEndingType::WINDOWS ? 0 : 1);
}

void FileMetadataWidget::setEncodingValues()
{
    SignalBlock block(this);
    // One index serves both boxes, so the save encoding starts out as the encoding the table was
    // loaded with. An encoding that is not offered shows as the first entry, UTF_8.
    int const index = positionIn(encoding_list, table_model->encoding);
    encoding_load_combo->setCurrentIndex(index);
    encoding_save_combo->setCurrentIndex(index);
}

void FileMetadataWidget::setParsingStandardValues()
{
    SignalBlock block(this);
    int const index = positionIn(parsing_standard_list, table_model->parsingStandard);
    parsing_standard_load_combo->setCurrentIndex(index);
    // When this changes the box, its slot runs and may move the save delimiter and line ending
    // boxes as well, so this last step of populating can still alter what the earlier ones set.
    parsing_standard_save_combo->setCurrentIndex(index);
}

// ---- Save side ------------------------------------------------------------------------

// The save delimiter U+001F, the line ending "Record Separator" and the
// parsing standard "ASCII Separated Values" belong together: choosing one
// sets the others, and leaving one resets those that still show the
// convention. The changes are not blocked, so each runs its box's handler,
// which emits and comes back here; a box set to what it already shows sends
// nothing, which ends the recursion.
void FileMetadataWidget::setAsciiSeparatedValues(bool on)
{
    int const record_separator = positionIn(line_ending_list, LineEndingType::RECORD_SEPARATOR);
    int const asv = positionIn(parsing_standard_list, ParsingStandard::ASCII_SEPARATED_VALUES);
    if (on) {
        // Example: the user picks "Record Separator". Its slot emits and calls this with true; the
        // delimiter changes here, and its slot emits and calls this again; that inner call changes
        // the parsing standard, whose slot emits and finds nothing left to change. Back in the
        // outer calls the boxes already match, so each of the three signals goes out once.
        delimiter_save_combo->setCurrentText(kUnitSeparatorText);
        line_ending_save_combo->setCurrentIndex(record_separator);
        parsing_standard_save_combo->setCurrentIndex(asv);
        return;
    }
    // This branch runs for every ordinary delimiter, so the test matters: when ";" is typed over
    // "Unit Separator", the box already shows ";" and is left alone. Without the test each typed
    // delimiter would turn into a comma.
    if (delimiter_save_combo->currentText() == kUnitSeparatorText)
        delimiter_save_combo->setCurrentText(QStringLiteral(","));
    if (line_ending_save_combo->currentIndex() == record_separator) {
        // Goes back to the table's own line ending. Without a table it falls back to LF, as the
        // user can reach this before one is set.
        bool const windows = table_model && table_model->lineEnding == LineEndingType::WINDOWS;
        line_ending_save_combo->setCurrentIndex(windows ? 0 : 1);
    }
    if (parsing_standard_save_combo->currentIndex() == asv)
        parsing_standard_save_combo->setCurrentIndex(positionIn(parsing_standard_list, ParsingStandard::RFC_4180));
}

void FileMetadataWidget::onDelimiterSaveComboChanged(QString text)
{
    const QString delimiter = Utilities::convertDelimiterFromShortReadableToActual(text);
    // Emitted before the other boxes are moved, so a receiver hears the user's own change first
    // and the ones that follow from it afterwards.
    emit delimiterSaveChangedSignal(delimiter);
    setAsciiSeparatedValues(delimiter == QString(kUnitSeparator));
}

void FileMetadataWidget::onEncodingSaveComboChanged(int index)
{
    // A box with nothing selected reports index -1, which must not reach the list.
    if (index < 0 || index >= int(encoding_list.size()))
        return;
    emit encodingSavedChangedSignal(encoding_list[index]);
}

void FileMetadataWidget::onLineEndingSaveComboChanged(int index)
{
    if (index < 0 || index >= int(line_ending_list.size()))
        return;
    // Box and list share their order, so the index is enough and the box's text is not looked at.
    const LineEndingType line_ending = line_ending_list[index];
    emit lineEndingSaveChangedSignal(line_ending);
    setAsciiSeparatedValues(line_ending == LineEndingType::RECORD_SEPARATOR);
}

void FileMetadataWidget::onParsingStandardSaveComboChanged(int index)
{
    if (index < 0 || index >= int(parsing_standard_list.size()))
        return;
    const ParsingStandard standard = parsing_standard_list[index];
    // As with the delimiter, the chosen value goes out before setAsciiSeparatedValues moves the
    // other two boxes.
    emit parsingStandardSaveChangedSignal(standard);
    setAsciiSeparatedValues(standard == ParsingStandard::ASCII_SEPARATED_VALUES);
}

// ---- File metadata controls --------------------------------------------------------

void FileMetadataWidget::onReadOnlyChanged(bool read_only)
{
    emit readOnlyChangedSignal(read_only);
    // The table may refuse (the user cancelled its question): the switch
    // shows what the table holds now. The connection is direct, so the
    // table has answered by here.
    if (table_model && table_model->readOnly != read_only_toggle->toggle_switch->isChecked()) {
        // Blocks the toggle that this slot is connected to, not the switch inside it, so the
        // switch still moves back. Unblocked, the correction would run this slot again and send
        // the table a second change that the user never made.
        SignalBlock block(read_only_toggle);
        read_only_toggle->toggle_switch->setChecked(table_model->readOnly);
    }
}

// This slot and the ones after it only pass a value on. Going through the panel's own signals is
// what lets a single block on the panel silence all controls while it is filled. The values need
// no check here, as the spin boxes keep them in range.
void FileMetadataWidget::onNumHeaderRowsSpinChanged(int value)
{
    emit numHeaderRowsChangedSignal(value);
}
void FileMetadataWidget::onNumHeaderColsSpinChanged(int value)
{
    emit numHeaderColsChangedSignal(value);
}
void FileMetadataWidget::onHeaderRowsFrozenCheckChanged(bool checked)
{
    emit headerRowsFrozenChangedSignal(checked);
}
void FileMetadataWidget::onHeaderColsFrozenCheckChanged(bool checked)
{
    emit headerColsFrozenChangedSignal(checked);
}
void FileMetadataWidget::onHeaderRowsHighlightedCheckChanged(bool checked)
{
    emit headerRowsHighlightedChangedSignal(checked);
}
void FileMetadataWidget::onHeaderColsHighlightedCheckChanged(bool checked)
{
    emit headerColsHighlightedChangedSignal(checked);
}
void FileMetadataWidget::onAutoFitRowsChanged(bool checked)
{
    emit autoFitRowsSignal(checked);
}
void FileMetadataWidget::onAutoFitColsChanged(bool checked)
{
    emit autoFitColsSignal(checked);
}
// A spin box reports while the user types: entering 120 sends 1, then 12, then 120. Receivers have
// to cope with the values in between.
void FileMetadataWidget::onMaxRowSizeChanged(int value)
{
    emit maxRowSizeSignal(value);
}
void FileMetadataWidget::onMaxColSizeChanged(int value)
{
    emit maxColSizeSignal(value);
}
void FileMetadataWidget::onFirstRowIndexChanged(int value)
{
    emit firstRowIndexSignal(value);
}
void FileMetadataWidget::onFirstColIndexChanged(int value)
{
    emit firstColIndexSignal(value);
}
// Only asks for the move; unlike renaming, no dialog is opened here.
void FileMetadataWidget::onMoveFileButtonClicked()
{
    emit moveFileSignal();
}
// Carries no parameters, because the save boxes have already sent each change as it was made.
void FileMetadataWidget::onSaveFileButtonClicked()
{
    emit saveFileSignal();
}

void FileMetadataWidget::onReloadFileButtonClicked()
{
    // With nothing selected the index is -1, which max turns into 0, the first entry. The parsing
    // standard below is treated the same way.
    EncodingType const encoding = encoding_list.at(std::max(0, encoding_load_combo->currentIndex()));
    int const standard_index = parsing_standard_load_combo->currentIndex();
    const QString text = delimiter_load_combo->currentText();
    QString delimiter = Utilities::convertDelimiterFromShortReadableToActual(text);
    // Only the exact text asks for detection; "(AUTO)" converts to nothing.
    if (text == kAutoText)
        delimiter = Utilities::getDelimiterFromAutoDetect(tableFilepath(), encoding);
    // The load boxes' values leave the panel only here, all three together, so a receiver never
    // sees half of a changed set.
    emit reloadFileSignal(delimiter, encoding, parsing_standard_list.at(std::max(0, standard_index)));
}

// ---- Renaming -------------------------------------------------------------------------

void FileMetadataWidget::showMessage(QString const& text)
{
    MsgBox box(this);
    box.setTheme(settings.getTheme());
    box.setText(text);
    box.addButton(QMessageBox::Ok);
    box.conditionButtons();
    box.exec();
}

// Asks about a target that is already there and clears it away if the user agrees. RENAME means
// the caller may go on, ASK_AGAIN that the user wants another name, and STOP that the rename is
// off, whether by the user's choice or because the item could not be replaced.
FileMetadataWidget::OverwriteAnswer FileMetadataWidget::askToOverwrite(QString const& target, QString const& own_path)
{
    MsgBox box(this);
    box.setTheme(settings.getTheme());
    box.setTextFormat(Qt::RichText);
    box.setText(QStringLiteral("A file already exists there. Do you want to overwrite it?"));
    // A name with a folder part moves the file: the box says where to.
    box.setInformativeText(MsgBox::escaped(QDir::toNativeSeparators(target)));
    QPushButton* overwrite_button = box.addButton(QStringLiteral("&Overwrite"), QMessageBox::AcceptRole);
    QPushButton* dont_button = box.addButton(QStringLiteral("Do&n't Overwrite"), QMessageBox::DestructiveRole);
    box.addButton(QStringLiteral("&Cancel"), QMessageBox::RejectRole);
    box.conditionButtons();
    // Pressing Enter straight away then picks the answer that leaves the existing file alone.
    box.setDefaultButton(dont_button);
    box.exec();
    if (box.clickedButton() == dont_button)
        return OverwriteAnswer::ASK_AGAIN;
    // Cancel and closing the box both arrive here: anything but a click on Overwrite ends the
    // rename with nothing removed.
    if (box.clickedButton() != overwrite_button)
        return OverwriteAnswer::STOP;

    // The table's own file (another spelling of it, or a change of letter
    // case only) is never removed: the rename itself deals with it.
    if (isSameFile(own_path, target))
        return OverwriteAnswer::RENAME;
    const QFileInfo info(target);
    // A folder fails this test, and so does a link whose target is gone, since the test follows
    // links. Neither is deleted.
    if (!info.isFile()) {
        showMessage(QStringLiteral("The existing item is not a file and was not replaced.\n\n%1").arg(target));
        return OverwriteAnswer::STOP;
    }
    QFile existing(target);
    // Called on an object and not through the static QFile::remove, so that the reason for a
    // failure can be read from errorString afterwards.
    if (!existing.remove()) {
        showMessage(QStringLiteral("The existing file could not be removed, so the file was not renamed.\n\n"
                                   "File: %1\nReason: %2")
                        .arg(target, existing.errorString()));
        return OverwriteAnswer::STOP;
    }
    return OverwriteAnswer::RENAME;
}

void FileMetadataWidget::onRenameFileButtonClicked()
{
    // Read once for all rounds of the loop. The button that leads here is disabled while the table
    // has no saved file.
    const QString own_path = tableFilepath();
    // Each round opens a new dialog that starts from the current file name, not from the last one
    // typed. An empty name and "Don't Overwrite" lead to another round; every other outcome leaves
    // the loop.
    while (true) {
        const FolderFileInfo info = Utilities::getFolderFileInfoFromPath(own_path);
        InputDialog dialog;
        dialog.setInputMode(QInputDialog::TextInput);
        dialog.setWindowTitle(QStringLiteral("Rename File"));
        dialog.setLabelText(QStringLiteral("New file name:"));
        dialog.setTextValue(info.file_name);
        if (dialog.exec() != QDialog::Accepted)
            return;
        // Used exactly as typed. With the file in "/data", "old/x.csv" becomes "/data/old/x.csv",
        // while "/tmp/x.csv" stays as it is.
        const QString name = dialog.textValue();
        // Joined as QDir::filePath joins: an absolute name replaces the
        // folder, a name with a folder part leads into that folder.
        const QString new_path = QDir(info.folder_path).filePath(name);
        // Has to come before the test for an existing file: the unchanged name always leads to the
        // table's own file, and the user would be asked to overwrite it.
        if (name == info.file_name)
            return;
        // Also comes before that test, since an empty name joined to the folder gives the folder
        // itself, which exists.
        if (name.isEmpty()) {
            showMessage(QStringLiteral("File name cannot be empty."));
            continue;
        }
        // exists() follows links and says no for one whose target is gone, although the name is
        // taken. The second test catches that case.
        if (QFileInfo::exists(new_path) || QFileInfo(new_path).isSymLink()) {
            const OverwriteAnswer answer = askToOverwrite(new_path, own_path);
            if (answer == OverwriteAnswer::ASK_AGAIN)
                continue;
            if (answer == OverwriteAnswer::STOP)
                return;
        }
        // Only announces the new path. The rename itself and the refresh of the labels are left to
        // the receiver.
        emit renameFileSignal(new_path);
        return;
    }
}

// ---- Painting -------------------------------------------------------------------------

void FileMetadataWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    // Lets the style sheet paint the panel's background.
    QStyleOption option;
    // Gives the option this widget's rectangle, palette and state. A QWidget subclass shows no
    // style sheet background unless it draws PE_Widget itself, as done below.
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
