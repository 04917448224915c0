/*
 * Checks the Utilities helpers that read, name and shade colours, and those that report the DPI
 * factor and whether a font family exists. The last two depend on the application object, so
 * main() calls them first with none, then under a QCoreApplication, and keeps the answers in
 * variables that the dpiScalingFactor and fontValid slots compare later. Only then does it start
 * an offscreen QGuiApplication and run the slots. A slot with a _data partner runs once per row of
 * that table.
 */
#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>
#include <QtTest/QtTest>

#include "colors.h"
#include "testutil.h"

namespace {
// Taken in main() before the GUI application exists.
float factorWithoutApplication = 0.0f;
// The four variables start with values the slots reject, 0 for a factor and true for a font, so a
// probe that main() skipped would fail.
bool fontValidWithoutApplication = true;
float factorUnderCoreApplication = 0.0f;
bool fontValidUnderCoreApplication = true;
} // namespace

class TestColors : public QObject {
    Q_OBJECT

private slots:
    void convertStringToColor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("expected");
        // Blanks at the ends and letter case do not matter.
        QTest::newRow("word with blanks and capitals") << " Red " << QColor(Qt::red);
        QTest::newRow("hexadecimal") << "#123456" << QColor(0x12, 0x34, 0x56);
        // Alpha comes first in the eight-digit form: 80 is alpha, then 12, 34 and 56 are red,
        // green and blue.
        QTest::newRow("eight hex digits keep alpha") << "#80123456" << QColor(0x12, 0x34, 0x56, 0x80);
        QTest::newRow("svg name") << "navy" << QColor(0, 0, 128);
        QTest::newRow("svg grey is not Qt gray") << "grey" << QColor(0x80, 0x80, 0x80);
        QTest::newRow("Qt gray") << "GRAY" << QColor(0xa0, 0xa0, 0xa4);
        QTest::newRow("light word") << "light blue" << QColor(Qt::blue).lighter(150);
        QTest::newRow("dark word") << "dark orange" << QColor(0xff, 0x80, 0x00).darker(150);
        QTest::newRow("two lights") << "light light gray" << QColor(0xa0, 0xa0, 0xa4).lighter(150).lighter(150);
        // Lightening comes first whatever the order of the words. Red darkened first and lightened
        // afterwards would end near plain red again.
        QTest::newRow("lights before darks") << "dark light red" << QColor(Qt::red).lighter(150).darker(150);
        // The SVG name gives the base colour, and the "light" inside it still lightens that once
        // more.
        QTest::newRow("svg light name lightened again")
            << "lightsalmon" << QColor::fromString("lightsalmon").lighter(150);
        // Read as "dark" plus "red", which gives a red of 170, not the SVG darkred with 139.
        QTest::newRow("word inside a word") << "darkred" << QColor(Qt::red).darker(150);
        // The first basic word found wins over the SVG colour of the same full name.
        QTest::newRow("green before yellow") << "greenyellow" << QColor(Qt::green);
        QTest::newRow("blue before violet") << "blueviolet" << QColor(Qt::blue);
        QTest::newRow("purple") << "Purple" << QColor(0x55, 0x1a, 0x8b);
        QTest::newRow("violet") << "violet" << QColor(0x7f, 0x00, 0xff);
        QTest::newRow("unreadable") << "not a colour" << QColor();
        QTest::newRow("empty") << "" << QColor();
    }
    void convertStringToColor()
    {
        QFETCH(QString, text);
        QFETCH(QColor, expected);
        const QColor color = Utilities::convertStringToColor(text);
        // An invalid QColor prints the same name as opaque black, so validity has to be compared
        // separately.
        QCOMPARE(color.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(color.name(QColor::HexArgb), expected.name(QColor::HexArgb));
    }

    void convertColorToString_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("expected");
        QTest::newRow("red") << QColor(Qt::red) << "Red";
        QTest::newRow("black") << QColor(0, 0, 0) << "Black";
        QTest::newRow("Qt gray") << QColor(0xa0, 0xa0, 0xa4) << "Gray";
        QTest::newRow("orange") << QColor(0xff, 0x80, 0x00) << "Orange";
        QTest::newRow("cyan") << QColor(Qt::cyan) << "Cyan";
        // The parser reads "grey" as this colour, but the way back gives hexadecimal, because
        // "Gray" stands for a0a0a4.
        QTest::newRow("unnamed colour") << QColor(0x80, 0x80, 0x80) << "#808080";
        QTest::newRow("invalid") << QColor() << "";
    }
    void convertColorToString()
    {
        QFETCH(QColor, color);
        QFETCH(QString, expected);
        QCOMPARE(Utilities::convertColorToString(color), expected);
    }

    void namesRoundTrip()
    {
        // These words must survive parsing and naming unchanged, so a colour changed in one
        // direction only fails here.
        for (char const* word : {"Black", "White", "Gray", "Red", "Blue", "Green", "Orange", "Yellow", "Purple",
                                 "Violet", "Magenta", "Cyan"}) {
            const QColor color = Utilities::convertStringToColor(QLatin1StringView(word));
            QCOMPARE(Utilities::convertColorToString(color), QLatin1StringView(word));
        }
    }

    void iconColorStr_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("expected");
        // The sums weight the channels, and the weights add up to 32: 255 x 32 = 8160 for white,
        // 128 x 32 = 4096 for middle grey.
        QTest::newRow("black, sum 0") << QColor(0, 0, 0) << "Black";
        QTest::newRow("white, sum 8160") << QColor(255, 255, 255) << "White";
        QTest::newRow("sum 4096") << QColor(128, 128, 128) << "White";
        QTest::newRow("sum 4064") << QColor(127, 127, 127) << "Black";
        // Green weighs most: 16 x 255 = 4080 stays below, a touch of red tips it.
        QTest::newRow("pure green") << QColor(0, 255, 0) << "Black";
        QTest::newRow("green and some red") << QColor(2, 255, 0) << "White";
    }
    void iconColorStr()
    {
        QFETCH(QColor, color);
        QFETCH(QString, expected);
        QCOMPARE(Utilities::iconColorStr(color), expected);
    }

    void fadeAndIntensify_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("dark"); // lightness 128 or less
        // Lightness is the mean of the largest and smallest channel, so a grey has its own channel
        // value and dark blue has (160 + 0) / 2 = 80.
        QTest::newRow("lightness 128") << QColor(128, 128, 128) << true;
        QTest::newRow("lightness 129") << QColor(129, 129, 129) << false;
        QTest::newRow("dark blue") << QColor(0, 0, 160) << true;
        QTest::newRow("pale yellow") << QColor(255, 255, 200) << false;
    }
    void fadeAndIntensify()
    {
        QFETCH(QColor, color);
        QFETCH(bool, dark);
        // The first percentage serves dark colours and the second light ones. The four numbers
        // differ, so swapped arguments would show.
        const QColor faded = Utilities::fadeColor(color, 130, 170);
        const QColor intensified = Utilities::intensifyColor(color, 140, 160);
        QCOMPARE(faded, dark ? color.lighter(130) : color.darker(170));
        QCOMPARE(intensified, dark ? color.darker(140) : color.lighter(160));
    }

    void dpiScalingFactor()
    {
        QCOMPARE(factorWithoutApplication, 1.0f);
        QCOMPARE(factorUnderCoreApplication, 1.0f);
        // main() starts the application on a screen of 144 logical DPI.
        QCOMPARE(QGuiApplication::screens().first()->logicalDotsPerInchX(), 144.0);
        // 144 / 96 = 1.5, so 96 DPI counts as factor 1.
        QCOMPARE(Utilities::getDpiScalingFactor(), 1.5f);
    }

    void fontValid()
    {
        QVERIFY(!fontValidWithoutApplication);
        QVERIFY(!fontValidUnderCoreApplication);
        QVERIFY(!Utilities::isFontValid(QStringLiteral("No Such Font Family 7f3a")));
        const QStringList families = QFontDatabase::families();
        if (families.isEmpty())
            QSKIP("the font database lists no family here");
        const QString family = families.first();
        QVERIFY(Utilities::isFontValid(family));
        // Family names are matched with case. A name already in capitals is tried in lower case
        // instead.
        QString otherCase = family.toUpper();
        if (otherCase == family)
            otherCase = family.toLower();
        // Skips scripts without letter case, and the chance that the other spelling is a listed
        // family itself.
        if (otherCase != family && !families.contains(otherCase))
            QVERIFY(!Utilities::isFontValid(otherCase));
    }
};

// Written by hand because QTEST_MAIN would create the application before the early probes could
// run.
int main(int argc, char** argv)
{
    factorWithoutApplication = Utilities::getDpiScalingFactor();
    fontValidWithoutApplication = Utilities::isFontValid(QStringLiteral("anything"));
    {
        // A non-GUI application object must not be taken for a GUI one.
        QCoreApplication core(argc, argv);
        // The enclosing block destroys the core application before the QGuiApplication is built,
        // as Qt allows one application object at a time.
        factorUnderCoreApplication = Utilities::getDpiScalingFactor();
        fontValidUnderCoreApplication = Utilities::isFontValid(QStringLiteral("anything"));
    }

    // A screen of 144 logical DPI; without Qt's own scaling the application
    // sees that DPI as is.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // Must be set before the QGuiApplication constructor, which picks and loads the platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + TestUtil::dataPath("screen-144dpi.json").toLocal8Bit());
    QGuiApplication app(argc, argv);
    TestColors test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_colors.moc"
