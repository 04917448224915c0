#pragma once

#include <atomic>

#include <QtCore/QByteArray>
#include <QtCore/QString>

class QIODevice;

// The decoding of the import window's sources. Any thread.
namespace SourceText {

// The bytes decoded as UTF-8 (invalid sequences become replacement
// characters) without one leading byte-order mark: a document that starts
// with one is read as if it did not.
QString decode(QByteArray const& bytes);
// The rest of the device's bytes decoded as decode decodes them, read a
// chunk at a time and decoded straight into one text made for `sizeHint`
// bytes: no copy of the bytes is held beside the text, nor left with the heap
// once it is read. Empty once *stop is set.
QString readDecoded(QIODevice& device, qint64 sizeHint, std::atomic<bool> const* stop = nullptr);
// Drops one leading U+FEFF of a text that was decoded elsewhere.
void dropByteOrderMark(QString& text);

} // namespace SourceText
