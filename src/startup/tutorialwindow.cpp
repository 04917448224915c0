/*
 * Shows the tutorial text with a restore and a close button below it. The constructor builds the
 * widgets and loads the text, and propagateSettings loads it again when the settings, and with
 * them the theme, change. A click on the restore button is only passed on as a signal, so
 * rewriting the file is left to the receiver.
 */
#include "tutorialwindow.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QVBoxLayout>

#include "documentwindows.h"

TutorialWindow::TutorialWindow(Settings settings, QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Tutorial - %2").arg(QStringLiteral("Gridlark")));
    setWindowFlags(Qt::Tool);
    setAttribute(Qt::WA_DeleteOnClose);

    m_textBrowser = DocumentWindows::makeBrowser();
    m_restoreButton = DocumentWindows::makeButton(QStringLiteral("Restore File"));
    connect(m_restoreButton, SIGNAL(clicked()), this, SIGNAL(restoreFileSignal()));
    m_closeButton = DocumentWindows::makeButton(QStringLiteral("Close Tutorial"));
    connect(m_closeButton, SIGNAL(clicked()), this, SLOT(close()));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_restoreButton);
    buttons->addWidget(m_closeButton);
    auto* layout = new QVBoxLayout;
    layout->addWidget(m_textBrowser);
    layout->addLayout(buttons);
    // Setting the layout makes this window the parent of the browser and both buttons, so they are
    // deleted with it.
    setLayout(layout);

    loadTutorialInstructions(settings.getTheme());
}

void TutorialWindow::loadTutorialInstructions(Theme theme)
{
    DocumentWindows::loadDocument(m_textBrowser, QStringLiteral(":documents/tutorial - win, linux.html"), theme);
}

void TutorialWindow::propagateSettings(Settings settings)
{
    loadTutorialInstructions(settings.getTheme());
}
