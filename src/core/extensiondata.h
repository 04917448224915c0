#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QString>

#include "encodings.h"
#include "fileformats.h"

// The file options tied to one file extension: a row of the extension
// preferences, also the import window's options. A plain value. The delimiter
// fields hold delimiter texts as users write them (a delimiter itself or a
// keyword such as "(auto)", "(none)" or "tab").
struct ExtensionData {
    ExtensionData() = default;
    ExtensionData(QString extension, QString delimiter, QString save_delimiter)
        : extension(std::move(extension))
        , delimiter(std::move(delimiter))
        , save_delimiter(std::move(save_delimiter))
    {
    }

    QString extension; // without its dot
    QString delimiter = QStringLiteral(",");
    QString save_delimiter = QStringLiteral(",");
    LineEndingType line_ending = LineEndingType::UNIX;
    EncodingType encoding = EncodingType::UTF_8;
    ParsingStandard parsing_standard = ParsingStandard::RFC_4180;
};

Q_DECLARE_METATYPE(ExtensionData)
