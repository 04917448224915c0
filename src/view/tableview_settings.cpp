// Settings and theme of the main grid: applying the user's settings, reporting
// the view's own values back as settings, the theme, the font and text size,
// and the simple setters that keep one value in the view and its model.

#include "tableview.h"

#include <QtCore/QMetaObject>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableWidget>

#include "frozentableview.h"
#include "scrollareabottomrightcornerwidget.h"
#include "settings.h"
#include "tabledelegate.h"
#include "tablemodel.h"

namespace {

using ST = SettingType;

// Settings::setValue covers bools and ints only; text, font and enumeration
// values replace the record's variant the same way.
void writeValue(Settings& settings, SettingType type, QVariant value)
{
    auto const it = settings.settings_by_type.find(type);
    if (it != settings.settings_by_type.end())
        it->second->value = std::move(value);
}

// The character-width estimate of the auto-fit width guess: a tenth over the
// font's average width, so that guesses err towards room.
int charWidthEstimate(QFont const& font)
{
    return int(QFontMetrics(font).averageCharWidth() * 1.1);
}

} // namespace

// ---- Applying and reporting settings ---------------------------------------------

void TableView::propagateSettings(Settings s)
{
    bool const all = apply_all_settings;
    // Each global setting is applied when it differs from the view's copy, or
    // on the first call, when the view's copy is only its construction value.
    auto const boolSetting = [&](ST type, bool current, auto&& apply) {
        const bool value = s.getValueBool(type);
        if (all || value != current)
            apply(value);
    };
    auto const intSetting = [&](ST type, int current, auto&& apply) {
        const int value = s.getValueInt(type);
        if (all || value != current)
            apply(value);
    };
    auto const textSetting = [&](ST type, QString const& current, auto&& apply) {
        QString value = s.getValueString(type);
        if (all || value != current)
            apply(std::move(value));
    };

    intSetting(ST::DEFAULT_ROW_HEIGHT, default_row_height, [this](int v) { setDefaultRowHeight(v); });
    intSetting(ST::DEFAULT_COLUMN_WIDTH, default_col_width, [this](int v) { setDefaultColumnWidth(v); });
    boolSetting(ST::LET_EDITOR_PANE_CONSUME_NAVIGATION_KEYSTROKES, let_editor_pane_consume_navigation_keystrokes,
                [this](bool v) { setLetEditorPaneConsumeNavigationKeystrokes(v); });
    if (const UuidType type = s.getUuidType(); all || type != uuid_type)
        setUuidType(type);
    boolSetting(ST::SHADE_EVERY_OTHER_ROW, shade_every_other_row, [this](bool v) { setShadeEveryOtherRow(v); });
    boolSetting(ST::SHADE_EVERY_OTHER_COLUMN, shade_every_other_col, [this](bool v) { setShadeEveryOtherColumn(v); });
    boolSetting(ST::HIGHLIGHT_MAIN_CELL_ROW, highlight_main_cell_row, [this](bool v) { setHighlightMainCellRow(v); });
    boolSetting(ST::HIGHLIGHT_MAIN_CELL_COLUMN, highlight_main_cell_col,
                [this](bool v) { setHighlightMainCellColumn(v); });
    boolSetting(ST::SHOW_ROW_LABELS, show_row_labels, [this](bool v) { setShowRowLabels(v); });
    boolSetting(ST::SHOW_COLUMN_LABELS, show_col_labels, [this](bool v) { setShowColLabels(v); });
    boolSetting(ST::COLUMNS_AS_LETTERS, represent_cols_as_letters, [this](bool v) { setRepresentColumnsAsLetters(v); });
    boolSetting(ST::CASE_SENSITIVE_SORTING, case_sensitive_sorting, [this](bool v) { setCaseSensitiveSorting(v); });
    boolSetting(ST::SNAP_TO_ROW_AFTER_SCROLLING, snap_to_row, [this](bool v) { setSnapToRowAfterScrolling(v); });
    boolSetting(ST::SNAP_TO_COLUMN_AFTER_SCROLLING, snap_to_col, [this](bool v) { setSnapToColumnAfterScrolling(v); });
    // Shared by all views, so a changed setting reaches only views made later;
    // the large-table question changes it too.
    if (all)
        suppress_auto_fit_warnings = s.getValueBool(ST::SUPPRESS_AUTO_FIT_WARNINGS);
    // Only the family is compared: the view's font carries its own pixel size.
    if (const QFont font = s.getFont(); all || font.family() != cell_font.family())
        setFont(font);
    intSetting(ST::TEXT_SIZE, text_size, [this](int v) { setTextSize(v); });
    setTheme(s.getTheme());
    intSetting(ST::MIN_TABLE_ROWS, min_num_table_rows, [this](int v) { setMinNumTableRows(v); });
    intSetting(ST::MIN_TABLE_COLUMNS, min_num_table_cols, [this](int v) { setMinNumTableCols(v); });
    intSetting(ST::BUFFER_ROWS, num_buffer_rows, [this](int v) { setNumBufferRows(v); });
    intSetting(ST::BUFFER_COLUMNS, num_buffer_cols, [this](int v) { setNumBufferCols(v); });
    boolSetting(ST::SAVE_AFTER_EACH_EDIT, save_after_each_edit, [this](bool v) { setSaveAfterEachEdit(v); });
    boolSetting(ST::SAVE_WITH_TRAILING_DELIMITERS, save_with_trailing_delimiters,
                [this](bool v) { setSaveWithTrailingDelimiters(v); });
    intSetting(ST::MIN_FILE_SIZE_FOR_READ_ONLY_QUERY, read_only_question_min_size_mb,
               [this](int v) { setMinimumFileSizeAskAboutReadOnlyMb(v); });
    textSetting(ST::ONLINE_MAP, online_map_text, [this](QString v) { setOnlineMap(std::move(v)); });
    textSetting(ST::SEARCH_ENGINE, search_engine_text, [this](QString v) { setSearchEngine(std::move(v)); });
    textSetting(ST::TEXT_EDITOR, text_editor_path, [this](QString v) { setTextEditor(std::move(v)); });
    apply_all_settings = false;

    // The table-scope settings are the new file's starting values; after
    // this they change only through their own commands.
    if (apply_table_settings) {
        setMaximumRowHeight(s.getValueInt(ST::MAX_ROW_HEIGHT_FOR_AUTO_FIT), true);
        setMaximumColumnWidth(s.getValueInt(ST::MAX_COLUMN_WIDTH_FOR_AUTO_FIT), true);
        setAutoFitRowHeight(s.getValueBool(ST::AUTO_FIT_ROW_HEIGHT), true);
        setAutoFitColWidth(s.getValueBool(ST::AUTO_FIT_COLUMN_WIDTH), true);
        setFreezeHeaderRows(s.getValueBool(ST::FREEZE_HEADER_ROWS), true);
        setFreezeHeaderColumns(s.getValueBool(ST::FREEZE_HEADER_COLUMNS), true);
        setNumberOfHeaderRows(s.getValueInt(ST::HEADER_ROWS), true);
        setNumberOfHeaderColumns(s.getValueInt(ST::HEADER_COLUMNS), true);
        setHighlightHeaderRows(s.getValueBool(ST::HIGHLIGHT_HEADER_ROWS), true);
        setHighlightHeaderColumns(s.getValueBool(ST::HIGHLIGHT_HEADER_COLUMNS), true);
        setFirstRowIndex(s.getValueInt(ST::FIRST_ROW_INDEX), true);
        setFirstColIndex(s.getValueInt(ST::FIRST_COLUMN_INDEX), true, false);
        setReadOnly(s.getValueBool(ST::READ_ONLY), true);
        apply_table_settings = false;
    }

    // The analysis window lives in a layer above the view, so it is reached
    // by its slot's signature; a window without that slot is left alone.
    if (file_analysis_window && file_analysis_window->metaObject()->indexOfMethod("propagateSettings(Settings)") >= 0) {
        QMetaObject::invokeMethod(file_analysis_window, "propagateSettings", Qt::DirectConnection,
                                  Q_ARG(Settings, s.copySettings()));
    }
}

Settings TableView::getSettings(bool with_theme) const
{
    Settings s;
    writeValue(s, ST::LOAD_DELIMITER, delimiter_open);
    writeValue(s, ST::LOAD_ENCODING, int(encoding));
    writeValue(s, ST::LOAD_PARSING_STANDARD, int(parsing_standard));
    writeValue(s, ST::SAVE_DELIMITER, delimiter_save);
    writeValue(s, ST::SAVE_LINE_ENDING, int(line_ending));
    writeValue(s, ST::SAVE_ENCODING, int(encoding));
    writeValue(s, ST::SAVE_PARSING_STANDARD, int(parsing_standard));
    s.setValue(ST::DEFAULT_ROW_HEIGHT, default_row_height);
    s.setValue(ST::DEFAULT_COLUMN_WIDTH, default_col_width);
    s.setValue(ST::SHADE_EVERY_OTHER_ROW, shade_every_other_row);
    s.setValue(ST::SHADE_EVERY_OTHER_COLUMN, shade_every_other_col);
    s.setValue(ST::HIGHLIGHT_MAIN_CELL_ROW, highlight_main_cell_row);
    s.setValue(ST::HIGHLIGHT_MAIN_CELL_COLUMN, highlight_main_cell_col);
    writeValue(s, ST::FONT, QVariant::fromValue(cell_font));
    s.setValue(ST::TEXT_SIZE, text_size);
    s.setValue(ST::MAX_ROW_HEIGHT_FOR_AUTO_FIT, max_row_height);
    s.setValue(ST::MAX_COLUMN_WIDTH_FOR_AUTO_FIT, max_col_width);
    s.setValue(ST::AUTO_FIT_ROW_HEIGHT, auto_fit_row_height);
    s.setValue(ST::AUTO_FIT_COLUMN_WIDTH, auto_fit_col_width);
    s.setValue(ST::FREEZE_HEADER_ROWS, freeze_header_rows);
    s.setValue(ST::FREEZE_HEADER_COLUMNS, freeze_header_cols);
    // The model holds the header rows, counted in the rows it shows.
    s.setValue(ST::HEADER_ROWS, table_model ? table_model->numVisibleHeaderRows : num_header_rows);
    s.setValue(ST::HEADER_COLUMNS, num_header_cols);
    s.setValue(ST::HIGHLIGHT_HEADER_ROWS, highlight_header_rows);
    s.setValue(ST::HIGHLIGHT_HEADER_COLUMNS, highlight_header_cols);
    s.setValue(ST::FIRST_ROW_INDEX, first_row_index);
    // The user's own number: while columns are letters the index in effect
    // is 0, and applying the stored one puts the letters' 0 back in effect.
    s.setValue(ST::FIRST_COLUMN_INDEX, stored_first_col_index);
    s.setValue(ST::READ_ONLY, read_only);
    s.setValue(ST::MIN_FILE_SIZE_FOR_READ_ONLY_QUERY, read_only_question_min_size_mb);
    writeValue(s, ST::SEARCH_ENGINE, search_engine_text);
    writeValue(s, ST::ONLINE_MAP, online_map_text);
    writeValue(s, ST::TEXT_EDITOR, text_editor_path);
    if (with_theme)
        s.setTheme(theme);
    return s;
}

// ---- Theme, font and text size ------------------------------------------------------

void TableView::setTheme(Theme new_theme)
{
    theme = std::move(new_theme);
    if (table_model)
        table_model->theme = theme;
    if (bottom_right_corner)
        bottom_right_corner->setTheme(theme);
    if (item_delegate) {
        item_delegate->setEditorBackgroundColor(theme.mainCellColor);
        item_delegate->setTextColor(theme.textColor);
    }
    for (FrozenTableView* strip : {frozen_cols_table, frozen_rows_table, frozen_corner_table}) {
        if (strip)
            strip->setTheme(theme);
    }

    // New scroll bars take the current application style. The scroll area
    // moves range and value over and deletes the old bars with their
    // connections, so the item view's own and the view's are made again, and
    // the filter that keeps the strips in step and snaps is put on the new
    // bars (installing it twice keeps one entry).
    setVerticalScrollBar(new QScrollBar(Qt::Vertical));
    setHorizontalScrollBar(new QScrollBar(Qt::Horizontal));
    wire(verticalScrollBar(), SIGNAL(actionTriggered(int)), this, SLOT(verticalScrollbarAction(int)));
    wire(verticalScrollBar(), SIGNAL(valueChanged(int)), this, SLOT(verticalScrollbarValueChanged(int)));
    wire(horizontalScrollBar(), SIGNAL(actionTriggered(int)), this, SLOT(horizontalScrollbarAction(int)));
    wire(horizontalScrollBar(), SIGNAL(valueChanged(int)), this, SLOT(horizontalScrollbarValueChanged(int)));
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
        wire(bar, SIGNAL(valueChanged(int)), this, SLOT(onScrollBarValueChanged()));
        wire(bar, SIGNAL(sliderReleased()), this, SLOT(onScrollBarReleased()));
        bar->installEventFilter(this);
    }
    // Cell colours come from the model's theme.
    refreshView();
}

void TableView::setFont(QFont font)
{
    font.setPixelSize(text_size);
    cell_font = font;
    if (table_model)
        table_model->setFont(cell_font);
    for (TableDelegate* delegate :
         {item_delegate, frozen_rows_delegate, frozen_cols_delegate, frozen_corner_delegate}) {
        if (delegate)
            delegate->setFont(cell_font);
    }

    QFont bold = cell_font;
    bold.setWeight(QFont::Bold);
    average_char_width = charWidthEstimate(cell_font);
    max_char_width = charWidthEstimate(bold);

    // Measuring tables made later take the cell font then.
    if (one_cell_item) {
        one_cell_item->setData(Qt::FontRole, cell_font);
        for (QTableWidgetItem* item : five_cell_items)
            item->setData(Qt::FontRole, cell_font);
    }

    refreshView();
    enforceAutoFitRowHeight(true);
    enforceAutoFitColWidth(true);
}

void TableView::setTextSize(int size)
{
    text_size = size;
    if (table_model)
        table_model->setTextSize(size);
    for (TableDelegate* delegate :
         {item_delegate, frozen_rows_delegate, frozen_cols_delegate, frozen_corner_delegate}) {
        if (delegate)
            delegate->setTextSize(size);
    }

    if (one_cell_item) {
        QFont measuring = one_cell_item->data(Qt::FontRole).value<QFont>();
        measuring.setPixelSize(size);
        one_cell_item->setData(Qt::FontRole, measuring);
        for (QTableWidgetItem* item : five_cell_items)
            item->setData(Qt::FontRole, measuring);
    }
    // Row fitting measures wrapped text in the cell font: it must be the size
    // the cells are painted in. The character-width estimates stay as the
    // font last set them.
    cell_font.setPixelSize(size);

    refreshView();
    enforceAutoFitRowHeight(true);
    enforceAutoFitColWidth(true);
}

// ---- Simple setters -----------------------------------------------------------------

void TableView::setShadeEveryOtherRow(bool shade)
{
    shade_every_other_row = shade;
    if (table_model)
        table_model->shadeEveryOtherRow = shade;
    refreshView();
}

void TableView::setShadeEveryOtherColumn(bool shade)
{
    shade_every_other_col = shade;
    if (table_model)
        table_model->shadeEveryOtherColumn = shade;
    refreshView();
}

void TableView::setHighlightMainCellRow(bool highlight)
{
    highlight_main_cell_row = highlight;
    if (table_model)
        table_model->highlightMainCellRow = highlight;
    refreshView();
}

void TableView::setHighlightMainCellColumn(bool highlight)
{
    highlight_main_cell_col = highlight;
    if (table_model)
        table_model->highlightMainCellColumn = highlight;
    refreshView();
}

void TableView::setCaseSensitiveSorting(bool case_sensitive)
{
    case_sensitive_sorting = case_sensitive;
    if (table_model)
        table_model->tableData.setCaseSensitiveSorting(case_sensitive);
}

void TableView::setMinimumFileSizeAskAboutReadOnlyMb(int size_mb)
{
    read_only_question_min_size_mb = size_mb;
}

void TableView::setMinNumTableRows(int rows)
{
    min_num_table_rows = rows;
    if (table_model)
        table_model->setMinNumTableRows(rows);
}

void TableView::setMinNumTableCols(int cols)
{
    min_num_table_cols = cols;
    if (table_model)
        table_model->setMinNumTableCols(cols);
}

void TableView::setNumBufferRows(int rows)
{
    num_buffer_rows = rows;
    if (table_model)
        table_model->setNumBufferRows(rows);
}

void TableView::setNumBufferCols(int cols)
{
    num_buffer_cols = cols;
    if (table_model)
        table_model->setNumBufferCols(cols);
}

void TableView::setSaveWithTrailingDelimiters(bool trailing)
{
    save_with_trailing_delimiters = trailing;
    if (table_model)
        table_model->setSaveWithTrailingDelimiters(trailing);
}

void TableView::setOnlineMap(QString online_map)
{
    online_map_text = std::move(online_map);
}

void TableView::setSearchEngine(QString search_engine)
{
    search_engine_text = std::move(search_engine);
}

void TableView::setTextEditor(QString text_editor)
{
    text_editor_path = std::move(text_editor);
}

void TableView::setLetEditorPaneConsumeNavigationKeystrokes(bool consume)
{
    for (FrozenTableView* strip : {frozen_cols_table, frozen_rows_table, frozen_corner_table}) {
        if (strip)
            strip->setLetEditorPaneConsumeNavigationKeystrokes(consume);
    }
    AbstractTableView::setLetEditorPaneConsumeNavigationKeystrokes(consume);
}

void TableView::setUuidType(UuidType type)
{
    for (FrozenTableView* strip : {frozen_cols_table, frozen_rows_table, frozen_corner_table}) {
        if (strip)
            strip->setUuidType(type);
    }
    AbstractTableView::setUuidType(type);
}
