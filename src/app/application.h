#pragma once

#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "configdata.h"
#include "configfile.h"
#include "extensiondata.h"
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

    // Later topics: the update check and notices, the start-up report, the
    // terminal and file manager and the About window. Empty for now.
    void checkForUpdates(bool startup = false, QString ignore_version = QString());
    void startupData();
    void openTerminalToFilesDirectory(QString path);
    void showFileInFileSystem(QString filepath);
    void aboutWindow(Settings settings);

signals:
    // After every command line has been applied, by a message or at start-up;
    // the test hooks listen to it.
    void commandLineHandled();

protected:
    bool event(QEvent* event) override;

private:
    void startUp();
    // The focused main window, made first when every window has closed: a
    // request from the desktop or a later start must have a window to go to.
    MainWindow* targetMainWindow();
    void applyDefaultGeometry(MainWindow* window);
    void showStartupFilesMessage();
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
    StartupFiles::Result startup_files;
    bool version_changed = false;
    bool trace_state = false;
    qint64 first_window_build_ns = 0;
};
