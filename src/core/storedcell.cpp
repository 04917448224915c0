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
    QVariant value = keep(QString(), QByteArray());
    auto* const cell = static_cast<StoredCell*>(value.data());
    cell->row = row;
    cell->row_length = row_length;
    return value;
}

QByteArray const* bytesOf(QVariant const& value)
{
    if (value.metaType() != QMetaType::fromType<StoredCell>())
        return nullptr;
    return &static_cast<StoredCell const*>(value.constData())->bytes;
}

bool isPastRowEnd(QVariant const& value)
{
    return value.metaType() == QMetaType::fromType<StoredCell>()
        && static_cast<StoredCell const*>(value.constData())->row_length >= 0;
}

int rowLengthOf(QVariant const& value, int row)
{
    if (value.metaType() != QMetaType::fromType<StoredCell>())
        return -1;
    auto const* const cell = static_cast<StoredCell const*>(value.constData());
    return cell->row == row ? cell->row_length : -1;
}

bool sameText(QVariant const& a, QVariant const& b)
{
    if (bytesOf(a) || bytesOf(b))
        return a.toString() == b.toString();
    return a == b;
}

} // namespace StoredCells
