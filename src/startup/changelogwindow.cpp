/*
 * Shows an HTML document in a browser above an OK button. The constructor builds both, then loads
 * the document in the theme of the settings it is given; the settings themselves are not stored.
 * propagateSettings repeats the load with a new theme, and keyPressEvent adds closing by keyboard.
 */
#include "changelogwindow.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QVBoxLayout>

#include "documentwindows.h"

ChangelogWindow::ChangelogWindow(Settings settings, QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Changelog - %2").arg(QStringLiteral("Gridlark")));
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);

    m_textBrowser = DocumentWindows::makeBrowser();
    m_okButton = DocumentWindows::makeButton(QStringLiteral("OK"));
    connect(m_okButton, SIGNAL(clicked()), this, SLOT(close()));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    auto* layout = new QVBoxLayout;
    layout->addWidget(m_textBrowser);
    layout->addLayout(buttons);
    setLayout(layout);

    loadChangelog(settings.getTheme());
}

void ChangelogWindow::loadChangelog(Theme theme)
{
    DocumentWindows::loadDocument(m_textBrowser, QStringLiteral(":documents/changelog.html"), theme);
}

void ChangelogWindow::propagateSettings(Settings settings)
{
    loadChangelog(settings.getTheme());
}

void ChangelogWindow::keyPressEvent(QKeyEvent* event)
{
    int const key = event->key();
    Qt::KeyboardModifiers const modifiers = event->modifiers();
    // The keypad's Enter key arrives with KeypadModifier set, so that one is allowed beside no
    // modifier. The comparisons are exact: Ctrl+Enter or Shift+Return does not close the window.
    bool const enter = key == Qt::Key_Enter && (modifiers == Qt::NoModifier || modifiers == Qt::KeypadModifier);
    bool const return_key = key == Qt::Key_Return && modifiers == Qt::NoModifier;
    if (enter || return_key)
        close();
    QWidget::keyPressEvent(event);
}
