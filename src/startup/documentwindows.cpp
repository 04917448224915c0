/*
 * Makes the parts of a document window: a browser, a button and the call that fills the browser
 * from a resource. The widgets are created without a parent, so the caller has to put them into a
 * window's layout or delete them itself.
 */
#include "documentwindows.h"

#include <QtCore/QFile>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextBrowser>

#include "scaledfont.h"
#include "theme.h"

namespace DocumentWindows {

namespace {

QFont dialogFont(float points)
{
    QFont font(QStringLiteral("Lucida Sans Unicode"));
    font.setPointSize(std::max(1, Utilities::scaledPointSize(points)));
    return font;
}

} // namespace

QTextBrowser* makeBrowser()
{
    auto* browser = new QTextBrowser;
    browser->setFont(dialogFont(10));
    browser->setReadOnly(true);
    browser->setOpenExternalLinks(true);
    return browser;
}

QPushButton* makeButton(QString const& text)
{
    auto* button = new QPushButton(text);
    button->setFixedSize(100, 25);
    button->setFont(dialogFont(9));
    button->setFlat(true);
    return button;
}

void loadDocument(QTextBrowser* browser, QString const& resource, Theme const& theme)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QString const document = QString::fromUtf8(file.readAll());
    file.close();
    // setHtml replaces the whole content, so a second load with another theme leaves nothing of
    // the first one behind.
    browser->setHtml(theme.getHtmlStyle() + document);
}

} // namespace DocumentWindows
