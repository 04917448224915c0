#pragma once

#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "configdata.h"
#include "configfile.h"
#include "extensiondata.h"
#include "serverthreads.h"
#include "settings.h"
#include "singleinstanceapplication.h"
#include "startupfiles.h"
#include "theme.h"

class MainWindow;
class QSettings;

// The program's application object. The primary instance runs the start-up
// sequence in its constructor (preference files, first main window, INI file,
// migration after a version change, command line), then keeps the list of
// main windows for the rest of the run, answers the messages of later starts
// and writes the INI file whenever a window asks. A secondary instance only
// records its working folder; main sends its command line and ends.
//
// Built once by main; owns the INI file. Main windows have no parent and
// delete themselves when they close; the application keeps pointers only.
// GUI thread only.
class Application : public SingleInstanceApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv, bool allowSecondary, Options options, int timeout);
    ~Application() override;

    void addMainWindow(bool setup_default_geometry);
    void removeMainWindow(QObject* window);
    void makeMainWindowConnections(MainWindow* main_window);

    // Applies the INI file to the focused main window and to the
    // application's own values. geometry_restored becomes whether a geometry
    // was stored; the panel flags are overwritten only when stored.
    void loadConfig(bool& geometry_restored, bool& show_side_bar, bool& show_metadata);
    // Applies a command line (item 0 the program path) to the focused main
    // window; relative items are taken against working_directory.
    void handleCommandLineArguments(QStringList arguments);

    // The window that last became active; null only when every main window
    // has closed while the event loop still runs.
    MainWindow* focusedMainWindow() const { return focused_main_window; }
    std::vector<MainWindow*> const& mainWindows() const { return main_windows; }
    // What the start-up sequence found and repaired among the preference files.
    StartupFiles::Result const& startupFiles() const { return startup_files; }
    bool firstStart() const { return startup_files.first_start; }
    bool preferenceFileVersionChanged() const { return version_changed; }
    QString preferenceFileVersion() const { return app_config.preference_file_version; }
    QString workingDirectory() const { return working_directory; }
    // Time spent building the first main window's object, for the start-up
    // benchmark (everything else of a start is the shell's own).
    qint64 firstWindowBuildNanoseconds() const { return first_window_build_ns; }

public slots:
    void createNewInstance(bool setup_default_geometry, QStringList filepath_list);
    void onMainWindowClosed();
    void onMainWindowFocusChanged();
    void onThemeChanged(Theme theme);
    void onMessageReceived(quint32 instanceId, QByteArray message);
    void updateConfigFile(ConfigData config_data);

    // Update check and notices (application_updates.cpp). A check runs in
    // a thread of its own against the INI file's update server; with startup
    // true it is the automatic one, which reports no failure and stays
    // silent about the same version and ignore_version.
    void checkForUpdates(bool startup = false, QString ignore_version = QString());
    // Posts this program's version and system to the update server; the
    // start-up sequence calls it only while "Enable Check for Updates" is on.
    void startupData();
    void sameVersionWindow();
    void newVersionWindow(QString new_version);
    void onNetworkError(QString error_msg);
    void onDownloadButtonClicked();

    // Desktop programs and the About window (application_desktop.cpp).
    void openTerminalToFilesDirectory(QString path);
    void showFileInFileSystem(QString filepath);
    void aboutWindow(Settings settings);

public:
    // Stores the new-version notice's check box: ticked, the version shown is
    // not announced again at start-up; unticked, none is skipped. Written to
    // the INI file through the focused window.
    void updateDontBugMeState(int state);
    // The new-version notice's text for a served version; the paragraph on
    // a new major version comes only when program_major is smaller.
    static QString newVersionText(QString const& new_version, int program_major);
    QString ignoreVersion() const { return app_config.ignore_version; }
    // Update-server requests whose threads still run.
    int runningServerRequests() const { return server_threads.running(); }

signals:
    // After every command line has been applied, by a message or at start-up;
    // the test hooks listen to it.
    void commandLineHandled();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startUp();
    // Handles the waiting messages of later starts in arrival order, unless
    // a modal box stands in the way (see messagesMustWait); then it watches
    // that box and tries again once it goes or the focus moves.
    void handlePendingMessages();
    // The open modal window that blocks the focused main window (any
    // application-modal one, or a window-modal one over that window or one
    // of its child windows), or null. Whatever a message opened meanwhile
    // would land behind it, and it would stop taking clicks and keys.
    QWidget* modalBlockingMessages() const;
    void handleMessage(QByteArray const& message);
    // The focused main window, made first when every window has closed: a
    // request from the desktop or a later start must have a window to go to.
    MainWindow* targetMainWindow();
    void applyDefaultGeometry(MainWindow* window);
    void showStartupFilesMessage();
    // Tells the user in the window that later starts cannot reach it.
    void showChannelProblem();
    // A warning box of the start, over the focused window when there is one.
    void showStartWarning(QString const& text);
    // With GRIDLARK_TRACE_INSTANCE set, a line on standard error describing
    // the focused window; lets tests watch a running instance from outside.
    void traceState(char const* event) const;

    MainWindow* focused_main_window = nullptr;
    std::vector<MainWindow*> main_windows;
    QString app_data_folderpath;
    QSettings* config_settings = nullptr;
    // The application's values read from the INI file; they persist between
    // reads (preference-file version, skipped version, editor pane, import
    // defaults).
    AppConfig app_config;
    QString working_directory;
    // Messages of later starts that arrived while a modal box was open.
    QList<QByteArray> pending_messages;
    QPointer<QWidget> watched_modal;
    StartupFiles::Result startup_files;
    bool version_changed = false;
    bool trace_state = false;
    qint64 first_window_build_ns = 0;
    // The version the last new-version notice showed.
    QString new_version;
    ServerThreads server_threads;
};
