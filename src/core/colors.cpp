#include "colors.h"

#include <array>

#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

namespace Utilities {

namespace {

struct NamedColor {
    QLatin1StringView word; // lower case, as searched for in a text
    QLatin1StringView name; // capitalised, as written for a colour
    QColor color;
};

// The order matters in both directions: words are searched as substrings, so
// "greenyellow" is green because green comes before yellow.
std::array<NamedColor, 12> const& namedColors()
{
    static const std::array<NamedColor, 12> colors {{
        {QLatin1StringView("black"), QLatin1StringView("Black"), QColor(Qt::black)},
        {QLatin1StringView("white"), QLatin1StringView("White"), QColor(Qt::white)},
        {QLatin1StringView("gray"), QLatin1StringView("Gray"), QColor(Qt::gray)},
        {QLatin1StringView("red"), QLatin1StringView("Red"), QColor(Qt::red)},
        {QLatin1StringView("blue"), QLatin1StringView("Blue"), QColor(Qt::blue)},
        {QLatin1StringView("green"), QLatin1StringView("Green"), QColor(Qt::green)},
        {QLatin1StringView("orange"), QLatin1StringView("Orange"), QColor(0xff, 0x80, 0x00)},
        {QLatin1StringView("yellow"), QLatin1StringView("Yellow"), QColor(Qt::yellow)},
        {QLatin1StringView("purple"), QLatin1StringView("Purple"), QColor(0x55, 0x1a, 0x8b)},
        {QLatin1StringView("violet"), QLatin1StringView("Violet"), QColor(0x7f, 0x00, 0xff)},
        {QLatin1StringView("magenta"), QLatin1StringView("Magenta"), QColor(Qt::magenta)},
        {QLatin1StringView("cyan"), QLatin1StringView("Cyan"), QColor(Qt::cyan)},
    }};
    return colors;
}

} // namespace

QColor convertStringToColor(QString text)
{
    text = text.trimmed().toLower();

    QColor color;
    bool named = false;
    for (NamedColor const& entry : namedColors()) {
        if (text.contains(entry.word)) {
            color = entry.color;
            named = true;
            break;
        }
    }
    if (!named)
        color = QColor::fromString(text);

    // SVG names such as "lightsalmon" are lightened once more on purpose: the
    // words modify whatever colour the text gave.
    const qsizetype lights = text.count(QLatin1StringView("light"));
    const qsizetype darks = text.count(QLatin1StringView("dark"));
    for (qsizetype i = 0; i < lights; ++i)
        color = color.lighter(150);
    for (qsizetype i = 0; i < darks; ++i)
        color = color.darker(150);
    return color;
}

QString convertColorToString(QColor const& color)
{
    for (NamedColor const& entry : namedColors()) {
        if (color == entry.color)
            return QString(entry.name);
    }
    return color.isValid() ? color.name() : QString();
}

QString iconColorStr(QColor const& color)
{
    int const weighted = 11 * color.red() + 16 * color.green() + 5 * color.blue();
    return weighted < 4096 ? QStringLiteral("Black") : QStringLiteral("White");
}

QColor fadeColor(QColor const& color, int lighterFactor, int darkerFactor)
{
    return color.lightness() <= 128 ? color.lighter(lighterFactor) : color.darker(darkerFactor);
}

QColor intensifyColor(QColor const& color, int darkerFactor, int lighterFactor)
{
    return color.lightness() <= 128 ? color.darker(darkerFactor) : color.lighter(lighterFactor);
}

namespace {

// qGuiApp is a plain cast of the application object, which is wrong (and
// undefined) under a QCoreApplication.
bool hasGuiApplication()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

float getDpiScalingFactor()
{
    if (!hasGuiApplication())
        return 1.0f;
    QList<QScreen*> const screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return 1.0f;
    return static_cast<float>(screens.first()->logicalDotsPerInchX() / 96.0);
}

bool isFontValid(QString const& family)
{
    // QFontDatabase aborts the program when there is no GUI application.
    if (!hasGuiApplication())
        return false;
    return QFontDatabase::families().contains(family, Qt::CaseSensitive);
}

} // namespace Utilities
