#pragma once

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QRect>

#include <optional>

// Where a main window goes when nothing is stored for it, and where a stored
// window goes when it lies on no screen any more. The rules take the first
// screen's available area and are given in global coordinates without that
// screen's own offset. Pure functions; the overloads without screens read
// QGuiApplication's and need the GUI thread.
class WindowGeometry {
public:
    WindowGeometry() = delete;

    // Width: the smaller of 95 % of the available width and 18 inches at dpi;
    // height: 92 % of the available height; centred, halves rounded down.
    static QRect defaultGeometry(QSize available, double dpi);
    // From the first screen's available size and the primary screen's logical
    // DPI; a null rectangle without screens.
    static QRect defaultGeometry();

    // Where to move a window whose frame meets none of the available areas:
    // 2 % of the first area's width and height from the origin. Nothing when
    // it meets one, or when there are no screens.
    static std::optional<QPoint> placementOnScreens(QRect const& window, QList<QRect> const& available);
    static std::optional<QPoint> placementOnScreens(QRect const& window);
};
