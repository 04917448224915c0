/*
 * Divides a point size by the screen's scaling factor and builds the dialog font from the result.
 */
#include "scaledfont.h"

#include "colors.h"

namespace Utilities {

int scaledPointSize(float points, float scaling_factor)
{
    return static_cast<int>(points / scaling_factor);
}

int scaledPointSize(float points)
{
    return scaledPointSize(points, getDpiScalingFactor());
}

QFont scaledDialogFont(QFont const& base, float points)
{
    QFont font(base);
    font.setFamily(QStringLiteral("Lucida Sans Unicode"));
    int const size = scaledPointSize(points);
    // Qt refuses a point size of 0 or less.
    if (size > 0)
        font.setPointSize(size);
    return font;
}

} // namespace Utilities
