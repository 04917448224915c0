#include "celltype.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QRegularExpression>

#include "datetext.h"
#include "numbertext.h"

namespace {

// Built once with its options and never changed, so that workers may share it.
const QRegularExpression& isoDateTimeExpression()
{
    static const QRegularExpression expression = [] {
        QRegularExpression e(QStringLiteral(R"(\d{4}-(1[0-2]|0\d)-([0-2]\d|3[0-1])(T|\s)([0-1]\d|2[0-3]):[0-5]\d:[0-5]\dZ?)"),
                             QRegularExpression::CaseInsensitiveOption);
        e.optimize(); // compiles the pattern now, so that later matches only read it
        return e;
    }();
    return expression;
}

} // namespace

namespace Utilities {

void setDataType(FieldDataType& types, const QString& text)
{
    if (text.isEmpty())
        return;
    // A text without any digit ("." or "," alone, a lone month name) would
    // otherwise pass as a date shape and skew the column's kinds.
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); })) {
        types |= FieldDataType::STRING;
        return;
    }
    if (!std::isnan(convertStringToDoubleFlexible(text, true))) {
        types |= FieldDataType::NUMERIC;
        return;
    }
    if (!dateTimeFormatDetect(text).isEmpty() || isoDateTimeExpression().match(text).hasMatch()) {
        types |= FieldDataType::DATE;
        return;
    }
    types |= FieldDataType::STRING;
}

} // namespace Utilities
