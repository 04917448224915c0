#pragma once

#include <QtGui/QFont>

// Point sizes that follow the screen's scaling, for the themed dialogs and
// edits. GUI thread only (the scaling factor asks the first screen).
namespace Utilities {

// The integer part of points / scaling_factor, computed in single precision:
// with a factor of 1.25 a scaled 10 is 8.
int scaledPointSize(float points, float scaling_factor);
// The same with the first screen's scaling factor.
int scaledPointSize(float points);
// `base` in "Lucida Sans Unicode" at the scaled point size; a size that
// truncates to 0 leaves the base size.
QFont scaledDialogFont(QFont const& base, float points);

} // namespace Utilities
