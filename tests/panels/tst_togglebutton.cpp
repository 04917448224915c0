/*
 * Checks the toggle switch by grabbing its inner ToggleButtonBase as an image and measuring where
 * the thumb and track colours begin and end. shownToggle builds a styled, exposed widget,
 * switchImage grabs it, and the span helpers turn a row or column of pixels into a first and last
 * position. The remaining tests drive the switch with mouse events, setChecked, resizes and
 * property writes, then read the thumb offset, the slide animation and the signal counts. The
 * expected pixel numbers follow from a 28 x 16 switch whose thumb centre sits at 8 when off and 20
 * when on.
 */
#include <cstdlib>

#include <QtCore/QPropertyAnimation>
#include <QtGui/QImage>
#include <QtTest/QtTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include "togglebutton.h"
#include "togglebuttonbase.h"

// The toggle switch: its geometry and painting probed pixel by pixel, its
// slide, and its colour properties as the style sheet sets them.

namespace {

// The four colours lie far apart, so a swapped property or state fails the comparison even at the
// widest tolerance used here, 16 per channel.
const QColor kTrackOn(200, 0, 0);
const QColor kTrackOff(0, 0, 200);
const QColor kThumbOn(0, 220, 0);
const QColor kThumbOff(240, 240, 0);

// The values must stay in the order of the placeholders: track on, track off, thumb on, thumb off.
QString colourSheet()
{
    return QStringLiteral("ToggleButton { qproperty-trackTrueColor: %1; qproperty-trackFalseColor: %2; "
                          "qproperty-thumbTrueColor: %3; qproperty-thumbFalseColor: %4; }")
        .arg(kTrackOn.name(), kTrackOff.name(), kThumbOn.name(), kThumbOff.name());
}

// Antialiased edges and rounding of the blend leave a few units.
bool near(QColor const& a, QColor const& b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

QColor blend(QColor const& over, QColor const& under, double opacity)
{
    auto mix = [&](int o, int u) { return int(o * opacity + u * (1 - opacity) + 0.5); };
    return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()), mix(over.blue(), under.blue()));
}

// Comparing names makes a failure print as #rrggbb. The name leaves out alpha.
QString describe(QColor const& colour)
{
    return colour.name();
}

// The first and last x of row y whose pixel is near `colour`; (-1, -1) when
// none is.
QPair<int, int> spanInRow(QImage const& image, int y, QColor const& colour)
{
    // -1 means no match so far; it can't be mistaken for a column, as x starts at 0.
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (near(image.pixelColor(x, y), colour, 16)) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    // Only the outer ends are returned, so a gap between them goes unnoticed.
    return {first, last};
}

// The same search down column x, giving the first and last y.
QPair<int, int> spanInColumn(QImage const& image, int x, QColor const& colour)
{
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        if (near(image.pixelColor(x, y), colour, 16)) {
            if (first < 0)
                first = y;
            last = y;
        }
    }
    return {first, last};
}

// A shown toggle with the style sheet's colours, or null when it never got
// exposed.
std::unique_ptr<ToggleButton> shownToggle(QString const& text = QString(), bool coloured = true)
{
    auto toggle = std::make_unique<ToggleButton>(text);
    if (coloured)
        toggle->setStyleSheet(colourSheet());
    // Polishing applies the qproperty- values of the sheet, so the colours are set before the
    // widget is shown.
    toggle->ensurePolished();
    toggle->show();
    if (!QTest::qWaitForWindowExposed(toggle.get()))
        return nullptr;
    return toggle;
}

QImage switchImage(ToggleButton& toggle)
{
    // Probes use widget coordinates as image coordinates, which holds at a device pixel ratio of
    // 1.
    return toggle.toggle_switch->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Returns true once the thumb is at rest, or false if the slide has not finished within 2 seconds.
bool waitForSlide(ToggleButtonBase* base)
{
    QPropertyAnimation* slide = base->slideAnimation();
    // A slide that has already ended will not emit finished again, so waiting for it would time
    // out and report a failure.
    if (slide->state() == QAbstractAnimation::Stopped)
        return true;
    QSignalSpy finished(slide, &QAbstractAnimation::finished);
    return finished.wait(2000);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// test of the same name.
class TestToggleButton : public QObject {
    Q_OBJECT

private slots:
    void geometryWithDefaultRadii();
    void paintedParts_data();
    void paintedParts();
    void withoutColoursOnlyTheLabelShows();
    void disabledUsesThePalette();
    void leftClickFlipsAndSlides();
    void pressReleasedOutsideChangesNothing();
    void otherButtonsStartNoSlide();
    void setCheckedSnapsAndEmits();
    void resizeSnapsTheThumb();
    void equalColourEmitsNothing_data();
    void equalColourEmitsNothing();
    void labelOnlyWithText_data();
    void labelOnlyWithText();
};

void TestToggleButton::geometryWithDefaultRadii()
{
    // Track radius 6, thumb radius 8. The height is the thumb's 16; the width is a 24 px track
    // plus 2 px on both sides, 28. The thumb centre stays 8 px from either end, at 8 and 28 - 8 =
    // 20.
    ToggleButtonBase base(6, 8);
    QCOMPARE(base.sizeHint(), QSize(28, 16));
    QCOMPARE(base.getOffset(), 8);
    QCOMPARE(base.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(base.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QVERIFY(base.isCheckable());
    base.setChecked(true);
    QCOMPARE(base.getOffset(), 20);
    base.setChecked(false);
    QCOMPARE(base.getOffset(), 8);

    // A thumb smaller than the track: no margin, the thumb rides inside.
    ToggleButtonBase small(8, 6);
    // Here the track sets the size: 32 x 16, with the thumb centre at 32 - 8 = 24 when on.
    QCOMPARE(small.sizeHint(), QSize(32, 16));
    small.setChecked(true);
    QCOMPARE(small.getOffset(), 24);
}

void TestToggleButton::paintedParts_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("thumb_first");
    QTest::addColumn<int>("thumb_last");
    QTest::addColumn<int>("track_probe_x"); // a track pixel the thumb leaves free
    QTest::addColumn<QPoint>("background_probe");

    // A 16 px thumb centred on 8 covers columns 0 to 15, and one centred on 20 covers 12 to 27.
    // The background probe is the corner away from the thumb, outside the track as well.
    QTest::newRow("off") << false << 0 << 15 << 23 << QPoint(27, 15);
    QTest::newRow("on") << true << 12 << 27 << 4 << QPoint(0, 0);
}

void TestToggleButton::paintedParts()
{
    QFETCH(bool, on);
    QFETCH(int, thumb_first);
    QFETCH(int, thumb_last);
    QFETCH(int, track_probe_x);
    QFETCH(QPoint, background_probe);

    auto toggle = shownToggle();
    QVERIFY(toggle);
    QCOMPARE(toggle->getTrackTrueColor(), kTrackOn);
    QCOMPARE(toggle->getThumbFalseColor(), kThumbOff);
    // setChecked moves the thumb without a slide, so the image grabbed below shows its final
    // position.
    toggle->toggle_switch->setChecked(on);
    QCOMPARE(toggle->toggle_switch->size(), QSize(28, 16));

    const QImage image = switchImage(*toggle);
    // The track is translucent, so its expected colour depends on the background. That is sampled
    // from the same image, as it varies with the style. Over a 240 grey, the off track (0, 0, 200)
    // becomes (120, 120, 220).
    const QColor background = image.pixelColor(background_probe);
    const QColor thumb = on ? kThumbOn : kThumbOff;
    const QColor track = blend(on ? kTrackOn : kTrackOff, background, 0.5);

    // The thumb: a 16 px circle, centred on the offset, full opacity.
    QCOMPARE(describe(image.pixelColor(on ? 20 : 8, 8)), describe(thumb));
    QCOMPARE(spanInRow(image, 8, thumb), qMakePair(thumb_first, thumb_last));
    QCOMPARE(spanInColumn(image, on ? 20 : 8, thumb), qMakePair(0, 15));

    // The track: 24 x 12 at (2, 2), at half opacity.
    QVERIFY2(near(image.pixelColor(track_probe_x, 7), track),
             qPrintable(describe(image.pixelColor(track_probe_x, 7)) + " / " + describe(track)));
    // The column must be clear of the thumb and of the track's rounded ends, or the span would be
    // shorter than 2 to 13. The ends curve over 6 px, so the straight part runs from 8 to 19.
    int const free_column = on ? 10 : 18;
    QCOMPARE(spanInColumn(image, free_column, track), qMakePair(2, 13));
    // The thumb hides part of the track's 2 to 25: off leaves 16 to 25, on leaves 2 to 11.
    QCOMPARE(spanInRow(image, 7, track).first, on ? 2 : 16);
    QCOMPARE(spanInRow(image, 7, track).second, on ? 11 : 25);
}

void TestToggleButton::withoutColoursOnlyTheLabelShows()
{
    auto toggle = shownToggle(QStringLiteral("Label"), false);
    QVERIFY(toggle);
    const QImage image = switchImage(*toggle);
    // With no colours set, every pixel must match this corner, so neither thumb nor track may
    // leave a mark.
    const QColor background = image.pixelColor(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(describe(image.pixelColor(x, y)), describe(background));
    }
    auto* label = toggle->findChild<QLabel*>();
    QVERIFY(label);
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), QStringLiteral("Label"));
}

void TestToggleButton::disabledUsesThePalette()
{
    auto toggle = shownToggle();
    QVERIFY(toggle);
    // The sheet's colours are still set, so this also shows that the disabled palette wins over
    // them: Mid for the thumb, Shadow at 0.4 opacity for the track.
    QPalette palette = toggle->toggle_switch->palette();
    palette.setColor(QPalette::Disabled, QPalette::Shadow, QColor(0, 0, 0));
    palette.setColor(QPalette::Disabled, QPalette::Mid, QColor(90, 140, 190));
    toggle->toggle_switch->setPalette(palette);
    toggle->setEnabled(false);

    const QImage image = switchImage(*toggle);
    const QColor background = image.pixelColor(27, 15);
    QCOMPARE(describe(image.pixelColor(8, 8)), describe(QColor(90, 140, 190)));
    const QColor track = blend(QColor(0, 0, 0), background, 0.4);
    QVERIFY2(near(image.pixelColor(23, 7), track),
             qPrintable(describe(image.pixelColor(23, 7)) + " / " + describe(track)));
}

void TestToggleButton::leftClickFlipsAndSlides()
{
    auto toggle = shownToggle();
    QVERIFY(toggle);
    ToggleButtonBase* base = toggle->toggle_switch;
    QSignalSpy toggled(toggle.get(), &ToggleButton::toggled);

    QTest::mouseClick(base, Qt::LeftButton, {}, QPoint(14, 8));
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(toggled.at(0).at(0).toBool(), true);
    QVERIFY(base->isChecked());
    // The slide has to be inspected before waitForSlide, since it is no longer running afterwards.
    QPropertyAnimation* slide = base->slideAnimation();
    QCOMPARE(slide->state(), QAbstractAnimation::Running);
    QCOMPARE(slide->duration(), 120);
    QCOMPARE(slide->propertyName(), QByteArray("offset"));
    QCOMPARE(slide->startValue().toInt(), 8);
    QCOMPARE(slide->endValue().toInt(), 20);
    QCOMPARE(slide->easingCurve().type(), QEasingCurve::Linear);
    QVERIFY(waitForSlide(base));
    QCOMPARE(base->getOffset(), 20);

    QTest::mouseClick(base, Qt::LeftButton, {}, QPoint(14, 8));
    QCOMPARE(toggled.count(), 2);
    QCOMPARE(toggled.at(1).at(0).toBool(), false);
    QVERIFY(waitForSlide(base));
    QCOMPARE(base->getOffset(), 8);
}

void TestToggleButton::pressReleasedOutsideChangesNothing()
{
    auto toggle = shownToggle();
    QVERIFY(toggle);
    ToggleButtonBase* base = toggle->toggle_switch;
    QSignalSpy toggled(toggle.get(), &ToggleButton::toggled);

    QTest::mousePress(base, Qt::LeftButton, {}, QPoint(14, 8));
    // The release goes to the same widget but lies outside its 28 x 16 area, so it doesn't count
    // as a click.
    QTest::mouseRelease(base, Qt::LeftButton, {}, QPoint(200, 100));
    QCOMPARE(toggled.count(), 0);
    QVERIFY(!base->isChecked());
    // Passes whether or not the release starts a slide; what matters is that the thumb ends at 8.
    QVERIFY(waitForSlide(base));
    QCOMPARE(base->getOffset(), 8);
}

void TestToggleButton::otherButtonsStartNoSlide()
{
    auto toggle = shownToggle();
    QVERIFY(toggle);
    ToggleButtonBase* base = toggle->toggle_switch;
    QSignalSpy toggled(toggle.get(), &ToggleButton::toggled);
    QTest::mouseClick(base, Qt::RightButton, {}, QPoint(14, 8));
    QTest::mouseClick(base, Qt::MiddleButton, {}, QPoint(14, 8));
    QCOMPARE(toggled.count(), 0);
    QVERIFY(!base->isChecked());
    QCOMPARE(base->slideAnimation()->state(), QAbstractAnimation::Stopped);
    QCOMPARE(base->getOffset(), 8);
}

void TestToggleButton::setCheckedSnapsAndEmits()
{
    ToggleButton toggle;
    ToggleButtonBase* base = toggle.toggle_switch;
    // Two spies tell the switch's own signal from the one ToggleButton passes on.
    QSignalSpy base_toggled(base, &QAbstractButton::toggled);
    QSignalSpy relayed(&toggle, &ToggleButton::toggled);
    base->setChecked(true);
    QCOMPARE(base->getOffset(), 20);
    QCOMPARE(base->slideAnimation()->state(), QAbstractAnimation::Stopped);
    QCOMPARE(base_toggled.count(), 1);
    QCOMPARE(base_toggled.at(0).at(0).toBool(), true);
    QCOMPARE(relayed.count(), 1);
    // The same state again: no signal, the thumb stays.
    base->setChecked(true);
    QCOMPARE(base_toggled.count(), 1);
    QCOMPARE(base->getOffset(), 20);
}

void TestToggleButton::resizeSnapsTheThumb()
{
    ToggleButtonBase base(6, 8);
    base.QAbstractButton::setChecked(true); // the state alone: the thumb stays
    QCOMPARE(base.getOffset(), 8);
    base.resize(28, 16);
    base.show();
    QVERIFY(QTest::qWaitForWindowExposed(&base));
    // Nothing else here moves the thumb, so a change from 8 must come from the resize handling.
    // The expected 20 belongs to the 28 px size hint; the new width would give 30 - 8 = 22.
    base.resize(30, 16);
    QTRY_COMPARE(base.getOffset(), 20);
}

void TestToggleButton::equalColourEmitsNothing_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QByteArray>("signal");
    // SIGNAL yields the signature as a string, which lets a data row name the signal to spy on.
    QTest::newRow("track on") << QByteArray("trackTrueColor") << QByteArray(SIGNAL(trackTrueColorChanged()));
    QTest::newRow("track off") << QByteArray("trackFalseColor") << QByteArray(SIGNAL(trackFalseColorChanged()));
    QTest::newRow("thumb on") << QByteArray("thumbTrueColor") << QByteArray(SIGNAL(thumbTrueColorChanged()));
    QTest::newRow("thumb off") << QByteArray("thumbFalseColor") << QByteArray(SIGNAL(thumbFalseColorChanged()));
}

void TestToggleButton::equalColourEmitsNothing()
{
    QFETCH(QByteArray, property);
    QFETCH(QByteArray, signal);
    ToggleButton toggle;
    QSignalSpy changed(&toggle, signal.constData());
    // The colour starts out invalid, so the first write of red is a real change and must emit.
    QVERIFY(!toggle.property(property.constData()).value<QColor>().isValid());
    // setProperty returns true only for a declared property; a misspelt name would create a
    // dynamic one and return false.
    QVERIFY(toggle.setProperty(property.constData(), QColor(Qt::red)));
    QCOMPARE(changed.count(), 1);
    QVERIFY(toggle.setProperty(property.constData(), QColor(Qt::red)));
    QCOMPARE(changed.count(), 1);
    QVERIFY(toggle.setProperty(property.constData(), QColor(Qt::blue)));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(toggle.property(property.constData()).value<QColor>(), QColor(Qt::blue));
}

void TestToggleButton::labelOnlyWithText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("layout_items"); // switch, then label and stretch
    QTest::newRow("no text") << QString() << 1;
    QTest::newRow("text") << QStringLiteral("Frozen") << 3;
}

void TestToggleButton::labelOnlyWithText()
{
    QFETCH(QString, text);
    QFETCH(int, layout_items);
    ToggleButton toggle(text);
    QCOMPARE(toggle.layout()->count(), layout_items);
    // A null QString counts as empty, so the first row expects no label at all.
    QCOMPARE(toggle.findChild<QLabel*>() != nullptr, !text.isEmpty());
    QCOMPARE(toggle.layout()->spacing(), 3);
    QCOMPARE(toggle.layout()->contentsMargins(), QMargins());
    // Index 2 is the stretch item, which exists only when there is a label.
    if (layout_items == 3)
        QCOMPARE(static_cast<QBoxLayout*>(toggle.layout())->stretch(2), 255);
}

QTEST_MAIN(TestToggleButton)
#include "tst_togglebutton.moc"
