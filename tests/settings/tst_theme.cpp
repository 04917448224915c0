/*
 * Checks Theme as a value, without widgets: the built-in palettes, how a text resolves to a
 * built-in theme or to one added from a theme file, and the exact text of the style sheet and the
 * HTML style. Colours are mostly compared with literals, while some Dracula shades are recomputed
 * with Qt's own darker and lighter. The helpers at the top pair each colour role with its member,
 * so that a table row can pick a role by its name and a loop can visit them all.
 */
#include <QtTest/QtTest>

#include "testutil.h"
#include "theme.h"

namespace {

// Every colour role, for checks that must cover all of them.
std::vector<std::pair<char const*, QColor Theme::*>> const& allRoles()
{
    // A pointer to member lets one loop read the same role from whichever theme it is given, as
    // theme.*member. The compiler does not notice a role left out here, so a colour added to Theme
    // has to be added to this list or the loops pass it by.
    static const std::vector<std::pair<char const*, QColor Theme::*>> roles {
        {"background1Color", &Theme::background1Color},
        {"background2Color", &Theme::background2Color},
        {"background3Color", &Theme::background3Color},
        {"background4Color", &Theme::background4Color},
        {"background5Color", &Theme::background5Color},
        {"fuzzySearchHighlightedTextColor", &Theme::fuzzySearchHighlightedTextColor},
        {"highlightedButtonColor", &Theme::highlightedButtonColor},
        {"selectedTextColor", &Theme::selectedTextColor},
        {"selectedItemColor", &Theme::selectedItemColor},
        {"hoverItemColor", &Theme::hoverItemColor},
        {"selectedTabColor", &Theme::selectedTabColor},
        {"inactiveTabColor", &Theme::inactiveTabColor},
        {"inactiveTabTextColor", &Theme::inactiveTabTextColor},
        {"disabledTextColor", &Theme::disabledTextColor},
        {"buttonTextColor", &Theme::buttonTextColor},
        {"checkBoxIndicatorColor", &Theme::checkBoxIndicatorColor},
        {"checkBoxCheckedColor", &Theme::checkBoxCheckedColor},
        {"toggleThumbTrueColor", &Theme::toggleThumbTrueColor},
        {"toggleTrackTrueColor", &Theme::toggleTrackTrueColor},
        {"toggleThumbFalseColor", &Theme::toggleThumbFalseColor},
        {"toggleTrackFalseColor", &Theme::toggleTrackFalseColor},
        {"scrollBarHandleHoverColor", &Theme::scrollBarHandleHoverColor},
        {"scrollBarHandleColor", &Theme::scrollBarHandleColor},
        {"highlightedLineColor", &Theme::highlightedLineColor},
        {"cellBorderColor", &Theme::cellBorderColor},
        {"histogramBarColor", &Theme::histogramBarColor},
        {"textColor", &Theme::textColor},
        {"staticTextColor", &Theme::staticTextColor},
        {"highlightedCellTextColor", &Theme::highlightedCellTextColor},
        {"headerColor", &Theme::headerColor},
        {"mainCellColor", &Theme::mainCellColor},
        {"inputBackgroundColor", &Theme::inputBackgroundColor},
        {"selectedCellColor", &Theme::selectedCellColor},
        {"translucentMainCellColor", &Theme::translucentMainCellColor},
        {"cellColor", &Theme::cellColor},
        {"cellShade1Color", &Theme::cellShade1Color},
        {"cellShade2Color", &Theme::cellShade2Color},
        {"headerCellColor", &Theme::headerCellColor},
        {"headerCellShade1Color", &Theme::headerCellShade1Color},
        {"headerCellShade2Color", &Theme::headerCellShade2Color},
        {"highlightedCellColor", &Theme::highlightedCellColor},
        {"highlightedCellShade1Color", &Theme::highlightedCellShade1Color},
        {"highlightedCellShade2Color", &Theme::highlightedCellShade2Color},
    };
    return roles;
}

// An unknown role stops the whole run, so a typing error in a table row cannot pass for a wrong
// colour. qFatal does not return, hence no return statement after it.
QColor roleByName(Theme const& theme, QString const& role)
{
    for (auto const& [name, member] : allRoles()) {
        if (role == QLatin1StringView(name))
            return theme.*member;
    }
    qFatal("unknown role %s", qPrintable(role));
}

// Factors are percentages as in QColor: darker with 200 halves the brightness, and lighter with
// 175 multiplies it by 1.75. The base needs its leading #, and the result has the same form in
// lower case.
QString hexName(char const* base, bool darker, int factor)
{
    const QColor color = QColor::fromString(QLatin1StringView(base));
    return (darker ? color.darker(factor) : color.lighter(factor)).name();
}

} // namespace

// The tests build their themes as locals, so changed roles and added file themes do not carry over
// from one test to the next.
class TestTheme : public QObject {
    Q_OBJECT

private slots:
    // A default-constructed theme is blank and not the fallback theme. Resolving an empty text
    // with convertStringToTheme, by contrast, gives Dark.
    void defaultConstructed()
    {
        const Theme theme;
        QVERIFY(theme.name.isEmpty());
        QVERIFY(theme.themeFileList.empty());
        for (auto const& [name, member] : allRoles())
            QVERIFY2(!(theme.*member).isValid(), name);
    }

    void builtInThemes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<float>("factor");
        // The columns are the launcher's background alpha and the main cell's blend factor. The f
        // suffix is required, since Qt Test compares the type of each value with its column and a
        // bare 0.2 is a double.
        QTest::newRow("Dark") << "Dark" << 230 << 0.2f;
        QTest::newRow("Light") << "Light" << 235 << 0.15f;
        QTest::newRow("Dracula") << "Dracula" << 240 << 0.15f;
        QTest::newRow("Solarized Dark") << "Solarized Dark" << 220 << 0.15f;
        QTest::newRow("Solarized Light") << "Solarized Light" << 220 << 0.15f;
    }
    void builtInThemes()
    {
        QFETCH(QString, name);
        QFETCH(int, alpha);
        QFETCH(float, factor);
        const Theme theme(name);
        QCOMPARE(theme.name, name);
        QCOMPARE(theme.launcherBackgroundAlpha, alpha);
        QCOMPARE(theme.mainCellBlendFactor, factor);
        // An invalid colour here means that a palette forgot to set the role, as a default QColor
        // is invalid.
        for (auto const& [role, member] : allRoles()) {
            const QColor color = theme.*member;
            QVERIFY2(color.isValid(), role);
            // The one role that is not opaque is left out here and has its alpha checked after the
            // loop.
            if (member != &Theme::translucentMainCellColor)
                QVERIFY2(color.alpha() == 255, role);
        }
        // rgb() leaves the alpha out, so this compares the colour alone: the translucent cell is
        // the main cell's colour with an alpha of 40.
        QCOMPARE(theme.translucentMainCellColor.rgb(), theme.mainCellColor.rgb());
        QCOMPARE(theme.translucentMainCellColor.alpha(), 40);
    }

    void builtInColors_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("expected");
        QTest::newRow("dark main cell") << "Dark"
                                        << "mainCellColor"
                                        << "#770077";
        QTest::newRow("dark header cell") << "Dark"
                                          << "headerCellColor"
                                          << "#000066";
        QTest::newRow("dark highlighted shade 2") << "Dark"
                                                  << "highlightedCellShade2Color"
                                                  << "#888800";
        QTest::newRow("dark highlighted text") << "Dark"
                                               << "highlightedCellTextColor"
                                               << "#1a1a1a";
        QTest::newRow("light static text") << "Light"
                                           << "staticTextColor"
                                           << "#4f4f4f";
        QTest::newRow("light selected cell") << "Light"
                                             << "selectedCellColor"
                                             << "#bbddff";
        QTest::newRow("light background 5") << "Light"
                                            << "background5Color"
                                            << "#b2b2b2";
        QTest::newRow("light button text") << "Light"
                                           << "buttonTextColor"
                                           << "#000000";
        QTest::newRow("solarized dark histogram") << "Solarized Dark"
                                                  << "histogramBarColor"
                                                  << "#a93e12";
        QTest::newRow("solarized dark header cell") << "Solarized Dark"
                                                    << "headerCellColor"
                                                    << "#073b48";
        QTest::newRow("solarized light main cell") << "Solarized Light"
                                                   << "mainCellColor"
                                                   << "#c8e600";
        QTest::newRow("solarized light toggle thumb") << "Solarized Light"
                                                      << "toggleThumbTrueColor"
                                                      << "#657b83";
        // Dracula: fixed colours, and shades computed from the palette.
        QTest::newRow("dracula background 4") << "Dracula"
                                              << "background4Color"
                                              << "#6272a4";
        QTest::newRow("dracula shade 1") << "Dracula"
                                         << "highlightedCellShade1Color"
                                         << "#f5a85c";
        QTest::newRow("dracula hover") << "Dracula"
                                       << "hoverItemColor"
                                       << "#6272a4";
        // Rows that use hexName follow whatever rounding Qt applies, while rows with a literal
        // also pin the rounded digits.
        QTest::newRow("dracula D1") << "Dracula"
                                    << "background1Color" << hexName("#282a36", true, 150);
        QTest::newRow("dracula D2") << "Dracula"
                                    << "background2Color"
                                    << "#14151b";
        // background3Color, inactiveTabColor and headerColor share this shade. Each has its own
        // row, so a change to a single one of them is noticed.
        QTest::newRow("dracula D3") << "Dracula"
                                    << "background3Color" << hexName("#21222c", false, 175);
        QTest::newRow("dracula D3 tabs") << "Dracula"
                                         << "inactiveTabColor" << hexName("#21222c", false, 175);
        QTest::newRow("dracula D3 header") << "Dracula"
                                           << "headerColor" << hexName("#21222c", false, 175);
        QTest::newRow("dracula D4") << "Dracula"
                                    << "checkBoxIndicatorColor"
                                    << "#3c3f51";
        QTest::newRow("dracula D5") << "Dracula"
                                    << "selectedTabColor"
                                    << "#787ea2";
        // The same shade as selectedTabColor in the row before, tested separately for the cells.
        QTest::newRow("dracula D5 cells") << "Dracula"
                                          << "cellShade2Color"
                                          << "#787ea2";
        QTest::newRow("dracula D6") << "Dracula"
                                    << "scrollBarHandleColor"
                                    << "#646987";
        QTest::newRow("dracula D7") << "Dracula"
                                    << "selectedCellColor" << hexName("#bd93f9", true, 200);
        QTest::newRow("dracula D8") << "Dracula"
                                    << "headerCellShade1Color" << hexName("#ff5555", true, 200);
        // The expected value is a third of #ff5555 in each channel: 255 / 3 = 85, which is 55 in
        // hexadecimal, and 85 / 3 = 28, which is 1c.
        QTest::newRow("dracula D9") << "Dracula"
                                    << "headerCellShade2Color"
                                    << "#551c1c";
        QTest::newRow("dracula D10") << "Dracula"
                                     << "toggleTrackTrueColor"
                                     << "#553d24";
    }
    void builtInColors()
    {
        QFETCH(QString, theme);
        QFETCH(QString, role);
        QFETCH(QString, expected);
        // name() writes #rrggbb without the alpha, so the expected texts have six digits and the
        // opacity is left to builtInThemes.
        QCOMPARE(roleByName(Theme(theme), role).name(), expected);
    }

    void resolveNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        // Case and the blanks at both ends are ignored, and the name afterwards is the display
        // form, not the text that was passed in.
        QTest::newRow("capitals and blanks") << " SOLARIZED LIGHT "
                                             << "Solarized Light";
        QTest::newRow("dracula") << "Dracula"
                                 << "Dracula";
        QTest::newRow("light") << "lIGHT"
                               << "Light";
        // A hyphen does not stand for a blank. The name is therefore unknown and falls back to
        // Dark, not to Solarized Dark.
        QTest::newRow("hyphen") << "solarized-dark"
                                << "Dark";
        // Only outer blanks are removed, so a doubled blank inside also makes the name unknown.
        QTest::newRow("two inner blanks") << "solarized  dark"
                                          << "Dark";
        QTest::newRow("empty") << ""
                               << "Dark";
        QTest::newRow("unknown") << "Ocean"
                                 << "Dark";
    }
    void resolveNames()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        // Starting from Light shows that the fallback really loads Dark: a call that ignored an
        // unknown name would leave Light in place.
        Theme theme(QStringLiteral("light"));
        theme.convertStringToTheme(text);
        QCOMPARE(theme.name, name);
        // The name alone could be right while the old palette stayed, so one colour is compared
        // with that of a theme built directly.
        QCOMPARE(theme.background1Color, Theme(name).background1Color);
    }

    // The file themes are named like built-in ones apart from case. If a file won,
    // background1Color would come out as #123456 and not as the built-in value.
    void builtInNamesWinOverFiles()
    {
        Theme theme;
        theme.addOrReplaceTheme(QStringLiteral("DARK"), {{QStringLiteral("Background1Color"), {"123456", ""}}});
        theme.addOrReplaceTheme(QStringLiteral("Light"), {{QStringLiteral("Background1Color"), {"123456", ""}}});
        theme.convertStringToTheme(QStringLiteral("dark"));
        QCOMPARE(theme.name, QStringLiteral("Dark"));
        QCOMPARE(theme.background1Color.name(), QStringLiteral("#222222"));
        theme.convertStringToTheme(QStringLiteral("LIGHT"));
        QCOMPARE(theme.name, QStringLiteral("Light"));
        QCOMPARE(theme.background1Color.name(), QStringLiteral("#f0f0f0"));
        // Such file themes stay in the list although their names resolve to the built-in ones.
        QCOMPARE(theme.themeFileList.size(), size_t(2));
    }

    void firstMatchingFileWins_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("first name") << "Ocean";
        // Even the exact spelling of the second file theme finds the first, because matching
        // ignores case and goes by the order in which the themes were added.
        QTest::newRow("second name") << "OCEAN";
        QTest::newRow("lower case with blanks") << "  ocean ";
    }
    void firstMatchingFileWins()
    {
        QFETCH(QString, text);
        Theme theme(QStringLiteral("dark"));
        // Colour text in a theme file entry has no leading #: 112233 is read back as #112233.
        theme.addOrReplaceTheme(QStringLiteral("Ocean"), {{QStringLiteral("TextColor"), {"112233", ""}}});
        theme.addOrReplaceTheme(QStringLiteral("OCEAN"), {{QStringLiteral("TextColor"), {"445566", ""}}});
        theme.convertStringToTheme(text);
        QCOMPARE(theme.name, QStringLiteral("Ocean"));
        // The colour matters as much as the name. A value of #445566 would mean that the second
        // theme was taken or had overwritten the first.
        QCOMPARE(theme.textColor.name(), QStringLiteral("#112233"));
    }

    // The names are the five built-in ones in fixed order, whichever theme is current, followed by
    // the file themes in the order they were added.
    void namesList()
    {
        Theme theme(QStringLiteral("light"));
        const std::vector<QString> builtIn {"Dark", "Light", "Dracula", "Solarized Dark", "Solarized Light"};
        QCOMPARE(theme.getNamesList(), builtIn);
        theme.addOrReplaceTheme(QStringLiteral(" Sea "), {});
        theme.addOrReplaceTheme(QStringLiteral("dark"), {});
        std::vector<QString> expected = builtIn;
        // File names appear just as they were given, with their blanks. "dark" is listed too,
        // although choosing it gives the built-in theme.
        expected.push_back(QStringLiteral(" Sea "));
        expected.push_back(QStringLiteral("dark"));
        QCOMPARE(theme.getNamesList(), expected);
    }

    // Changing the palette replaces the colours but must not touch themeFileList, or file themes
    // could no longer be chosen after a switch to a built-in one. The switch is made three ways:
    // to a built-in name, by calling a builder directly, and to a file theme.
    void buildersKeepFileList()
    {
        Theme theme;
        for (char const* name : {"One", "Two", "Three"})
            theme.addOrReplaceTheme(QLatin1StringView(name), {{QStringLiteral("TextColor"), {"112233", ""}}});
        theme.convertStringToTheme(QStringLiteral("light"));
        theme.draculaTheme();
        theme.convertStringToTheme(QStringLiteral("Two"));
        QCOMPARE(theme.themeFileList.size(), size_t(3));
        // The last entry is checked by name, as the size alone would not show a changed order.
        QCOMPARE(theme.themeFileList[2].name, QStringLiteral("Three"));
        // Resolving by name alone knows no files.
        QCOMPARE(Theme(QStringLiteral("Two")).name, QStringLiteral("Dark"));
    }

    void htmlStyle_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("expected");
        // The whole text is compared, so a changed blank breaks the test. The adjacent literals
        // join into a single line, and hr and code share one background colour.
        QTest::newRow("Dark") << "Dark"
                              << "<style>a {color: #ff0000;}hr {background-color: #666666;height: 2px;border: "
                                 "none;outline: none;}code {background-color: #666666;padding: 3px;border-radius: "
                                 "3px;}</style>";
        QTest::newRow("Light") << "Light"
                               << "<style>a {color: #bb0000;}hr {background-color: #c4c4c4;height: 2px;border: "
                                  "none;outline: none;}code {background-color: #c4c4c4;padding: 3px;border-radius: "
                                  "3px;}</style>";
    }
    void htmlStyle()
    {
        QFETCH(QString, theme);
        QFETCH(QString, expected);
        QCOMPARE(Theme(theme).getHtmlStyle(), expected);
    }

    void metaType()
    {
        // QCOMPARE compares two C strings by content and not by address.
        QCOMPARE(QMetaType::fromType<Theme>().name(), "Theme");
        Theme theme(QStringLiteral("solarized dark"));
        theme.addOrReplaceTheme(QStringLiteral("Sea"), {});
        const QVariant value = QVariant::fromValue(theme);
        QVERIFY(value.canConvert<Theme>());
        const Theme back = value.value<Theme>();
        QCOMPARE(back.name, QStringLiteral("Solarized Dark"));
        QCOMPARE(back.mainCellColor, theme.mainCellColor);
        // The file list travels with the theme, so a copy taken out of a variant can still resolve
        // names from theme files.
        QCOMPARE(back.themeFileList.size(), size_t(1));
    }

    // The application style sheet as text.

    void styleSheetGolden()
    {
        // The data file holds the Light sheet byte for byte. An intended change to the sheet or to
        // a Light colour used in it has to be made in that file as well.
        QFile file(TestUtil::dataPath(QStringLiteral("light-stylesheet.qss")));
        // Opened without the text flag, so line endings are not translated and a differing one
        // counts as a difference.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray expected = file.readAll();
        const QByteArray actual = Theme(QStringLiteral("light")).getStyleSheet().toUtf8();
        if (actual != expected) {
            qsizetype i = 0;
            // Stops at the first differing byte or at the end of the shorter text. If one text is
            // the beginning of the other, i is the shorter length.
            while (i < actual.size() && i < expected.size() && actual[i] == expected[i])
                ++i;
            // Shows 80 bytes from each text, starting 40 before the difference or at the beginning
            // if that is nearer. A difference at byte 100 shows bytes 60 to 139, and one at byte
            // 10 shows bytes 0 to 79.
            qWarning("first difference at byte %lld: got \"%s\" expected \"%s\"", qlonglong(i),
                     actual.mid(qMax<qsizetype>(0, i - 40), 80).constData(),
                     expected.mid(qMax<qsizetype>(0, i - 40), 80).constData());
        }
        // The sizes are compared first because their numbers are readable in a failure. The
        // contents go through QVERIFY, which does not try to print both texts.
        QCOMPARE(actual.size(), expected.size());
        QVERIFY(actual == expected);
    }

    void styleSheetShape_data()
    {
        QTest::addColumn<QString>("theme");
        for (char const* name : {"Dark", "Light", "Dracula", "Solarized Dark", "Solarized Light"})
            QTest::newRow(name) << name;
    }
    void styleSheetShape()
    {
        QFETCH(QString, theme);
        const QString sheet = Theme(theme).getStyleSheet();
        // The number of closing braces is the same in each theme, so a theme may change colours
        // but must not add or drop a rule.
        QCOMPARE(sheet.count(QLatin1Char('}')), 148);
        QVERIFY(sheet.endsWith(QStringLiteral("}\n\n")));
        // A second theme object must produce the same text, so the sheet cannot depend on anything
        // left over from an earlier call.
        QCOMPARE(sheet, Theme(theme).getStyleSheet());
        // Every colour is written with six lower-case digits, or with eight
        // where a translucent background is meant.
        static const QRegularExpression hexColor(QStringLiteral("#[0-9A-Fa-f]+"));
        // The pattern takes digits of either case and in a run of whatever length, so that a badly
        // written colour is still found and then fails the checks in the loop.
        for (QRegularExpressionMatch const& match : hexColor.globalMatch(sheet)) {
            const QString text = match.captured();
            // The # is counted too: 7 characters are #rrggbb, and 9 are #aarrggbb with the alpha
            // in front.
            QVERIFY2(text.size() == 7 || text.size() == 9, qPrintable(text));
            QCOMPARE(text, text.toLower());
        }
    }

    // Image names carry a colour in six digits without the #, as in "Check Box- 99bbff.png". A
    // palette colour that appears in such a name cannot change without an image of the new name.
    void styleSheetImageNames_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QStringList>("images");
        QTest::newRow("Light") << "Light"
                               << QStringList {"Check Box- cc6666.png", "Check Box- 7f7f7f.png", "ComboBox- 7f7f7f.png",
                                               "Branch- Closed, Black.png", "Branch- Open, Black.png"};
        // The branch marks are not named by a colour code: Dark uses the white ones and Light the
        // black ones.
        QTest::newRow("Dark") << "Dark" << QStringList {"Check Box- 99bbff.png",  "ComboBox- 888888.png",
                                                        "SpinBox Up- 888888.png", "SpinBox Down- 888888.png",
                                                        "Search- 888888.png",     "Branch- Closed, White.png"};
    }
    void styleSheetImageNames()
    {
        QFETCH(QString, theme);
        QFETCH(QStringList, images);
        const QString sheet = Theme(theme).getStyleSheet();
        for (QString const& image : images)
            QVERIFY2(sheet.contains(QStringLiteral("url(:/images/") + image + QLatin1Char(')')), qPrintable(image));
    }

    void styleSheetTranslucency_data()
    {
        QTest::addColumn<int>("alpha");
        QTest::addColumn<QString>("expected");
        // The alpha comes first in two hexadecimal digits: 235 is eb, which gives #ebd0d0d0 for
        // the colour d0d0d0.
        QTest::newRow("light theme's own") << 235 << "background-color: #ebd0d0d0;";
        // A single digit needs a leading zero. Without it the text would be #5d0d0d0 with seven
        // digits, which is no valid colour.
        QTest::newRow("below 16") << 5 << "background-color: #05d0d0d0;";
        QTest::newRow("zero") << 0 << "background-color: #00d0d0d0;";
        // Theme files do not bound the alpha; the sheet keeps it to two digits.
        QTest::newRow("above 255") << 300 << "background-color: #ffd0d0d0;";
        // Values outside the range are held at its ends, so -4 is written as 00 and 300 as ff.
        QTest::newRow("negative") << -4 << "background-color: #00d0d0d0;";
    }
    void styleSheetTranslucency()
    {
        QFETCH(int, alpha);
        QFETCH(QString, expected);
        Theme theme(QStringLiteral("light"));
        // Set directly on the object, which works because the sheet is put together from the
        // current members when it is asked for.
        theme.launcherBackgroundAlpha = alpha;
        const QString sheet = theme.getStyleSheet();
        // Three declarations in the sheet use this alpha, and all of them must follow it.
        QCOMPARE(sheet.count(expected), 3);
        // The launcher's input field has an alpha of its own, 96 in hexadecimal, which stays the
        // same in each row.
        QVERIFY(sheet.contains(QStringLiteral("Launcher QLineEdit {background: #96ffffff;}")));
    }

    // The roles changed here are written with six digits, so their own alpha must leave no trace
    // in the sheet, whether it is 10 or 0. The launcher's transparency comes from
    // launcherBackgroundAlpha instead.
    void styleSheetIgnoresRoleAlpha()
    {
        Theme theme(QStringLiteral("light"));
        const QString before = theme.getStyleSheet();
        theme.background1Color.setAlpha(10);
        theme.textColor.setAlpha(0);
        QCOMPARE(theme.getStyleSheet(), before);
    }

    void styleSheetOneRole()
    {
        // Changing one role changes only the declarations that name it.
        Theme theme(QStringLiteral("light"));
        const QString before = theme.getStyleSheet();
        // The marker colour must not occur elsewhere in the Light sheet, so that the count below
        // gives the number of places that use this role, which is one.
        theme.histogramBarColor = QColor(0x12, 0x34, 0x56);
        QString after = theme.getStyleSheet();
        QCOMPARE(after.count(QStringLiteral("#123456")), 1);
        // #ff8800 is Light's own histogram colour. Putting it back must restore the first sheet
        // exactly, which shows that nothing else changed. If the palette gets another histogram
        // colour, this literal has to follow.
        after.replace(QStringLiteral("#123456"), QStringLiteral("#ff8800"));
        QCOMPARE(after, before);
    }
};

// Colours, variants and text need no window system, so an application object without a GUI is
// enough.
QTEST_GUILESS_MAIN(TestTheme)
#include "tst_theme.moc"
