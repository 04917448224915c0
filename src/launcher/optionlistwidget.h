#pragma once

#include <vector>

#include <QtCore/QString>
#include <QtWidgets/QScrollArea>

#include "optiondata.h"
#include "settings.h"

class ListWidget;
class OptionWidget;

// The launcher's list of options: one row per option, filtered and ranked by
// a fuzzy match of the typed text, with the matched characters in bold and
// one row selected. The application style sheet selects it by its class name.
//
// Lists can hold thousands of options (the fonts of the system, the files of
// a folder tree), so the work per keystroke stays proportional to what is on
// screen: the rows are re-ranked with one stable sort of their scores, only
// the rows in view are placed and shown, and a row's label takes a new
// highlight when it comes into view. A row gets its labels when it is first
// needed: the first 20 at once, the rest from the event loop while the user
// already types.
//
// The launcher owns the list; the list owns its rows. GUI thread only.
class OptionListWidget : public QScrollArea {
    Q_OBJECT

public:
    // The tallest the list grows before it scrolls, in pixels.
    static constexpr int maximum_height = 300;

    OptionListWidget(std::vector<OptionData> options, Settings settings, QWidget* parent = nullptr);
    explicit OptionListWidget(QWidget* parent = nullptr);
    ~OptionListWidget() override;

    void onPressUp();
    void onPressDown();
    // Selects the row at a display position; nothing for a position outside
    // the shown rows or the one already selected.
    void selectIndex(int index);
    void keepOptionTreeItemInView();
    // The selected row's response; empty when no row is selected.
    QString getSelectedResponseString() const;
    // A first option "(current file)" with a description describes the new
    // current table.
    void onCurrentTableChanged(QString filepath);
    void propagateSettings(Settings new_settings);
    // Rows built already keep the strings they were given.
    void setTheme(Theme theme);
    void makeOptionWidgetStyleSheetsAndHTMLTags();

    int getRowCount() const { return row_count; }
    int getVisibleCount() const { return visible_count; }
    // The display position of the selected row; -1 when none.
    int getCurrentIndex() const { return current_index; }
    bool allRowsBuilt() const { return all_rows_built; }
    OptionWidget* getSelectedRow() const { return selected_row; }
    // Every row in the order the options were given.
    std::vector<OptionWidget*> const& getRows() const { return rows; }
    // Every row in display order: the shown rows first, best match first.
    std::vector<OptionWidget*> const& getDisplayOrder() const { return display_order; }
    ListWidget* getListWidget() const { return list_widget; }
    // The distance from one row's top to the next one's.
    int getRowPitch() const { return row_height; }
    QString const& getNormalStyleSheet() const { return normal_style_sheet; }
    QString const& getSelectedStyleSheet() const { return selected_style_sheet; }
    QString const& getMatchOpenTag() const { return match_open_tag; }
    QString const& getTextSpanOpenTag() const { return text_span_open_tag; }

    // The height of the shown rows, at most 300 px: the launcher fits its
    // own height to it.
    QSize sizeHint() const override;

public slots:
    // Filters and re-ranks the rows for the typed text; an empty text shows
    // every row in the given order.
    void updateOptionList(QString prompt_string);
    // Builds the rows after the first 20, yielding to the event loop every
    // five rows.
    void fillListWidgets();

signals:
    void itemClicked(QString response);
    void selectionChangedSignal(QString response_str);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void makeStrings(Theme const& theme);
    // Makes the row at display position 0 the selected one, or none when no
    // row is shown.
    void selectFirstShownRow();
    // Gives the rows in and next to the view their places, builds them and
    // brings their labels up to date; hides the rows that left the view.
    void placeRows();

    bool being_destroyed = false;
    ListWidget* list_widget = nullptr;
    std::vector<OptionWidget*> rows;
    std::vector<OptionWidget*> display_order;
    // The rows placed and shown now.
    std::vector<OptionWidget*> placed_rows;
    int row_count = 0;
    bool all_rows_built = false;
    int visible_count = 0;
    int current_index = 0;
    int row_height = 30;
    Settings settings;
    QString normal_style_sheet;
    QString selected_style_sheet;
    QString text_span_open_tag;
    QString text_span_close_tag;
    QString match_open_tag;
    QString match_close_tag;
    QColor text_color;
    QColor match_color;
    OptionWidget* selected_row = nullptr;
};
