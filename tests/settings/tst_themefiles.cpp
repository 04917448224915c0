/*
 * Checks how a Theme turns theme file entries, each a name plus a map from key to texts, into
 * colours and a launcher alpha, and how it finds such entries again by name. The earlier tests
 * hand one entry straight to loadThemeFile and compare the public fields afterwards. The later
 * ones fill the theme's own list with addOrReplaceTheme first, then select from it with
 * convertStringToTheme or refresh. Tests share no state, since each builds its own Theme, and the
 * starting theme matters because roles that an entry leaves out keep their earlier values.
 */
#include <QtTest/QtTest>

#include "theme.h"

namespace {

using Fields = std::map<QString, std::vector<QString>>;

// Takes the map by value and moves it on, so callers can pass a braced list or a named map that
// they still need.
Theme::ThemeFileType entry(QString const& name, Fields fields)
{
    return Theme::ThemeFileType {name, std::move(fields)};
}

} // namespace

// Qt Test runs the private slots as tests in order of declaration. A slot ending in _data is not a
// test itself but supplies the rows for the slot it is named after.
class TestThemeFiles : public QObject {
    Q_OBJECT

private slots:
    // Columns must be declared before the first row, and their names and types must match the
    // QFETCH lines in colorCell. Each row is one colour text, one shading amount and the resulting
    // "#rrggbb" in lower case, as QColor::name() writes it.
    void colorCell_data()
    {
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("expected");
        const QColor base(0x33, 0x66, 0x99);
        QTest::newRow("six digits") << "336699"
                                    << ""
                                    << "#336699";
        QTest::newRow("upper-case digits") << "ABCDEF"
                                           << ""
                                           << "#abcdef";
        // A positive amount is a percentage for QColor::lighter, so 150 means one and a half times
        // as bright. In the next row the minus sign selects darker instead, and -200 halves the
        // brightness.
        QTest::newRow("lighter") << "336699"
                                 << "150" << base.lighter(150).name();
        QTest::newRow("darker") << "336699"
                                << "-200" << base.darker(200).name();
        QTest::newRow("amount not a number") << "336699"
                                             << "lots"
                                             << "#336699";
        // 99999999999 is above 2147483647, the largest 32-bit int. Like a text that is no number,
        // it leaves the colour unshaded.
        QTest::newRow("amount beyond 32 bits") << "336699"
                                               << "99999999999"
                                               << "#336699";
        // Extreme amounts are held to a bound that Qt can compute with.
        QTest::newRow("smallest amount") << "336699"
                                         << "-2147483648" << base.darker(32767).name();
        QTest::newRow("largest amount") << "336699"
                                        << "2147483647" << base.lighter(32767).name();
        // The program's own "#rrggbb" notation reads as itself.
        QTest::newRow("with number sign") << "#336699"
                                          << ""
                                          << "#336699";
        QTest::newRow("with number sign, darker") << "#336699"
                                                  << "-150" << base.darker(150).name();
        // Eight digits read as alpha first, then red, green and blue: 80 is dropped and 336699
        // remains. colorCell checks that the result is opaque.
        QTest::newRow("eight digits lose alpha") << "80336699"
                                                 << ""
                                                 << "#336699";
        QTest::newRow("colour word") << "navy"
                                     << ""
                                     << "#000080";
        // Doubling navy's blue of 128 gives 256, just past the top of the channel, so the expected
        // value is asked of Qt rather than written out by hand.
        QTest::newRow("colour word, lighter") << "navy"
                                              << "200" << QColor(0, 0, 0x80).lighter(200).name();
        // Unreadable and empty texts give black. They do not keep the theme's colour, as a key
        // that is absent altogether does.
        QTest::newRow("unreadable") << "sea green-ish"
                                    << ""
                                    << "#000000";
        QTest::newRow("empty") << ""
                               << ""
                               << "#000000";
    }
    void colorCell()
    {
        QFETCH(QString, colour);
        QFETCH(QString, amount);
        QFETCH(QString, expected);
        Theme theme(QStringLiteral("light"));
        theme.loadThemeFile(entry(QStringLiteral("Sea"), {{QStringLiteral("Background1Color"), {colour, amount}}}));
        // Compares with alpha included: mid(1) drops the number sign, so "#336699" is checked as
        // "#ff336699". The light theme starts this role at #f0f0f0, so a black result can only
        // come from the entry.
        QCOMPARE(theme.background1Color.name(QColor::HexArgb), QStringLiteral("#ff") + expected.mid(1));
    }

    void everyKeyReachesItsRole()
    {
        // Pairs each key with a pointer to the member it must set, so one loop can write the entry
        // and another can check it. A new colour key needs a line here to be covered.
        const std::vector<std::pair<char const*, QColor Theme::*>> keys {
            {"Background1Color", &Theme::background1Color},
            {"Background2Color", &Theme::background2Color},
            {"Background3Color", &Theme::background3Color},
            {"Background4Color", &Theme::background4Color},
            {"Background5Color", &Theme::background5Color},
            {"HeaderColor", &Theme::headerColor},
            {"TextColor", &Theme::textColor},
            {"StaticTextColor", &Theme::staticTextColor},
            {"HighlightedCellTextColor", &Theme::highlightedCellTextColor},
            {"SelectedTextColor", &Theme::selectedTextColor},
            {"InactiveTabTextColor", &Theme::inactiveTabTextColor},
            {"DisabledTextColor", &Theme::disabledTextColor},
            {"CellColor", &Theme::cellColor},
            {"CellShade1Color", &Theme::cellShade1Color},
            {"CellShade2Color", &Theme::cellShade2Color},
            {"MainCellColor", &Theme::mainCellColor},
            {"SelectedCellColor", &Theme::selectedCellColor},
            {"HeaderCellColor", &Theme::headerCellColor},
            {"HeaderCellShade1Color", &Theme::headerCellShade1Color},
            {"HeaderCellShade2Color", &Theme::headerCellShade2Color},
            {"HighlightedCellColor", &Theme::highlightedCellColor},
            {"HighlightedCellShade1Color", &Theme::highlightedCellShade1Color},
            {"HighlightedCellShade2Color", &Theme::highlightedCellShade2Color},
            {"HighlightedLineColor", &Theme::highlightedLineColor},
            {"CellBorderColor", &Theme::cellBorderColor},
            {"SelectedItemColor", &Theme::selectedItemColor},
            {"HoverItemColor", &Theme::hoverItemColor},
            {"HistogramBarColor", &Theme::histogramBarColor},
            {"FuzzySearchHighlightedTextColor", &Theme::fuzzySearchHighlightedTextColor},
            {"ButtonTextColor", &Theme::buttonTextColor},
            {"HighlightedButtonColor", &Theme::highlightedButtonColor},
        };
        // A distinct colour per key shows that no key sets another's role.
        Fields fields;
        // The index plus one becomes the blue part in two hex digits: the first key gets 000001,
        // the sixteenth 000010 and the last of the 31 gets 00001f. Starting at one avoids black,
        // which an unreadable text would also give.
        for (size_t i = 0; i < keys.size(); ++i)
            fields[QLatin1StringView(keys[i].first)] = {QStringLiteral("0000%1").arg(i + 1, 2, 16, QLatin1Char('0')),
                                                        ""};
        fields[QStringLiteral("LauncherBackgroundAlpha")] = {"200", ""};

        Theme theme(QStringLiteral("dark"));
        // The copy must be taken before loading, as it is the reference for the roles that have no
        // key.
        const Theme before = theme;
        theme.loadThemeFile(entry(QStringLiteral("Numbered"), fields));
        // QCOMPARE leaves the test at the first mismatch, so a failure here reports only the first
        // wrong key.
        for (size_t i = 0; i < keys.size(); ++i)
            QCOMPARE((theme.*keys[i].second).name(), QStringLiteral("#0000%1").arg(i + 1, 2, 16, QLatin1Char('0')));
        // The translucent colour has no key of its own and follows MainCellColor. rgb() ignores
        // alpha, so the alpha of 40 is checked separately.
        QCOMPARE(theme.translucentMainCellColor.rgb(), theme.mainCellColor.rgb());
        QCOMPARE(theme.translucentMainCellColor.alpha(), 40);
        QCOMPARE(theme.launcherBackgroundAlpha, 200);
        QCOMPARE(theme.mainCellBlendFactor, 0.15f);
        QCOMPARE(theme.name, QStringLiteral("Numbered"));
        // Roles that no key names keep the theme's values.
        QCOMPARE(theme.selectedTabColor, before.selectedTabColor);
        QCOMPARE(theme.inputBackgroundColor, before.inputBackgroundColor);
        QCOMPARE(theme.scrollBarHandleColor, before.scrollBarHandleColor);
        QCOMPARE(theme.toggleTrackFalseColor, before.toggleTrackFalseColor);
        // Loading an entry directly applies it without adding it to the list that names are looked
        // up in.
        QVERIFY(theme.themeFileList.empty());
    }

    void missingKeysKeepTheirColours()
    {
        Theme theme(QStringLiteral("light"));
        theme.loadThemeFile(entry(QStringLiteral("Only Main"), {{QStringLiteral("MainCellColor"), {"00ff00", ""}}}));
        QCOMPARE(theme.mainCellColor.name(), QStringLiteral("#00ff00"));
        // The fixed alpha of 40 is 28 in hex, hence #28 in front of the new main colour 00ff00.
        QCOMPARE(theme.translucentMainCellColor.name(QColor::HexArgb), QStringLiteral("#2800ff00"));
        QCOMPARE(theme.background1Color.name(), QStringLiteral("#f0f0f0"));
        QCOMPARE(theme.textColor.name(), QStringLiteral("#393939"));
        QCOMPARE(theme.inputBackgroundColor.name(), QStringLiteral("#ffffff"));
        // No alpha key: the launcher stays opaque.
        QCOMPARE(theme.launcherBackgroundAlpha, 255);
        QCOMPARE(theme.mainCellBlendFactor, 0.15f);
    }

    // Keys must match in case and spacing, and unknown keys are passed over without disturbing the
    // rest. Theme names are looked up more loosely, as resolveUserTheme shows.
    void keysAreExact()
    {
        Theme theme(QStringLiteral("light"));
        theme.loadThemeFile(entry(QStringLiteral("Cases"),
                                  {{QStringLiteral("textcolor"), {"123456", ""}},
                                   {QStringLiteral(" TextColor"), {"123456", ""}},
                                   {QStringLiteral("Unknown"), {"123456", ""}}}));
        QCOMPARE(theme.textColor.name(), QStringLiteral("#393939"));
    }

    void shortKeyLines()
    {
        // Lines with fewer texts than expected read the missing ones as empty.
        Theme theme(QStringLiteral("light"));
        theme.loadThemeFile(entry(QStringLiteral("Short"),
                                  {{QStringLiteral("TextColor"), {"123456"}},
                                   {QStringLiteral("CellColor"), {}},
                                   {QStringLiteral("LauncherBackgroundAlpha"), {}}}));
        QCOMPARE(theme.textColor.name(), QStringLiteral("#123456"));
        QCOMPARE(theme.cellColor.name(), QStringLiteral("#000000"));
        // A key that is present without a text gives 0, fully transparent, whereas leaving the key
        // out gives 255.
        QCOMPARE(theme.launcherBackgroundAlpha, 0);
    }

    void launcherAlpha_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("number") << "200" << 200;
        // The text is read as a decimal number, so "ff" fails and gives 0. The last row fails the
        // same way, although c8 would be 200 in hex.
        QTest::newRow("hexadecimal") << "ff" << 0;
        // Values above 255 are stored as they are; loading does not clamp them.
        QTest::newRow("not bounded") << "300" << 300;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("six hex digits") << "0000c8" << 0;
    }
    void launcherAlpha()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        Theme theme(QStringLiteral("dark"));
        theme.loadThemeFile(entry(QStringLiteral("A"), {{QStringLiteral("LauncherBackgroundAlpha"), {text, ""}}}));
        QCOMPARE(theme.launcherBackgroundAlpha, expected);
    }

    void addOrReplace()
    {
        Theme theme;
        theme.addOrReplaceTheme(QStringLiteral("Sea"), {{QStringLiteral("TextColor"), {"111111", ""}}});
        theme.addOrReplaceTheme(QStringLiteral("Sand"), {});
        // The list tells names apart by case, so this is a third entry. The next call matches
        // "Sea" exactly and replaces its fields in place, which keeps it at index 0.
        theme.addOrReplaceTheme(QStringLiteral("SEA"), {});
        theme.addOrReplaceTheme(QStringLiteral("Sea"), {{QStringLiteral("TextColor"), {"222222", ""}}});
        QCOMPARE(theme.themeFileList.size(), size_t(3));
        QCOMPARE(theme.themeFileList[0].name, QStringLiteral("Sea"));
        QCOMPARE(theme.themeFileList[0].fields.at(QStringLiteral("TextColor"))[0], QStringLiteral("222222"));
        QCOMPARE(theme.themeFileList[2].name, QStringLiteral("SEA"));

        theme.clearThemeFileList();
        QVERIFY(theme.themeFileList.empty());
    }

    void resolveUserTheme()
    {
        Theme theme(QStringLiteral("light"));
        theme.addOrReplaceTheme(QStringLiteral("Sea"),
                                {{QStringLiteral("CellColor"), {"00ffff", "-200"}},
                                 {QStringLiteral("LauncherBackgroundAlpha"), {"128", ""}}});
        // Selecting ignores case and surrounding space, and the theme then takes the entry's own
        // spelling, "Sea", as its name.
        theme.convertStringToTheme(QStringLiteral(" SEA"));
        QCOMPARE(theme.name, QStringLiteral("Sea"));
        QCOMPARE(theme.cellColor.name(), QColor(0, 255, 255).darker(200).name());
        QCOMPARE(theme.launcherBackgroundAlpha, 128);
        // The entry has no key for this role, so the light theme's white shows through from before
        // the switch.
        QCOMPARE(theme.inputBackgroundColor.name(), QStringLiteral("#ffffff"));
        QCOMPARE(theme.themeFileList.size(), size_t(1));
    }

    // A default-constructed Theme has no colours to fall back on, so roles without a key stay
    // invalid instead of taking those of a built-in theme.
    void unkeyedRolesOfEmptyValueStayInvalid()
    {
        Theme theme;
        theme.addOrReplaceTheme(QStringLiteral("Sea"), {{QStringLiteral("TextColor"), {"123456", ""}}});
        theme.convertStringToTheme(QStringLiteral("Sea"));
        QCOMPARE(theme.textColor.name(), QStringLiteral("#123456"));
        QVERIFY(!theme.inputBackgroundColor.isValid());
        QVERIFY(!theme.selectedTabColor.isValid());
    }

    void refresh()
    {
        Theme theme(QStringLiteral("dark"));
        theme.addOrReplaceTheme(QStringLiteral("Sea"), {{QStringLiteral("TextColor"), {"111111", ""}}});
        theme.convertStringToTheme(QStringLiteral("Sea"));

        // A folder scan reads the files again and refreshes.
        theme.clearThemeFileList();
        theme.addOrReplaceTheme(QStringLiteral("Sea"), {{QStringLiteral("TextColor"), {"222222", ""}}});
        // Refreshing looks the current name up again in the refilled list, so the text colour
        // changes from 111111 to 222222 while the name stays.
        theme.refresh();
        QCOMPARE(theme.name, QStringLiteral("Sea"));
        QCOMPARE(theme.textColor.name(), QStringLiteral("#222222"));

        // The file is gone: back to the dark theme.
        theme.clearThemeFileList();
        theme.refresh();
        QCOMPARE(theme.name, QStringLiteral("Dark"));
        QCOMPARE(theme.textColor.name(), QStringLiteral("#ffffff"));

        // Built-in names resolve with an empty list, so the refresh after this keeps the theme
        // instead of falling back to dark.
        theme.convertStringToTheme(QStringLiteral("solarized light"));
        theme.refresh();
        QCOMPARE(theme.name, QStringLiteral("Solarized Light"));
    }

    void settersReadColourTexts()
    {
        Theme theme;
        theme.setHeaderColor(QStringLiteral("dark red"));
        // "dark red" is read as a shade plus a colour: Qt's red at 255 divided by 1.5 gives 170,
        // or #aa0000.
        QCOMPARE(theme.headerColor, QColor(Qt::red).darker(150));
        theme.setMainCellColor(QStringLiteral("#102030"));
        QCOMPARE(theme.mainCellColor.name(), QStringLiteral("#102030"));
        QCOMPARE(theme.translucentMainCellColor.name(QColor::HexArgb), QStringLiteral("#28102030"));
        // A null text makes the colour invalid here, while an empty text in a theme file gives
        // black.
        theme.setMainCellColor(QString());
        QVERIFY(!theme.mainCellColor.isValid());
    }
};

// The guiless main creates no GUI application, which is enough because QColor works without one.
// The moc include below is needed since the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestThemeFiles)
#include "tst_themefiles.moc"
