#pragma once

#include <QtCore/QString>

class QPushButton;
class QTextBrowser;
class QWidget;
class Theme;

// What the changelog and tutorial windows share: the themed document, the
// browser and the buttons. GUI thread.
namespace DocumentWindows {

// A read-only browser in the scaled 10 pt dialog font that hands links to the
// desktop.
QTextBrowser* makeBrowser();
// A flat 100 x 25 button in the scaled 9 pt dialog font.
QPushButton* makeButton(QString const& text);
// Puts the theme's html style and the resource document into the browser.
// A resource that cannot be read leaves the browser as it was.
void loadDocument(QTextBrowser* browser, QString const& resource, Theme const& theme);

} // namespace DocumentWindows
