// User theme files: the list a Theme carries, applying one entry, and the
// colour setters through which file colours reach the roles.
#include "theme.h"

#include "colors.h"

namespace {

using ColorSetter = void (Theme::*)(QString const&);

struct ColorKey {
    QLatin1StringView key;
    ColorSetter setter;
};

// The keys of a theme file in the order their roles are set.
const ColorKey colorKeys[] = {
    {QLatin1StringView("Background1Color"), &Theme::setBackground1Color},
    {QLatin1StringView("Background2Color"), &Theme::setBackground2Color},
    {QLatin1StringView("Background3Color"), &Theme::setBackground3Color},
    {QLatin1StringView("Background4Color"), &Theme::setBackground4Color},
    {QLatin1StringView("Background5Color"), &Theme::setBackground5Color},
    {QLatin1StringView("HeaderColor"), &Theme::setHeaderColor},
    {QLatin1StringView("TextColor"), &Theme::setTextColor},
    {QLatin1StringView("StaticTextColor"), &Theme::setStaticTextColor},
    {QLatin1StringView("HighlightedCellTextColor"), &Theme::setHighlightedCellTextColor},
    {QLatin1StringView("SelectedTextColor"), &Theme::setSelectedTextColor},
    {QLatin1StringView("InactiveTabTextColor"), &Theme::setInactiveTabTextColor},
    {QLatin1StringView("DisabledTextColor"), &Theme::setDisabledTextColor},
    {QLatin1StringView("CellColor"), &Theme::setCellColor},
    {QLatin1StringView("CellShade1Color"), &Theme::setCellShade1Color},
    {QLatin1StringView("CellShade2Color"), &Theme::setCellShade2Color},
    {QLatin1StringView("MainCellColor"), &Theme::setMainCellColor},
    {QLatin1StringView("SelectedCellColor"), &Theme::setSelectedCellColor},
    {QLatin1StringView("HeaderCellColor"), &Theme::setHeaderCellColor},
    {QLatin1StringView("HeaderCellShade1Color"), &Theme::setHeaderCellShade1Color},
    {QLatin1StringView("HeaderCellShade2Color"), &Theme::setHeaderCellShade2Color},
    {QLatin1StringView("HighlightedCellColor"), &Theme::setHighlightedCellColor},
    {QLatin1StringView("HighlightedCellShade1Color"), &Theme::setHighlightedCellShade1Color},
    {QLatin1StringView("HighlightedCellShade2Color"), &Theme::setHighlightedCellShade2Color},
    {QLatin1StringView("HighlightedLineColor"), &Theme::setHighlightedLineColor},
    {QLatin1StringView("CellBorderColor"), &Theme::setCellBorderColor},
    {QLatin1StringView("SelectedItemColor"), &Theme::setSelectedItemColor},
    {QLatin1StringView("HoverItemColor"), &Theme::setHoverItemColor},
    {QLatin1StringView("HistogramBarColor"), &Theme::setHistogramBarColor},
    {QLatin1StringView("FuzzySearchHighlightedTextColor"), &Theme::setFuzzySearchHighlightedTextColor},
    {QLatin1StringView("ButtonTextColor"), &Theme::setButtonTextColor},
    {QLatin1StringView("HighlightedButtonColor"), &Theme::setHighlightedButtonColor},
};

const QLatin1StringView alphaKey("LauncherBackgroundAlpha");

// The colour text of a key line. Files write colours as six hex digits
// without "#"; the "#" is added only where it is missing, so that a colour
// already written "#rrggbb" still reads as itself.
QString colorText(std::vector<QString> const& texts)
{
    QString text = texts.empty() ? QString() : texts[0];
    static const QRegularExpression sixHexDigits(QStringLiteral("[0-9a-fA-F]{6}"));
    if (!text.startsWith(QLatin1Char('#')) && text.contains(sixHexDigits))
        text.prepend(QLatin1Char('#'));
    return text;
}

// The amount of a key line: above 0 lighter, below 0 darker, by that factor.
int amount(std::vector<QString> const& texts)
{
    if (texts.size() < 2)
        return 0;
    bool ok = false;
    int const value = texts[1].toInt(&ok, 10);
    // QColor::lighter multiplies a 16-bit channel by the factor in an int, so
    // a factor beyond this bound would overflow inside Qt.
    constexpr int limit = 32767;
    return ok ? std::clamp(value, -limit, limit) : 0;
}

// The "#rrggbb" name of a key line's colour after its amount is applied. The
// alpha of an eight-digit colour is dropped here on purpose: roles are opaque.
QString resolvedColorName(QString const& text, int amount)
{
    QColor color = QColor::fromString(text);
    if (amount > 0)
        color = color.lighter(amount);
    else if (amount < 0)
        color = color.darker(-amount);
    return color.name();
}

} // namespace

void Theme::clearThemeFileList()
{
    themeFileList.clear();
}

void Theme::addOrReplaceTheme(QString name, std::map<QString, std::vector<QString>> fields)
{
    for (ThemeFileType& entry : themeFileList) {
        if (entry.name == name) {
            entry.fields = std::move(fields);
            return;
        }
    }
    themeFileList.push_back(ThemeFileType {std::move(name), std::move(fields)});
}

void Theme::loadThemeFile(ThemeFileType entry)
{
    name = entry.name;

    // A key the file lacks keeps the role's current colour, so that a partial
    // file never leaves a role invalid (painted black) when the value held a
    // theme before.
    for (ColorKey const& colorKey : colorKeys) {
        auto const found = entry.fields.find(QString(colorKey.key));
        if (found != entry.fields.end())
            (this->*colorKey.setter)(resolvedColorName(colorText(found->second), amount(found->second)));
    }

    // Without the key the launcher stays opaque rather than invisible.
    auto const alpha = entry.fields.find(QString(alphaKey));
    if (alpha != entry.fields.end()) {
        bool ok = false;
        int const value = colorText(alpha->second).toInt(&ok, 10);
        launcherBackgroundAlpha = ok ? value : 0;
    } else {
        launcherBackgroundAlpha = 255;
    }

    mainCellBlendFactor = 0.15f;
}

void Theme::refresh()
{
    convertStringToTheme(name);
}

void Theme::setBackground1Color(QString const& text)
{
    background1Color = Utilities::convertStringToColor(text);
}

void Theme::setBackground2Color(QString const& text)
{
    background2Color = Utilities::convertStringToColor(text);
}

void Theme::setBackground3Color(QString const& text)
{
    background3Color = Utilities::convertStringToColor(text);
}

void Theme::setBackground4Color(QString const& text)
{
    background4Color = Utilities::convertStringToColor(text);
}

void Theme::setBackground5Color(QString const& text)
{
    background5Color = Utilities::convertStringToColor(text);
}

void Theme::setHeaderColor(QString const& text)
{
    headerColor = Utilities::convertStringToColor(text);
}

void Theme::setTextColor(QString const& text)
{
    textColor = Utilities::convertStringToColor(text);
}

void Theme::setStaticTextColor(QString const& text)
{
    staticTextColor = Utilities::convertStringToColor(text);
}

void Theme::setHighlightedCellTextColor(QString const& text)
{
    highlightedCellTextColor = Utilities::convertStringToColor(text);
}

void Theme::setSelectedTextColor(QString const& text)
{
    selectedTextColor = Utilities::convertStringToColor(text);
}

void Theme::setInactiveTabTextColor(QString const& text)
{
    inactiveTabTextColor = Utilities::convertStringToColor(text);
}

void Theme::setDisabledTextColor(QString const& text)
{
    disabledTextColor = Utilities::convertStringToColor(text);
}

void Theme::setCellColor(QString const& text)
{
    cellColor = Utilities::convertStringToColor(text);
}

void Theme::setCellShade1Color(QString const& text)
{
    cellShade1Color = Utilities::convertStringToColor(text);
}

void Theme::setCellShade2Color(QString const& text)
{
    cellShade2Color = Utilities::convertStringToColor(text);
}

void Theme::setSelectedCellColor(QString const& text)
{
    selectedCellColor = Utilities::convertStringToColor(text);
}

void Theme::setHeaderCellColor(QString const& text)
{
    headerCellColor = Utilities::convertStringToColor(text);
}

void Theme::setHeaderCellShade1Color(QString const& text)
{
    headerCellShade1Color = Utilities::convertStringToColor(text);
}

void Theme::setHeaderCellShade2Color(QString const& text)
{
    headerCellShade2Color = Utilities::convertStringToColor(text);
}

void Theme::setHighlightedCellColor(QString const& text)
{
    highlightedCellColor = Utilities::convertStringToColor(text);
}

void Theme::setHighlightedCellShade1Color(QString const& text)
{
    highlightedCellShade1Color = Utilities::convertStringToColor(text);
}

void Theme::setHighlightedCellShade2Color(QString const& text)
{
    highlightedCellShade2Color = Utilities::convertStringToColor(text);
}

void Theme::setHighlightedLineColor(QString const& text)
{
    highlightedLineColor = Utilities::convertStringToColor(text);
}

void Theme::setCellBorderColor(QString const& text)
{
    cellBorderColor = Utilities::convertStringToColor(text);
}

void Theme::setSelectedItemColor(QString const& text)
{
    selectedItemColor = Utilities::convertStringToColor(text);
}

void Theme::setHoverItemColor(QString const& text)
{
    hoverItemColor = Utilities::convertStringToColor(text);
}

void Theme::setHistogramBarColor(QString const& text)
{
    histogramBarColor = Utilities::convertStringToColor(text);
}

void Theme::setFuzzySearchHighlightedTextColor(QString const& text)
{
    fuzzySearchHighlightedTextColor = Utilities::convertStringToColor(text);
}

void Theme::setButtonTextColor(QString const& text)
{
    buttonTextColor = Utilities::convertStringToColor(text);
}

void Theme::setHighlightedButtonColor(QString const& text)
{
    highlightedButtonColor = Utilities::convertStringToColor(text);
}

void Theme::setMainCellColor(QString const& text)
{
    mainCellColor = Utilities::convertStringToColor(text);
    translucentMainCellColor = mainCellColor;
    translucentMainCellColor.setAlpha(40);
}
