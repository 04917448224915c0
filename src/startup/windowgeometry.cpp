/*
 * Computes a default rectangle for a new window and a rescue position for one that lies off every
 * screen. The overloads without screen data gather it from QGuiApplication and pass it to the
 * computing ones.
 */
#include "windowgeometry.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <algorithm>

QRect WindowGeometry::defaultGeometry(QSize available, double dpi)
{
    // For 1920 x 1080 at 96 dpi, 18 inches are 1728 pixels, less than 95 % of the width; the
    // height is 993 and the corner (96, 43).
    int const w = std::min(static_cast<int>(0.95 * available.width()), static_cast<int>(18.0 * dpi));
    int const h = static_cast<int>(0.92 * available.height());
    return QRect((available.width() - w) / 2, (available.height() - h) / 2, w, h);
}

QRect WindowGeometry::defaultGeometry()
{
    QList<QScreen*> const screens = QGuiApplication::screens();
    QScreen const* primary = QGuiApplication::primaryScreen();
    if (screens.isEmpty() || !primary)
        return QRect();
    return defaultGeometry(screens.first()->availableGeometry().size(), primary->logicalDotsPerInchX());
}

std::optional<QPoint> WindowGeometry::placementOnScreens(QRect const& window, QList<QRect> const& available)
{
    if (available.isEmpty())
        return std::nullopt;
    for (QRect const& area : available) {
        // A partial overlap is enough to leave the window where it is.
        if (area.intersects(window))
            return std::nullopt;
    }
    QRect const& first = available.first();
    return QPoint(static_cast<int>(0.02 * first.width()), static_cast<int>(0.02 * first.height()));
}

std::optional<QPoint> WindowGeometry::placementOnScreens(QRect const& window)
{
    QList<QRect> available;
    for (QScreen const* screen : QGuiApplication::screens())
        available.append(screen->availableGeometry());
    return placementOnScreens(window, available);
}
