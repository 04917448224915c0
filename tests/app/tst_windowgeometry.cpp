/*
 * Checks two calculations on plain sizes and rectangles, so no window or real screen is needed.
 * The first derives a centred default geometry from the available size and the DPI; the second
 * tells where a window must move when no screen shows any part of it, or returns nothing when it
 * can stay. Each is driven by a table of data rows with exact expected pixels, so the rounding is
 * tested too.
 */
#include <QtTest/QtTest>

#include "windowgeometry.h"

using Point = std::optional<QPoint>;

class TestWindowGeometry : public QObject {
    Q_OBJECT

private slots:
    void defaultGeometry_data()
    {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<QRect>("geometry");

        // 18 inches at 96 DPI (1728) is narrower than 95 % (1824).
        QTest::newRow("1920x1080 at 96") << QSize(1920, 1080) << 96.0 << QRect(96, 43, 1728, 993);
        // 95 % is the narrower one on a small screen.
        QTest::newRow("1366x728 at 96") << QSize(1366, 728) << 96.0 << QRect(34, 29, 1297, 669);
        // The width is 18 * 192 = 3456, below 95 % of 3840 (3648). The height is 92 % of 2160,
        // 1987.2 cut to 1987, and the remaining 173 pixels leave 86 above.
        QTest::newRow("3840x2160 at 192") << QSize(3840, 2160) << 192.0 << QRect(192, 86, 3456, 1987);
        // Fractional DPI truncates before the comparison.
        QTest::newRow("2560x1400 at 120.7") << QSize(2560, 1400) << 120.7 << QRect(194, 56, 2172, 1288);
        // 801 - 760 leaves 41 pixels, so x is 20; 601 - 552 leaves 49, so y is 24.
        QTest::newRow("odd sizes round the halves down") << QSize(801, 601) << 96.0 << QRect(20, 24, 760, 552);
        QTest::newRow("empty screen") << QSize(0, 0) << 96.0 << QRect(0, 0, 0, 0);
    }

    void defaultGeometry()
    {
        QFETCH(QSize, available);
        QFETCH(double, dpi);
        QFETCH(QRect, geometry);
        QCOMPARE(WindowGeometry::defaultGeometry(available, dpi), geometry);
    }

    void placement_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<Point>("moved");

        QList<QRect> const one {QRect(0, 0, 1920, 1050)};
        QList<QRect> const two {QRect(0, 0, 1920, 1050), QRect(1920, -200, 1280, 1024)};
        QList<QRect> const offset {QRect(100, 50, 1000, 700)};

        QTest::newRow("inside") << QRect(100, 100, 800, 600) << one << Point();
        // A strip of 20 by 50 pixels is still on the screen, which is enough to leave the window
        // alone.
        QTest::newRow("overlapping an edge") << QRect(1900, 1000, 800, 600) << one << Point();
        QTest::newRow("on the second screen") << QRect(2000, -150, 800, 600) << two << Point();
        // The new position is 2 % of the first screen's size: 38.4 cut to 38, and 21.
        QTest::newRow("second screen gone") << QRect(2000, -150, 800, 600) << one << Point(QPoint(38, 21));
        QTest::newRow("left of everything") << QRect(-900, 0, 800, 600) << two << Point(QPoint(38, 21));
        // The first screen's own offset is not added.
        QTest::newRow("offset first screen") << QRect(5000, 5000, 10, 10) << offset << Point(QPoint(20, 14));
        // The screen's last pixel is (1919, 1049), so this window shares none with it.
        QTest::newRow("touching only the corner") << QRect(1920, 1050, 10, 10) << one << Point(QPoint(38, 21));
        QTest::newRow("no screens") << QRect(5000, 5000, 10, 10) << QList<QRect>() << Point();
    }

    void placement()
    {
        QFETCH(QRect, window);
        QFETCH(QList<QRect>, screens);
        QFETCH(Point, moved);
        QCOMPARE(WindowGeometry::placementOnScreens(window, screens), moved);
    }
};

QTEST_GUILESS_MAIN(TestWindowGeometry)
#include "tst_windowgeometry.moc"
