#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVariant>

// What an edit keeps of a cell whose text does not give back its bytes (a
// byte its encoding cannot decode, or a sequence read as a character that the
// encoding writes as another sequence): the stored bytes and the text they
// read as. It travels in a QVariant like a cell's text, and toString() gives
// the text, so that what reads the value as text reads what the table shows;
// a write of the value puts back the bytes. Any other cell travels as its
// plain text. A plain value; any thread.
struct StoredCell {
    QString text;
    QByteArray bytes;

    friend bool operator==(StoredCell const& a, StoredCell const& b) = default;
};

Q_DECLARE_METATYPE(StoredCell)

namespace StoredCells {

// A value holding the cell's bytes and the text they read as.
QVariant keep(QString text, QByteArray bytes);
// The bytes a value made by keep holds; null for any other value.
QByteArray const* bytesOf(QVariant const& value);
// Whether two values stand for the same text, whether or not either holds
// bytes. Values of other types compare as QVariant does.
bool sameText(QVariant const& a, QVariant const& b);

} // namespace StoredCells
