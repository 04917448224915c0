#include "application.h"

#include <algorithm>
#include <cstdio>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtGui/QFileOpenEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

#include "appdata.h"
#include "commandlinerequest.h"
#include "enumtexts.h"
#include "instancemessage.h"
#include "mainwindow.h"
#include "msgbox.h"
#include "preferencefiles.h"
#include "windowgeometry.h"

Application::Application(int& argc, char** argv, bool allowSecondary, Options options, int timeout)
    : SingleInstanceApplication(argc, argv, allowSecondary, options, timeout)
{
    // The application name is still the executable's, "Gridlark", so the INI
    // file lies beside the preference files.
    config_settings = new QSettings(ConfigFile::filePath(), QSettings::IniFormat, this);
    setAttribute(Qt::AA_UseStyleSheetPropagationInWidgetStyles, true);
    // Relative items of our own command line mean the folder we were started
    // in, which start-up leaves for the home folder.
    working_directory = QDir::currentPath();
    if (isSecondary())
        return;
    // Message boxes centre on the window the user last worked in.
    MsgBox::setFocusedMainWindowGetter([this]() -> QWidget* { return focused_main_window; });

    trace_state = qEnvironmentVariableIsSet("GRIDLARK_TRACE_INSTANCE");
    connect(this, SIGNAL(receivedMessage(quint32, QByteArray)), this, SLOT(onMessageReceived(quint32, QByteArray)));
    // A waiting message may go once the user brings another main window
    // above a box that held it.
    connect(this, &QGuiApplication::focusWindowChanged, this, [this] {
        if (!pending_messages.isEmpty())
            QTimer::singleShot(0, this, &Application::handlePendingMessages);
    });
    startUp();
}

Application::~Application()
{
    MsgBox::setFocusedMainWindowGetter({});
    // A request still waiting for its reply ends here; no thread outlives
    // the application.
    server_threads.stopAll();
    // Each window closes its tables (which may ask about unsaved changes) and
    // hands its state to updateConfigFile while it is destroyed.
    std::vector<QPointer<MainWindow>> const windows(main_windows.begin(), main_windows.end());
    for (QPointer<MainWindow> const& window : windows) {
        if (window)
            window->close();
        // The event loop has ended: a deferred deletion would never run.
        delete window.data();
    }
}

void Application::startUp()
{
    setApplicationName(QStringLiteral("Gridlark"));
    setApplicationVersion(Utilities::programVersion());

    app_data_folderpath = Utilities::getAppDataLocation();
    // The folder, the three preference files (missing ones written, invalid
    // ones backed up and replaced) and the tutorial file.
    startup_files = StartupFiles::prepare();
    QDir::setCurrent(QDir(QDir::homePath()).absolutePath());

    addMainWindow(false);
    QPointer<MainWindow> const window = focused_main_window;

    bool geometry_restored = false;
    bool show_side_bar = true;
    bool show_metadata = false;
    loadConfig(geometry_restored, show_side_bar, show_metadata);
    if (!geometry_restored)
        applyDefaultGeometry(window);

    version_changed = app_config.preference_file_version != Utilities::programVersion();
    if (version_changed) {
        // The window ignores its own watcher's notices of these writes and
        // skips one propagation of settings.
        window->ignore_preference_change = true;
        // A file written with the defaults at this start, or one we could
        // not read, holds nothing of the user's to migrate.
        if (StartupFiles::migrates(startup_files.settings))
            PreferenceFiles::updateSettingsFile();
        if (StartupFiles::migrates(startup_files.shortcuts))
            PreferenceFiles::updateShortcutsFile(Commands(window->commands));
        if (StartupFiles::migrates(startup_files.extensions))
            PreferenceFiles::updateExtensionsFile();
    }

    Settings const settings = window->settings;
    onThemeChanged(settings.getTheme());
    makeMainWindowConnections(window);

    window->show();
    window->propagateSettings();
    window->showSideBar(show_side_bar, false);
    window->showMetadata(show_metadata, false);

    // Opening a large file runs a local event loop, in which a later start's
    // message may arrive or the user may close the window.
    handleCommandLineArguments(QCoreApplication::arguments());
    if (!window)
        return;

    if (startup_files.first_start)
        window->showTutorial(true, false);

    // The report and the update check are sent only with the user's consent.
    bool const check_for_updates = settings.getValueBool(SettingType::ENABLE_CHECK_FOR_UPDATES);
    if (check_for_updates) {
        startupData();
        checkForUpdates(true, app_config.ignore_version);
    }
    if (!window)
        return;

    window->showEditorPane(app_config.show_editor_pane, false);
    window->adjustMetadataPaneSize();
    window->activateWindow();

    if (startup_files.folder_existed && version_changed)
        window->showChangelog();
    window->initializeSidebarWidth();
    if (startup_files.first_start)
        window->propagateSettings();

    // Once the window is up: what start-up had to do to a preference file
    // the user should hear about, and whether later starts can reach it.
    if (!startup_files.message.isEmpty())
        QTimer::singleShot(0, this, &Application::showStartupFilesMessage);
    if (!channelProblem().isEmpty())
        QTimer::singleShot(0, this, &Application::showChannelProblem);
    traceState("started");
}

void Application::showStartupFilesMessage()
{
    showStartWarning(startup_files.message);
}

void Application::showChannelProblem()
{
    showStartWarning(QStringLiteral("Later starts of Gridlark cannot hand their files to this window: the channel "
                                    "between them could not be set up.\n\nReason: %1")
                         .arg(channelProblem()));
}

void Application::showStartWarning(QString const& text)
{
    MainWindow* window = focused_main_window;
    MsgBox box(window);
    if (window)
        box.setTheme(window->settings.getTheme());
    box.setWindowTitle(QStringLiteral("Gridlark"));
    box.setIcon(QMessageBox::Warning);
    box.setTextFormat(Qt::PlainText); // the texts name files
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.conditionButtons();
    box.exec();
}

void Application::applyDefaultGeometry(MainWindow* window)
{
    QRect const geometry = WindowGeometry::defaultGeometry();
    if (geometry.isNull())
        return;
    window->resize(geometry.size());
    window->move(geometry.topLeft());
}

void Application::addMainWindow(bool setup_default_geometry)
{
    QElapsedTimer build_time;
    build_time.start();
    auto* window = new MainWindow(nullptr, {});
    if (main_windows.empty() && first_window_build_ns == 0)
        first_window_build_ns = build_time.nsecsElapsed();
    focused_main_window = window;
    main_windows.push_back(window);

    if (setup_default_geometry) {
        applyDefaultGeometry(window);
        window->show();
        window->propagateSettings();
    }

    connect(window, SIGNAL(mainWindowClosedSignal()), this, SLOT(onMainWindowClosed()));
    connect(window, SIGNAL(mainWindowFocusChangedSignal()), this, SLOT(onMainWindowFocusChanged()));
    // A window destroyed without its close event (deleted by its owner)
    // must not stay listed either.
    connect(window, &QObject::destroyed, this, [this, window] { removeMainWindow(window); });
}

void Application::createNewInstance(bool setup_default_geometry, QStringList filepath_list)
{
    addMainWindow(setup_default_geometry);
    MainWindow* window = focused_main_window;

    bool geometry_restored = false;
    bool show_side_bar = false;
    bool show_metadata = false;
    loadConfig(geometry_restored, show_side_bar, show_metadata);

    if (!setup_default_geometry) {
        MainWindow const* source = qobject_cast<MainWindow*>(sender());
        if (!source || std::find(main_windows.begin(), main_windows.end(), source) == main_windows.end())
            source = main_windows.front();
        window->resize(source->width(), source->height());
        window->setWindowState(source->windowState());
        window->show();
        window->propagateSettings();
    }

    window->openFiles(filepath_list);
    makeMainWindowConnections(window);
}

void Application::removeMainWindow(QObject* window)
{
    auto const found = std::find(main_windows.begin(), main_windows.end(), window);
    if (found == main_windows.end())
        return;
    main_windows.erase(found);
    // With no window left there is nothing to point at; the next request
    // opens a new window first.
    if (focused_main_window == window)
        focused_main_window = main_windows.empty() ? nullptr : main_windows.front();
}

void Application::onMainWindowClosed()
{
    removeMainWindow(sender());
}

void Application::onMainWindowFocusChanged()
{
    auto const found = std::find(main_windows.begin(), main_windows.end(), sender());
    if (found != main_windows.end())
        focused_main_window = *found;
}

void Application::makeMainWindowConnections(MainWindow* main_window)
{
    connect(main_window, SIGNAL(openTerminalToFilesDirectorySignal(QString)), this,
            SLOT(openTerminalToFilesDirectory(QString)));
    connect(main_window, SIGNAL(showFileInFileSystemSignal(QString)), this, SLOT(showFileInFileSystem(QString)));
    connect(main_window, SIGNAL(updateConfigFileSignal(ConfigData)), this, SLOT(updateConfigFile(ConfigData)));
    connect(main_window, SIGNAL(checkForUpdatesSignal()), this, SLOT(checkForUpdates()));
    connect(main_window, SIGNAL(createNewInstanceSignal(bool, QStringList)), this,
            SLOT(createNewInstance(bool, QStringList)));
    connect(main_window, SIGNAL(aboutWindowSignal(Settings)), this, SLOT(aboutWindow(Settings)));
    connect(main_window, SIGNAL(setThemeSignal(Theme)), this, SLOT(onThemeChanged(Theme)));
}

MainWindow* Application::targetMainWindow()
{
    if (!focused_main_window)
        createNewInstance(true, QStringList());
    return focused_main_window;
}

void Application::onThemeChanged(Theme theme)
{
    // Every window applying its settings sends its theme; setting the same
    // sheet again would re-polish every widget for nothing.
    QString const sheet = theme.getStyleSheet();
    if (sheet != styleSheet())
        setStyleSheet(sheet);
}

bool Application::event(QEvent* event)
{
    if (event->type() == QEvent::FileOpen) {
        if (MainWindow* window = targetMainWindow())
            window->openFile(static_cast<QFileOpenEvent*>(event)->file());
    }
    return SingleInstanceApplication::event(event);
}

void Application::onMessageReceived(quint32 instanceId, QByteArray message)
{
    Q_UNUSED(instanceId);
    // A message may arrive inside a modal box's event loop; it waits its turn
    // behind any that are waiting already.
    pending_messages.append(message);
    handlePendingMessages();
}

QWidget* Application::modalBlockingMessages() const
{
    MainWindow* const target = focused_main_window;
    for (QWidget* const widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || !widget->isModal())
            continue;
        // A window-modal window without a parent is modal to everything.
        if (widget->windowModality() == Qt::ApplicationModal || !widget->parentWidget() || !target)
            return widget;
        for (QWidget const* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
            if (ancestor == target)
                return widget;
        }
    }
    return nullptr;
}

void Application::handlePendingMessages()
{
    while (!pending_messages.isEmpty()) {
        if (QWidget* const modal = modalBlockingMessages()) {
            if (watched_modal != modal) {
                if (watched_modal)
                    watched_modal->removeEventFilter(this);
                watched_modal = modal;
                modal->installEventFilter(this);
            }
            traceState("waiting");
            return;
        }
        // Handling may run event loops in which more messages arrive; they
        // queue behind this one.
        handleMessage(pending_messages.takeFirst());
    }
    if (watched_modal) {
        watched_modal->removeEventFilter(this);
        watched_modal = nullptr;
    }
}

bool Application::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watched_modal && (event->type() == QEvent::Hide || event->type() == QEvent::Close)) {
        // After the box has left the modal stack and its event loop has
        // returned.
        QTimer::singleShot(0, this, &Application::handlePendingMessages);
    }
    return SingleInstanceApplication::eventFilter(watched, event);
}

void Application::handleMessage(QByteArray const& message)
{
    // Data only: anything that is not a well-formed command line with an
    // absolute working folder is dropped.
    std::optional<InstanceMessage> const decoded = InstanceMessage::decode(message);
    if (!decoded || decoded->arguments.isEmpty() || !QDir::isAbsolutePath(decoded->working_directory)) {
        traceState("ignored");
        return;
    }
    if (decoded->arguments.size() < 2) {
        createNewInstance(true, QStringList());
        traceState("new-window");
        return;
    }
    working_directory = decoded->working_directory;
    handleCommandLineArguments(decoded->arguments);
}

void Application::handleCommandLineArguments(QStringList arguments)
{
    CommandLineRequest const request = CommandLineRequest::fromArguments(arguments, working_directory);
    if (!request.applies)
        return;

    QPointer<MainWindow> const window = targetMainWindow();
    for (QString const& folder : request.folders) {
        if (!window)
            return;
        window->openFolder(folder);
    }
    if (!window)
        return;
    if (std::optional<QSize> const size = request.newSize(window->size()))
        window->resize(*size);
    if (std::optional<QPoint> const position = request.newPosition(window->pos()))
        window->move(*position);
    window->openFiles(request.files);
    if (!window)
        return;
    window->activateWindow();
    traceState("command-line");
    emit commandLineHandled();
}

void Application::loadConfig(bool& geometry_restored, bool& show_side_bar, bool& show_metadata)
{
    MainWindow* window = focused_main_window;
    if (!window)
        return;
    WindowConfig const config = ConfigFile::read(*config_settings, app_config);

    geometry_restored = config.window_geometry.has_value();
    if (config.window_geometry) {
        window->restoreGeometry(*config.window_geometry);
        if (std::optional<QPoint> const place = WindowGeometry::placementOnScreens(window->geometry()))
            window->move(*place);
    }
    if (config.window_state)
        window->setWindowState(*config.window_state);
    if (config.default_open_folderpath)
        window->default_open_folderpath = *config.default_open_folderpath;
    if (config.sidebar_folderpath_list)
        window->setSidebarTopFolderpathList(*config.sidebar_folderpath_list);
    if (config.recent_filepath_list)
        window->setRecentFiles(*config.recent_filepath_list);
    if (config.show_tab_bar)
        window->showTabBar(*config.show_tab_bar, false);
    if (config.show_side_bar)
        show_side_bar = *config.show_side_bar;
    if (config.show_file_metadata)
        show_metadata = *config.show_file_metadata;
    if (config.show_side_bar_open_files)
        window->showSideBarOpenFiles(*config.show_side_bar_open_files);
    if (config.show_side_bar_folders)
        window->showSideBarFolders(*config.show_side_bar_folders);
    if (config.side_bar_show_width)
        window->side_bar_width = *config.side_bar_show_width;
    if (config.editor_pane_show_height)
        window->setEditorPaneShowHeight(*config.editor_pane_show_height);
    if (config.use_thousands_separator)
        window->setUseThousandsSeparators(*config.use_thousands_separator, true);
    if (config.hide_cols_with_no_data)
        window->setHideColsWithNoData(*config.hide_cols_with_no_data, true);
    if (config.exclude_empty_cells)
        window->setExcludeEmptyCells(*config.exclude_empty_cells, true);
    window->setImportDefaults(app_config.import_extension_data, app_config.save_local_in_originating_dir,
                              app_config.open_files_after_import, app_config.preserve_structure);
    window->print_settings = config.print_settings;
}

void Application::updateConfigFile(ConfigData config_data)
{
    ConfigFile::write(*config_settings, config_data, app_config.ignore_version);
}

void Application::traceState(char const* event) const
{
    if (!trace_state)
        return;
    MainWindow const* window = focused_main_window;
    QStringList files;
    if (window) {
        for (TableView const* table : window->getAllTableViews()) {
            QString const path = MainWindow::filepathOfTable(table);
            if (!path.isEmpty())
                files << path;
        }
    }
    QRect const geometry = window ? window->geometry() : QRect();
    std::fprintf(stderr, "gridlark-trace: %s windows=%d size=%dx%d pos=%d,%d files=%s\n", event,
                 int(main_windows.size()), geometry.width(), geometry.height(), geometry.x(), geometry.y(),
                 files.join(QLatin1Char('|')).toUtf8().constData());
    std::fflush(stderr);
}
