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
// plain text, or, past the end of its stored row, as a PastRowEndCell. A plain
// value; any thread.
struct StoredCell {
    QString text;
    QByteArray bytes;

    friend bool operator==(StoredCell const& a, StoredCell const& b) = default;
};

Q_DECLARE_METATYPE(StoredCell)

// An empty cell that lay past the end of its stored row (a short row of a
// ragged file), with the row and the count of cells that row held: a write
// of it back into that row gives the row that length again once no cell past
// it holds a byte, so that the row is saved with as many cells as before (a
// row saved without trailing delimiters keeps its length in UTF-16). Reads
// as the empty text and as empty bytes. Two ints, held inside the QVariant
// with no block of its own, as cheap as an empty text: an edit of a block
// reaching past the ends of many rows keeps one for each such cell.
struct PastRowEndCell {
    int row = -1;
    int row_length = -1;

    friend bool operator==(PastRowEndCell const& a, PastRowEndCell const& b) = default;
};

Q_DECLARE_TYPEINFO(PastRowEndCell, Q_PRIMITIVE_TYPE);
Q_DECLARE_METATYPE(PastRowEndCell)
static_assert(QVariant::Private::CanUseInternalSpace<PastRowEndCell>);

namespace StoredCells {

// A value holding the cell's bytes and the text they read as.
QVariant keep(QString text, QByteArray bytes);
// An empty cell past the end of stored row `row`, which holds row_length
// cells.
QVariant pastRowEnd(int row, int row_length);
// The bytes a value made by keep or pastRowEnd holds (none for the latter);
// null for any other value.
QByteArray const* bytesOf(QVariant const& value);
// Whether a value was made by pastRowEnd.
bool isPastRowEnd(QVariant const& value);
// The length a value made by pastRowEnd gives back to its stored row, when
// written into that row (`row`); -1 for any other value or row.
int rowLengthOf(QVariant const& value, int row);
// Whether two values stand for the same text, whether or not either holds
// bytes. Values of other types compare as QVariant does.
bool sameText(QVariant const& a, QVariant const& b);

} // namespace StoredCells
