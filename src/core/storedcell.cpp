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

QByteArray const* bytesOf(QVariant const& value)
{
    if (value.metaType() != QMetaType::fromType<StoredCell>())
        return nullptr;
    return &static_cast<StoredCell const*>(value.constData())->bytes;
}

bool sameText(QVariant const& a, QVariant const& b)
{
    if (bytesOf(a) || bytesOf(b))
        return a.toString() == b.toString();
    return a == b;
}

} // namespace StoredCells
