#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

// The decoding of the import window's sources. Any thread.
namespace SourceText {

// The bytes decoded as UTF-8 (invalid sequences become replacement
// characters) without one leading byte-order mark: a document that starts
// with one is read as if it did not.
QString decode(QByteArray const& bytes);
// Drops one leading U+FEFF of a text that was decoded elsewhere.
void dropByteOrderMark(QString& text);

} // namespace SourceText
