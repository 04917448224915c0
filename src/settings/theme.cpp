/*
 * Turns a theme name into a full set of colours, an opacity and a blend factor, all written into
 * the Theme itself. Name lookup tries the built-in themes first, then the user theme files, and
 * falls back to Dark. Four built-in themes take their colours from one column each of a shared
 * table, while Dracula computes part of its shades from a few base colours and assigns its roles
 * one by one. A built-in theme overwrites what the previous one left, so a new colour role needs
 * both a table row and a line in Dracula.
 */
#include "theme.h"

#include <array>

#include "colors.h"

namespace {

// The colour of a built-in theme that is computed from a base colour rather
// than written out: the role gets the 8-bit result that QColor gives.
QString darkerName(QAnyStringView base, int factor)
{
    // QColor divides the HSV value by factor/100: "#282a36" has a largest channel of 54, so factor
    // 150 brings it to 36 and factor 200 to 27. The name has the form "#rrggbb", without alpha.
    return QColor::fromString(base).darker(factor).name();
}

QString lighterName(QAnyStringView base, int factor)
{
    // The HSV value is multiplied by factor/100, so 100 keeps the brightness and 300 takes a
    // largest channel of 54 to 162.
    return QColor::fromString(base).lighter(factor).name();
}

// Works on its own copy, so the caller's colour keeps its alpha. 40 of 255 is about 16% opacity.
QColor withTranslucency(QColor color)
{
    color.setAlpha(40);
    return color;
}

// Pairs a role, given as a pointer to a Theme member, with its text per theme, so one loop can
// assign the roles of any column. A row with fewer than four texts would still compile and leave
// null pointers for the rest.
struct BuiltInColor {
    QColor Theme::*role;
    // Dark, Light, Solarized Dark, Solarized Light.
    std::array<char const*, 4> texts;
};

// Every colour role of the built-in themes with a fixed colour table; the
// translucent main-cell colour follows mainCellColor.
const BuiltInColor builtInColors[] = {
    {&Theme::background1Color, {"#222222", "#f0f0f0", "#073642", "#eee8d5"}},
    {&Theme::background2Color, {"#111111", "#e4e4e4", "#000c0f", "#d3cdbd"}},
    {&Theme::background3Color, {"#3a3a3a", "#d0d0d0", "#00232d", "#e6e0cf"}},
    {&Theme::background4Color, {"#666666", "#c4c4c4", "#08414f", "#c7c2b2"}},
    {&Theme::background5Color, {"#444444", "#b2b2b2", "#1187a5", "#5f5d55"}},
    {&Theme::fuzzySearchHighlightedTextColor, {"#ff0000", "#bb0000", "#b58900", "#b58900"}},
    {&Theme::highlightedButtonColor, {"#99bbff", "#ff8800", "#073642", "#eee8d5"}},
    {&Theme::selectedTextColor, {"#6666cc", "#99bbff", "#073642", "#eee8d5"}},
    {&Theme::selectedItemColor, {"#6666cc", "#99bbff", "#094656", "#b7b3a4"}},
    {&Theme::hoverItemColor, {"#8888ee", "#aaccff", "#073642", "#eee8d5"}},
    {&Theme::selectedTabColor, {"#555555", "#ffffff", "#08414f", "#c7c2b2"}},
    {&Theme::inactiveTabColor, {"#333333", "#d8d8d8", "#00232d", "#e6e0cf"}},
    {&Theme::inactiveTabTextColor, {"#bbbbbb", "#444444", "#93a1a1", "#586e75"}},
    {&Theme::disabledTextColor, {"#888888", "#7f7f7f", "#b1b8b3", "#415f66"}},
    {&Theme::buttonTextColor, {"#ffffff", "#000000", "#ffffff", "#586e75"}},
    {&Theme::checkBoxIndicatorColor, {"#555555", "#cccccc", "#08414f", "#c7c2b2"}},
    {&Theme::checkBoxCheckedColor, {"#99bbff", "#cc6666", "#93a1a1", "#b58900"}},
    {&Theme::toggleThumbTrueColor, {"#99bbff", "#cc6666", "#00232d", "#657b83"}},
    {&Theme::toggleTrackTrueColor, {"#cceeff", "#eeaaaa", "#1187a5", "#5f5d55"}},
    {&Theme::toggleThumbFalseColor, {"#ffffff", "#393939", "#839496", "#e6e0cf"}},
    {&Theme::toggleTrackFalseColor, {"#555555", "#cccccc", "#93a1a1", "#5f5d55"}},
    {&Theme::scrollBarHandleHoverColor, {"#555555", "#cccccc", "#1187a5", "#93a1a1"}},
    {&Theme::scrollBarHandleColor, {"#444444", "#d4d4d4", "#08414f", "#b7b3a4"}},
    {&Theme::highlightedLineColor, {"#ff0000", "#ff0000", "#d33682", "#d33682"}},
    {&Theme::cellBorderColor, {"#dd5555", "#cc6666", "#b58900", "#b58900"}},
    {&Theme::histogramBarColor, {"#bbbb00", "#ff8800", "#a93e12", "#f45a1a"}},
    {&Theme::textColor, {"#ffffff", "#393939", "#839496", "#657b83"}},
    {&Theme::staticTextColor, {"#d6d6d6", "#4F4F4F", "#93a1a1", "#586e75"}},
    {&Theme::highlightedCellTextColor, {"#1A1A1A", "#1A1A1A", "#fdf6e3", "#002b36"}},
    {&Theme::headerColor, {"#333333", "#e4e4e4", "#073642", "#eee8d5"}},
    {&Theme::mainCellColor, {"#770077", "#66BBDD", "#6c71c4", "#c8e600"}},
    {&Theme::inputBackgroundColor, {"#333333", "#ffffff", "#002b36", "#fdf6e3"}},
    {&Theme::selectedCellColor, {"#440044", "#BBDDFF", "#363862", "#a0b800"}},
    {&Theme::cellColor, {"#222222", "#ffffff", "#002b36", "#fdf6e3"}},
    {&Theme::cellShade1Color, {"#333333", "#eeeeee", "#073642", "#eee8d5"}},
    {&Theme::cellShade2Color, {"#444444", "#dddddd", "#073642", "#eee8d5"}},
    {&Theme::headerCellColor, {"#000066", "#ccffcc", "#073b48", "#d9d3c2"}},
    {&Theme::headerCellShade1Color, {"#222277", "#aaffaa", "#094656", "#b7b3a4"}},
    {&Theme::headerCellShade2Color, {"#4444aa", "#88ff88", "#094656", "#b7b3a4"}},
    {&Theme::highlightedCellColor, {"#bbbb00", "#eeee33", "#a93e12", "#f45a1a"}},
    {&Theme::highlightedCellShade1Color, {"#999900", "#cccc22", "#91350f", "#ff7339"}},
    {&Theme::highlightedCellShade2Color, {"#888800", "#aaaa22", "#91350f", "#ff7339"}},
};

// The values 0 to 3 index BuiltInColor::texts, so their order must match the order of the texts in
// each row.
enum BuiltInColumn { DarkColumn, LightColumn, SolarizedDarkColumn, SolarizedLightColumn };

} // namespace

// The result is a complete theme even for an unknown name, which gives Dark. The theme file list
// is still empty here, so user themes cannot be found until entries are added and the name is
// resolved again.
Theme::Theme(QString name)
{
    convertStringToTheme(std::move(name));
}

void Theme::convertStringToTheme(QString name)
{
    // Only outer blanks are trimmed: " LIGHT " matches "light", but "solarized  dark" with two
    // inner blanks does not match. The key is a separate string, so it survives the theme methods
    // overwriting the member name.
    const QString key = name.toLower().trimmed();
    if (key == QLatin1StringView("light"))
        return lightTheme();
    if (key == QLatin1StringView("dark"))
        return darkTheme();
    if (key == QLatin1StringView("dracula"))
        return draculaTheme();
    if (key == QLatin1StringView("solarized dark"))
        return solarizedDark();
    if (key == QLatin1StringView("solarized light"))
        return solarizedLight();

    // Built-in names were tested above, so a user file called "Dark" is never reached by name.
    // Entries that differ only in case can coexist in the list; the first one wins.
    for (ThemeFileType const& entry : themeFileList) {
        if (entry.name.toLower().trimmed() == key)
            return loadThemeFile(entry);
    }
    // The requested name is not kept: the member name becomes "Dark", and a later refresh()
    // resolves that.
    darkTheme();
}

// The column must be 0 to 3; it indexes the texts unchecked. The name, opacity and blend factor
// are not touched, so each caller sets them itself.
void Theme::applyColorTable(int column)
{
    for (BuiltInColor const& entry : builtInColors)
        this->*entry.role = Utilities::convertStringToColor(QLatin1StringView(entry.texts[column]));
    // The loop writes mainCellColor directly instead of through setMainCellColor(), so the
    // translucent colour has to be derived here, after the loop. Otherwise it would still belong
    // to the previous theme.
    translucentMainCellColor = withTranslucency(mainCellColor);
}

// Also the fallback of convertStringToTheme(), so it must not depend on any earlier state of the
// value.
void Theme::darkTheme()
{
    name = QStringLiteral("Dark");
    applyColorTable(DarkColumn);
    launcherBackgroundAlpha = 230;
    mainCellBlendFactor = 0.2f;
}

void Theme::lightTheme()
{
    name = QStringLiteral("Light");
    applyColorTable(LightColumn);
    launcherBackgroundAlpha = 235;
    mainCellBlendFactor = 0.15f;
}

void Theme::solarizedDark()
{
    name = QStringLiteral("Solarized Dark");
    applyColorTable(SolarizedDarkColumn);
    launcherBackgroundAlpha = 220;
    mainCellBlendFactor = 0.15f;
}

void Theme::solarizedLight()
{
    name = QStringLiteral("Solarized Light");
    applyColorTable(SolarizedLightColumn);
    launcherBackgroundAlpha = 220;
    mainCellBlendFactor = 0.15f;
}

// Uses no table column, so every role is assigned here by hand; one left out would keep the
// previous theme's colour.
void Theme::draculaTheme()
{
    name = QStringLiteral("Dracula");

    // Shades derived from the palette's base colours.
    const QString deepBackground = darkerName("#282a36", 150);
    const QString darkestBackground = darkerName("#282a36", 200);
    const QString raisedSurface = lighterName("#21222c", 175);
    const QString lightSurface = lighterName("#282a36", 150);
    const QString paleSurface = lighterName("#282a36", 300);
    // Derived from a derived shade: paleSurface has a largest channel of 162, and 162 / 1.2 gives
    // 135. paleSurface must therefore be computed first.
    const QString scrollHandle = darkerName(paleSurface, 120);
    const QString selectedCell = darkerName("#bd93f9", 200);
    const QString headerShade1 = darkerName("#ff5555", 200);
    const QString headerShade2 = darkerName("#ff5555", 300);
    const QString trackOn = darkerName("#ffb86c", 300);
    // For roles that have no setter of their own; the text is read the same way as in the setters.
    auto const color = [](QString const& text) { return Utilities::convertStringToColor(text); };

    setBackground1Color(deepBackground);
    setBackground2Color(darkestBackground);
    setBackground3Color(raisedSurface);
    setBackground4Color(QStringLiteral("#6272a4"));
    setBackground5Color(lightSurface);
    setFuzzySearchHighlightedTextColor(QStringLiteral("#bd93f9"));
    setHighlightedButtonColor(QStringLiteral("#ff79c6"));
    setSelectedTextColor(QStringLiteral("#44475a"));
    setSelectedItemColor(QStringLiteral("#bd93f9"));
    // Factor 100 leaves the brightness of the base colour as it is.
    setHoverItemColor(lighterName("#6272a4", 100));
    selectedTabColor = color(paleSurface);
    inactiveTabColor = color(raisedSurface);
    setInactiveTabTextColor(QStringLiteral("#d6d6d0"));
    setDisabledTextColor(QStringLiteral("#93949a"));
    setButtonTextColor(QStringLiteral("#d6d6d0"));
    checkBoxIndicatorColor = color(lightSurface);
    checkBoxCheckedColor = color(QStringLiteral("#ffb86c"));
    toggleThumbTrueColor = color(QStringLiteral("#ffb86c"));
    toggleTrackTrueColor = color(trackOn);
    toggleThumbFalseColor = color(QStringLiteral("#d6d6d0"));
    toggleTrackFalseColor = color(paleSurface);
    scrollBarHandleHoverColor = color(paleSurface);
    scrollBarHandleColor = color(scrollHandle);
    setHighlightedLineColor(QStringLiteral("#d6d6d0"));
    setCellBorderColor(QStringLiteral("#d6d6d0"));
    setHistogramBarColor(QStringLiteral("#8be9fd"));
    setTextColor(QStringLiteral("#ffffff"));
    setStaticTextColor(QStringLiteral("#d6d6d0"));
    setHighlightedCellTextColor(QStringLiteral("#21222c"));
    setHeaderColor(raisedSurface);
    // The setter is needed here, since it also sets translucentMainCellColor; assigning the field
    // alone would leave that one stale.
    setMainCellColor(QStringLiteral("#bd93f9"));
    inputBackgroundColor = color(QStringLiteral("#282a36"));
    setSelectedCellColor(selectedCell);
    setCellColor(QStringLiteral("#282a36"));
    setCellShade1Color(lightSurface);
    setCellShade2Color(paleSurface);
    setHeaderCellColor(QStringLiteral("#ff5555"));
    setHeaderCellShade1Color(headerShade1);
    setHeaderCellShade2Color(headerShade2);
    setHighlightedCellColor(QStringLiteral("#ffb86c"));
    setHighlightedCellShade1Color(QStringLiteral("#F5A85C"));
    setHighlightedCellShade2Color(QStringLiteral("#E8984C"));

    launcherBackgroundAlpha = 240;
    mainCellBlendFactor = 0.15f;
}

// User entries are appended without removing duplicates, so a file named like a built-in theme
// appears a second time, and choosing it resolves to the built-in one.
std::vector<QString> Theme::getNamesList() const
{
    std::vector<QString> names {QStringLiteral("Dark"), QStringLiteral("Light"), QStringLiteral("Dracula"),
                                QStringLiteral("Solarized Dark"), QStringLiteral("Solarized Light")};
    names.reserve(names.size() + themeFileList.size());
    for (ThemeFileType const& entry : themeFileList)
        names.push_back(entry.name);
    return names;
}

QString Theme::getHtmlStyle() const
{
    // Links reuse the fuzzy search highlight colour, while rules and code backgrounds share
    // background4Color. The names are "#rrggbb", so any alpha is lost. The text is a snapshot:
    // after a theme change, a view needs a newly built style.
    const QString link = fuzzySearchHighlightedTextColor.name();
    const QString rule = background4Color.name();
    return QLatin1StringView("<style>a {color: ") + link + QLatin1StringView(";}hr {background-color: ") + rule
        + QLatin1StringView(";height: 2px;border: none;outline: none;}code {background-color: ") + rule
        + QLatin1StringView(";padding: 3px;border-radius: 3px;}</style>");
}
