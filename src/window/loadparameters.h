#pragma once

#include <vector>

#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include "encodings.h"
#include "extensiondata.h"
#include "fileformats.h"

// The load and save parameters a window gives a table: lookups in the user's
// per-extension file options, the meaning of the delimiter entries "(auto)"
// and empty, and the byte order of UTF-16 and UTF-32 files whose option
// leaves it open. The main window holds one over its extension list and
// passes the files of its active and shown tables in. Holds a reference to
// the list, which must outlive it; GUI thread only (it reads files).
class LoadParameters {
public:
    explicit LoadParameters(std::vector<ExtensionData> const& extensions)
        : extensions(extensions)
    {
    }

    // The first entry whose extension equals the lower-cased one; null when
    // none does.
    ExtensionData const* findEntry(QString const& extension) const;

    // A copy of the matching entry. Without one: empty extension and
    // delimiters, which callers read as "no entry", with LF, UTF-8 and
    // RFC 4180.
    ExtensionData getExtensionData(QString const& extension) const;
    // The single fields of the matching entry; without one CR LF, UTF-8 and
    // RFC 4180.
    LineEndingType getLineEnding(QString const& extension) const;
    EncodingType getEncoding(QString const& extension) const;
    ParsingStandard getParsingStandard(QString const& extension) const;

    // The delimiter a table loads (load) or saves with under an extension.
    // active_path is the file of the window's active table, shown_path that
    // of the table its pane shows; either is empty when there is no such
    // table or it has no file. A new table has no file yet.
    QString getDelimiter(QString const& extension, bool load, bool new_table, QString const& active_path,
                         QString const& shown_path) const;

    // The delimiter an entry text stands for: "(auto)" and the empty text
    // mean "," for a new table and the delimiter detected in the active
    // table's file otherwise; any other text is the delimiter itself.
    static QString getDelimiterFromUserEntry(QString const& entry, bool new_table, QString const& active_path);

    // UTF-16 (UTF_16) or UTF-32 (any other value) with the byte order read
    // from the file.
    static EncodingType getEncodingFromBom(EncodingType encoding, QString const& path);
    // Decides the open byte order of UTF_16 or UTF_32 from the file's first
    // bytes; an unreadable file leaves the encoding as it is.
    static EncodingType guessEncodingFromFile(EncodingType encoding, QString const& path);
    // The same decision on bytes already read from the start of a file.
    static EncodingType guessEncodingFromBytes(EncodingType encoding, QByteArrayView head);

    // How much of a file the byte-order guess reads.
    static constexpr qint64 guess_bytes = 1000;

private:
    std::vector<ExtensionData> const& extensions;
};
