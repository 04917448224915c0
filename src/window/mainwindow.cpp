/*
 * Builds the window around one pane of tables, wires its panels to command slots and handles the
 * window's own key, resize, close, drag and activation events. The constructor runs in a fixed
 * order: commands, watchers, preferences, widget tree, status bar, first table and then the panel
 * connections. User actions arrive as signals from the tab bar, side bar, find bar and metadata
 * panel and end in slots of the window or in calls on the pane's active table. Table lookups go
 * through pane_views, which setActivePaneView fills. The bits in window_context decide what Escape
 * does.
 */
#include "mainwindow.h"

#include <QtCore/QDir>
#include <QtCore/QEasingCurve>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QMimeData>
#include <QtCore/QVariantAnimation>
#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QVBoxLayout>

#include "appdata.h"
#include "filemetadatawidget.h"
#include "findreplacewidget.h"
#include "findresultswidget.h"
#include "launcher.h"
#include "paneview.h"
#include "sidebar.h"
#include "sidebutton.h"
#include "tabbar.h"
#include "tablemodel.h"
#include "tableview.h"

MainWindow::MainWindow(QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    default_open_folderpath = QDir::homePath();

    // Qt deletes the window itself once a close is accepted, so it has to be created with new, and
    // a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    window_title = QStringLiteral("Gridlark");
    updateWindowTitle();
    setAcceptDrops(true);

    // The commands are filled before any widget is made: setupWidgetTree hands them to the side
    // bar and the pane, and setupStatusBar reads two of their shortcuts for its tool tips.
    Commands populated;
    populated.populate(this);
    commands = std::move(populated);

    file_watcher = new QFileSystemWatcher(this);
    preference_watcher = new QFileSystemWatcher(this);
    preference_filepaths = {Utilities::getSettingsFilepath(), Utilities::getShortcutsFilepath(),
                            Utilities::getExtensionsFilepath()};
    for (QString const& path : preference_filepaths) {
        // QFileSystemWatcher warns about an empty path, so a preference file without a path is
        // left out.
        if (!path.isEmpty())
            preference_watcher->addPath(path);
    }

    themes_watcher = new QFileSystemWatcher(this);
    connect(themes_watcher, &QFileSystemWatcher::directoryChanged, this, &MainWindow::onThemesDirectoryChanged,
            Qt::UniqueConnection);
    connect(themes_watcher, &QFileSystemWatcher::fileChanged, this, &MainWindow::onThemesFileChanged,
            Qt::UniqueConnection);
    watchThemesFolder();

    loadCommandsFromFile();
    loadSettingsFromFile();
    // After the settings: an empty "Theme" value puts the setting back to a
    // theme that knows no user theme files, so the folder is read into the
    // theme the settings chose.
    loadThemesDirectory(false, true);
    setupMenus();

    applyCheckForUpdatesSetting();

    setupWidgetTree();
    setupStatusBar();

    setupExtensions();
    // The first table follows setupWidgetTree, which sets the current pane, and precedes
    // connectPanels, so what the tab bar signals while this table is added does not yet reach
    // onTabIndexChanged through the connection made there.
    current_table_view = addEmptyTableEditor();
    setActiveTable(current_table_view);

    tab_bar_animation = new QVariantAnimation;
    side_bar_animation = new QVariantAnimation;
    metadata_animation = new QVariantAnimation;
    // The three animations share one pace, 125 ms at constant speed. They carry only a changing
    // value; the slots connected below turn it into a height or a width.
    for (QVariantAnimation* animation : {tab_bar_animation, side_bar_animation, metadata_animation}) {
        animation->setEasingCurve(QEasingCurve::Linear);
        animation->setDuration(125);
    }

    setMinimumWidth(200);

    connect(tab_bar_animation, &QVariantAnimation::valueChanged, this, &MainWindow::setTabbarHeightSlot);
    connect(side_bar_animation, &QVariantAnimation::valueChanged, this, &MainWindow::setSidebarWidthSlot);
    connect(metadata_animation, &QVariantAnimation::valueChanged, this, &MainWindow::setMetadataWidthSlot);
    connect(metadata_animation, &QVariantAnimation::finished, this, &MainWindow::onFinishedMetadataAnimation);
    connect(horizontal_splitter, &QSplitter::splitterMoved, this, &MainWindow::onHorizontalSplitterMoved);

    if (current_table_view)
        current_table_view->setFocus(Qt::OtherFocusReason);

    connectPanels();

    // UniqueConnection refuses a second identical connection, so one change notification cannot
    // run the same slot twice.
    connect(file_watcher, &QFileSystemWatcher::fileChanged, this, &MainWindow::onFileChanged, Qt::UniqueConnection);
    connect(preference_watcher, &QFileSystemWatcher::fileChanged, this, &MainWindow::onPreferenceChanged,
            Qt::UniqueConnection);
}

MainWindow::~MainWindow()
{
    commands.clear();
    // The widgets still exist here, since child widgets are deleted by the base class destructor
    // after this body. Anything that reads their state for the config file has to run before that
    // point.
    updateConfigFile();
    // The widget tree is deleted after this body, when the members are gone;
    // signals its widgets send while they are deleted must not reach them.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
    // Focus moves while the tree goes; the window no longer follows it.
    if (qApp)
        qApp->disconnect(this);
    // The animations have no parent; their targets are gone with the tree.
    delete tab_bar_animation;
    delete side_bar_animation;
    delete metadata_animation;
}

// Nests the widgets from the outside in: the vertical splitter holds the editor area above the
// find results, and the editor area holds the horizontal splitter above the find bar. The
// horizontal splitter takes the side bar, the pane and the metadata panel in that order. Widgets
// made here without a parent get one, and with it an owner, when they are added to a splitter,
// layout or scroll area.
void MainWindow::setupWidgetTree()
{
    central_widget = new QWidget(this);
    central_layout = new QVBoxLayout(central_widget);
    horizontal_splitter = new QSplitter(Qt::Horizontal);
    horizontal_splitter->setHandleWidth(5);
    horizontal_splitter->setContentsMargins(0, 0, 0, 0);

    find_replace_widget = new FindReplaceWidget;
    // An explicitly hidden child stays hidden when its parent is shown, so neither the find bar
    // nor the results panel appears with the window. Both take no room until something shows them.
    find_replace_widget->hide();
    find_results_widget = new FindResultsWidget;
    find_results_widget->hide();

    editor_area_widget = new QWidget;
    editor_area_layout = new QVBoxLayout(editor_area_widget);
    editor_area_layout->addWidget(horizontal_splitter);
    // Sitting below the horizontal splitter rather than inside it, the find bar spans the side
    // bar, the pane and the metadata panel together.
    editor_area_layout->addWidget(find_replace_widget);
    editor_area_layout->setSpacing(0);
    editor_area_layout->setContentsMargins(0, 0, 0, 0);

    vertical_splitter = new QSplitter(Qt::Vertical);
    vertical_splitter->setHandleWidth(5);
    vertical_splitter->setContentsMargins(0, 0, 0, 0);
    vertical_splitter->addWidget(editor_area_widget);
    vertical_splitter->addWidget(find_results_widget);
    // When the window changes height, the editor area takes up the difference and the results
    // panel tends to keep the height it has.
    vertical_splitter->setStretchFactor(0, 1);
    vertical_splitter->setStretchFactor(1, 0);

    central_layout->addWidget(vertical_splitter, 1);
    central_layout->setSpacing(0);
    central_layout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(central_widget);

    side_bar = new SideBar(commands);
    // The side bar must go in before the pane: addEmptyPaneView sets the stretch factor by
    // position and counts on the pane being at index 1.
    horizontal_splitter->addWidget(side_bar);

    // Registers the pane and sets the pointers to its tab bar and table stack. connectPanels later
    // uses current_tab_bar, so this has to happen first.
    setActivePaneView(addEmptyPaneView());

    metadata_scroll_area = new QScrollArea;
    metadata_scroll_area->setFrameShape(QFrame::NoFrame);
    metadata_scroll_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    metadata_scroll_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    metadata_scroll_area->setAttribute(Qt::WA_TranslucentBackground);
    file_metadata_widget = new FileMetadataWidget;
    file_metadata_widget->setMaximumHeight(10000);
    // The scroll area becomes the owner of the panel. It is not set to resize its widget, so the
    // panel keeps its own size and scrolls vertically when it is taller than the view.
    metadata_scroll_area->setWidget(file_metadata_widget);
    horizontal_splitter->addWidget(metadata_scroll_area);
}

// The button comes back without a parent; adding it to the status bar gives it one. The caller
// also connects the click.
SideButton* MainWindow::makeSideButton(QString const& icon, QString const& object_name, QString const& tool_tip)
{
    auto* button = new SideButton;
    button->setIcon(QIcon(icon));
    button->setFlat(true);
    // One pixel larger than the 16 by 12 icon in both directions.
    button->setFixedSize(17, 13);
    button->setIconSize(QSize(16, 12));
    button->setCheckable(true);
    // Focus by click only leaves the button out of the Tab order.
    button->setFocusPolicy(Qt::ClickFocus);
    // The object name lets a style sheet address this one button, for example as #left_bar_button,
    // so renaming it can change how it looks.
    button->setObjectName(object_name);
    button->setToolTip(tool_tip);
    return button;
}

void MainWindow::setupStatusBar()
{
    status_bar = new QStatusBar;
    status_bar->setSizeGripEnabled(false);
    status_bar->setContentsMargins(10, 0, 10, 0);
    setStatusBar(status_bar);

    const QFont font(QStringLiteral("Lucida Sans Unicode"), 10);

    // The tool tips name the shortcuts as they stand now; they are not
    // refreshed when the shortcuts change later.
    left_bar_button =
        makeSideButton(QStringLiteral(":images/Sidebar Icon Left.png"), QStringLiteral("left_bar_button"),
                       QStringLiteral("Open or Close the Sidebar (%1)").arg(commands.toggleShowSideBar.shortcut));
    connect(left_bar_button, &QPushButton::clicked, this, &MainWindow::commandToggleShowSideBar);
    right_bar_button = makeSideButton(
        QStringLiteral(":images/Sidebar Icon Right.png"), QStringLiteral("right_bar_button"),
        QStringLiteral("Open or Close File Metadata (%1)").arg(commands.toggleShowFileMetadata.shortcut));
    connect(right_bar_button, &QPushButton::clicked, this, &MainWindow::commandToggleShowFileMetadata);

    auto make_label = [&](Qt::Alignment alignment, int indent) {
        auto* label = new QLabel;
        label->setFont(font);
        label->setAlignment(alignment);
        // The size label passes -1 and so keeps QLabel's default indent; the other labels get 30
        // pixels to set them apart from their neighbours.
        if (indent >= 0)
            label->setIndent(indent);
        // QLabel has no click signal. With the window as event filter, its eventFilter sees the
        // label's events before the label does.
        label->installEventFilter(this);
        return label;
    };
    mode_label = make_label(Qt::AlignRight, 30);
    encoding_label = make_label(Qt::AlignRight, 30);
    line_ending_label = make_label(Qt::AlignRight, 30);
    delimiter_label = make_label(Qt::AlignRight, 30);
    filters_label = make_label(Qt::AlignRight, 30);
    table_size_label = make_label(Qt::AlignLeft, -1);
    selection_size_label = make_label(Qt::AlignLeft, 30);
    cell_length_label = make_label(Qt::AlignLeft, 30);
    stats_label = make_label(Qt::AlignLeft, 30);

    // Widgets added with addWidget line up from the left in this order, and a temporary status
    // message hides them while it shows.
    status_bar->addWidget(left_bar_button);
    status_bar->addWidget(table_size_label);
    status_bar->addWidget(selection_size_label);
    status_bar->addWidget(cell_length_label);
    status_bar->addWidget(stats_label);
    // Permanent widgets line up on the right in the order of these calls, so the metadata button
    // ends up outermost. Temporary messages do not cover them.
    status_bar->addPermanentWidget(filters_label);
    status_bar->addPermanentWidget(delimiter_label);
    status_bar->addPermanentWidget(encoding_label);
    status_bar->addPermanentWidget(line_ending_label);
    status_bar->addPermanentWidget(mode_label);
    status_bar->addPermanentWidget(right_bar_button);
}

// Needs the widgets from setupWidgetTree and is to run once: these are plain connections, so a
// second call would make the slots run twice for one signal. The tab bar signals are taken from
// the bar that is current at the time of the call.
void MainWindow::connectPanels()
{
    connect(current_tab_bar, &TabBar::tabBarIndexChangedSignal, this, &MainWindow::onTabIndexChanged);
    // closeFile is overloaded, and qOverload picks the form that takes the table whose tab is to
    // close.
    connect(current_tab_bar, &TabBar::closeFileSignal, this, qOverload<TableView*>(&MainWindow::closeFile));
    connect(current_tab_bar, &TabBar::closeFilesSignal, this, &MainWindow::closeFiles);
    connect(current_tab_bar, &TabBar::closeFileCommandSignal, this, &MainWindow::commandCloseFile);
    connect(current_tab_bar, &TabBar::closeAllFilesCommandSignal, this, &MainWindow::commandCloseAllFiles);
    connect(current_tab_bar, &TabBar::copyFilePathToClipboardCommandSignal, this,
            &MainWindow::commandCopyFilePathToClipboard);
    connect(current_tab_bar, &TabBar::copyFolderPathToClipboardCommandSignal, this,
            &MainWindow::commandCopyFolderPathToClipboard);
    connect(current_tab_bar, &TabBar::copyFileNameToClipboardCommandSignal, this,
            &MainWindow::commandCopyFileNameToClipboard);
    connect(current_tab_bar, &TabBar::duplicateFileCommandSignal, this, &MainWindow::commandDuplicateFile);
    connect(current_tab_bar, &TabBar::moveFileCommandSignal, this, &MainWindow::commandMoveFile);
    connect(current_tab_bar, &TabBar::renameFileCommandSignal, this, &MainWindow::commandRenameFile);
    connect(current_tab_bar, &TabBar::deleteFileCommandSignal, this, &MainWindow::commandDeleteFile);
    connect(current_tab_bar, &TabBar::showFileInFileSystemCommandSignal, this,
            &MainWindow::commandShowFileInFileSystem);
    connect(current_tab_bar, &TabBar::openTerminalToFilesDirectoryCommandSignal, this,
            &MainWindow::commandOpenTerminalToFilesDirectory);
    connect(current_tab_bar, &TabBar::openFileInTextEditorCommandSignal, this,
            &MainWindow::commandOpenFileInTextEditor);
    connect(current_tab_bar, &TabBar::newFileCommandSignal, this, &MainWindow::commandNewFile);
    connect(current_tab_bar, &TabBar::hideTabBarCommandSignal, this, &MainWindow::commandToggleShowTabBar);

    connect(side_bar, &SideBar::sideBarItemActivatedSignal, this, &MainWindow::onSideBarItemActivated);
    connect(side_bar, &SideBar::openNewFileSignal, this, &MainWindow::openFile);
    connect(side_bar, &SideBar::numOpenFoldersChangedSignal, this, &MainWindow::onNumOpenFoldersChanged);
    connect(side_bar, &SideBar::openFileCommandSignal, this, &MainWindow::commandOpenFile);
    connect(side_bar, &SideBar::closeFolderCommandSignal, this, &MainWindow::commandCloseFolder);
    connect(side_bar, &SideBar::renameFolderCommandSignal, this, &MainWindow::commandRenameFolder);
    connect(side_bar, &SideBar::revealFolderInFileSystemCommandSignal, this,
            &MainWindow::commandRevealFolderInFileSystem);
    // The side bar's file commands end in the same slots as those of the tab bar, so a change to
    // such a slot affects both menus.
    connect(side_bar, &SideBar::renameFileCommandSignal, this, &MainWindow::commandRenameFile);
    connect(side_bar, &SideBar::duplicateFileCommandSignal, this, &MainWindow::commandDuplicateFile);
    connect(side_bar, &SideBar::moveFileCommandSignal, this, &MainWindow::commandMoveFile);
    connect(side_bar, &SideBar::deleteFileCommandSignal, this, &MainWindow::commandDeleteFile);
    connect(side_bar, &SideBar::copyFilePathToClipboardCommandSignal, this,
            &MainWindow::commandCopyFilePathToClipboard);
    connect(side_bar, &SideBar::copyFolderPathToClipboardCommandSignal, this,
            &MainWindow::commandCopyFolderPathToClipboard);
    connect(side_bar, &SideBar::copyFileNameToClipboardCommandSignal, this,
            &MainWindow::commandCopyFileNameToClipboard);
    connect(side_bar, &SideBar::showFileInFileSystemCommandSignal, this, &MainWindow::commandShowFileInFileSystem);
    connect(side_bar, &SideBar::openTerminalToFilesDirectoryCommandSignal, this,
            &MainWindow::commandOpenTerminalToFilesDirectory);
    connect(side_bar, &SideBar::openFileInTextEditorCommandSignal, this, &MainWindow::commandOpenFileInTextEditor);
    connect(side_bar, &SideBar::hideSideBarCommandSignal, this, &MainWindow::commandToggleShowSideBar);
    connect(side_bar, &SideBar::toggleOpenFilesCommandSignal, this, &MainWindow::commandToggleShowSideBarOpenFiles);
    connect(side_bar, &SideBar::toggleFoldersCommandSignal, this, &MainWindow::commandToggleShowSideBarFolders);

    connectMetadataPanel();

    // The buttons' query is not passed on: the command slots read the bar
    // themselves, through their forms without arguments.
    connect(find_replace_widget, &FindReplaceWidget::closedSignal, this, &MainWindow::onFindReplaceClosed);
    // Connections by signature are checked only at run time: if a signal, slot or parameter type
    // is renamed, the code still compiles and the button merely stops working, with a warning from
    // Qt.
    connect(find_replace_widget, SIGNAL(findNextMatchButtonClickedSignal(FindReplaceQuery)), this,
            SLOT(commandFindNextMatch()));
    connect(find_replace_widget, SIGNAL(findPrevMatchClickedSignal(FindReplaceQuery)), this,
            SLOT(commandFindPrevMatch()));
    connect(find_replace_widget, SIGNAL(findAllButtonClickedSignal(FindReplaceQuery)), this,
            SLOT(commandFindAllMatches()));
    connect(find_replace_widget, SIGNAL(replaceNextMatchButtonClickedSignal(FindReplaceQuery)), this,
            SLOT(commandReplaceNextMatch()));
    connect(find_replace_widget, SIGNAL(replacePrevButtonClickedSignal(FindReplaceQuery)), this,
            SLOT(commandReplacePreviousMatch()));
    connect(find_replace_widget, SIGNAL(replaceAllButtonClickedSignal(FindReplaceQuery)), this,
            SLOT(commandReplaceAllMatches()));
    connect(find_replace_widget, &FindReplaceWidget::findReplaceQuerySignal, this, &MainWindow::onFindReplaceEdited);
    connect(find_replace_widget, &FindReplaceWidget::closeButtonClickedSignal, this, &MainWindow::closeFindReplace);
    // focusChanged reports focus moves in the whole program, not just in this window, and passes
    // null when no widget has the focus. Naming this window as the context ends the connection
    // when the window is destroyed.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { onFocusChangedForFindReplace(now); });

    connect(find_results_widget, &FindResultsWidget::findAllResultSelected, this, &MainWindow::onFindAllResultSelected);
}

void MainWindow::connectMetadataPanel()
{
    // Each edit goes to the table that is active in the pane when it arrives.
    auto forward = [this](auto signal, auto call) {
        // The variadic lambda takes whatever the signal carries, so one wrapper serves
        // moveFileSignal with no value and reloadFileSignal with three. The call is captured by
        // value because the local it comes from is gone when a signal arrives. Without an active
        // table the edit is dropped.
        connect(file_metadata_widget, signal, this, [this, call](auto... args) {
            if (TableView* table = current_pane_view ? current_pane_view->activeTable() : nullptr)
                call(table, args...);
        });
    };
    using W = FileMetadataWidget;
    forward(&W::renameFileSignal, [](TableView* t, QString path) { t->renameFile(path); });
    forward(&W::moveFileSignal, [](TableView* t) { t->moveFile(); });
    forward(&W::readOnlyChangedSignal, [](TableView* t, bool on) { t->setReadOnlyAndLoad(on); });
    forward(&W::numHeaderRowsChangedSignal, [](TableView* t, int n) { t->setNumHeaderRowsSlot(n); });
    forward(&W::numHeaderColsChangedSignal, [](TableView* t, int n) { t->setNumHeaderColsSlot(n); });
    forward(&W::headerRowsFrozenChangedSignal, [](TableView* t, bool on) { t->setHeaderRowsFrozenSlot(on); });
    forward(&W::headerColsFrozenChangedSignal, [](TableView* t, bool on) { t->setHeaderColsFrozenSlot(on); });
    forward(&W::headerRowsHighlightedChangedSignal, [](TableView* t, bool on) { t->setHeaderRowsHighlightedSlot(on); });
    forward(&W::headerColsHighlightedChangedSignal, [](TableView* t, bool on) { t->setHeaderColsHighlightedSlot(on); });
    // The true asks the table to report fileMetadataChangedSignal, which
    // refreshes the panel.
    forward(&W::autoFitRowsSignal, [](TableView* t, bool on) { t->setAutoFitRowHeight(on, true); });
    forward(&W::autoFitColsSignal, [](TableView* t, bool on) { t->setAutoFitColWidth(on, true); });
    forward(&W::maxRowSizeSignal, [](TableView* t, int size) { t->setMaximumRowHeight(size, true); });
    forward(&W::maxColSizeSignal, [](TableView* t, int size) { t->setMaximumColumnWidth(size, true); });
    forward(&W::firstRowIndexSignal, [](TableView* t, int index) { t->setFirstRowIndex(index, true); });
    // The panel's number is the stored first-column number, not the one that
    // letters may be showing.
    forward(&W::firstColIndexSignal, [](TableView* t, int index) { t->setFirstColIndex(index, true, false); });
    forward(&W::delimiterSaveChangedSignal,
            [](TableView* t, QString delimiter) { t->setDelimiterSaveSlot(delimiter); });
    // Unlike its neighbours, this edit goes through a function of the window instead of a slot of
    // the table, hence the captured pointer.
    forward(&W::encodingSavedChangedSignal,
            [this](TableView* t, EncodingType encoding) { setSaveEncodingOf(t, encoding); });
    forward(&W::lineEndingSaveChangedSignal,
            [](TableView* t, LineEndingType line_ending) { t->setLineEndingSaveSlot(line_ending); });
    forward(&W::parsingStandardSaveChangedSignal,
            [](TableView* t, ParsingStandard standard) { t->setParsingStandardSaveSlot(standard); });
    // Delimiter, encoding and parsing standard arrive together in one signal, so the table reloads
    // once with all three rather than once for each.
    forward(&W::reloadFileSignal, [](TableView* t, QString delimiter, EncodingType encoding, ParsingStandard standard) {
        t->reloadFileSlot(delimiter, encoding, standard);
    });
    forward(&W::saveFileSignal, [](TableView* t) { t->saveFileSlot(); });
}

// Makes a pane, puts it into the horizontal splitter and connects its signals. The pane is not yet
// in pane_views: getTableView and getAllTableViews find its tables only after the caller has
// passed it to setActivePaneView.
PaneView* MainWindow::addEmptyPaneView()
{
    auto* pane_view = new PaneView(commands);
    horizontal_splitter->addWidget(pane_view);
    // Index 1 is the place right after the side bar. With a stretch factor of 1 there, extra width
    // goes to the tables first.
    horizontal_splitter->setStretchFactor(1, 1);

    // By signature: the slots' second parameter takes its default.
    connect(pane_view, SIGNAL(addContextSignal(Context)), this, SLOT(addContext(Context)));
    connect(pane_view, SIGNAL(removeContextSignal(Context)), this, SLOT(removeContext(Context)));
    connect(pane_view, &PaneView::launcherDestroyedSignal, this, &MainWindow::onLauncherDestroyed);
    connect(pane_view, &PaneView::tableSizeChangedSignal, this, &MainWindow::onTableSizeChanged);
    connect(pane_view, &PaneView::selectionSizeChangedSignal, this, &MainWindow::onSelectionSizeChanged);
    connect(pane_view, &PaneView::mainCellChangedSignal, this, &MainWindow::onMainCellChanged);
    connect(pane_view, &PaneView::selectionChangedSignal, this, &MainWindow::onSelectionChanged);
    connect(pane_view, &PaneView::selectionExpandingSignal, this, &MainWindow::onSelectionExpanding);
    connect(pane_view, &PaneView::mainCellLengthChangedSignal, this, &MainWindow::onMainCellLengthChanged);
    connect(pane_view, &PaneView::loadFinishedSignal, this, &MainWindow::onLoadFinished);
    connect(pane_view, &PaneView::loadFailedSignal, this, &MainWindow::onLoadFailed);
    return pane_view;
}

// The four current_ pointers set here describe one pane and must change together, or the tab bar
// and the table stack in use would belong to different panes. The pane must not be null, and it is
// registered here as well, so this is called once for a pane: listing it twice would repeat its
// tables in getAllTableViews.
void MainWindow::setActivePaneView(PaneView* pane_view)
{
    current_pane_view = pane_view;
    current_tab_bar = pane_view->tab_bar;
    current_table_container = pane_view->table_stack_widget;
    current_table_stack = pane_view->table_stack;
    pane_views.push_back(pane_view);
}

void MainWindow::updateWindowTitle()
{
    // The two-argument arg fills both places in one pass, so a percent sign in a table name is
    // left alone: a table named 50%2.csv gives "50%2.csv - Gridlark". Chained calls would replace
    // the %2 inside the name.
    if (current_table_view && current_table_view->getModel())
        setWindowTitle(QStringLiteral("%1 - %2").arg(current_table_view->getModel()->getTableName(), window_title));
    else
        setWindowTitle(QStringLiteral("Gridlark"));
}

// Asks the panes in the order they were registered and returns the first match, or null when no
// pane has a table for the path.
TableView* MainWindow::getTableView(QString filepath) const
{
    for (PaneView* pane_view : pane_views) {
        if (TableView* table_view = pane_view->getTableView(filepath))
            return table_view;
    }
    return nullptr;
}

// Collects the tables pane by pane into a new list. Closing a table while walking the list does
// not disturb the walk, but the pointer to a closed table remains in it.
std::vector<TableView*> MainWindow::getAllTableViews() const
{
    std::vector<TableView*> table_views;
    for (PaneView* pane_view : pane_views) {
        // Kept in a local so that begin and end below belong to the same vector.
        const std::vector<TableView*> pane_tables = pane_view->getTableViews();
        table_views.insert(table_views.end(), pane_tables.begin(), pane_tables.end());
    }
    return table_views;
}

// Tabs are counted from 1 here and from 0 in the tab bar. With three tabs, 1 selects index 0,
// while 0 and 4 become -1 and 3 and are ignored.
void MainWindow::switchToTab(int n)
{
    int const index = n - 1;
    if (current_tab_bar && index >= 0 && index < current_tab_bar->count())
        current_tab_bar->selectTabByIndex(index);
}

void MainWindow::onFileMetadataChanged()
{
    if (file_metadata_widget)
        file_metadata_widget->populateWithData();
}

void MainWindow::openFileMetadataSlot()
{
    showMetadata(true, true);
}

// Escape undoes one layer per press, and the order of the branches is the order of precedence: a
// cell edit, then the launcher, the find bar and a multiple selection. With both the launcher and
// the find bar open, the press closes the launcher and leaves the bar for a later one. Other keys,
// and Escape with nothing to close, go to the base class.
void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    auto has = [this](Context bit) { return (window_context & bit) != Context::NONE; };
    // With READ_ONLY set the edit branch is passed over even while a cell editor is open, and
    // Escape is tried against the branches below.
    if (has(Context::CELL_EDITING) && !has(Context::READ_ONLY)) {
        // Escape in the window keeps what was typed, as an undoable edit.
        if (current_table_view)
            current_table_view->stopEditing(true);
    } else if (has(Context::TABLE_FOCUSED) && has(Context::LAUNCHER)) {
        closeLauncher();
    } else if (has(Context::TABLE_FOCUSED) && has(Context::FIND_REPLACE)) {
        closeFindReplace();
    } else if (has(Context::TABLE_FOCUSED) && has(Context::MULTI_SELECTION)) {
        deselectAllButTheMainCell();
    } else {
        QMainWindow::keyPressEvent(event);
    }
}

// Limits the find results to half the splitter's height: 800 pixels allow 400, and 601 allow 300
// because the division drops the remainder. The pointers are not checked, so the widget tree must
// exist before the first resize event arrives.
void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    find_results_widget->setMaximumHeight(vertical_splitter->height() / 2);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A false result means that not all tables could be closed. Ignoring the event then keeps the
    // window open.
    if (!closeAllTables()) {
        event->ignore();
        return;
    }
    // Sent while the window is still whole. Its deletion follows only after the event is accepted,
    // so receivers can still use the window here.
    emit mainWindowClosedSignal();
    event->accept();
}

// One local file among the dragged links is enough: a web address together with a file on disk
// passes, a web address alone does not. Code that handles the drop therefore has to expect links
// that are not local.
static bool holdsLocalFile(QMimeData const* mime_data)
{
    if (!mime_data || !mime_data->hasUrls())
        return false;
    QList<QUrl> const urls = mime_data->urls();
    return std::any_of(urls.begin(), urls.end(), [](QUrl const& url) { return url.isLocalFile(); });
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepting the enter event is what makes Qt send the move and drop events that follow; an
    // ignored drag never drops here.
    if (holdsLocalFile(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event)
{
    // The same test as on entry, so the answer stays the same while the pointer moves over the
    // window.
    if (holdsLocalFile(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Settles where the keyboard focus goes when the window gains or loses activation. Gaining it puts
// the focus in the open launcher's prompt or else in the active table; losing it ends a pending
// mouse press in the table. Other changes go straight to the base class.
void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() != QEvent::ActivationChange) {
        QMainWindow::changeEvent(event);
        return;
    }
    bool const active = isActiveWindow();
    // Sent on activation only, and before the focus is moved below.
    if (active)
        emit mainWindowFocusChangedSignal();
    TableView* table_view = current_pane_view ? current_pane_view->activeTable() : nullptr;
    if (table_view) {
        // The find bar keeps the focus it has; the event ends here.
        QWidget* focus = QApplication::focusWidget();
        // isAncestorOf does not count a widget as its own ancestor, so the bar itself is compared
        // separately. The focus widget can be null, for instance when the program has just lost
        // activation.
        if (find_replace_widget && focus && (focus == find_replace_widget || find_replace_widget->isAncestorOf(focus)))
            return;
        if (!active) {
            // The release of a press made just before the switch never comes.
            table_view->releasePendingMousePress();
        } else if (current_pane_view->launcher) {
            // An open launcher comes before the table: it is waiting for an answer, and typing
            // should continue in its prompt.
            current_pane_view->launcher->putFocusInPromptEditor();
        } else {
            // This has to come before setFocus, which in an active window delivers the focus event
            // to the table before it returns.
            table_view->acceptOtherReasonFocusOnce();
            table_view->setFocus(Qt::OtherFocusReason);
        }
    }
    QMainWindow::changeEvent(event);
}
