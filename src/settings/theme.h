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
    void setBackground1Color(const QString& text);
    void setBackground2Color(const QString& text);
    void setBackground3Color(const QString& text);
    void setBackground4Color(const QString& text);
    void setBackground5Color(const QString& text);
    void setHeaderColor(const QString& text);
    void setTextColor(const QString& text);
    void setStaticTextColor(const QString& text);
    void setHighlightedCellTextColor(const QString& text);
    void setSelectedTextColor(const QString& text);
    void setInactiveTabTextColor(const QString& text);
    void setDisabledTextColor(const QString& text);
    void setCellColor(const QString& text);
    void setCellShade1Color(const QString& text);
    void setCellShade2Color(const QString& text);
    // Also sets translucentMainCellColor.
    void setMainCellColor(const QString& text);
    void setSelectedCellColor(const QString& text);
    void setHeaderCellColor(const QString& text);
    void setHeaderCellShade1Color(const QString& text);
    void setHeaderCellShade2Color(const QString& text);
    void setHighlightedCellColor(const QString& text);
    void setHighlightedCellShade1Color(const QString& text);
    void setHighlightedCellShade2Color(const QString& text);
    void setHighlightedLineColor(const QString& text);
    void setCellBorderColor(const QString& text);
    void setSelectedItemColor(const QString& text);
    void setHoverItemColor(const QString& text);
    void setHistogramBarColor(const QString& text);
    void setFuzzySearchHighlightedTextColor(const QString& text);
    void setButtonTextColor(const QString& text);
    void setHighlightedButtonColor(const QString& text);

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
