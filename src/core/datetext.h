#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

// The forms in which a cell can hold a date and time.
enum class DateTimeFormatType : int {
    CUSTOM = 0,             // a format of Qt's date/time letters with "quoted" literal parts
    ISO_8601 = 1,           // Qt::ISODate
    ISO_8601_DATE_ONLY = 2, // yyyy-MM-dd
    UNIX_SECONDS = 3,       // whole seconds since 1970-01-01 00:00:00 UTC
    UNIX_MILLISECONDS = 4,  // whole milliseconds since 1970-01-01 00:00:00 UTC
    EXCEL = 5,              // spreadsheet serial: days since 1899-12-30, time as the fraction
};

// Writing date/time values as text in those forms, reading them back,
// converting cells between forms, and recognising the shape of a date text.
// Stateless apart from constant tables built once, so every function may be
// called from any thread. Nothing reports an error: text that cannot be read
// gives an invalid QDateTime, and an invalid value is written as empty text.
namespace Utilities {

QString convertDateTimeFormatTypeToString(DateTimeFormatType type);
// The form named by an option text; "Custom Format" for anything unknown.
DateTimeFormatType convertStringToDateTimeFormatType(QString const& text);

// In a custom format, text between double quotes stands for itself; a
// backslash before a quote makes it an ordinary character.
QString convertCustomDateTimeToString(QDateTime const& value, QString const& format);
QDateTime convertCustomStringToDateTime(QString const& text, QString const& format);

// The custom format is used by the CUSTOM form; the ISO 8601 reader also reads
// milliseconds when the custom format contains a "z".
QDateTime convertStringToDateTime(QString const& text, DateTimeFormatType type, QString const& customFormat);
QString convertDateTimeToString(QDateTime const& value, DateTimeFormatType type, QString const& customFormat);
// Reads a cell in one form and writes it in another; empty when it cannot be
// read.
QString convertDateTimeFormat(QString const& text, DateTimeFormatType from, DateTimeFormatType to,
                              QString const& customFormatFrom, QString const& customFormatTo);

// A custom format describing the text ("12/05/2020" gives "MM/dd/yyyy"), or an
// empty text when the text has none of the recognised shapes.
QString dateTimeFormatDetect(QString const& text);

} // namespace Utilities
