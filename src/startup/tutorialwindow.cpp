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

    text_browser = DocumentWindows::makeBrowser();
    restore_button = DocumentWindows::makeButton(QStringLiteral("Restore File"));
    connect(restore_button, SIGNAL(clicked()), this, SIGNAL(restoreFileSignal()));
    close_button = DocumentWindows::makeButton(QStringLiteral("Close Tutorial"));
    connect(close_button, SIGNAL(clicked()), this, SLOT(close()));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(restore_button);
    buttons->addWidget(close_button);
    auto* layout = new QVBoxLayout;
    layout->addWidget(text_browser);
    layout->addLayout(buttons);
    setLayout(layout);

    loadTutorialInstructions(settings.getTheme());
}

void TutorialWindow::loadTutorialInstructions(Theme theme)
{
    DocumentWindows::loadDocument(text_browser, QStringLiteral(":documents/tutorial - win, linux.html"), theme);
}

void TutorialWindow::propagateSettings(Settings settings)
{
    loadTutorialInstructions(settings.getTheme());
}
