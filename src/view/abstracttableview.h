#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QTableView>

#include "axis.h"
#include "commands.h"
#include "context.h"
#include "direction.h"
#include "enumtexts.h"
#include "range.h"
#include "rangevector.h"
#include "tabletype.h"

class HeaderView;
class QDrag;
class QMimeData;
class QPainter;
class QMenu;
class TableModel;

// The grid shared by the table view of an open file (TableView) and its frozen
// header strips (FrozenTableView): keys, input method, mouse selection,
// highlights and borders, and the grid's own virtual operations. It owns its
// two HeaderViews. The application style sheet selects it by class name and
// sets the colours of the highlighted lines and of the cell border through its
// colour properties. GUI thread only.
class AbstractTableView : public QTableView {
    Q_OBJECT
    Q_PROPERTY(QColor highlightedLineColor READ getHighlightedLineColor WRITE setHighlightedLineColor NOTIFY
                   highlightedLineColorChanged)
    Q_PROPERTY(QColor cellBorderColor READ getCellBorderColor WRITE setCellBorderColor NOTIFY cellBorderColorChanged)

public:
    explicit AbstractTableView(QWidget* parent = nullptr);
    ~AbstractTableView() override;

    TableType getTableType() const { return table_type; }
    Context getContext() const { return context; }
    bool isEditInProgress() const { return edit_in_progress; }
    bool isLoading() const { return loading; }
    HeaderView* getHorizontalHeader() const { return horizontal_header; }
    HeaderView* getVerticalHeader() const { return vertical_header; }

    // ---- The grid's own virtual operations ---------------------------------
    virtual void moveSelectionRelative(int vertical, int horizontal) = 0;
    virtual void moveSelectionAbsolute(int row, int col) = 0;
    virtual void setContext(Context new_context);
    // Makes the cell context menu take its entries from the window's command
    // table (whose actions the copy shares). Called once per grid.
    virtual void setupContextMenus(Commands const& new_commands);
    // The same with a copy made already: a grid, its strips and all their
    // headers share one, as they all show the same actions.
    void setupContextMenus(std::shared_ptr<const Commands> const& shared_commands);
    virtual void setLetEditorPaneConsumeNavigationKeystrokes(bool consume);
    virtual void setUuidType(UuidType type);
    // Makes the model re-announce the cells in view, so that they repaint.
    virtual void refreshView() = 0;
    // Clears the contents of the selected cells.
    virtual void deleteCells() = 0;

    // ---- Highlights and cell borders ----------------------------------------
    QColor getHighlightedLineColor() const { return highlighted_line_color; }
    void setHighlightedLineColor(QColor const& color);
    QColor getCellBorderColor() const { return cell_border_color; }
    void setCellBorderColor(QColor const& color);
    // Lines along the top of rows and the left of columns, and frames around
    // cells, all in model indexes; drawn over the cells by paintEvent.
    virtual void setRowLineHighlightIndex(int index);
    virtual void setColLineHighlightIndex(int index);
    virtual void setRowLineHighlightIndexes(std::vector<int> rows);
    virtual void setColLineHighlightIndexes(std::vector<int> cols);
    virtual void clearRowLineHighlightIndexes();
    virtual void clearColLineHighlightIndexes();
    virtual void setCellBorderRange(Range range);
    virtual void setCellBorderRange(RangeVector ranges);
    virtual void clearCellBorderRange();
    std::vector<int> const& getRowLineHighlightIndexes() const { return row_line_highlight_indexes; }
    std::vector<int> const& getColLineHighlightIndexes() const { return col_line_highlight_indexes; }
    RangeVector const& getCellBorderRanges() const { return cell_border_ranges; }

    // ---- Keys, input method, column reset and context menu ------------------
    // Whether a key with this Qt::Key code types a character, and so starts
    // an edit: every character, and the special keys other than navigation,
    // modifier, function, media, device, input-method and dead keys.
    static bool isTypingKey(int key);
    // The cell context menu's entries in order, for a selection of the main
    // cell alone or of more cells; a null entry is a separator.
    static std::vector<Command Commands::*> cellContextMenuEntries(bool multi_selection);
    // The cell context menu for a click at pos (viewport coordinates), made
    // ready to run: a stale edit is forgotten and a cell outside the
    // selection becomes the selection. Null, with nothing changed, where no
    // cell is. The menu's parent is the grid.
    std::unique_ptr<QMenu> prepareCellContextMenu(QPoint const& pos);
    // Starts an edit of the main cell that keeps its text, the cursor after it.
    void editMainCellAppend();
    // Opens the editor through the item view's own edit, past any override.
    bool editOnAnyKeyPressed(QModelIndex const& index, QKeyEvent* ke);
    // The table this grid shows; null before one is set.
    TableModel* tableModel() const;
    // The table's cell in this grid's own model: the header-rows strip and
    // the corner show a model of the header rows, not the table itself.
    QModelIndex cellIndex(int row, int col) const;
    void closeEditorPublic(QWidget* editor);
    // The main window is about to give this grid the focus with
    // Qt::OtherFocusReason; that one gain is let through.
    void acceptOtherReasonFocusOnce() { accept_other_reason_focus = true; }
    // The input method's composition while no edit is in progress.
    QString getImePreedit() const { return ime_preedit; }
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // ---- Mouse selection -----------------------------------------------------
    // The cell under a viewport position, in model indexes. Past the bottom
    // (right) edge it is the line after the one the edge cuts, above (left of)
    // the top edge the line before the first visible one, and in the empty
    // area past the last line the last line; never outside the table.
    Range cellAtPos(int x, int y);
    Range cellAtPos(QPoint pos);
    // Moves the model's moving corner of a drag selection to the cell.
    void expandSelection(Range cell);
    void deselectAllButTheMainCell();
    // Finishes a press whose release never came (the window lost activation
    // in between) as if the button had been released; nothing without one.
    void releasePendingMousePress();

    // ---- Dragging and dropping cells ------------------------------------------
    // Runs a cell drag to its end. The default runs the platform's drag loop
    // (QDrag::exec with the move action only); tests put in a runner that
    // sends the drag and drop events themselves. An empty function restores
    // the default.
    using CellDragRunner = std::function<void(QDrag* drag)>;
    static void setCellDragRunner(CellDragRunner runner);
    bool isCellDragInProgress() const { return cell_drag_in_progress; }

    // ---- Middle-button fill ---------------------------------------------------
    // Recomputes the fill from the start cell to the current cell.
    void handleMiddleButtonDrag();
    // Turns counting off: every filled cell gets the start text again.
    void undoMiddleButtonIncrement();
    void clearMiddleButtonToggleState();
    void updateMiddleButtonToggleState(bool eligible, QString const& text);
    bool isMiddleButtonDragActive() const { return middle_button_start_cell.type != RangeType::INVALID; }
    int getMiddleButtonStep() const { return middle_button_step; }

signals:
    void addContextSignal(Context context);
    void removeContextSignal(Context context);
    void startEditingSignal(bool blank);
    void startEditingSignal(bool blank, QKeyEvent* ke);
    void dataChangedSignal(RangeVector middle_button_range);
    void moveCellContentsAbsoluteSignal(RangeVector drag_cells, Range drag_main_cell, int row, int col);
    void scrollSignal(Direction direction, bool full_screen);
    void scrollToMainCellSignal(bool only_if_outside_view, bool keep_cell_on_edge);
    void selectionExpandingSignal(AbstractTableView* table_view);
    void highlightedLineColorChanged();
    void cellBorderColorChanged();

public slots:
    // Tab, Shift+Tab and Enter: moves that return to the column where a run
    // of Tabs began.
    void nextColumnWithColumnReset();
    void previousColumnWithColumnReset();
    void nextRowWithColumnReset();
    void onEditorClosed();
    void onCustomContextMenu(QPoint const& pos);

protected:
    // ---- Keys, input method, column reset and context menu ------------------
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void currentChanged(QModelIndex const& current, QModelIndex const& previous) override;

    TableType table_type = TableType::DEFAULT;
    int column_reset_start_column = -1;
    // A load that runs on its own thread is under way.
    bool loading = false;

    // In-cell editing.
    RangeVector edited_cells;
    Range edit_main_cell;
    bool text_edited = false;
    // Not owned: the item view that opened it does, and may delete it first.
    QPointer<QWidget> cell_editor;
    bool edit_in_progress = false;
    int saved_cursor_position = 0;

    bool let_editor_pane_consume_navigation_keystrokes = true;
    UuidType uuid_type = UuidType::TIME_ORDERED_V7;
    // Input-method composition shown while no edit is in progress.
    QString ime_preedit;
    bool ime_forwarding = false;

    HeaderView* horizontal_header = nullptr;
    HeaderView* vertical_header = nullptr;
    Context context = Context::TABLE_FOCUSED;
    // Shares the main window's actions; null until the menus are set up.
    std::shared_ptr<const Commands> commands;
    std::unique_ptr<QMouseEvent> last_mouse_press;
    // Keys held during a middle-button drag: until all are released, keys do
    // nothing in the grid and the input method goes to the base view.
    bool middle_button_key_pressed = false;
    QString middle_button_keys;

    // Highlighted lines (model indexes) and bordered cells.
    std::vector<int> row_line_highlight_indexes;
    std::vector<int> col_line_highlight_indexes;
    RangeVector cell_border_ranges;
    QColor highlighted_line_color = Qt::red;
    QColor cell_border_color;

    bool ctrl_held_at_press = false;
    // ---- Mouse selection ---------------------------------------------------
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Set while a press inside the selection drags cells; a drag moves no
    // selection corner.
    bool cell_drag_in_progress = false;
    // The start of a middle-button drag; INVALID while there is none.
    Range middle_button_start_cell;

    // ---- Dragging and dropping cells ------------------------------------------
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Shift + press on a selected cell: drags the selection from that cell.
    void startCellDrag(Range const& press_cell);
    // A read-only table takes no drop and no middle-button fill.
    virtual bool isTableReadOnly() const;
    // The selection and main cell at the press, model indexes.
    RangeVector drag_cells;
    Range drag_main_cell;
    // The press cell less the main cell.
    int drag_offset_row = 0;
    int drag_offset_col = 0;
    Range drag_hover_cell;
    // The data of this grid's drag; gone once Qt deletes the drag. A drop
    // acts only when it carries this data, so that a drag that ended
    // elsewhere leaves no flag for an unrelated drop to act on.
    QPointer<QMimeData> drag_mime;

    // ---- Middle-button fill ---------------------------------------------------
    // The press, move and release steps of the main grid; a press or move
    // where no cell lies does nothing.
    void startMiddleButtonDrag(QPoint pos);
    void moveMiddleButtonDrag(QPoint pos);
    void endMiddleButtonDrag();
    // A key while the drag is active: Escape and the step keys.
    void middleButtonKeyPress(QKeyEvent* e);
    // The release of a key during the drag; true when the release is taken.
    bool middleButtonKeyRelease(QKeyEvent* e);
    // The cell under the pointer at the last move.
    Range middle_button_current_cell;
    // The filled cells, outward from the start cell: model cells carrying the
    // text written (value) and the text before the drag (prev_value).
    RangeVector middle_button_range;
    Axis middle_button_axis = Axis::NONE;
    // 0 copies the start text; anything else counts or makes UUIDs.
    int middle_button_step = 0;
    QString middle_button_toggle_text;
    bool middle_button_toggle_on = false;
    // The stored size at the press, so that the undo of the fill also drops
    // the lines its writes appended.
    int middle_button_raw_rows = -1;
    int middle_button_raw_cols = -1;

    // ---- Highlights and cell borders ---------------------------------------
    void paintEvent(QPaintEvent* event) override;
    void paintImePreedit(QPainter& painter);
    // Lets one focus gain with Qt::OtherFocusReason through.
    bool accept_other_reason_focus = false;

private:
    // ---- Keys, input method, column reset and context menu ------------------
    // An edit in the editor pane that takes Tab and Enter itself.
    bool isEditorPaneTakingNavigationKeys() const;
    void forwardInputMethodEventToEditor(QInputMethodEvent* e);
};
