#pragma once

#include <cstdint>

#include <QtCore/QMetaType>
#include <QtCore/QString>

#include "filetype.h"

// Where an import source came from.
enum class SourceType : std::int32_t {
    LOCAL_FILE = 0,
    CLIPBOARD = 1,
    URL = 2,
};

// One source of the import window: a document of a known kind and its
// complete text. A plain value.
struct NonTableFile {
    FileType file_type = FileType::NONE;
    SourceType source_type = SourceType::LOCAL_FILE;
    // The path or URL; empty for the clipboard.
    QString source;
    // The complete text of the source.
    QString contents;
};

Q_DECLARE_METATYPE(NonTableFile)
