/*
 * Wraps two kinds of cell in a QVariant and recognises them again by their exact meta type. Each
 * maker registers a conversion to text before its first value exists, so callers of toString()
 * need not know the wrapper types.
 */
#include "storedcell.h"

namespace StoredCells {

QVariant keep(QString text, QByteArray bytes)
{
    // Registered before the first such value exists, so that every
    // toString() of one finds the text.
    static bool const registered =
        QMetaType::registerConverter<StoredCell, QString>([](StoredCell const& cell) { return cell.text; });
    Q_UNUSED(registered)
    return QVariant::fromValue(StoredCell {std::move(text), std::move(bytes)});
}

QVariant pastRowEnd(int row, int row_length)
{
    static bool const registered =
        QMetaType::registerConverter<PastRowEndCell, QString>([](PastRowEndCell const&) { return QString(); });
    Q_UNUSED(registered)
    return QVariant::fromValue(PastRowEndCell {row, row_length});
}

QByteArray const* bytesOf(QVariant const& value)
{
    // The pointer leads into the variant's own data and is good only while that value lives
    // unchanged.
    if (value.metaType() == QMetaType::fromType<StoredCell>())
        return &static_cast<StoredCell const*>(value.constData())->bytes;
    if (value.metaType() == QMetaType::fromType<PastRowEndCell>()) {
        static QByteArray const none;
        return &none;
    }
    return nullptr;
}

bool isPastRowEnd(QVariant const& value)
{
    return value.metaType() == QMetaType::fromType<PastRowEndCell>();
}

int rowLengthOf(QVariant const& value, int row)
{
    if (value.metaType() != QMetaType::fromType<PastRowEndCell>())
        return -1;
    auto const* const cell = static_cast<PastRowEndCell const*>(value.constData());
    // A value made for row 4 with length 3 gives 3 for row 4 and -1 for row 5.
    return cell->row == row ? cell->row_length : -1;
}

bool sameText(QVariant const& a, QVariant const& b)
{
    // One wrapped side is enough to compare as text, so a past-end cell equals a plain empty text.
    if (bytesOf(a) || bytesOf(b))
        return a.toString() == b.toString();
    return a == b;
}

} // namespace StoredCells
