#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtWidgets/QMainWindow>

#include "analysiswindowhooks.h"
#include "columnlookupstate.h"
#include "commands.h"
#include "context.h"
#include "datetext.h"
#include "delimiteronlypendingsavetype.h"
#include "exportoutcome.h"
#include "extensiondata.h"
#include "filetype.h"
#include "filewatchtimings.h"
#include "filterdata.h"
#include "findreplacequery.h"
#include "numbertext.h"
#include "optiondata.h"
#include "printsettings.h"
#include "range.h"
#include "rangesize.h"
#include "retainedtablestate.h"
#include "settings.h"
#include "sortdata.h"
#include "tableview.h"
#include "theme.h"

class FileMetadataWidget;
class FindReplaceWidget;
class FindResultsWidget;
class ImportWindow;
class Launcher;
class PaneView;
class PreferenceTable;
class PreferencesWindow;
class QFileSystemWatcher;
class QLabel;
class QMenu;
class QScrollArea;
class QSplitter;
class QStackedLayout;
class QStackedWidget;
class QStatusBar;
class QVariantAnimation;
class QVBoxLayout;
class SideBar;
class SideButton;
class TabBar;
class TableDelegate;
class TableModel;
class TutorialWindow;
struct ConfigData;

// One top-level editor window: the widget tree around the tables (side bar,
// pane of tables, metadata panel, find/replace bar and results, status bar),
// the window's command table, settings and context bits, and the state that
// the file operations and prompt chains share. The application creates each
// window without a parent; the window deletes itself when it closes.
// GUI thread only.
//
// The members are implemented in topic files: mainwindow.cpp (frame and
// events), mainwindow_context.cpp (context bits and the active table),
// mainwindow_menus.cpp (menu bar), and the files of the other topics below.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~MainWindow() override;

signals:
    void mainWindowFocusChangedSignal();
    void mainWindowClosedSignal();
    // By reference: ConfigData belongs to the application shell.
    void updateConfigFileSignal(ConfigData const& config_data);
    void setThemeSignal(Theme theme);
    void createNewInstanceSignal(bool default_geometry, QList<QString> filepaths);
    void aboutWindowSignal(Settings settings);
    void checkForUpdatesSignal();
    void openTerminalToFilesDirectorySignal(QString folderpath);
    void showFileInFileSystemSignal(QString filepath);

    // ---- Frame --------------------------------------------------------------
public:
    // Creates a pane of tables and wires it to the window; does not make it
    // current.
    PaneView* addEmptyPaneView();
    void setActivePaneView(PaneView* pane_view);
    // The open table of that file path in any pane, or null.
    TableView* getTableView(QString filepath) const;
    std::vector<TableView*> getAllTableViews() const;
    // Selects the n-th tab (from 1) of the current tab bar; out of range does
    // nothing.
    void switchToTab(int n);

public slots:
    void updateWindowTitle();
    void onFileMetadataChanged();
    void openFileMetadataSlot();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setupWidgetTree();
    void setupStatusBar();
    void connectPanels();
    void connectMetadataPanel();
    SideButton* makeSideButton(QString const& icon, QString const& object_name, QString const& tool_tip);

    // ---- Context bits and the active table ----------------------------------
public:
    // Applies window_context to the pane and active table, every command's
    // action, the editor-pane setting, the metadata panel and the status bar.
    void setContext();

public slots:
    void addContext(Context context, bool set_context = true);
    void removeContext(Context context, bool set_context = true);
    void setActiveTable(TableView* table_view);
    void onTabIndexChanged(TableView* table_view);
    void onSideBarItemActivated(TableView* table_view);
    void onSelectionExpanding(AbstractTableView* view);
    bool deselectAllButTheMainCell();
    void onNumOpenFoldersChanged(int num_open_folders);

    // ---- Menu bar -----------------------------------------------------------
public:
    // Rebuilds the whole menu bar from the command table.
    void setupMenus();

    // ---- Opening files, table assembly and load parameters ----------------
public:
    // Opens the paths as tables (mainwindow_open.cpp); true when at least one
    // table was opened or found open and made active. Only the first becomes
    // active.
    bool openFiles(QList<QString> filepaths);
    bool openFolder(QString folderpath);
    // The folder of the active table's file when it exists, else empty.
    QString getCurrentTableDir();
    void importFile(QString const& filepath);
    // Offers to import the JSON and XML documents of the list and removes
    // the imported ones from it; false, after the memory message, when
    // there was no memory to tell which files those are.
    bool handleImportableFiles(QList<QString>& filepaths);
    // Tells whether the file is a document to import (JSON, XML); false,
    // after the memory message, when there was no memory to read its first
    // characters.
    bool fileTypeOrRefuse(QString const& filepath, FileType& type);
    // Builds, configures and loads the table of one file; always returns the
    // new view, which the pane now holds.
    TableView* addTableEditorFromFile(QString filepath, bool read_only, bool preference_file);
    TableView* addTableEditorFromFile(QString filepath, bool read_only, ExtensionData parameters);

    // Table assembly (mainwindow_assembly.cpp): model, view and delegate
    // with the "csv" defaults, wired to the window; not yet in the pane.
    // A table made for a file load leaves its columns unfitted until the load.
    TableView* makeEmptyTableObject(Settings table_settings, bool for_file_load = false);
    void addTableEditorFromView(TableView* table_view, bool read_only);
    // A new "untitled" table in the pane, not made active.
    TableView* addEmptyTableEditor();

    // Load parameters from user_extensions (mainwindow_loadparameters.cpp).
    ExtensionData getExtensionDataFromFileExtension(QString extension);
    LineEndingType getLineEndingFromFileExtension(QString extension);
    EncodingType getEncodingFromFileExtension(QString extension);
    ParsingStandard getParsingStandardFromFileExtension(QString extension);
    QString getDelimiterFromFileExtension(QString extension, bool load, bool new_table);
    QString getDelimiterFromUserEntry(QString entry, bool new_table);
    EncodingType getEncodingFromBom(EncodingType encoding, QString filepath);
    EncodingType guessEncodingFromFile(EncodingType encoding, QString filepath);

    // The file path of a table's data container; empty for null or a table
    // without a file.
    static QString filepathOfTable(TableView const* table_view);

    // The size in bytes of the file at a path, as the large-file question
    // and the choice of a threaded load see it. Tests stand in for the file
    // system with one; an empty function restores it.
    using FileSizeSource = std::function<qint64(QString const& filepath)>;
    void setFileSizeSource(FileSizeSource source) { file_size_source = std::move(source); }
    // Why a path cannot be read (for_writing false) or written (true) as
    // opening sees it, as a sentence; empty when it can. Tests stand in for
    // the file system with one (a test running as root reads and writes
    // every file); an empty function restores it.
    using FileAccessCheck = std::function<QString(QString const& filepath, bool for_writing)>;
    void setFileAccessCheck(FileAccessCheck check) { file_access_check = std::move(check); }

public slots:
    bool openFiles(QList<QString> filepaths, ExtensionData parameters);
    void openFile(QString filepath);
    void openRecentFile();
    void onFilesImported(QList<QString> filepaths, ExtensionData parameters);
    void onLoadFinished(TableView* table_view);
    // A load of a table in the pane ended without a table, its display
    // ended: the user is told once the model has finished announcing it.
    void onLoadFailed(TableView* table_view, QString const& reason);
    // Any load of an open table that failed, whatever began it (a reload, a
    // reload with other parameters, a switch of mode, a change on disk),
    // but the first load of a table being opened.
    void onReloadFailed(TableView* table_view, QString const& reason);
    // A load of an open table refused for want of memory before it began:
    // the table is as it was.
    void onReloadRefused(TableView* table_view, QString const& reason);

private:
    enum class LargeFileAnswer { READ_ONLY, EDIT, CANCEL };
    enum class ImportAnswer { IMPORT, DONT_IMPORT, CANCEL };

    // parameters: null for the extension list's parameters.
    bool openFilesWith(QList<QString> const& filepaths, ExtensionData const* parameters);
    // Null when the path was skipped (cancelled or imported).
    TableView* openOneFile(QString const& filepath, ExtensionData const* parameters);
    LargeFileAnswer askLargeFile(qint64 size_mb);
    ImportAnswer askImportOne(FileType type);
    // Resolves "(auto)", empty delimiters and an open byte order against the
    // file, then loads it and hands the view to the pane.
    void loadFileWithParameters(TableView* table_view, QString const& filepath, bool read_only,
                                ExtensionData parameters, bool little_endian_fallback);
    qint64 fileSize(QString const& filepath) const;
    QString fileAccessProblem(QString const& filepath, bool for_writing) const;
    // Whether an editable load of the file would not fit in memory; such a
    // file is reported as failing to open, before its table is made.
    bool refuseEditableOpen(QString const& filepath);
    // Whether the table's first load failed; a failed load is reported and
    // its table closed. A load on its own thread is followed to its end.
    bool reportFailedFirstLoad(TableView* table_view, QString const& filepath);
    void followFirstThreadedLoad(TableView* table_view, QString const& filepath);
    void showOpenFailure(QString const& filepath, QString const& reason);

    FileSizeSource file_size_source;
    FileAccessCheck file_access_check;

    // ---- Called by opening and assembly ----------------------------------
public slots:
    // Shows a step's miss in the find/replace bar (mainwindow_findreplace.cpp).
    void onNoMatch(QString find_string);

private:
    // The side bar's "Open Files" entry of a table and its folder trees.
    void addTableToSideBar(TableView* table_view);
    bool openFolderInSideBar(QString folderpath);

    // ---- Saving and closing -------------------------------------------------
public:
    // Saves the table to its own file; a table without one goes through the
    // save dialog. False when a dialog was cancelled, a check stopped the
    // save, or the write failed (the failure has then been shown).
    bool saveFile(TableView* table);
    // The save dialog, then the new extension's options for the parameters
    // the user did not set, then the write. A write that fails, and a
    // visible-only save (the table stays on its file), leave the table with
    // its old extension and parameters.
    bool saveFileAs(TableView* table, bool visible_only);
    bool finishSaveFileAs(TableView* table, QString filepath, bool visible_only);
    // The filter of the open dialog (true) or the save dialog (false), from
    // the extension list in its order.
    QString getFiletypeFilter(bool for_open) const;
    // Closes the table without asking; the last table of the window is
    // replaced by a new empty one. The table is deleted at once.
    bool closeFileNoSave(TableView* table);
    // Closes every table (each may ask to save), then the window. False, and
    // the window stays, when a close was refused. Hides QWidget::close.
    bool close();

public slots:
    void saveFileSlot(TableView* table_view);
    void onSaveStarted(QString filepath);
    void onSaveFinished(QString filepath);
    // From a table's undoStackCleanChangedSignal: the sender's tab follows.
    void onSavedStatusChanged(bool is_saved);
    // Overloaded: connect to the table form with qOverload<TableView*>.
    bool closeFile(TableView* table_view);
    bool closeFile(QString filepath);

private:
    // The n closes of a window close, n counted first; false at the first
    // refusal.
    bool closeAllTables();
    // The question after a visible-only save of a large file: false for
    // "Don't Open", else read_only tells the chosen mode.
    bool askHowToOpenSavedCopy(qint64 size_mb, bool& read_only);
    // Refreshes the metadata panel when it shows this table.
    void refreshFileMetadataFor(TableView* table);
    // Tells what a save that succeeded could not keep of the replaced file.
    void showSaveWarning(TableModel* model, QString const& filepath);

    // ---- Called by saving and closing ------------------------------------
public:
    // Repaints the table's analysis window when it has one
    // (mainwindow_analysiswindow.cpp).
    void updateFileAnalysisWindow(TableView* table);
    void removeTableFromSideBar(TableView* table);
    void renameTableInSideBar(TableView* table);

    // ---- Watching files for outside changes (mainwindow_watch.cpp) ----------
    // Per file path as the table holds it: the recorded modification time
    // and size, a cooldown after the window's own save or reload, and a
    // generation by which only the newest of several notifications acts.
public:
    // The file's modification time (UTC) and size now; forgotten when the
    // file does not exist.
    void recordWatchedFileState(QString const& filepath);
    bool hasWatchedFileStateChanged(QString const& filepath) const;
    // Forgets everything kept about the path; its scheduled handlings stop.
    void clearWatchedFileState(QString const& filepath);
    void startInternalFileChangeCooldown(QString const& filepath);
    void deferExternalFileChange(QString const& filepath);
    void processExternalFileChange(QString const& filepath, int generation);

private:
    FileWatchTimings file_watch_timings;

public slots:
    // Watches again and records each path of saving_filepaths, then empties
    // it.
    void resetFilepathSavedList();
    void onFileChanged(QString filepath);

private:
    // Adds an existing file that the watcher dropped back to it.
    void rewatchFile(QString const& filepath);
    // "&Reload" (the default) against the declining button: true to reload.
    bool askReloadChangedFile(QString const& text, QString const& decline);
    // Asks about the table's file changed by another program, as the setting
    // calls for it: true to reload, and discard_edits tells whether that
    // throws away unsaved edits. Under "refresh" a table without unsaved
    // edits is reloaded unasked. The path's scheduled handlings wait while
    // the question is open.
    bool askAboutOutsideChange(QString const& filepath, RefreshBehavior behavior, bool has_unsaved_edits,
                               bool& discard_edits);
    // The table keeps its content over the outside change: the file now on
    // disk counts as seen, by the watcher and by the table's next save.
    void keepTableOverOutsideChange(TableView* table, QString const& filepath);
    // Reloads the table from its changed file, keeping sorts, filters and
    // scroll positions as the setting asks.
    void reloadChangedFile(TableView* table, QString const& filepath, bool discard_edits);
    // Before a save writes the table's own file: when another program has
    // changed that file since the table read or wrote it, poses the
    // watcher's question. "&Reload" reloads the table and the save does not
    // write (false); the other answer, or the "ignore" setting, lets it write.
    bool confirmWriteOverOutsideChange(TableView* table, QString const& filepath);
    // Keeps the table of a vanished file open as unsaved and tells the user.
    void handleExternallyDeletedFile(TableView* table, QString const& filepath);
    // Each retained filter of the table's path replaces the table's filter of
    // its row or column.
    void includeRetainedFilters(TableView* table_view);

    // Sorts and filters taken before a reload, per path, until that reload
    // ends.
    QHash<QString, RetainedTableState> retained_states;
    // Vanished files the user has been told about.
    QSet<QString> missing_file_reported;
    // Paths whose outside change is being asked about.
    QSet<QString> outside_change_questions;
    // The shown modal window that stands over this one (a message box, a
    // dialog of this window, or any application-modal window), or null. A
    // question about an outside change waits while there is one: it would
    // come on top and take the keys meant for the other.
    QWidget* modalOverWindow() const;
    // Handles each waiting path's outside change again once the modal window
    // it waits for is hidden.
    void waitForModalWindow(QWidget* modal, QString const& filepath);
    void onModalWindowHidden();
    QPointer<QWidget> modal_holding_questions;
    QSet<QString> questions_waiting_for_modal;

    // ---- Closing several tables, renaming and moving (mainwindow_filemoves.cpp)
    // File-system failures of a rename or move change no table and are
    // reported by the result; the folder question of a move reports them to
    // the user.
public slots:
    // Closes each in order; a refused close does not stop the others.
    void closeFiles(std::vector<TableView*> table_views);
    void onTableViewDestroyed();
    // Renames the file, then points its open table at the new path; tells
    // the user when the file system refuses.
    bool renameFile(QString filepath_old, QString filepath_new);
    // Renames the folder, then points every open table below it at its new
    // path; tells the user when the file system refuses.
    bool renameFolder(QString folderpath_old, QString folderpath_new);
    // Asks for a target folder (asking again after "Don't Overwrite"), then
    // moves the file there.
    bool moveFile(QString src_filepath);

public:
    // As renameFile; with `replace`, a file at the new path is replaced in
    // the same step (never removed before).
    bool renameFileTo(QString const& filepath_old, QString const& filepath_new, bool replace);
    // Moves the file into the folder unless a file of its name is there, and
    // points its open table at the new path.
    bool moveFile(QString src_filepath, QString target_folderpath);

private:
    // The table holding the path as its own text, else the table of the same
    // file.
    TableView* tableHoldingPath(QString const& filepath) const;
    // Watcher, watched state, container path, analysis window, tab, side bar
    // and recent files follow the table to its new path.
    void repointTable(TableView* table, QString const& old_filepath, QString const& new_filepath);
    // The move itself: a rename, or across file systems a copy under a
    // temporary name renamed over the target. Never removes the target or
    // the source before the new file is in place; `reason` (when given)
    // says why a move failed, or that the source could not be removed.
    bool moveFileTo(QString const& src_filepath, QString const& target_folderpath, bool overwrite, QString* reason);

    // ---- Delimiter-only saves (mainwindow_delimiteronly.cpp) ----------------
    // A save without quoting stops while a cell holds a line break or the
    // save delimiter; the user chooses a remedy in a question and prompts,
    // and the interrupted save is kept as the pending save until it runs
    // again (or Escape drops it).
public:
    // True: the save goes on; false: it stops here (a resumed save may write
    // later).
    bool resolveDelimiterOnlyLineBreakSave(TableView* table, DelimiterOnlyPendingSaveType type, bool visible_only,
                                           QString filepath);
    // The question; always false. With cells holding the delimiter only
    // "Change" and "Cancel" are offered.
    bool promptDelimiterOnlyLineBreakAction(TableView* table, DelimiterOnlyPendingSaveType type, int count,
                                            bool visible_only, QString filepath, int delimiter_count = 0);
    void setPendingDelimiterOnlySave(TableView* table, DelimiterOnlyPendingSaveType type, bool visible_only,
                                     QString filepath);
    // Drops the pending save; a held Save As gives the table its old format back.
    void clearPendingDelimiterOnlySave();
    // Empties the pending save and nothing else (it runs, or is replaced).
    void forgetPendingDelimiterOnlySave();
    // A pending save whose table still lives.
    bool hasPendingDelimiterOnlySave() const;
    bool resumePendingDelimiterOnlySave();
    bool applyDelimiterOnlyLineBreakReplacement(QString replacement);
    bool onDelimiterOnlyParsingStandardLauncher();
    bool onDelimiterOnlyParsingStandardLauncherReceived(QString answer);
    bool onDelimiterOnlyLineBreakReplacementLauncher();
    bool onDelimiterOnlyLineBreakReplacementLauncherReceived(QString answer);
    bool onDelimiterOnlyCustomLineBreakReplacementLauncher();
    bool onDelimiterOnlyCustomLineBreakReplacementLauncherReceived(QString answer);

private:
    void poseDelimiterOnlyLauncher(Launcher* new_launcher, std::function<bool(QString)> answer_slot);
    // False, after telling the user, for a replacement holding the pending
    // table's save delimiter.
    bool acceptDelimiterOnlyReplacement(QString const& replacement);

    // ---- Preference files, themes and applying settings ---------------------
public:
    // Reads "Shortcuts (User).csv" into the command actions' shortcuts.
    void loadCommandsFromFile();
    // Reads "Settings (User).csv" into the window's settings; nothing is
    // applied to the widgets until propagateSettings().
    void loadSettingsFromFile();
    void addUserSettings(PreferenceTable const& table);
    // Reads "File Extensions (User).csv" into user_extensions and hands the
    // list to the side bar's file filter.
    void setupExtensions();
    void setUserExtensions(PreferenceTable const& table);
    // Exact text comparison with the three preference paths.
    bool isPreferenceFilepath(QString const& filepath) const;

    // Scans the "Themes" folder into the "Theme" setting; propagate applies
    // the settings afterwards. The second flag is kept for callers and has
    // no effect.
    void loadThemesDirectory(bool propagate, bool startup);
    // Points themes_watcher at the "Themes" folder, or at the
    // application-data folder while there is no "Themes" folder.
    void watchThemesFolder();
    // Adds the theme file at the path to the theme's list, or replaces the
    // entry of the same name; a file without entries leaves the list alone.
    void loadThemeFile(QString const& filepath, Theme& theme);

    // Applies the window's settings to every panel, the table views, the
    // check-for-updates action and the application (setThemeSignal). While
    // ignore_preference_change is set, one call only clears it.
    void propagateSettings();
    void setTheme(Theme theme);
    // Shows or hides the "Check for Updates" command, in the menu and in the
    // command palette, after its setting.
    void applyCheckForUpdatesSetting();

public slots:
    void onPreferenceChanged(QString filepath);
    void onThemesDirectoryChanged(QString path);
    void onThemesFileChanged(QString path);

    // ---- Status bar (mainwindow_statusbar.cpp) ------------------------------
public:
    // Mode, delimiter, encoding, line-ending and filter labels of the active
    // table, then the statistics unless they were asked for its selection as
    // it is.
    void updateStatusBar();
    // Starts the sum and mean of the shown table's selection: at once below
    // stats_thread_threshold cells, else on the model's worker, the label
    // showing a placeholder meanwhile.
    void updateStatsLabel();
    static constexpr int stats_thread_threshold = 5000;

private:
    // updateStatsLabel unless the shown table's selection, as the model
    // last announced it, is the one already asked for: one change tells of
    // itself by its context and by two signals.
    void updateStatsLabelOfSelection();
    // updateStatusBar's labels, without the statistics.
    void updateFileLabels();
    QPointer<TableModel> stats_asked_model;
    quint64 stats_asked_revision = 0;

public slots:
    void onTableSizeChanged(int num_raw_rows, int num_raw_cols, int num_model_rows, int num_model_cols);
    void onSelectionSizeChanged(RangeSize selection_size);
    void onMainCellChanged(Range main_cell);
    void onSelectionChanged(TableView* table_view);
    void onMainCellLengthChanged(int cell_length);
    // Only a text of the shown table's model reaches the label.
    void onStatsLabelUpdated(QString text);

private:
    QString filterItemsText(TableModel* model) const;
    void showTableSize(int num_raw_rows, int num_raw_cols, int num_model_rows, int num_model_cols);
    // The size, selection and main-cell labels from the table itself.
    void refreshTableLabels(TableView* table_view);

    // ---- The analysis container (mainwindow_analysiswindow.cpp) -------------
public:
    // Shows the current table's analysis window in the container, making
    // the window when the table has none; nothing without a container.
    void setCurrentFileAnalysisWindow();
    QStackedWidget* getFileAnalysisStack() const { return file_analysis_stack; }
public slots:
    // The container is gone: every table's analysis window goes with it.
    void onFileAnalysisWindowClosed();

    // ---- Find and replace (mainwindow_findreplace.cpp) ----------------------
public slots:
    // Hides the find-all list and the bar, takes the list's stretch back and
    // removes Context::FIND_REPLACE; true.
    bool closeFindReplace();
    void onFindReplaceClosed();
    void onFindReplaceEdited(FindReplaceQuery query);
    void onFindAllResultSelected(Range range);
    void setFocusOnFindReplaceWidget();
    // The step slots take the bar's fields when their own command's action
    // triggered them, else the bar's histories (its buttons record the texts
    // there before they emit).
    bool commandFindNextMatch(QString filepath = QString());
    bool commandFindPrevMatch(QString filepath = QString());
    bool commandFindAllMatches(QString filepath = QString());
    bool commandReplaceNextMatch(QString filepath = QString());
    bool commandReplacePreviousMatch(QString filepath = QString());
    bool commandReplaceAllMatches(QString filepath = QString());

private:
    // Whether the query cannot be searched (a pattern that does not
    // compile); the bar then says why, and nothing is searched.
    bool findQueryFails(TableView* table, FindReplaceQuery const& query);
    bool runFindStep(QString filepath, QAction const* own_action, bool replacing,
                     void (TableView::*step)(FindReplaceQuery, bool));
    // Keeps Context::FIND_REPLACE_FOCUSED in step with the focus.
    void onFocusChangedForFindReplace(QWidget* now);
    void openFindReplace(bool replace_mode);

    // ---- Column lookup wizard (mainwindow_lookup.cpp) -------------------------
    // Seven steps: source file, source key column, source value columns,
    // destination file, destination key column, first destination value
    // column, insert or overwrite; then TableView::columnLookup on the
    // destination. The answers live in column_lookup. While a column step is
    // open, typing highlights the named columns and a selection in the step's
    // table is written into the editor. A step whose table has been closed
    // ends the wizard without a word.
public slots:
    void lookupClearVariables();
    bool onColumnLookupFromFilePrompt();
    bool onColumnLookupFromFilePromptReceived(QString answer);
    bool onColumnLookupFromKeyColPrompt();
    bool onColumnLookupFromKeyColPromptReceived(QString answer);
    bool onColumnLookupFromValueColsPrompt();
    bool onColumnLookupFromValueColsPromptReceived(QString answer);
    bool onColumnLookupToFilePrompt();
    bool onColumnLookupToFilePromptReceived(QString answer);
    bool onColumnLookupToKeyColPrompt();
    bool onColumnLookupToKeyColPromptReceived(QString answer);
    bool onColumnLookupToValueColPrompt();
    bool onColumnLookupToValueColPromptReceived(QString answer);
    bool onColumnLookupInsertNewColsPrompt();
    bool onColumnLookupInsertNewColsPromptReceived(QString answer_str);
    // Live feedback of the column steps.
    void lookupClearHighlights();
    bool highlightColFromString(QString col_str, TableView* table_view);
    void lookupHighlightSelection(TableView* table_view);
    bool onColumnLookupFromKeyColPromptEdited(QString text);
    bool onColumnLookupFromValueColsPromptEdited(QString cols_str);
    bool onColumnLookupToKeyColPromptEdited(QString text);
    bool onColumnLookupToValueColPromptEdited(QString text);

public:
    // Converts the answers to model columns and runs the lookup; false, and
    // nothing done, when either table is gone.
    bool performColumnLookup();
    // No column step shows feedback any more: for a prompt that replaces or
    // ends the wizard's launcher.
    void lookupForgetSteps();

private:
    // Steps 1 and 4: "(Current file)", then the files of the side bar.
    std::vector<OptionData> lookupFileOptions() const;
    // Steps 1 and 4: the table an answer names; path receives its file path.
    TableView* lookupResolveFileAnswer(QString const& answer, QString& path);
    // The column a single-column answer names in the table: a blank,
    // unreadable or too small answer gives the main cell's column.
    int lookupResolveColumn(QString const& answer, TableView* table_view, bool letters) const;
    // The visible columns but the key, in user numbers ("*").
    std::vector<int> lookupAllValueColumns(TableView* table_view) const;
    // Builds a column step's launcher with the window's settings and makes
    // it the window's launcher (not yet the pane's).
    Launcher* lookupMakeLauncher(QString const& title, QString const& description, QString const& editor_text);
    // Connects the answer and hands the launcher to the pane.
    void lookupPoseLauncher(Launcher* new_launcher, char const* answer_slot);
    // Ends a run whose table has gone: no rows, no launcher, no highlight.
    bool lookupEndQuietly();
    // The table of the open column step has closed: the run ends, its
    // launcher and rows go, and the keys reach the table shown now.
    void lookupEndWithItsTable();
    // Steps 2 and 5: poses a key column step in its table, highlighting the
    // column its text names at once and on every edit.
    bool lookupPoseKeyColumnStep(TableView* table, QString const& title, QString const& description,
                                 QString const& text, bool (MainWindow::*edited)(QString), char const* answer_slot);
    // Steps 2 and 5 answered: keeps the text and the column it names in the
    // table, and records the step's row; false when the table has gone.
    bool lookupTakeKeyColumnAnswer(QString const& answer, TableView* table, QString& text, int& column,
                                   char const* back_slot);
    // Steps 2 and 5 edited: an empty text follows the selection, any other
    // highlights the column it names.
    void lookupKeyColumnEdited(QString const& text, TableView* table);
    void lookupSetFeedback(QString const& text);
    bool lookupLetters() const;

    // ---- The file-analysis window (mainwindow_analysisslots.cpp) -------------
    // Each analysis opens or raises the window first, then shows the current
    // pane's table's analysis in it; analysis_window_hooks, when set, stand
    // in for both steps.
public:
    void openFileAnalysisWindow();
    void statisticsSelectedColumns();
    void statisticsAllColumns();
    void statisticsSelectedCells();
    void statisticsSelectedCellsByColumn();
    void columnAnalysisSelectedColumns();
    void columnAnalysisAllColumns();
    void uniqueValuesSelectedColumn();
    void pivotTable();

private:
    void runAnalysis(AnalysisOperation operation);

    // ---- Command launcher and status-bar lists (mainwindow_launcher.cpp) ------
    // The palette lists, in name order, every command that the context
    // enables and that the launcher may offer, with its setting's value and
    // its shortcut; the labels of the status bar open short lists of fixed
    // commands in the same form. An answer runs the command whose launcher
    // name it is.
public slots:
    // "menu path: name", or the name alone for a command without a menu.
    QString makeCommandLauncherName(Command command);
    // Commits an open cell edit first; always true.
    bool onCommandLauncher();
    // The option lists that a press on a status-bar label opens; always true.
    bool onFileModeOptionsPrompt();
    bool onEncodingOptionsPrompt();
    bool onDelimiterOptionsPrompt();
    bool onFiltersOptionsPrompt();
    bool onTableDimensionsOptionsPrompt();
    // Runs "Set Line Ending for File Save" at once; always true.
    bool onLineEndingOptionsPrompt();
    // Triggers the command whose launcher name is exactly the response;
    // otherwise gives the focus back to the table and returns false.
    bool onCommandLauncherResponseReceived(QString response);

private:
    // The launcher's option of a command; table_settings supplies the values
    // of table settings.
    OptionData makeCommandLauncherOption(Command const& command, Settings const& table_settings);
    // Poses a launcher titled `title` with the options of the candidates
    // that the context enables and the launcher may offer.
    Launcher* poseCommandLauncher(QString const& title, std::vector<Command> const& candidates);
    // The registry's entry that shares the data member's action, so that
    // the lists show the user's shortcut too.
    Command const& registryEntryOf(Command const& member) const;

    // ---- Prompt protocol (mainwindow_prompts.cpp) ---------------------------
    // A command that needs parameters asks for them one step at a time: a
    // builder poses the step's launcher, its answer slot checks the answer and
    // either acts, poses the next step (recording this one above it) or shows
    // a message.
public:
    // A new launcher for a step: a copy of the window's settings and the
    // step's question. The builder adds what the step needs, then poses it.
    Launcher* makePromptLauncher(QString const& title);
    // Connects the launcher's answer to `answer_slot` (a SLOT() signature) of
    // the receiver, makes it the window's launcher and hands it to the
    // current pane, which closes the one it held.
    void posePromptLauncher(Launcher* new_launcher, char const* answer_slot);
    void posePromptLauncher(Launcher* new_launcher, QObject* receiver, char const* answer_slot);
    // As posePromptLauncher, for a caller that connects the answer itself.
    void placePromptLauncher(Launcher* new_launcher);
    // Poses a step that asks for typed text, with its description when it
    // has one; true, as the builders return.
    bool poseTypedStep(QString const& title, QString const& description, char const* answer_slot);
    // Poses a step that offers the texts as options; true, as the builders
    // return.
    bool poseOptionStep(QString const& title, QList<QString> const& texts, char const* answer_slot);
    // Records the step answered by `answering_launcher` (null: the window's
    // launcher) as a row above the next launcher, with the step's title and
    // the answer; going back to the row calls `builder` (a SLOT() signature)
    // of the receiver.
    void recordPromptStep(Launcher* answering_launcher, QString const& answer, char const* builder);
    void recordPromptStep(Launcher* answering_launcher, QString const& answer, QObject* receiver, char const* builder);
    // A themed message box with the text and one Ok button, modal: a refused
    // answer, or an open or save that failed.
    void showMessage(QString const& message);
    // Sets the encoding of the table's next save as one undo step; when
    // storage refuses it (a cell it cannot hold), shows the reason, leaves
    // the table unmarked and the metadata panel back on the kept encoding.
    bool setSaveEncodingOf(TableView* table, EncodingType encoding);

public slots:
    // Ends the prompt: the answered-step rows and the launcher go, and the
    // current table loses the prompt's highlights and scrolls back to where
    // it stood. Escape calls it.
    bool closeLauncher();
    // The pane's launcher is gone.
    void onLauncherDestroyed();

    // ---- Setting prompts (mainwindow_settingprompts.cpp) --------------------
    // Each builder poses its step and returns true; each answer slot returns
    // true when the setting changed, false when the answer was refused
    // without a new question, else what the builder it calls again returns.
    // Window-wide settings are written to the settings file, and reach the
    // widgets when the preference watcher reloads it; table settings go to
    // the current table only.
public slots:
    bool onSetDefaultRowHeightPrompt();
    bool onSetDefaultRowHeightPromptReceived(QString answer);
    bool onSetDefaultColumnWidthPrompt();
    bool onSetDefaultColumnWidthPromptReceived(QString answer);
    bool onSetMaxRowHeightPrompt();
    bool onSetMaxRowHeightPromptReceived(QString answer);
    bool onSetMaxColWidthPrompt();
    bool onSetMaxColWidthPromptReceived(QString answer);
    bool onSetTextSizePrompt();
    bool onSetTextSizePromptReceived(QString answer);
    bool onSetNumberOfHeaderRowsPrompt();
    bool onSetNumberOfHeaderRowsPromptReceived(QString answer);
    bool onSetNumberOfHeaderColsPrompt();
    bool onSetNumberOfHeaderColsPromptReceived(QString answer);
    bool onSetFirstRowIndexPrompt();
    bool onSetFirstRowIndexPromptReceived(QString answer);
    bool onSetFirstColIndexPrompt();
    bool onSetFirstColIndexPromptReceived(QString answer);
    bool onSetMinNumTableRowsPrompt();
    bool onSetMinNumTableRowsPromptReceived(QString answer);
    bool onSetMinNumTableColsPrompt();
    bool onSetMinNumTableColsPromptReceived(QString answer);
    bool onSetNumBufferRowsPrompt();
    bool onSetNumBufferRowsPromptReceived(QString answer);
    bool onSetNumBufferColsPrompt();
    bool onSetNumBufferColsPromptReceived(QString answer);
    bool onSetMinFileSizeReadOnlyQuery();
    bool onSetMinFileSizeReadOnlyQueryReceived(QString answer);
    bool onSetFontPrompt();
    bool onSetFontPromptReceived(QString answer);
    bool onSetThemePrompt();
    bool onSetThemePromptReceived(QString answer);
    bool onSetUuidTypePrompt();
    bool onSetUuidTypePromptReceived(QString answer);
    bool onSetBehaviorWhenFileIsChangedExternally();
    bool onSetBehaviorWhenFileIsChangedExternallyReceived(QString answer);
    bool onSetSearchEnginePrompt();
    bool onSetSearchEnginePromptReceived(QString answer);
    bool onCustomSearchEnginePrompt();
    bool onCustomSearchEnginePromptReceived(QString answer);
    bool onSetOnlineMapPrompt();
    bool onSetOnlineMapPromptReceived(QString answer);
    bool onCustomOnlineMapPrompt();
    bool onCustomOnlineMapPromptReceived(QString answer);

    // ---- File-format, cell-location and filter prompts ---------------------
    // File formats (mainwindow_formatprompts.cpp): one-step chains that reload
    // the current table's file with another delimiter, encoding or parsing
    // standard, set what its next save uses, or copy an encoding's name.
    // Answer slots return false for an answer that names nothing known.
public slots:
    bool onReloadFileWithDelimiterPrompt();
    bool onReloadFileWithDelimiterPromptReceived(QString answer);
    bool onSetDelimiterForFileSavePrompt();
    bool onSetDelimiterForFileSavePromptReceived(QString answer);
    bool onReloadFileWithEncodingPrompt();
    bool onReloadFileWithEncodingPromptReceived(QString answer);
    bool onSetEncodingForFileSavePrompt();
    bool onSetEncodingForFileSavePromptReceived(QString answer);
    bool onSetLineEndingForFileSavePrompt();
    bool onSetLineEndingForFileSavePromptReceived(QString answer);
    bool onReloadFileWithParsingStandardPrompt();
    bool onReloadFileWithParsingStandardPromptReceived(QString answer);
    bool onSetParsingStandardForFileSavePrompt();
    bool onSetParsingStandardForFileSavePromptReceived(QString answer);
    bool onListCharacterEncodingsPrompt();
    bool onListCharacterEncodingsPromptReceived(QString answer);

    // Cell locations (mainwindow_locationprompts.cpp): one typed step each,
    // showing in the table where the typed place lies while the user types.
    bool onGoToCellPrompt();
    bool onGoToCellPromptResponseReceived(QString answer);
    bool onSelectFromMainCellToPrompt();
    bool onSelectFromMainCellToPromptReceived(QString answer);
    bool onMoveCellContentsToPrompt();
    bool onMoveCellContentsToPromptReceived(QString answer);
    bool onDuplicateCellContentsToPrompt();
    bool onDuplicateCellContentsToPromptReceived(QString answer);
    bool onMoveRowContentsToPrompt();
    bool onMoveRowContentsToPromptReceived(QString answer);
    bool onMoveColContentsToPrompt();
    bool onMoveColContentsToPromptReceived(QString answer);
    bool highlightRangeFromUserResponse(QString text);
    bool highlightFromMainCellToUserResponse(QString text);
    bool highlightRowLineFromUserResponse(QString text);
    bool highlightColLineFromUserResponse(QString text);

    // Filters (mainwindow_filterprompts.cpp): add, edit, list and remove the
    // current table's row and column filters.
    bool onAddFilterPrompt();
    void onAddFilterPromptEdited(QString text);
    bool onAddFilterPromptReceived(QString answer);
    // The range may be in any index space.
    bool onEditSpecificFilterPrompt(Range range, QString text);
    bool onEditSpecificFilterPromptReceived(QString answer);
    bool onViewEditFiltersPrompt();
    bool onViewEditFiltersPromptReceived(QString response);
    bool onRemoveIndividualFiltersPrompt();
    bool onRemoveIndividualFiltersPromptReceived(QString response);
    void highlightRangeFromFilterString(QString response);

public:
    QString getCellInputInstructions() const;
    // "Row 5", "Column 3" or "Column C" for a row or column range; empty for
    // any other range.
    QString cellDataToString(Range range) const;
    // A user-space row or column range from such a text; the invalid range
    // for any other text.
    Range stringToCellData(QString text) const;
    // One option per filter, ordered by row, then column.
    std::vector<OptionData> populateFilterOptionsList(std::vector<FilterData> filters) const;
    QString getFilterResponseString(FilterData filter) const;

private:
    // The filter of the current table that an option's response names, found
    // again in the list the options were built from rather than read back
    // from its label.
    bool findFilterByResponse(QString const& response, FilterData& filter) const;

    // ---- Panels, recent files and window state ----------------------------
public:
    // Panels (mainwindow_panels.cpp). Each show operation records the panel's
    // visibility in `settings` (memory only) and remembers the size an open
    // panel had, so that showing it again restores that size.
    void showSideBar(bool show, bool animate);
    void showMetadata(bool show, bool animate);
    void showTabBar(bool show, bool animate);
    void showEditorPane(bool show, bool animate);
    void showSideBarOpenFiles(bool show);
    void showSideBarFolders(bool show);
    // The remembered side-bar width becomes the default; an open side bar
    // takes it at once.
    void initializeSidebarWidth();
    // Fits the metadata panel to the third splitter size.
    void adjustMetadataPaneSize();
    // The end of a metadata show or hide: the scroll area takes its resting
    // minimum width, an open panel at least that width, and the panel is
    // fitted to it.
    void settleMetadataPane();
    // The height the editor pane takes when it is next shown.
    void setEditorPaneShowHeight(int height);

    // Recent files (mainwindow_recent.cpp), most recent first.
    // Replaces the list (from the configuration), cleans it and rebuilds the
    // menu; writes nothing.
    void setRecentFiles(QList<QString> filepaths);
    // Puts the path at the top, then has the configuration written.
    void addFilepathToRecentFilepaths(QString filepath);
    // Removes every entry leading to the path, then has the configuration
    // written.
    void removeFilepathFromRecentFilepaths(QString filepath);
    // Moves a listed path to the top (the menu follows without a rebuild),
    // or adds it.
    void bumpUpFileInRecentFilepaths(QString const& filepath);
    // Tells the user the file is gone and removes it from the list.
    void handleMissingRecentFile(QString const& filepath);
    // Drops later duplicates and blank entries.
    void sanitizeRecentFilepathsList();
    void refreshRecentFilesMenu();

    // Window state for the configuration file (mainwindow_windowstate.cpp).
    void setImportDefaults(ExtensionData extension_data, bool save_local_in_originating_dir,
                           bool open_files_after_import, bool preserve_structure);
    void setUseThousandsSeparators(bool use, bool refresh);
    void setHideColsWithNoData(bool hide, bool refresh);
    void setExcludeEmptyCells(bool exclude, bool refresh);
    // Opens each folder at the top level of the side bar, in list order.
    void setSidebarTopFolderpathList(QList<QString> folderpaths);
    int mainWinX() const;
    int mainWinY() const;
    // The print dialog's settings become the window's; after an export to
    // PDF the window keeps its printer name.
    void takePrintSettingsFromDialog(PrintSettings const& dialog_settings, bool exporting_to_pdf);

public slots:
    void setSidebarWidthSlot(QVariant const& value);
    void setMetadataWidthSlot(QVariant const& value);
    void setTabbarHeightSlot(QVariant const& value);
    void onFinishedMetadataAnimation();
    void onHorizontalSplitterMoved(int pos, int index);
    bool commandToggleShowSideBar();
    bool commandToggleShowFileMetadata();
    bool commandToggleShowTabBar();
    bool commandToggleShowSideBarOpenFiles();
    bool commandToggleShowSideBarFolders();
    bool commandToggleShowEditorPane();

    // Gathers the window's state into a ConfigData and emits
    // updateConfigFileSignal; the application writes it before this returns.
    void updateConfigFile();
    // From the analysis windows: the flag only.
    void onUseThousandsSeparatedToggled(bool use);
    void onHideColsWithNoDataToggled(bool hide);
    void onExcludeEmptyCellsToggled(bool exclude);
    // From the print dialog as it closes: its settings become the window's.
    void onPrintDialogClosing();

private:
    enum class AnalysisOption { USE_THOUSANDS_SEPARATORS, HIDE_COLS_WITH_NO_DATA, EXCLUDE_EMPTY_CELLS };
    // Hands an analysis option to the current table's analysis window
    // without its toggle signal.
    void setCurrentAnalysisWindowOption(AnalysisOption option, bool value, bool refresh);
    // Runs a panel animation from one size to another, replacing a running
    // one.
    static void startPanelAnimation(QVariantAnimation* animation, int from, int to);

    // ---- Changelog and tutorial windows (mainwindow_shellwindows.cpp) ------
public:
    // A new changelog window centred over this one; not tracked.
    void showChangelog();
    // Shows a new tutorial window (and, unless window_only, opens the
    // tutorial file), or closes the tracked one (and the file).
    void showTutorial(bool show, bool window_only);

public slots:
    void onTutorialFileRestored();
    void onTutorialWindowClosed();

    // ---- Preferences window (mainwindow_preferenceswindow.cpp) -------------
public:
    // Shows the window's preferences window, building it when there is none;
    // afterwards preferences_window points to it.
    void openPreferencesWindow();

public slots:
    // Forgets the closed preferences window; the next opening builds anew.
    void onPreferencesWindowClosed();

    // ---- Import window (mainwindow_import.cpp) ----------------------------
    // Keeps the closing import window's options as the import defaults and
    // writes the configuration.
    void onImportWindowClosing();
    // Forgets the deleted import window.
    void onImportWindowClosed();

    // ---- Command slots: the pattern (mainwindow_commandslots.cpp) -----------
    // Every command of the command table has a slot here, connected by name
    // to the no-argument form. A table command takes `QString filepath =
    // QString()` (empty: the current pane's table), finds its table with
    // commandTable, which returns null (the slot then returns false and does
    // nothing) when there is none, and makes one call. See the .cpp file.
public:
    enum class OpenEdit { KEEP, COMMIT };
    // The open table of the path, or the current pane's table for an empty
    // path; null when there is none. filepath becomes the table's own file
    // path (empty without a file). COMMIT first ends an open cell edit as an
    // undo step of its own.
    TableView* commandTable(QString& filepath, OpenEdit open_edit = OpenEdit::KEEP) const;
    // The whole pattern for a slot whose work is one call on its table:
    // false without a table, else the call and true.
    bool runTableCommand(QString filepath, OpenEdit open_edit, std::function<void(TableView*)> const& call);
    // Shared steps of several slots (mainwindow_cellslots.cpp,
    // mainwindow_rowcolslots.cpp, mainwindow_selectionslots.cpp). move_rest
    // of a join: -1 leaves move_rest_of_row, 0 and 1 set it.
    bool joinSelectedCells(QString filepath, Axis axis, int move_rest);
    bool copyCellsAsMarkup(QString filepath, bool html);
    // Pulls the selection back to the data and buffer lines, then drops the
    // empty lines at the end of the stored table as one undo step (without a
    // step when there are none, unless always_push).
    void trimExtraneousRowsAndColumns(TableView* table, bool always_push);
    bool toggleTableSetting(QString filepath, SettingType type, void (TableView::*setter)(bool, bool));
    // false at the table's edge for the single steps (see the .cpp file).
    bool selectStep(QString filepath, Direction direction, bool by_block);
    bool moveSelectionByBlock(QString filepath, Direction direction);
    bool scrollOneScreen(QString filepath, Direction direction);

    // ---- Value prompt chains -------------------------------------------------
    // Builders pose their step and return true; answer slots return true when
    // they called the table operation or posed the next step, false when they
    // stopped (a refused answer without a new question, an unknown option).
    // Rows, columns and reshape (mainwindow_reshapeprompts.cpp).
public slots:
    bool onInsertRowsMultipleTimesPrompt();
    bool onInsertRowsMultipleTimesPromptReceived(QString answer);
    bool onInsertColsMultipleTimesPrompt();
    bool onInsertColsMultipleTimesPromptReceived(QString answer);
    bool onDuplicateRowsMultipleTimesPrompt();
    bool onDuplicateRowsMultipleTimesPromptReceived(QString answer);
    bool onDuplicateColsMultipleTimesPrompt();
    bool onDuplicateColsMultipleTimesPromptReceived(QString answer);
    bool onSetSelectedRowHeightsPrompt();
    bool onSetSelectedRowHeightsPromptReceived(QString answer);
    bool onSetSelectedColWidthsPrompt();
    bool onSetSelectedColWidthsPromptReceived(QString answer);
    bool onReshapeSelectedCellsRowWisePrompt();
    bool onReshapeSelectedCellsRowWisePromptReceived(QString answer);
    bool onReshapeSelectedCellsRowWisePromptEdited(QString text);
    bool onReshapeSelectedCellsColumnWisePrompt();
    bool onReshapeSelectedCellsColumnWisePromptReceived(QString answer);
    bool onReshapeSelectedCellsColumnWisePromptEdited(QString text);

    // Join, split, keep part, series, prepend and append
    // (mainwindow_textprompts.cpp).
    bool onJoinSelectedCellsHorizontallyPrompt();
    bool onJoinSelectedCellsHorizontallyPromptReceived(QString answer);
    bool onJoinSelectedCellsVerticallyPrompt();
    bool onJoinSelectedCellsVerticallyPromptReceived(QString answer);
    bool onSplitSelectedCellsHorizontallyPrompt();
    bool onSplitSelectedCellsHorizontallyPromptReceived(QString answer);
    bool onSplitSelectedCellsHorizontallyDelimiterPrompt();
    bool onSplitSelectedCellsHorizontallyDelimiterPromptReceived(QString answer);
    bool onSplitSelectedCellsHorizontallyIndexPrompt();
    bool onSplitSelectedCellsHorizontallyIndexPromptReceived(QString answer);
    bool onSplitSelectedCellsVerticallyPrompt();
    bool onSplitSelectedCellsVerticallyPromptReceived(QString answer);
    bool onSplitSelectedCellsVerticallyDelimiterPrompt();
    bool onSplitSelectedCellsVerticallyDelimiterPromptReceived(QString answer);
    bool onSplitSelectedCellsVerticallyIndexPrompt();
    bool onSplitSelectedCellsVerticallyIndexPromptReceived(QString answer);
    bool onKeepOnlyLeftPartPrompt();
    bool onKeepOnlyLeftPartPromptReceived(QString answer);
    bool onKeepOnlyRightPartPrompt();
    bool onKeepOnlyRightPartPromptReceived(QString answer);
    bool onKeepOnlyMiddlePartPrompt();
    bool onKeepOnlyMiddlePartPromptReceived(QString answer);
    bool onFillSelectedCellsWithSeriesPrompt();
    bool onFillSelectedCellsWithSeriesPromptReceived(QString answer);
    bool onFillSelectedCellsWithSeriesPromptEdited(QString text);
    bool onPrependCellContentsMultiCellPrompt();
    bool onPrependCellContentsMultiCellPromptReceived(QString answer);
    bool onPrependCellContentsSingleValuePrompt();
    bool onPrependCellContentsSingleValuePromptReceived(QString answer);
    bool onPrependCellContentsSeriesPrompt();
    bool onPrependCellContentsSeriesPromptReceived(QString answer);
    bool onAppendCellContentsMultiCellPrompt();
    bool onAppendCellContentsMultiCellPromptReceived(QString answer);
    bool onAppendCellContentsSingleValuePrompt();
    bool onAppendCellContentsSingleValuePromptReceived(QString answer);
    bool onAppendCellContentsSeriesPrompt();
    bool onAppendCellContentsSeriesPromptReceived(QString answer);

    // Paste special, parse as table and the header question of the Markdown
    // and HTML copies (mainwindow_pasteprompts.cpp).
    bool onPasteCellsSpecialPrompt();
    bool onPasteCellsSpecialPromptReceived(QString answer);
    bool onPasteCellsSpecialDelimiterPrompt();
    bool onPasteCellsSpecialDelimiterPromptReceived(QString answer);
    bool onParseSelectedCellContentsAsTablePrompt();
    bool onParseSelectedCellContentsAsTablePromptReceived(QString answer);
    bool onParseSelectedCellContentsAsTableDelimiterPrompt();
    bool onParseSelectedCellContentsAsTableDelimiterPromptReceived(QString answer);
    bool onParseSelectedCellContentsAsTableInsertPrompt();
    bool onParseSelectedCellContentsAsTableInsertPromptReceived(QString answer);
    bool onCopyCellsToMarkdownHeaderPrompt();
    bool onCopyCellsToMarkdownHeaderPromptReceived(QString answer);
    bool onCopyCellsToHtmlHeaderPrompt();
    bool onCopyCellsToHtmlHeaderPromptReceived(QString answer);

    // Numbers, dates, random values and UUIDs (mainwindow_valueprompts.cpp).
    // The date chains show and place prompt_date_time, set by their commands.
    bool onConvertNumberFormatTo();
    bool onConvertNumberFormatToReceived(QString answer);
    bool onSetNumDecimals();
    bool onSetNumDecimalsReceived(QString answer);
    bool onZeroFillWholeNumbers();
    bool onZeroFillWholeNumbersReceived(QString answer);
    bool onFirstIdValuePrompt();
    bool onFirstIdValuePromptReceived(QString answer);
    bool onRandomNumberIntPrompt();
    bool onRandomNumberIntPromptReceived(QString answer);
    void onRandomNumberIntPromptEdited(QString text);
    bool onRandomNumberDecimalPrompt();
    bool onRandomNumberDecimalPromptReceived(QString answer);
    void onRandomNumberDecimalPromptEdited(QString text);
    bool onConvertDateTimeFormatFrom();
    bool onConvertDateTimeFormatFromReceived(QString answer);
    bool onCustomDateTimeFormatFrom();
    bool onCustomDateTimeFormatFromReceived(QString answer);
    bool onConvertDateTimeFormatTo();
    bool onConvertDateTimeFormatToReceived(QString answer);
    bool onCustomDateTimeFormatTo();
    bool onCustomDateTimeFormatToReceived(QString answer);
    void onCustomDateTimeFormatEditedExample(QString format);
    bool onPlaceCurrentDateTimeStamp();
    bool onPlaceCurrentDateTimeStampReceived(QString answer);
    bool onCustomPlaceCurrentDateTimeStamp();
    bool onCustomCurrentDateTimeStampReceived(QString answer);
    void onCustomDateTimeFormatEdited(QString format, QString prefix = QString());
    bool onFillSelectedCellsWithUuidGuidPrompt();
    bool onFillSelectedCellsWithUuidGuidPromptReceived(QString answer);

public slots:
    bool commandUndo(QString filepath = QString());
    bool commandRedo(QString filepath = QString());
    bool commandEditSelectedCell(QString filepath = QString());
    bool commandStopEditing(QString filepath = QString());
    bool commandUpperCase(QString filepath = QString());
    bool commandLowerCase(QString filepath = QString());
    bool commandTitleCase(QString filepath = QString());
    bool commandUpperCamelCase(QString filepath = QString());
    bool commandLowerCamelCase(QString filepath = QString());
    bool commandUpperSnakeCase(QString filepath = QString());
    bool commandLowerSnakeCase(QString filepath = QString());
    bool commandConvertToAcronym(QString filepath = QString());
    bool commandMoveRowsUp(QString filepath = QString());
    bool commandMoveRowsDown(QString filepath = QString());
    bool commandMoveColumnsLeft(QString filepath = QString());
    bool commandMoveColumnsRight(QString filepath = QString());
    bool commandDuplicateRows(QString filepath = QString());
    bool commandDuplicateColumns(QString filepath = QString());
    bool commandRemoveRows(QString filepath = QString());
    bool commandRemoveColumns(QString filepath = QString());
    bool commandDuplicateSelectedCellContentsUp(QString filepath = QString());
    bool commandDuplicateSelectedCellContentsDown(QString filepath = QString());
    bool commandDuplicateSelectedCellContentsLeft(QString filepath = QString());
    bool commandDuplicateSelectedCellContentsRight(QString filepath = QString());

    // ---- File command slots (mainwindow_filecommands.cpp) -------------------
    // "Work on disk" slots (duplicate, rename, move, delete, terminal, folder
    // path) use a given path unchanged; an empty one stands for the current
    // table's file.
public slots:
    bool commandNewFile();
    bool commandNewWindow(QList<QString> filepaths = QList<QString>());
    bool commandOpenFile(QString filepath = QString());
    bool commandOpenFolder();
    bool commandOpenRecentFile();
    bool commandGoToFile();
    bool commandImport();
    bool commandExport();
    bool commandExit();
    bool commandSaveFile(QString filepath = QString());
    bool commandSaveFileAs(QString filepath = QString());
    bool commandSaveVisibleDataAs(QString filepath = QString());
    bool commandSaveAllFiles();
    bool commandCloseFile(QString filepath = QString());
    bool commandCloseAllFiles();
    bool commandCloseAllFilesExceptCurrent(QString filepath = QString());
    bool commandCloseFolder(QString folderpath = QString());
    bool commandReloadFile(QString filepath = QString());
    bool commandReloadFileWithDelimiter(QString filepath = QString());
    bool commandReloadFileWithEncoding(QString filepath = QString());
    bool commandReloadFileWithParsingStandard(QString filepath = QString());
    bool commandSetDelimiterForFileSave(QString filepath = QString());
    bool commandSetLineEndingForFileSave(QString filepath = QString());
    bool commandSetEncodingForFileSave(QString filepath = QString());
    bool commandSetParsingStandardForFileSave(QString filepath = QString());
    bool commandListCharacterEncodings();
    bool commandReloadFileWithDifferentParameters(QString filepath = QString());
    bool commandSetParametersForFileSave(QString filepath = QString());
    bool commandToggleReadOnly(QString filepath = QString());
    bool commandDuplicateFile(QString filepath = QString());
    bool commandRenameFile(QString filepath = QString());
    bool commandMoveFile(QString filepath = QString());
    bool commandDeleteFile(QString filepath = QString());
    bool commandRenameFolder(QString folderpath = QString());
    bool commandShowFileInFileSystem(QString filepath = QString());
    bool commandRevealFolderInFileSystem(QString folderpath = QString());
    bool commandOpenTerminalToFilesDirectory(QString filepath = QString());
    bool commandOpenFileInTextEditor(QString filepath = QString());
    bool commandCopyFilePathToClipboard(QString filepath = QString());
    bool commandCopyFileNameToClipboard(QString filepath = QString());
    bool commandCopyFolderPathToClipboard(QString filepath = QString());
    bool commandPrint(QString filepath = QString());
    bool commandExportToPdf(QString filepath = QString());
    // "Close Folder:" offers the side bar's open folders.
    bool onCloseFolderPrompt();
    bool onCloseFolderPromptResponseReceived(QString answer);

    // ---- File and folder prompts (mainwindow_fileprompts.cpp) ---------------
    // One step each. The typed chains take the answer as typed; a target is
    // compared with the source as the file it names, and a file is replaced
    // only by a complete new one.
public slots:
    // "Go to File:": the files of the open folders and the open tables.
    bool onGoToFilePrompt();
    bool onGoToFilePromptResponseReceived(QString answer);
    // "Open Recent File:": the recent files that still exist.
    bool onOpenRecentFilePrompt();
    bool onOpenRecentFilePromptResponseReceived(QString answer);
    // "Duplicate File Name:": proposes "<base> Duplicate.<ext>" beside the
    // file; the launcher stays open until the copy is made.
    bool onDuplicateFilePrompt();
    bool onDuplicateFilePrompt(QString filepath_str, int selection_start, int selection_length, int cursor_position);
    bool onDuplicateFilePromptReceived(QString answer, int selection_start, int selection_length, int cursor_position);
    bool onDuplicateFilePromptReceived(QString answer);
    // "Rename File:" and "Rename Folder:": the path with its name selected.
    bool onRenameFilePrompt();
    bool onRenameFilePromptReceived(QString answer);
    bool onRenameFolderPrompt();
    bool onRenameFolderPromptReceived(QString answer);

private:
    // Puts the user's text, selection or cursor back into the open duplicate
    // step (now and once more after the event loop has run), or poses the
    // step anew when it has gone.
    bool reshowDuplicateFilePrompt(QString const& text, int selection_start, int selection_length, int cursor_position);
    // "&Overwrite", "Do&n't Overwrite" (the default) or "&Cancel" for a file
    // at the target; the clicked button's text, empty when the box closed.
    QString askOverwriteFile();

public slots:
    // ---- Export prompts (mainwindow_exportprompts.cpp) ----------------------
    // Which tables, which format, where; then the export and its report.
    bool onExportWhichFilesPrompt();
    bool onExportWhichFilesPromptReceived(QString answer);
    bool onExportWhichFormatPrompt();
    bool onExportWhichFormatPromptReceived(QString answer);
    bool onExportWherePrompt();
    bool onExportWherePromptReceived(QString answer);
    // Lists the exports written and, apart, those that failed; can show the
    // folders of the written ones in the file manager.
    void exportCompleteMessageBox();

public:
    // Works out one target per table (asking for a folder, or a path for a
    // table never saved), refuses targets that another table of the export
    // already claims, asks before overwriting, then writes each table.
    // Fills export_targets and the outcomes the completion message reads.
    void exportFiles(std::vector<TableView*> table_views, FileType type, bool to_originating_folders);
    ExportOutcomes const& getExportOutcomes() const { return export_outcomes; }

private:
    // The failures of the last export in one text, empty when none failed.
    QString exportFailuresText() const;

public:
    // Starts the editor program with the file as its one argument, never
    // through a shell; "Invalid editor path." when it cannot be started.
    void openFileInTextEditor(QString filepath, QString editor);
    // Removes a file for the delete command; tests stand in for the file
    // system with one. An empty function restores QFile::remove.
    using FileRemover = std::function<bool(QString const& filepath)>;
    void setFileRemover(FileRemover remover) { file_remover = std::move(remover); }

private:
    // A given path as it is; empty: the current table's file (empty when
    // there is none or it has no file).
    QString diskCommandPath(QString const& filepath) const;
    // FILE_BACKED from the current table: set when it has a file.
    void updateFileBackedContext();
    // The side bar's folder count to the context; it announces only the
    // closes it makes by itself.
    void announceNumOpenFolders();

    FileRemover file_remover;

    // ---- Secondary windows and the command slots of the cell commands -----
    // The command table connects the slots by name.
public:
    // The import window (mainwindow_import.cpp); false when it could not be
    // given the memory it takes, the user told.
    bool openImportWindow();
    // The print dialog, asking first for a large table (mainwindow_print.cpp).
    void openPrintWindow(bool export_to_pdf);

public slots:
    // Command slots, in the order of the command table.
    bool commandCutCells(QString filepath = QString());
    bool commandCopyCells(QString filepath = QString());
    bool commandCopyCellsWithHeader(QString filepath = QString());
    bool commandCopyCellsToMarkdown(QString filepath = QString());
    bool commandCopyCellsToHtml(QString filepath = QString());
    bool commandPasteCells(QString filepath = QString());
    bool commandPasteCellsSpecial(QString filepath = QString());
    bool commandMoveCellContentsUp(QString filepath = QString());
    bool commandMoveCellContentsDown(QString filepath = QString());
    bool commandMoveCellContentsLeft(QString filepath = QString());
    bool commandMoveCellContentsRight(QString filepath = QString());
    bool commandMoveCellContentsTo(QString filepath = QString());
    bool commandMoveRowsJustAboveRow(QString filepath = QString());
    bool commandMoveColumnsToTheLeftOfColumn(QString filepath = QString());
    bool commandInsertRowsBefore(QString filepath = QString());
    bool commandInsertColumnsBefore(QString filepath = QString());
    bool commandInsertRowsAfter(QString filepath = QString());
    bool commandInsertColumnsAfter(QString filepath = QString());
    bool commandInsertRowsBeforeMultipleTimes(QString filepath = QString());
    bool commandInsertColumnsBeforeMultipleTimes(QString filepath = QString());
    bool commandInsertCellsMoveRestOfRowRight(QString filepath = QString());
    bool commandInsertCellsMoveRestOfColumnDown(QString filepath = QString());
    bool commandTransposeTable(QString filepath = QString());
    bool commandTransposeSelectedCells(QString filepath = QString());
    bool commandConvertDateTimeFormat(QString filepath = QString());
    bool commandConvertNumberFormat(QString filepath = QString());
    bool commandPlaceCurrentDateTimeStampNowInSelectedCells(QString filepath = QString());
    bool commandZeroFillWholeNumbers(QString filepath = QString());
    bool commandRemoveLeadingZeros(QString filepath = QString());
    bool commandRandomIntegersInSelectedCells(QString filepath = QString());
    bool commandRandomDecimalsFloatsInSelectedCells(QString filepath = QString());
    bool commandSetNumberOfDecimals(QString filepath = QString());
    bool commandClearCellContentsNavigate(QString filepath = QString());
    bool commandRemoveDuplicateRows(QString filepath = QString());
    bool commandRemoveDuplicateColumns(QString filepath = QString());
    bool commandRemoveDuplicateRowsBasedOnSelectedColumnsOnly(QString filepath = QString());
    bool commandRemoveDuplicateColumnsBasedOnSelectedRowsOnly(QString filepath = QString());
    bool commandRemoveEmptyRows(QString filepath = QString());
    bool commandRemoveEmptyColumns(QString filepath = QString());
    bool commandRemoveEmptyRowsBasedOnSelectedColumnsOnly(QString filepath = QString());
    bool commandRemoveEmptyColumnsBasedOnSelectedRowsOnly(QString filepath = QString());
    bool commandRemoveSelectedCellsMoveRestOfRowLeft(QString filepath = QString());
    bool commandRemoveSelectedCellsMoveRestOfColumnUp(QString filepath = QString());
    bool commandRemoveSelectedCellsAndTheRestOfTheirRows(QString filepath = QString());
    bool commandRemoveSelectedCellsAndTheRestOfTheirColumns(QString filepath = QString());
    bool commandRemoveAllFilteredOutAndHiddenData(QString filepath = QString());
    bool commandSortSelectedColumnAscending(QString filepath = QString());
    bool commandSortSelectedColumnDescending(QString filepath = QString());
    bool commandSortSelectedRowAscending(QString filepath = QString());
    bool commandSortSelectedRowDescending(QString filepath = QString());
    bool commandSortSelectedCellsHorizontallyAscending(QString filepath = QString());
    bool commandSortSelectedCellsHorizontallyDescending(QString filepath = QString());
    bool commandSortSelectedCellsVerticallyAscending(QString filepath = QString());
    bool commandSortSelectedCellsVerticallyDescending(QString filepath = QString());
    bool commandDuplicateCellContentsTo(QString filepath = QString());
    bool commandDuplicateRowsMultipleTimes(QString filepath = QString());
    bool commandDuplicateColumnsMultipleTimes(QString filepath = QString());
    bool commandCopyMainCellContentsToAllSelectedCells(QString filepath = QString());
    bool commandFillSelectedCellsWithSeries(QString filepath = QString());
    bool commandReshapeSelectedCellsRowWise(QString filepath = QString());
    bool commandReshapeSelectedCellsColumnWise(QString filepath = QString());
    bool commandJoinSelectedCellsHorizontally(QString filepath = QString());
    bool commandJoinSelectedCellsVertically(QString filepath = QString());
    bool commandJoinSelectedCellsHorizontallyMoveRestOfRowLeft(QString filepath = QString());
    bool commandSplitSelectedCellsHorizontally(QString filepath = QString());
    bool commandSplitSelectedCellsVertically(QString filepath = QString());
    bool commandSplitSelectedCellsHorizontallyMoveRestOfRowRight(QString filepath = QString());
    bool commandKeepOnlyLeftPartOfSelectedCells(QString filepath = QString());
    bool commandKeepOnlyMiddlePartOfSelectedCells(QString filepath = QString());
    bool commandKeepOnlyRightPartOfSelectedCells(QString filepath = QString());
    bool commandAddFilter(QString filepath = QString());
    bool commandAddFilterWithRegularExpressions(QString filepath = QString());
    bool commandViewEditFilters(QString filepath = QString());
    bool commandFilterSelectedRow(QString filepath = QString());
    bool commandFilterSelectedColumn(QString filepath = QString());
    bool commandFilterSelectedRowWithRegularExpressions(QString filepath = QString());
    bool commandFilterSelectedColumnWithRegularExpressions(QString filepath = QString());
    bool commandFilterSelectedRowsWithSelectedCellContents(QString filepath = QString());
    bool commandFilterSelectedColumnsWithSelectedCellContents(QString filepath = QString());
    bool commandSelectValuesInSelectedColumnToFilter(QString filepath = QString());
    bool commandRemoveIndividualFilters(QString filepath = QString());
    bool commandRemoveAllFilters(QString filepath = QString());
    bool commandRefreshFilters(QString filepath = QString());
    bool commandHideSelectedRows(QString filepath = QString());
    bool commandHideSelectedColumns(QString filepath = QString());
    bool commandHideAllButSelectedRows(QString filepath = QString());
    bool commandHideAllButSelectedColumns(QString filepath = QString());
    bool commandHideEmptyRows(QString filepath = QString());
    bool commandHideEmptyColumns(QString filepath = QString());
    bool commandShowAllHiddenRows(QString filepath = QString());
    bool commandShowAllHiddenColumns(QString filepath = QString());
    bool commandShowHiddenRowsInSelection(QString filepath = QString());
    bool commandShowHiddenColumnsInSelection(QString filepath = QString());
    bool commandShowEmptyRows(QString filepath = QString());
    bool commandShowEmptyColumns(QString filepath = QString());
    bool commandPrependCellContents(QString filepath = QString());
    bool commandAppendCellContents(QString filepath = QString());
    bool commandTrimSelectedCells(QString filepath = QString());
    bool commandFillSelectedCellsWithUuidGuid(QString filepath = QString());
    bool commandRemoveExtraneousRowsAndColumns(QString filepath = QString());
    bool commandAddOrUpdateIdColumn(QString filepath = QString());
    bool commandParseSelectedCellContentsAsTable(QString filepath = QString());
    bool commandSelectUp(QString filepath = QString());
    bool commandSelectDown(QString filepath = QString());
    bool commandSelectLeft(QString filepath = QString());
    bool commandSelectRight(QString filepath = QString());
    bool commandSelectUpByABlock(QString filepath = QString());
    bool commandSelectDownByABlock(QString filepath = QString());
    bool commandSelectLeftByABlock(QString filepath = QString());
    bool commandSelectRightByABlock(QString filepath = QString());
    bool commandSelectUpToTopOfColumnHeaderExcluded(QString filepath = QString());
    bool commandSelectDownToBottomOfColumn(QString filepath = QString());
    bool commandSelectLeftToStartOfRowHeaderExcluded(QString filepath = QString());
    bool commandSelectRightToEndOfRow(QString filepath = QString());
    bool commandSelectEntireColumns(QString filepath = QString());
    bool commandSelectEntireColumnsHeaderExcluded(QString filepath = QString());
    bool commandSelectEntireRows(QString filepath = QString());
    bool commandSelectEntireRowsHeaderExcluded(QString filepath = QString());
    bool commandSelectEntireTable(QString filepath = QString());
    bool commandMoveSelectionUp(QString filepath = QString());
    bool commandMoveSelectionDown(QString filepath = QString());
    bool commandMoveSelectionLeft(QString filepath = QString());
    bool commandMoveSelectionRight(QString filepath = QString());
    bool commandMoveSelectionUpByABlock(QString filepath = QString());
    bool commandMoveSelectionDownByABlock(QString filepath = QString());
    bool commandMoveSelectionLeftByABlock(QString filepath = QString());
    bool commandMoveSelectionRightByABlock(QString filepath = QString());
    bool commandInvertSelectionByRowsHeaderExcluded(QString filepath = QString());
    bool commandInvertSelectionByColumnsHeaderExcluded(QString filepath = QString());
    bool commandSelectDuplicateRows(QString filepath = QString());
    bool commandSelectDuplicateColumns(QString filepath = QString());
    bool commandSelectFromMainCellTo(QString filepath = QString());
    bool commandSelectDuplicateRowsBasedOnSelectedColumnsOnly(QString filepath = QString());
    bool commandSelectDuplicateColumnsBasedOnSelectedRowsOnly(QString filepath = QString());
    bool commandAddNextMatchToSelection(QString filepath = QString());
    bool commandSelectAllMatches(QString filepath = QString());
    bool commandFindPrompt(QString filepath = QString());
    bool commandReplacePrompt(QString filepath = QString());
    bool commandSetSelectedRowHeights(QString filepath = QString());
    bool commandSetSelectedColumnWidths(QString filepath = QString());
    bool commandSetHeaderRowsToSelectedRow(QString filepath = QString());
    bool commandSetHeaderColumnsToSelectedColumn(QString filepath = QString());
    bool commandSetHeadersToSelectedCell(QString filepath = QString());
    bool commandRemoveHeaderRows(QString filepath = QString());
    bool commandRemoveHeaderColumns(QString filepath = QString());
    bool commandRemoveAllHeaders(QString filepath = QString());
    bool commandToggleFreezeHeaderRowsAndColumns(QString filepath = QString());
    bool commandCommandLauncher(QString filepath = QString());
    bool commandOpenFileAnalysisWindow();
    bool commandStatisticsSelectedColumns(QString filepath = QString());
    bool commandStatisticsAllColumns(QString filepath = QString());
    bool commandStatisticsSelectedCells(QString filepath = QString());
    bool commandStatisticsSelectedCellsByColumns(QString filepath = QString());
    bool commandColumnAnalysisSelectedColumns(QString filepath = QString());
    bool commandColumnAnalysisAllColumns(QString filepath = QString());
    bool commandUniqueValuesSelectedColumn(QString filepath = QString());
    bool commandPivotTableSelectedColumns(QString filepath = QString());
    bool commandColumnLookup(QString filepath = QString());
    bool commandGoToCell(QString filepath = QString());
    bool commandSwitchToTabOnTheRight();
    bool commandSwitchToTabOnTheLeft();
    bool commandScrollUpOneScreen(QString filepath = QString());
    bool commandScrollDownOneScreen(QString filepath = QString());
    bool commandScrollLeftOneScreen(QString filepath = QString());
    bool commandScrollRightOneScreen(QString filepath = QString());
    bool commandScrollToTop(QString filepath = QString());
    bool commandScrollToBottom(QString filepath = QString());
    bool commandScrollToFarLeft(QString filepath = QString());
    bool commandScrollToFarRight(QString filepath = QString());
    bool commandGoUpOneScreen(QString filepath = QString());
    bool commandGoDownOneScreen(QString filepath = QString());
    bool commandGoLeftOneScreen(QString filepath = QString());
    bool commandGoRightOneScreen(QString filepath = QString());
    bool commandGoToTop(QString filepath = QString());
    bool commandGoToBottom(QString filepath = QString());
    bool commandGoToFarLeft(QString filepath = QString());
    bool commandGoToFarRight(QString filepath = QString());
    bool commandFollowSelectedHyperlinks(QString filepath = QString());
    bool commandEmailSelectedEmailAddresses(QString filepath = QString());
    bool commandWebSearchForSelectedTerms(QString filepath = QString());
    bool commandWebSearchForSelectedPlacesInMap(QString filepath = QString());
    bool commandPreferences();
    bool commandEditSettings();
    bool commandEditKeyboardShortcuts();
    bool commandEditFileExtensionOptions();
    bool commandOpenPreferenceFileFolder();
    bool commandReportABug();
    bool commandRequestAFeature();
    bool commandTakeASurvey();
    bool commandGeneralFeedbackQuestions();
    bool commandDocumentation();
    bool commandOpenTutorial();
    bool commandRestoreTutorialToDefault();
    bool commandAbout();
    bool commandCheckForUpdates();
    bool commandViewChangelog();
    bool commandSwitchToTab1();
    bool commandSwitchToTab2();
    bool commandSwitchToTab3();
    bool commandSwitchToTab4();
    bool commandSwitchToTab5();
    bool commandSwitchToTab6();
    bool commandSwitchToTab7();
    bool commandSwitchToTab8();
    bool commandSwitchToTab9();
    bool commandSwitchToTab10();
    bool commandToggleSaveWithTrailingDelimiters();
    bool commandSetBehaviorWhenFileIsChangedExternally();
    bool commandSetTextEditor();
    bool commandToggleSaveAfterEachEdit();
    bool commandToggleRemoveExtraneousRowsColumnsOnFileSave();
    bool commandSetMinFileSizeReadOnlyModeQueryMb();
    bool commandToggleRetainSortAndFiltersUponFileRefresh();
    bool commandToggleLetEditorPaneConsumeNavigationKeystrokes();
    bool commandToggleCaseSensitiveSorting();
    bool commandToggleShowRowLabels();
    bool commandToggleShowColumnLabels();
    bool commandSetFirstRowIndex(QString filepath = QString());
    bool commandSetFirstColumnIndex(QString filepath = QString());
    bool commandToggleRepresentColumnsAsLetters();
    bool commandSetFont();
    bool commandSetTextSize();
    bool commandSetTheme();
    bool commandToggleShadeEveryOtherRow();
    bool commandToggleShadeEveryOtherColumn();
    bool commandToggleHighlightMainSelectedCellsRow();
    bool commandToggleHighlightMainSelectedCellsColumn();
    bool commandToggleSnapToRowAfterScrolling();
    bool commandToggleSnapToColumnAfterScrolling();
    bool commandSetMinimumNumberOfTableRows();
    bool commandSetMinimumNumberOfTableColumns();
    bool commandSetNumberOfBufferRows();
    bool commandSetNumberOfBufferColumns();
    bool commandSetDefaultRowHeight();
    bool commandSetDefaultColumnWidth();
    bool commandSetMaximumRowHeightForAutoFit(QString filepath = QString());
    bool commandSetMaximumColumnWidthForAutoFit(QString filepath = QString());
    bool commandToggleAutoFitRowHeight(QString filepath = QString());
    bool commandToggleAutoFitColumnWidth(QString filepath = QString());
    bool commandSetNumberOfHeaderRows(QString filepath = QString());
    bool commandSetNumberOfHeaderColumns(QString filepath = QString());
    bool commandToggleHighlightHeaderRows(QString filepath = QString());
    bool commandToggleHighlightHeaderColumns(QString filepath = QString());
    bool commandToggleFreezeHeaderRows(QString filepath = QString());
    bool commandToggleFreezeHeaderColumns(QString filepath = QString());
    bool commandSetUuidType();
    bool commandSetSearchEngine();
    bool commandSetOnlineMap();
    bool commandToggleEnableCheckForUpdates();
    bool commandToggleDetectImportedFileTypeUponOpeningFile();

    // ---- Data members -------------------------------------------------------
public:
    // Public because the application reads or sets them; the other members
    // are private, and tests reach them through MainWindowTestAccess.
    Commands commands;                     // the application writes the shortcuts file from them
    Settings settings;                     // the application's own dialogs take their theme from it
    bool ignore_preference_change = false; // set by the application when it writes a preference file
    int side_bar_width = 0;                // restored by the application from the config file
    QString default_open_folderpath;       // restored by the application from the config file
    PrintSettings print_settings;          // restored by the application from the config file

private:
    template <typename Window> friend class MainWindowTestAccess;
    friend struct MainWindowPromptState;

    QVariantAnimation* tab_bar_animation = nullptr;
    QVariantAnimation* side_bar_animation = nullptr;
    QVariantAnimation* metadata_animation = nullptr;
    QWidget* central_widget = nullptr;
    QVBoxLayout* central_layout = nullptr;
    QWidget* editor_area_widget = nullptr;
    QVBoxLayout* editor_area_layout = nullptr;
    QSplitter* horizontal_splitter = nullptr;
    QSplitter* vertical_splitter = nullptr;
    FindReplaceWidget* find_replace_widget = nullptr;
    FindResultsWidget* find_results_widget = nullptr;
    SideBar* side_bar = nullptr;
    std::vector<PaneView*> pane_views;
    PaneView* current_pane_view = nullptr;
    TabBar* current_tab_bar = nullptr;
    QWidget* current_table_container = nullptr;
    QStackedLayout* current_table_stack = nullptr;
    TableView* current_table_view = nullptr;
    TableModel* current_table_model = nullptr;
    TableDelegate* current_table_delegate = nullptr;
    QScrollArea* metadata_scroll_area = nullptr;
    FileMetadataWidget* file_metadata_widget = nullptr;
    QStackedWidget* file_analysis_stack = nullptr;
    // The launcher the last prompt posed; null once it is gone, whoever
    // deleted it.
    QPointer<Launcher> launcher;
    DelimiterOnlyPendingSaveType pending_save_type = DelimiterOnlyPendingSaveType::NONE;
    QPointer<TableView> pending_save_table;
    bool pending_save_flag = false;
    QString pending_save_filepath;
    // Puts back the format a held Save As replaced, if that save is dropped
    // or fails; empty for other saves.
    std::function<void()> pending_save_restore;
    Context window_context = Context::TABLE | Context::TABLE_FOCUSED;
    int default_side_bar_width = 300;
    // Recorded by the first show operation that finds the panel open.
    int tab_bar_height = 0;
    int metadata_width = 0;
    QFileSystemWatcher* file_watcher = nullptr;
    QFileSystemWatcher* preference_watcher = nullptr;
    QFileSystemWatcher* themes_watcher = nullptr;
    QStringList saving_filepaths;
    bool save_in_progress = false;
    QSet<QString> reloading_filepaths;
    // Tables whose first load runs on its own thread: its failure closes
    // them (followFirstThreadedLoad). Forgotten as the load ends or the
    // table goes.
    QSet<TableView const*> first_loading_tables;
    QSet<QString> changes_during_reload;
    QHash<QString, int> deferred_change_generations;
    QHash<QString, QDateTime> internal_change_cooldown_until;
    QHash<QString, QDateTime> watched_file_mtimes;
    QHash<QString, qint64> watched_file_sizes;
    // Settings, shortcuts and file-extension preference files, in that order.
    std::vector<QString> preference_filepaths;
    // The folder of the first file last chosen in the open dialog.
    QString last_directory;
    // The targets of the file commands, read by their prompt chains.
    QString rename_filepath;
    QString rename_folderpath;
    QString duplicate_filepath;
    QString move_filepath;
    QString delete_filepath;
    PreferencesWindow* preferences_window = nullptr;
    bool use_thousands_separators = true;
    bool hide_cols_with_no_data = false;
    bool exclude_empty_cells = false;
    ImportWindow* import_window = nullptr;
    ExtensionData import_extension_data;
    bool import_save_local_in_originating_dir = true;
    bool import_open_files_after_import = true;
    bool import_preserve_structure = true;
    // The newest tutorial window; empty once it is gone.
    QPointer<TutorialWindow> tutorial_window;
    QString window_title;
    QStringList recent_filepaths;
    std::vector<ExtensionData> user_extensions;
    int prompt_num_selected_cells = 0;
    // Page of the file analysis window for the next active table; 4 is no page.
    int analysis_tab_index = 4;
    QDateTime prompt_date_time;
    bool filter_with_regex = false;
    ColumnLookupState column_lookup;
    AnalysisWindowHooks analysis_window_hooks;
    bool move_rest_of_row = false;
    QString parse_table_format;
    QString parse_table_delimiter;
    std::vector<TableView*> export_tables;
    std::map<TableView*, QString> export_targets;
    // The format the export chain chose; NONE until it is chosen.
    FileType export_file_type = FileType::NONE;
    bool export_to_originating_folders = false;
    int export_num_with_file = 0;
    int export_num_without_file = 0;
    // Every table the last export tried to write, in the order of its list.
    ExportOutcomes export_outcomes;
    // 6 is "no format" for both, source then target.
    DateTimeFormatType date_time_convert_options[2] = {static_cast<DateTimeFormatType>(6),
                                                       static_cast<DateTimeFormatType>(6)};
    QString custom_date_time_formats[2];
    // 2 is neither format, source then target.
    NumberFormatType number_convert_options[2] = {static_cast<NumberFormatType>(2), static_cast<NumberFormatType>(2)};
    // The find text of the last find or replace step, the query of the
    // last replace step, and the table of the last step if it ended on a
    // match. Only a step with the same text (the same query for replace) in
    // that table goes on from that match; any other starts a new search, and
    // so does every step after a miss or a stopped one. Kept when the bar
    // closes.
    QString last_find_text;
    FindReplaceQuery last_find_replace_query;
    QPointer<TableView> last_find_match_table;
    Range edit_filter_range;
    QStatusBar* status_bar = nullptr;
    QLabel* mode_label = nullptr;
    QLabel* encoding_label = nullptr;
    QLabel* line_ending_label = nullptr;
    QLabel* delimiter_label = nullptr;
    QLabel* filters_label = nullptr;
    QLabel* table_size_label = nullptr;
    QLabel* selection_size_label = nullptr;
    QLabel* cell_length_label = nullptr;
    QLabel* stats_label = nullptr;
    SideButton* left_bar_button = nullptr;
    SideButton* right_bar_button = nullptr;
    QMenu* file_menu = nullptr;
    QMenu* edit_menu = nullptr;
    QMenu* data_menu = nullptr;
    QMenu* selection_menu = nullptr;
    QMenu* find_menu = nullptr;
    QMenu* view_menu = nullptr;
    QMenu* tools_menu = nullptr;
    QMenu* go_to_menu = nullptr;
    QMenu* preferences_menu = nullptr;
    QMenu* contact_us_menu = nullptr;
    QMenu* help_menu = nullptr;
    QMenu* recent_files_menu = nullptr;
    QMenu* reload_menu = nullptr;
    QMenu* save_options_menu = nullptr;
    QMenu* file_location_menu = nullptr;
    QMenu* case_menu = nullptr;
    QMenu* format_menu = nullptr;
    QMenu* numbers_menu = nullptr;
    QMenu* delete_menu = nullptr;
    QMenu* duplicate_menu = nullptr;
    QMenu* multi_cell_menu = nullptr;
    QMenu* string_menu = nullptr;
    QMenu* insert_menu = nullptr;
    QMenu* transpose_menu = nullptr;
    QMenu* move_menu = nullptr;
    QMenu* sort_menu = nullptr;
    QMenu* filter_menu = nullptr;
    QMenu* hide_show_menu = nullptr;
    QMenu* headers_menu = nullptr;
    QMenu* grid_size_menu = nullptr;
    QMenu* table_size_menu = nullptr;
};

// The form in which a path is stored in and compared with the recent files:
// canonical when the file exists, else absolute; empty for a blank path.
QString normalizeRecentFilepath(QString const& filepath);
