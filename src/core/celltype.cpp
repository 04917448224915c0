#include "celltype.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QRegularExpression>

#include "datetext.h"
#include "numbertext.h"

namespace {

// Built once with its options and never changed, so that workers may share it.
QRegularExpression const& isoDateTimeExpression()
{
    static const QRegularExpression expression = [] {
        QRegularExpression e(
            QStringLiteral(R"(\d{4}-(1[0-2]|0\d)-([0-2]\d|3[0-1])(T|\s)([0-1]\d|2[0-3]):[0-5]\d:[0-5]\dZ?)"),
            QRegularExpression::CaseInsensitiveOption);
        e.optimize(); // compiles the pattern now, so that later matches only read it
        return e;
    }();
    return expression;
}

// The detector gives back the shape of a text made only of separators ("."
// or ", /") and reads a lone "AM" as "AP": a format stands for a date or a
// time only when it holds a day, month, year, hour, minute or second field.
bool namesDateOrTime(QString const& format)
{
    return std::any_of(format.cbegin(), format.cend(), [](QChar c) {
        switch (c.unicode()) {
        case u'd':
        case u'M':
        case u'y':
        case u'h':
        case u'H':
        case u'm':
        case u's':
            return true;
        default:
            return false;
        }
    });
}

} // namespace

namespace Utilities {

void setDataType(FieldDataType& types, QString const& text)
{
    if (text.isEmpty())
        return;
    if (!std::isnan(convertStringToDoubleFlexible(text, true))) {
        types |= FieldDataType::NUMERIC;
        return;
    }
    if (namesDateOrTime(dateTimeFormatDetect(text)) || isoDateTimeExpression().match(text).hasMatch()) {
        types |= FieldDataType::DATE;
        return;
    }
    types |= FieldDataType::STRING;
}

} // namespace Utilities
