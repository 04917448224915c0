#pragma once

#include <map>
#include <vector>

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtGui/QColor>

// How the whole application is coloured: the colour roles that widgets paint
// with, the launcher's opacity, the theme's name and the user theme files this
// value knows. A plain value: the settings hold one and every widget keeps its
// own copy. Made and read on the GUI thread only.
//
// A theme is made by resolving a name (convertStringToTheme): one of the five
// built-in themes, or a user theme file from themeFileList, else Dark.
class Theme {
public:
    // One user theme file: its base name and, per key line, the texts that
    // follow the key (the colour text, then the amount text).
    struct ThemeFileType {
        QString name;
        std::map<QString, std::vector<QString>> fields;
    };

    // An empty theme: no name, invalid colours. Resolve a name before use.
    Theme() = default;
    explicit Theme(QString name);

    // Makes this value the theme called name (case and surrounding blanks
    // ignored); keeps themeFileList.
    void convertStringToTheme(QString name);

    // Built-in themes. Each overwrites the name, every colour, the alpha and
    // the blend factor; themeFileList is left alone.
    void darkTheme();
    void lightTheme();
    void draculaTheme();
    void solarizedDark();
    void solarizedLight();

    // The names a user can choose: the built-in ones, then the user theme
    // files in list order, exactly as stored.
    std::vector<QString> getNamesList() const;

    // A <style> block that colours links, rules and code in rich-text views.
    QString getHtmlStyle() const;

    // The style sheet of the whole application. Built anew on each call.
    QString getStyleSheet() const;

    // User theme files.
    void clearThemeFileList();
    // Replaces the fields of the entry with exactly this name (case-sensitive)
    // in place, or appends a new entry.
    void addOrReplaceTheme(QString name, std::map<QString, std::vector<QString>> fields);
    // Applies one theme file to this value; does not add it to the list.
    void loadThemeFile(ThemeFileType entry);
    // Resolves the current name again against the current list.
    void refresh();

    // Colour setters: each reads a colour text with
    // Utilities::convertStringToColor.
    void setBackground1Color(QString const& text);
    void setBackground2Color(QString const& text);
    void setBackground3Color(QString const& text);
    void setBackground4Color(QString const& text);
    void setBackground5Color(QString const& text);
    void setHeaderColor(QString const& text);
    void setTextColor(QString const& text);
    void setStaticTextColor(QString const& text);
    void setHighlightedCellTextColor(QString const& text);
    void setSelectedTextColor(QString const& text);
    void setInactiveTabTextColor(QString const& text);
    void setDisabledTextColor(QString const& text);
    void setCellColor(QString const& text);
    void setCellShade1Color(QString const& text);
    void setCellShade2Color(QString const& text);
    // Also sets translucentMainCellColor.
    void setMainCellColor(QString const& text);
    void setSelectedCellColor(QString const& text);
    void setHeaderCellColor(QString const& text);
    void setHeaderCellShade1Color(QString const& text);
    void setHeaderCellShade2Color(QString const& text);
    void setHighlightedCellColor(QString const& text);
    void setHighlightedCellShade1Color(QString const& text);
    void setHighlightedCellShade2Color(QString const& text);
    void setHighlightedLineColor(QString const& text);
    void setCellBorderColor(QString const& text);
    void setSelectedItemColor(QString const& text);
    void setHoverItemColor(QString const& text);
    void setHistogramBarColor(QString const& text);
    void setFuzzySearchHighlightedTextColor(QString const& text);
    void setButtonTextColor(QString const& text);
    void setHighlightedButtonColor(QString const& text);

    std::vector<ThemeFileType> themeFileList;
    QColor background1Color;
    QColor background2Color;
    QColor background3Color;
    QColor background4Color;
    QColor background5Color;
    QColor fuzzySearchHighlightedTextColor;
    QColor highlightedButtonColor;
    QColor selectedTextColor;
    QColor selectedItemColor;
    QColor hoverItemColor;
    QColor selectedTabColor;
    QColor inactiveTabColor;
    QColor inactiveTabTextColor;
    QColor disabledTextColor;
    QColor buttonTextColor;
    QColor checkBoxIndicatorColor;
    QColor checkBoxCheckedColor;
    QColor toggleThumbTrueColor;
    QColor toggleTrackTrueColor;
    QColor toggleThumbFalseColor;
    QColor toggleTrackFalseColor;
    QColor scrollBarHandleHoverColor;
    QColor scrollBarHandleColor;
    QColor highlightedLineColor;
    QColor cellBorderColor;
    QColor histogramBarColor;
    int launcherBackgroundAlpha = 255;
    QString name;
    QColor textColor;
    QColor staticTextColor;
    QColor highlightedCellTextColor;
    QColor headerColor;
    QColor mainCellColor;
    QColor inputBackgroundColor;
    QColor selectedCellColor;
    // mainCellColor with alpha 40; set only together with mainCellColor.
    QColor translucentMainCellColor;
    QColor cellColor;
    QColor cellShade1Color;
    QColor cellShade2Color;
    QColor headerCellColor;
    QColor headerCellShade1Color;
    QColor headerCellShade2Color;
    QColor highlightedCellColor;
    QColor highlightedCellShade1Color;
    QColor highlightedCellShade2Color;
    // Weight of translucentMainCellColor when it is laid over a cell's
    // background.
    float mainCellBlendFactor = 0.15f;

private:
    // Sets every colour of a built-in theme from column `column` of the colour
    // table (Dark, Light, Solarized Dark, Solarized Light).
    void applyColorTable(int column);
};

Q_DECLARE_METATYPE(Theme)
