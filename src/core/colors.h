#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>

// Colour texts and the display questions that go with them. Stateless free
// functions; getDpiScalingFactor and isFontValid ask the GUI application and
// so belong to the GUI thread, the others may be called from any thread.
namespace Utilities {

// Reads a colour word ("red", "dark orange", "light light gray") or any text
// that QColor understands ("#123456", "navy"). Each "light" in the text makes
// the colour lighter by 150 and each "dark" darker by 150. Text that names no
// colour gives an invalid QColor.
QColor convertStringToColor(QString text);

// The capitalised colour word ("Red", "Gray") of a colour that equals one of
// the named colours, otherwise its "#rrggbb" name; empty for an invalid colour.
QString convertColorToString(QColor const& color);

// "Black" or "White": which variant of an icon suits text of this colour.
QString iconColorStr(QColor const& color);

// Moves a colour toward the middle lightness: a dark colour gets lighter by
// lighterFactor, a light one darker by darkerFactor.
QColor fadeColor(QColor const& color, int lighterFactor, int darkerFactor);

// Moves a colour away from the middle lightness: a dark colour gets darker by
// darkerFactor, a light one lighter by lighterFactor.
QColor intensifyColor(QColor const& color, int darkerFactor, int lighterFactor);

// The first screen's logical horizontal DPI divided by 96; 1.0 without a
// screen or without a GUI application.
float getDpiScalingFactor();

// Whether the font database knows this family (case-sensitive). False
// without a GUI application, which the font database needs.
bool isFontValid(QString const& family);

} // namespace Utilities
