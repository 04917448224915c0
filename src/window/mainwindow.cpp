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
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QVBoxLayout>

#include "appdata.h"
#include "findreplacewidget.h"
#include "findresultswidget.h"
#include "sidebar.h"
#include "sidebutton.h"
#include "tablemodel.h"
#include "tableview.h"

MainWindow::MainWindow(QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    default_open_folderpath = QDir::homePath();

    setAttribute(Qt::WA_DeleteOnClose);
    window_title = QStringLiteral("Gridlark");
    updateWindowTitle();
    setAcceptDrops(true);

    Commands populated;
    populated.populate(this);
    commands = std::move(populated);

    file_watcher = new QFileSystemWatcher(this);
    preference_watcher = new QFileSystemWatcher(this);
    preference_filepaths = {Utilities::getSettingsFilepath(), Utilities::getShortcutsFilepath(),
                            Utilities::getExtensionsFilepath()};
    for (const QString& path : preference_filepaths) {
        if (!path.isEmpty())
            preference_watcher->addPath(path);
    }

    const QDir themes_dir(Utilities::getThemesFolderpath());
    if (themes_dir.exists()) {
        themes_watcher = new QFileSystemWatcher(this);
        themes_watcher->addPath(themes_dir.absolutePath());
        connect(themes_watcher, &QFileSystemWatcher::directoryChanged, this,
                &MainWindow::onThemesDirectoryChanged, Qt::UniqueConnection);
        connect(themes_watcher, &QFileSystemWatcher::fileChanged, this, &MainWindow::onThemesFileChanged,
                Qt::UniqueConnection);
    }

    loadThemesDirectory(false, true);
    loadCommandsFromFile();
    loadSettingsFromFile();
    setupMenus();

    const bool check_for_updates = settings.getValueBool(SettingType::ENABLE_CHECK_FOR_UPDATES);
    commands.checkForUpdates.action->setVisible(check_for_updates);
    commands.checkForUpdates.show_in_launcher = check_for_updates;
    for (Command& command : commands.command_list) {
        if (command.action == commands.checkForUpdates.action)
            command.show_in_launcher = check_for_updates;
    }

    setupWidgetTree();
    setupStatusBar();

    setupExtensions();
    current_table_view = addEmptyTableEditor();
    setActiveTable(current_table_view);

    tab_bar_animation = new QVariantAnimation;
    side_bar_animation = new QVariantAnimation;
    metadata_animation = new QVariantAnimation;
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

    connect(file_watcher, &QFileSystemWatcher::fileChanged, this, &MainWindow::onFileChanged,
            Qt::UniqueConnection);
    connect(preference_watcher, &QFileSystemWatcher::fileChanged, this, &MainWindow::onPreferenceChanged,
            Qt::UniqueConnection);
}

MainWindow::~MainWindow()
{
    commands.clear();
    updateConfigFile();
    // The animations have no parent; their targets are gone with the tree.
    delete tab_bar_animation;
    delete side_bar_animation;
    delete metadata_animation;
}

void MainWindow::setupWidgetTree()
{
    central_widget = new QWidget(this);
    central_layout = new QVBoxLayout(central_widget);
    horizontal_splitter = new QSplitter(Qt::Horizontal);
    horizontal_splitter->setHandleWidth(5);
    horizontal_splitter->setContentsMargins(0, 0, 0, 0);

    find_replace_widget = new FindReplaceWidget;
    find_replace_widget->hide();
    find_results_widget = new FindResultsWidget;
    find_results_widget->hide();

    editor_area_widget = new QWidget;
    editor_area_layout = new QVBoxLayout(editor_area_widget);
    editor_area_layout->addWidget(horizontal_splitter);
    editor_area_layout->addWidget(find_replace_widget);
    editor_area_layout->setSpacing(0);
    editor_area_layout->setContentsMargins(0, 0, 0, 0);

    vertical_splitter = new QSplitter(Qt::Vertical);
    vertical_splitter->setHandleWidth(5);
    vertical_splitter->setContentsMargins(0, 0, 0, 0);
    vertical_splitter->addWidget(editor_area_widget);
    vertical_splitter->addWidget(find_results_widget);
    vertical_splitter->setStretchFactor(0, 1);
    vertical_splitter->setStretchFactor(1, 0);

    central_layout->addWidget(vertical_splitter, 1);
    central_layout->setSpacing(0);
    central_layout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(central_widget);

    side_bar = new SideBar;
    horizontal_splitter->addWidget(side_bar);

    metadata_scroll_area = new QScrollArea;
    metadata_scroll_area->setFrameShape(QFrame::NoFrame);
    metadata_scroll_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    metadata_scroll_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    metadata_scroll_area->setAttribute(Qt::WA_TranslucentBackground);
    horizontal_splitter->addWidget(metadata_scroll_area);
}

SideButton* MainWindow::makeSideButton(QString const& icon, QString const& object_name, QString const& tool_tip)
{
    auto* button = new SideButton;
    button->setIcon(QIcon(icon));
    button->setFlat(true);
    button->setFixedSize(17, 13);
    button->setIconSize(QSize(16, 12));
    button->setCheckable(true);
    button->setFocusPolicy(Qt::ClickFocus);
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
    left_bar_button = makeSideButton(QStringLiteral(":images/Sidebar Icon Left.png"), QStringLiteral("left_bar_button"),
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
        if (indent >= 0)
            label->setIndent(indent);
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

    status_bar->addWidget(left_bar_button);
    status_bar->addWidget(table_size_label);
    status_bar->addWidget(selection_size_label);
    status_bar->addWidget(cell_length_label);
    status_bar->addWidget(stats_label);
    status_bar->addPermanentWidget(filters_label);
    status_bar->addPermanentWidget(delimiter_label);
    status_bar->addPermanentWidget(encoding_label);
    status_bar->addPermanentWidget(line_ending_label);
    status_bar->addPermanentWidget(mode_label);
    status_bar->addPermanentWidget(right_bar_button);
}

void MainWindow::connectPanels()
{
}

void MainWindow::connectMetadataPanel()
{
}

PaneView* MainWindow::addEmptyPaneView()
{
    return nullptr;
}

void MainWindow::setActivePaneView(PaneView* pane_view)
{
    current_pane_view = pane_view;
}

void MainWindow::updateWindowTitle()
{
    if (current_table_view && current_table_view->getModel())
        setWindowTitle(QStringLiteral("%1 - %2").arg(current_table_view->getModel()->getTableName(), window_title));
    else
        setWindowTitle(QStringLiteral("Gridlark"));
}

TableView* MainWindow::getTableView(QString filepath) const
{
    Q_UNUSED(filepath);
    return nullptr;
}

std::vector<TableView*> MainWindow::getAllTableViews() const
{
    return {};
}

void MainWindow::switchToTab(int n)
{
    Q_UNUSED(n);
}

void MainWindow::onFileMetadataChanged()
{
}

void MainWindow::openFileMetadataSlot()
{
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    QMainWindow::keyPressEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    find_results_widget->setMaximumHeight(vertical_splitter->height() / 2);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
}

static bool holdsLocalFile(const QMimeData* mime_data)
{
    if (!mime_data || !mime_data->hasUrls())
        return false;
    const QList<QUrl> urls = mime_data->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (holdsLocalFile(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event)
{
    if (holdsLocalFile(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
}
