/*
 * Creates a server object per request, has server_threads place it on a thread and starts that
 * thread. checkForUpdates connects the outcome signals to the notice methods, which show modal
 * message boxes; startupData connects none, so its upload ends without a notice. newVersionWindow
 * keeps the served version in new_version, and updateDontBugMeState reads it after the box closes
 * to choose the version to ignore.
 */
#include "application.h"

#include <QtCore/QSettings>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

#include "enumtexts.h"
#include "externalserver.h"
#include "mainwindow.h"
#include "msgbox.h"
#include "webaddresses.h"

// The update check, the start-up report and the notices of a check's outcome.

namespace {

// Longer served texts are no version of ours (an error page, say).
constexpr qsizetype kMaxServedVersionLength = 63;

} // namespace

void Application::checkForUpdates(bool startup, QString ignore_version)
{
    QUrl const server_url = ConfigFile::updateServer(*config_settings);
    if (!ExternalServer::isAllowedServerUrl(server_url)) {
        // Nothing is sent to an address that is not https (or a loopback
        // test server).
        if (!startup)
            onNetworkError(ExternalServer::networkErrorText());
        return;
    }

    auto* server = new ExternalServer(startup, ignore_version, nullptr);
    server->setServerUrl(server_url);
    QThread* thread = server_threads.host(server, SLOT(checkForUpdates()), Qt::AutoConnection);
    // With this object as receiver, a signal emitted on another thread is queued to the thread
    // this object lives in, so the message box does not run on the server's thread.
    connect(server, SIGNAL(sameVersionWindowSignal()), this, SLOT(sameVersionWindow()));
    connect(server, SIGNAL(newVersionWindowSignal(QString)), this, SLOT(newVersionWindow(QString)));
    // Automatic checks fail silently.
    if (!startup)
        connect(server, SIGNAL(networkErrorSignal(QString)), this, SLOT(onNetworkError(QString)));
    // Started last: a signal emitted before its connection exists would be lost, and the user
    // would see no outcome.
    ServerThreads::start(thread);
}

void Application::startupData()
{
    QUrl const server_url = ConfigFile::updateServer(*config_settings);
    // Unlike a check the user asks for, a refused address ends this without a message.
    if (!ExternalServer::isAllowedServerUrl(server_url))
        return;
    auto* server = new ExternalServer(nullptr);
    server->setServerUrl(server_url);
    ServerThreads::start(server_threads.host(server, SLOT(uploadStartupData()), Qt::QueuedConnection));
}

QString Application::newVersionText(QString const& new_version, int program_major)
{
    // The served text is the server's, not ours: it is shown, not read as
    // markup.
    QString text = QStringLiteral("Version %1 is available for download.\n").arg(new_version.toHtmlEscaped());
    // Only a greater served major adds the paragraph: with program_major 2, a served major of 3
    // does, while 2 or 1 leaves the first line alone.
    if (program_major < Utilities::majorVersion(new_version)) {
        text += QStringLiteral("\n");
        text += QStringLiteral("This is a new major version. It comes with significant improvements in the "
                               "following areas:\n\n");
        text += QStringLiteral("- Performance\n");
        text += QStringLiteral("- Data analysis\n");
        text += QStringLiteral("- Editing features\n");
        text += QStringLiteral("- Appearance\n");
        text += QStringLiteral("- All the little things to make your experience better\n");
        text += QStringLiteral("\n");
        text += QStringLiteral("To learn more, click on the download button.");
    }
    return text;
}

void Application::sameVersionWindow()
{
    // May be null; the box then has no parent and no theme is set on it.
    MainWindow* window = focused_main_window;
    MsgBox box(window);
    if (window)
        box.setTheme(window->settings.getTheme());
    box.setText(QStringLiteral("There are no updates available right now."));
    box.addButton(QMessageBox::Ok);
    box.conditionButtons();
    box.exec();
}

void Application::newVersionWindow(QString served_version)
{
    // Counted in UTF-16 code units: 63 pass, 64 are dropped without a notice and leave new_version
    // as it was.
    if (served_version.size() > kMaxServedVersionLength)
        return;
    // Must be stored before the box closes, because updateDontBugMeState takes the version from
    // this member and not from an argument.
    new_version = served_version;

    MainWindow* window = focused_main_window;
    MsgBox box(window);
    box.setWindowTitle(QStringLiteral("Check for Updates"));
    if (window)
        box.setTheme(window->settings.getTheme());
    // Rich text: the major-version paragraph's line breaks are kept by the
    // box's <br> conversion below, and the escaped version shows as written.
    box.setTextFormat(Qt::RichText);
    box.setText(
        newVersionText(new_version, Utilities::majorVersion()).replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    QPushButton* download = box.addButton(QStringLiteral("Download"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Ok);
    auto* dont_alert = new QCheckBox(QStringLiteral("Don't alert me again at startup about this version."));
    // Checked from the start, so closing the box without touching it ignores this version.
    dont_alert->setCheckState(Qt::Checked);
    // The box takes ownership of the check box and deletes it with itself.
    box.setCheckBox(dont_alert);
    box.conditionButtons();
    box.conditionCheckBox();
    connect(download, SIGNAL(clicked()), this, SLOT(onDownloadButtonClicked()));
    box.exec();
    // Runs whichever button closed the box, and while the box, and so its check box, still exists.
    updateDontBugMeState(dont_alert->checkState());
}

// Reached by signal from a running check, or called directly by checkForUpdates when the address
// is refused; neither happens for a start-up check.
void Application::onNetworkError(QString error_msg)
{
    MainWindow* window = focused_main_window;
    MsgBox box(window);
    box.setWindowTitle(QStringLiteral("Check for Updates- Network error"));
    if (window)
        box.setTheme(window->settings.getTheme());
    box.setText(error_msg);
    QPushButton* download = box.addButton(QStringLiteral("Download"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Ok);
    box.conditionButtons();
    connect(download, SIGNAL(clicked()), this, SLOT(onDownloadButtonClicked()));
    box.exec();
}

void Application::onDownloadButtonClicked()
{
    QDesktopServices::openUrl(QUrl(WebAddresses::vendorSite() + QStringLiteral("/download/")));
}

void Application::updateDontBugMeState(int state)
{
    // Both states overwrite the earlier choice. With program version 3.0 and served version 3.1,
    // checked stores 3.1 and unchecked stores 3.0.
    app_config.ignore_version = state == Qt::Checked ? new_version : Utilities::programVersion();
    // Without a focused window only app_config changes here.
    if (focused_main_window)
        focused_main_window->updateConfigFile();
}
