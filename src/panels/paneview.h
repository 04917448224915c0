#pragma once

#include <map>
#include <set>
#include <vector>

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include "context.h"
#include "range.h"
#include "rangesize.h"
#include "settings.h"

class AbstractTableView;
class Commands;
class EditorPane;
class Launcher;
class PrevOptionWidget;
class QAbstractItemModel;
class QKeyEvent;
class QLabel;
class QSplitter;
class QStackedLayout;
class QTimer;
class QVariantAnimation;
class TabBar;
class TableView;

// The pane of a main window in which the open tables live: the tab bar above
// a splitter whose upper part shows one table of the stack and whose lower
// part is the editor pane. It places the launcher and the rows of earlier
// answers over the table area and covers the splitter with a percentage
// label while a table loads on a thread of its own.
// The main window hears from its active table only through the pane: the pane
// relays the active table's signals to its own and moves the relays when
// another table becomes active. It neither owns nor deletes the tables; the
// main window does. Its members are public because the window, its command
// slots and its prompt chains read them directly. GUI thread only.
class PaneView : public QWidget {
    Q_OBJECT
    Q_MOC_INCLUDE("tableview.h")

public:
    explicit PaneView(Commands const& commands, QWidget* parent = nullptr);
    ~PaneView() override;

    // ---- Tables ---------------------------------------------------------------
    // Appends the table to the stack; false for null. The tab and the side-bar
    // entry are the window's business.
    bool addTable(TableView* table);
    // Takes the table out of the stack and the tab bar; false for null.
    bool removeTable(TableView* table);
    // Shows the table and moves the relays to it; false for null, true (and
    // nothing else) for the table that is already active.
    bool setActiveTable(TableView* table);
    bool setActiveTable(int index);
    TableView* activeTable() const { return active_table; }
    int getTableIndex(TableView* table) const;
    int getNumTables() const;
    std::vector<TableView*> getTableViews() const;
    // The first table whose file is the same file as `path`, symbolic links
    // and "." or ".." resolved; null for an empty path or no match.
    TableView* getTableView(QString const& path) const;
    // Whether some table's file path equals `path` as text.
    bool tableAlreadyOpen(QString const& path) const;
    void setContext(Context new_context);
    Context getContext() const { return context; }
    void enableTabBar(bool enable);
    bool tabBarEnabled() const;

    // ---- Launcher and earlier answers -----------------------------------------
    // Takes the launcher over (reparents it), closing the one open before.
    void setLauncher(Launcher* new_launcher);
    void closeLauncher();
    void moveAndResizeLauncher();
    // Takes the row over; it is placed by the next moveAndResizeLauncher.
    void addPrevOption(PrevOptionWidget* row);
    std::vector<PrevOptionWidget*> const& getPrevOptions() const { return prev_options; }

    // ---- Settings -------------------------------------------------------------
    void propagateSettings(Settings new_settings);
    void propagateSettings();
    Settings const& getSettings() const { return settings; }

    // ---- Editor pane ----------------------------------------------------------
    void showEditorPane(bool show, bool animate);
    void setEditorPaneShowHeight(int height);
    void setLetEditorPaneConsumeNavigationKeystrokes(bool consume);

    // ---- Load progress --------------------------------------------------------
    // The label over the splitter while the table's threaded load runs; null
    // when none.
    QLabel* progressLabel(TableView* table) const;
    // How long a load runs before its label shows.
    static constexpr int kProgressLabelDelayMs = 300;
    QLabel* currentProgressLabel() const { return current_progress_label; }

    // ---- Parts read by the window, its command slots and prompt chains -------
    TabBar* tab_bar = nullptr;
    QWidget* table_stack_widget = nullptr;
    QStackedLayout* table_stack = nullptr;
    TableView* active_table = nullptr;
    QSplitter* splitter = nullptr;
    Launcher* launcher = nullptr;
    std::vector<PrevOptionWidget*> prev_options;
    EditorPane* editor_pane = nullptr;
    int editor_pane_show_height = 80;
    bool launcher_wants_selection = false;

signals:
    void addContextSignal(Context context);
    void removeContextSignal(Context context);
    // The launcher the pane held is gone.
    void launcherDestroyedSignal();
    void tableSizeChangedSignal(int num_raw_rows, int num_raw_cols, int num_model_rows, int num_model_cols);
    void selectionSizeChangedSignal(RangeSize selection_size);
    void selectionChangedSignal(TableView* table_view);
    void selectionExpandingSignal(AbstractTableView* table_view);
    void mainCellChangedSignal(Range main_cell);
    void mainCellLengthChangedSignal(int cell_length);
    void loadFinishedSignal(TableView* table_view);
    // A load of the table ended without a table, after its display ended:
    // the reason is the model's.
    void loadFailedSignal(TableView* table_view, QString reason);

public slots:
    void onTabIndexChanged(TableView* table);
    void onLauncherDestroyed();
    void clearPrevOptionList();
    void onPrevOptionGoHere();
    void onStartProgressUpdate();
    void onLoadProgressUpdate(int curr_num_reports, int num_total_reports, int filesize_mb);
    void onLoadFinished();
    void onLoadFailed(QString filepath, QString reason);

    // ---- Editor pane ----------------------------------------------------------
    void onMainCellChanged(Range main_cell);
    void onStartOffCellEdit(bool blank, bool move_cursor_to_end);
    void onStartOffCellEdit(bool blank, QKeyEvent* ke);
    void onEditorPaneTextChanged();
    void onEditingFinished();
    void onNextRowWithColumnReset();
    void onNextColumnWithColumnReset();
    void onPreviousColumnWithColumnReset();
    void onEditorPaneFocusIn();
    void setEditorPaneHeightSlot(QVariant height_var);
    void onEditorPaneChunkTimeout();
    void onEditorPaneScrollBarUserAction();
    void onEditorPaneScrollBarMoved(int position);
    void onEditorPaneScrollBarActionTriggered(int action);
    // The active table's cells changed (an edit, a sort, an undo): the main
    // cell may hold another text without having moved.
    void onActiveTableDataChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // ---- Editor pane ----------------------------------------------------------
    // Builds the editor pane as the splitter's second widget, with its
    // animation, chunk timer and connections.
    void setupEditorPane();
    void beginDeferredEditorPaneUpdate(int generation);
    void appendEditorPaneChunk();
    void finishEditorPaneProgrammaticUpdate();
    void cancelEditorPaneProgrammaticUpdate();
    // Puts the cursor where the fill leaves it and shows it.
    void placeCursorAfterFill();
    // Scrolls the editor to its end or start while a chunked fill runs.
    void scrollEditorForFill();
    // Ends a fill, and forgets a pending one, before an edit from blank.
    void dropFillForBlankEdit();
    void beginRequestedFill();
    // Fills the editor anew when the main cell's text is no longer the one
    // it was filled with.
    void followMainCellText();

    void connectRelays(TableView* table);
    void disconnectRelays(TableView* table);
    // Takes away the label of the table's load, if it has one.
    void removeProgressLabel(TableView* table);

    std::map<TableView*, QLabel*> load_progress_labels;
    QLabel* current_progress_label = nullptr;
    // Labels of loads that began less than the delay ago: kept hidden even
    // over their own table.
    std::set<QLabel const*> waiting_progress_labels;
    Settings settings;
    Context context = Context::NONE;

    // ---- Editor pane ----------------------------------------------------------
    QVariantAnimation* editor_pane_animation = nullptr;
    QTimer* editor_pane_chunk_timer = nullptr;
    QString pending_editor_text;
    int editor_text_generation = 0;
    int fill_generation = 0;
    int fill_offset = 0;
    bool chunked_fill_active = false;
    bool saved_undo_redo_enabled = true;
    bool user_scrolled_during_fill = false;
    bool scrolling_programmatically = false;
    bool move_cursor_to_end = false;
    bool keep_cursor_at_start = false;
    // A fill was asked for and has not begun.
    bool fill_requested = false;
    // The main cell's text as last asked for.
    QString requested_editor_text;
    bool main_cell_text_check_pending = false;
    // The model whose changes the pane follows (the active table's).
    QPointer<QAbstractItemModel> followed_model;
};
