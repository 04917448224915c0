#pragma once

#include <memory>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtCore/QVariantAnimation>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include "../view/viewtestutil.h"
#include "analysiswindowhooks.h"
#include "appdata.h"
#include "launcher.h"
#include "mainwindow.h"
#include "paneview.h"
#include "tabbar.h"
#include "windowtestaccess.h"

// Analysis operations travel through data-driven test tables.
Q_DECLARE_METATYPE(AnalysisOperation)

// Helpers of the main-window tests. They run in Qt's test-mode
// application-data folder under the temporary HOME.
namespace WindowTest {

inline bool useTestAppData()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("Gridlark"));
    const QString location = Utilities::getAppDataLocation();
    return location.startsWith(QDir::homePath()) && QDir().mkpath(location);
}

// A filled rows x cols table put into the window's pane and tab bar, the way
// the window's own assembly does; the pane's stack owns it.
inline TableView* addTable(MainWindow& window, int rows = 6, int cols = 4)
{
    TableView* view = ViewTestUtil::makeView(rows, cols).release();
    view->setupContextMenus(window.commands);
    access(window).current_pane_view()->addTable(view);
    access(window).current_tab_bar()->addTable(view);
    return view;
}

inline bool has(Context context, Context bit)
{
    return (context & bit) != Context::NONE;
}

// Types text into the open prompt and presses Return.
inline void answer(MainWindow& window, QString const& text)
{
    QVERIFY(access(window).launcher());
    QTest::keyClicks(access(window).launcher()->getPromptEditor(), text);
    QTest::keyClick(access(window).launcher()->getPromptEditor(), Qt::Key_Return);
}

// Deletes the objects whose deleteLater() has run, such as a closed launcher.
inline void processDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Waits until a panel's animation has ended (at once when it is not running).
inline bool waitForAnimation(QVariantAnimation* animation)
{
    if (animation->state() == QAbstractAnimation::Stopped)
        return true;
    QSignalSpy finished(animation, &QVariantAnimation::finished);
    return finished.wait(2000);
}

} // namespace WindowTest
