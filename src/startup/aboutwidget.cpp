/*
 * Builds a fixed-size pop-up that shows a logo above a block of rich text. The constructor fixes
 * only the window's flags, icon and size; setupContents must run afterwards, once, because it
 * creates the labels and installs the layout. It reads the theme from the settings the constructor
 * kept, and logoPath and aboutText turn that theme into the image name and the text. A clicked
 * link comes back through onLinkActivated.
 */
#include "aboutwidget.h"

#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "colors.h"
#include "enumtexts.h"
#include "scaledfont.h"
#include "theme.h"
#include "webaddresses.h"

AboutWidget::AboutWidget(Settings settings, QWidget* parent)
    : QWidget(parent)
    , settings(std::move(settings))
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setWindowIcon(QIcon(QStringLiteral(":/images/Icon.png")));
    setFixedWidth(700);
    setFixedHeight(420);
}

QString AboutWidget::logoPath(QColor const& text_color)
{
    return QStringLiteral(":images/Gridlark Logo- %1.png").arg(Utilities::iconColorStr(text_color));
}

QString AboutWidget::aboutText(QString const& html_style)
{
    QString text = html_style;
    // %1 stands twice, so the single arg call fills both the link target and its visible text.
    text += QStringLiteral("<a href=\"%1\">%1</a><br>").arg(WebAddresses::vendorSite());
    text += QStringLiteral("Version %1<br>").arg(Utilities::programVersion());
    text += QStringLiteral("<br>");
    text += QStringLiteral("Acknowledgements:<br>");
    // qVersion gives the version of Qt at run time, not the one compiled against.
    text += QStringLiteral("Qt v%1. Library files are included. <a href=\"%2\">Source code here</a>.<br>")
                .arg(QString::fromLatin1(qVersion()), WebAddresses::toolkitSource());
    // The program keeps to one instance with its own local-socket channel,
    // so no single-instance library is acknowledged here.
    text += QStringLiteral("<br>");
    return text;
}

void AboutWidget::setupContents()
{
    Theme const theme = settings.getTheme();

    m_logoLabel = new QLabel;
    // A missing image leaves the label empty; the rest is built as usual.
    m_logoLabel->setPixmap(QPixmap(logoPath(theme.textColor)));

    m_textLabel = new QLabel;
    QFont font(QStringLiteral("Lucida Sans Unicode"));
    // setPointSize needs a value above zero, so a scaled size of 0 becomes 1.
    font.setPointSize(std::max(1, Utilities::scaledPointSize(11)));
    m_textLabel->setFont(font);
    m_textLabel->setText(aboutText(theme.getHtmlStyle()));
    m_textLabel->setTextFormat(Qt::RichText);
    // A click on a link emits linkActivated; the label opens nothing itself.
    m_textLabel->setOpenExternalLinks(false);

    auto* inner = new QVBoxLayout;
    inner->addWidget(m_textLabel);
    inner->addStretch();

    auto* outer = new QVBoxLayout;
    outer->addWidget(m_logoLabel);
    outer->addSpacing(5);
    outer->addLayout(inner);
    outer->addStretch();
    // setLayout makes this window the parent of both labels, which were created without one, so
    // they are deleted with it.
    setLayout(outer);

    connect(m_textLabel, SIGNAL(linkActivated(QString)), this, SLOT(onLinkActivated(QString)));
}

void AboutWidget::onLinkActivated(QString link)
{
    QDesktopServices::openUrl(QUrl(link));
}
