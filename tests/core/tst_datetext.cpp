/*
 * Runs Qt Test checks on the conversions between text and QDateTime: custom patterns, ISO 8601,
 * Unix epoch counts and Excel serials, as well as the detection of a pattern from a sample text.
 * Most checks are table driven: a slot ending in _data fills rows, and the slot of the same name
 * without that ending runs once per row. Reading and writing are checked apart first, then chained
 * through convertDateTimeFormat. The tests share no members, but they do share the process
 * environment: main() sets TZ before anything else, and the one test that changes it puts it back.
 */
#include <QtCore/QCoreApplication>
#include <QtCore/QRandomGenerator>
#include <QtCore/QScopeGuard>

#include <QtTest/QtTest>
#include <time.h>

#include "datetext.h"
#include "localzone.h"

// Local date/time values depend on the time zone, so the zone is fixed in
// main() before the first QDateTime is made: UTC by default, another zone
// through GRIDLARK_TEST_TIME_ZONE (tests.cmake runs this program a second
// time in Europe/Berlin). Every expectation here holds in any zone.

Q_DECLARE_METATYPE(DateTimeFormatType)

namespace {

// Builds a wall-clock value in the process's zone, at midnight if no time is given. The same
// arguments name different instants in different zones, so an expectation made with it moves along
// with the zone of the run.
QDateTime local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::LocalTime);
}

// Builds a fixed instant, the same in each zone. It serves for epoch counts and for texts that
// state their own offset.
QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC);
}

// Looks at the TZ variable and not at the zone Qt works with; zoneIsPinned compares the two. The
// match is exact, so the answer is wrong while a test has TZ changed.
bool inBerlin()
{
    return qgetenv("TZ") == "Europe/Berlin";
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order of their
// declaration, so a new test needs no entry in main(). The name given to addColumn and the
// variable name in QFETCH must agree, as must their types, or the row fails when it is fetched.
class TestDateText : public QObject {
    Q_OBJECT

private slots:
    // Proves that the TZ set in main() has reached Qt's own offset calculation. Offsets are in
    // seconds: Berlin is 3600 ahead of UTC in January and 7200 in July. A run in a third zone
    // stops at the comparison with "UTC", so it would need a branch of its own.
    void zoneIsPinned()
    {
        int const winter_offset = local(2020, 1, 1).offsetFromUtc();
        int const summer_offset = local(2020, 7, 1).offsetFromUtc();
        if (inBerlin()) {
            QCOMPARE(winter_offset, 3600);
            QCOMPARE(summer_offset, 7200);
        } else {
            QCOMPARE(qgetenv("TZ"), QByteArray("UTC"));
            QCOMPARE(winter_offset, 0);
        }
    }

    void formatTypeTexts_data()
    {
        // The enum can be a column type because it is declared as a metatype above. A plain string
        // literal streamed into a row is stored as a QString, which is why it fits the text
        // column.
        QTest::addColumn<DateTimeFormatType>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("custom") << DateTimeFormatType::CUSTOM << "Custom Format";
        QTest::newRow("iso") << DateTimeFormatType::ISO_8601 << "ISO 8601 Format";
        QTest::newRow("iso date") << DateTimeFormatType::ISO_8601_DATE_ONLY << "ISO 8601 Format (date only)";
        QTest::newRow("seconds") << DateTimeFormatType::UNIX_SECONDS << "Unix Epoch Time (seconds)";
        QTest::newRow("milliseconds") << DateTimeFormatType::UNIX_MILLISECONDS << "Unix Epoch Time (milliseconds)";
        QTest::newRow("excel") << DateTimeFormatType::EXCEL << "Excel Format";
    }
    // Checks both directions with one row, so the text of a form must be unique and must lead back
    // to the same form.
    void formatTypeTexts()
    {
        QFETCH(DateTimeFormatType, type);
        QFETCH(QString, text);
        QCOMPARE(Utilities::convertDateTimeFormatTypeToString(type), text);
        QCOMPARE(Utilities::convertStringToDateTimeFormatType(text), type);
    }

    // CUSTOM is the fallback in both directions: number 9 gets its text, and a text that is not an
    // exact match gets its type. Case and a trailing space count, so "iso 8601 format" and "Excel
    // Format " both become CUSTOM. A caller can't tell such a fallback from a real custom choice.
    void formatTypeTextEdges()
    {
        QCOMPARE(Utilities::convertDateTimeFormatTypeToString(static_cast<DateTimeFormatType>(9)),
                 QStringLiteral("Custom Format"));
        QCOMPARE(Utilities::convertStringToDateTimeFormatType(QStringLiteral("My Custom Format")),
                 DateTimeFormatType::CUSTOM);
        QCOMPARE(Utilities::convertStringToDateTimeFormatType(QStringLiteral("iso 8601 format")),
                 DateTimeFormatType::CUSTOM);
        QCOMPARE(Utilities::convertStringToDateTimeFormatType(QStringLiteral("Excel Format ")),
                 DateTimeFormatType::CUSTOM);
        QCOMPARE(Utilities::convertStringToDateTimeFormatType(QString()), DateTimeFormatType::CUSTOM);
    }

    void customWrite_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        // One value with different numbers in its fields, so a swapped field shows up in the text.
        const QDateTime value = local(2020, 5, 17, 13, 45, 30);
        // Double quotes in a pattern enclose literal text and are not written themselves. Here
        // "Day " is copied, d gives 17, " of " is copied and MMMM gives May.
        QTest::newRow("literal parts") << value << "\"Day \"d\" of \"MMMM"
                                       << "Day 17 of May";
        QTest::newRow("plain pattern") << value << "yyyy-MM-dd HH:mm:ss"
                                       << "2020-05-17 13:45:30";
        QTest::newRow("literal between") << value << "yyyy\"T\"MM"
                                         << "2020T05";
        // The dd inside the quotes stays text, while the dd after them becomes 17.
        QTest::newRow("letters in a literal") << value << "\"dd \"dd"
                                              << "dd 17";
        // Without the C++ escapes the pattern is d, backslash, quote, MM. The backslash makes the
        // quote an ordinary character to be written and not the start of a literal, which gives
        // 17"05.
        QTest::newRow("escaped quote") << value << "d\\\"MM"
                                       << "17\"05";
        QTest::newRow("two-digit year") << value << "MM/dd/yy"
                                        << "05/17/20";
        // An empty pattern writes nothing; it does not fall back to some default form.
        QTest::newRow("empty format") << value << ""
                                      << "";
        QTest::newRow("invalid value") << QDateTime() << "yyyy"
                                       << "";
    }
    // Calls the custom writer directly and again through the general function with CUSTOM, so both
    // entry points have to give the same text.
    void customWrite()
    {
        QFETCH(QDateTime, value);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QCOMPARE(Utilities::convertCustomDateTimeToString(value, format), text);
        QCOMPARE(Utilities::convertDateTimeToString(value, DateTimeFormatType::CUSTOM, format), text);
    }

    void customRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QDateTime>("value");
        QTest::newRow("yy 20") << "05/17/20"
                               << "MM/dd/yy" << local(2020, 5, 17);
        // Two-digit years split between 49 and 50: 49 reads as 2049 and 50 as 1950. These two rows
        // hold both sides of that border.
        QTest::newRow("yy 49") << "05/17/49"
                               << "MM/dd/yy" << local(2049, 5, 17);
        QTest::newRow("yy 50") << "05/17/50"
                               << "MM/dd/yy" << local(1950, 5, 17);
        // February 29 must still be there once the century is settled: 20 becomes 2020, which is a
        // leap year.
        QTest::newRow("yy leap day") << "02/29/20"
                                     << "MM/dd/yy" << local(2020, 2, 29);
        QTest::newRow("yy with time") << "05/17/20 13:45"
                                      << "MM/dd/yy HH:mm" << local(2020, 5, 17, 13, 45);
        // Only yy is moved into a century. A yyyy field is taken as written, so 0020 stays the
        // year 20 and does not become 2020.
        QTest::newRow("yyyy keeps year 20") << "05/17/0020"
                                            << "MM/dd/yyyy" << local(20, 5, 17);
        // Fields that the pattern lacks take their lowest value, so a year and month alone read as
        // the first of the month at midnight.
        QTest::newRow("literal") << "2020T05"
                                 << "yyyy\"T\"MM" << local(2020, 5, 1);
        QTest::newRow("literal missing") << "2020-05"
                                         << "yyyy\"T\"MM" << QDateTime();
        // The pattern's literal T occurs twice in the text. The text counts only up to the second
        // one, so "Tjunk" is ignored and 2020T05 still reads as May 2020.
        QTest::newRow("second literal drops the rest") << "2020T05Tjunk"
                                                       << "yyyy\"T\"MM" << local(2020, 5, 1);
        QTest::newRow("leading literal") << "Day 17 of May 2020"
                                         << "\"Day \"d\" of \"MMMM yyyy" << local(2020, 5, 17);
        QTest::newRow("letters in a literal") << "at 13:45 on 2020-05-17"
                                              << "\"at \"HH:mm\" on \"yyyy-MM-dd" << local(2020, 5, 17, 13, 45);
        // A pair of quotes around nothing stands for no text at all, but it must not upset the
        // split: 202005 reads as year 2020 and month 05.
        QTest::newRow("empty literal") << "202005"
                                       << "yyyy\"\"MM" << local(2020, 5, 1);
        QTest::newRow("no fit") << "yesterday"
                                << "yyyy-MM-dd" << QDateTime();
        QTest::newRow("empty text") << ""
                                    << "yyyy" << QDateTime();
    }
    // Rows that expect a failure hold QDateTime(), and two invalid values compare equal, so the
    // same comparison covers texts that read and texts that don't.
    void customRead()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QDateTime, value);
        const QDateTime read = Utilities::convertCustomStringToDateTime(text, format);
        QCOMPARE(read, value);
        // QCOMPARE on QDateTime compares instants. In the UTC run a UTC value would equal the
        // local one, so the kind of time is checked separately.
        if (value.isValid())
            QCOMPARE(read.timeSpec(), Qt::LocalTime);
        QCOMPARE(Utilities::convertStringToDateTime(text, DateTimeFormatType::CUSTOM, format), value);
    }

    void read_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<DateTimeFormatType>("type");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QDateTime>("value");
        auto const iso = DateTimeFormatType::ISO_8601;
        auto const seconds = DateTimeFormatType::UNIX_SECONDS;
        auto const millis = DateTimeFormatType::UNIX_MILLISECONDS;
        auto const excel = DateTimeFormatType::EXCEL;
        QTest::newRow("iso local") << "2020-05-17T13:45:30" << iso << "" << local(2020, 5, 17, 13, 45, 30);
        QTest::newRow("iso utc") << "2020-05-17T13:45:30Z" << iso << "" << utc(2020, 5, 17, 13, 45, 30);
        // The offset is taken off to reach the instant: 13:45:30 at +02:00 is 11:45:30 UTC.
        QTest::newRow("iso offset") << "2020-05-17T13:45:30+02:00" << iso << "" << utc(2020, 5, 17, 11, 45, 30);
        // A pattern is passed here that has no date part, yet the whole text is read, milliseconds
        // included: the ISO form pays no attention to the pattern.
        QTest::newRow("iso with ms") << "2020-05-17T13:45:30.123Z" << iso << "hh:mm:ss.zzz"
                                     << utc(2020, 5, 17, 13, 45, 30, 123);
        QTest::newRow("iso garbage") << "17 May 2020" << iso << "" << QDateTime();
        QTest::newRow("iso date only") << "2020-05-17" << DateTimeFormatType::ISO_8601_DATE_ONLY << ""
                                       << local(2020, 5, 17);
        QTest::newRow("seconds") << "1600000000" << seconds << "" << utc(2020, 9, 13, 12, 26, 40);
        // Epoch counts may be written as decimals or with an exponent, and a fraction is cut off,
        // not rounded: 1600000000.9 stays at second 40.
        QTest::newRow("seconds as decimal") << "1.6e9" << seconds << "" << utc(2020, 9, 13, 12, 26, 40);
        QTest::newRow("seconds truncated") << "1600000000.9" << seconds << "" << utc(2020, 9, 13, 12, 26, 40);
        QTest::newRow("seconds before 1970") << "-1" << seconds << "" << utc(1969, 12, 31, 23, 59, 59);
        QTest::newRow("seconds letters") << "soon" << seconds << "" << QDateTime();
        // 1e30 is far beyond the 64-bit limit of about 9.22e18. Converting such a double to an
        // integer is undefined in C++, so the range has to be checked before the conversion.
        QTest::newRow("seconds beyond 64 bits") << "1e30" << seconds << "" << QDateTime();
        // This count fits into 64 bits as seconds, but QDateTime holds milliseconds, and
        // multiplying by 1000 would overflow. The limit for seconds is therefore tighter than the
        // integer type's own.
        QTest::newRow("seconds beyond milliseconds") << "9223372036854775807" << seconds << "" << QDateTime();
        // nan compares false with any number, so a range check has to be written in such a way
        // that it is refused as well.
        QTest::newRow("seconds nan") << "nan" << seconds << "" << QDateTime();
        QTest::newRow("milliseconds") << "1600000000123" << millis << "" << utc(2020, 9, 13, 12, 26, 40, 123);
        QTest::newRow("milliseconds truncated")
            << "1600000000123.9" << millis << "" << utc(2020, 9, 13, 12, 26, 40, 123);
        QTest::newRow("milliseconds beyond 64 bits") << "-1e19" << millis << "" << QDateTime();
        // Excel serials count days, with 1 as 1900-01-01, and are read as local wall-clock time.
        // Up to 59 the day is 1899-12-31 plus the serial: 31 days of January and 28 of February
        // make 59.
        QTest::newRow("excel 1") << "1" << excel << "" << local(1900, 1, 1);
        QTest::newRow("excel 59") << "59" << excel << "" << local(1900, 2, 28);
        // Excel gives serial 60 to a February 29, 1900 that never existed. It reads as March 1,
        // the same day as 61. From 61 on the day is 1899-12-30 plus the serial, which makes up for
        // the extra number.
        QTest::newRow("excel 60") << "60" << excel << "" << local(1900, 3, 1);
        QTest::newRow("excel 61") << "61" << excel << "" << local(1900, 3, 1);
        QTest::newRow("excel 43831") << "43831" << excel << "" << local(2020, 1, 1);
        QTest::newRow("excel 43831.0") << "43831.0" << excel << "" << local(2020, 1, 1);
        QTest::newRow("excel 43831.5") << "43831.5" << excel << "" << local(2020, 1, 1, 12);
        QTest::newRow("excel quarter") << "43831.25" << excel << "" << local(2020, 1, 1, 6);
        // The fraction is a part of 86400000 milliseconds: 0.000000012 of that is 1.0368, rounded
        // to 1 ms. Epoch counts are cut off instead.
        QTest::newRow("excel rounds to the millisecond")
            << "43831.000000012" << excel << "" << local(2020, 1, 1, 0, 0, 0, 1);
        // The fraction comes to 86399999.99 ms, which rounds to a full 86400000. That is no valid
        // time of day, so it has to carry into the next day at midnight.
        QTest::newRow("excel end of day carries") << "43831.9999999999" << excel << "" << local(2020, 1, 2);
        // The carry comes before the choice of the day: 60 becomes 61, which is March 1. Turning
        // 60 into March 1 first and then adding a day would give March 2.
        QTest::newRow("excel 60.9999999999") << "60.9999999999" << excel << "" << local(1900, 3, 1);
        QTest::newRow("excel before 1900") << "-1" << excel << "" << local(1899, 12, 30);
        // The serial's whole part is limited too: 1e12 days has to come back as invalid and not
        // wrap around to some other date.
        QTest::newRow("excel beyond 32 bits") << "1e12" << excel << "" << QDateTime();
        QTest::newRow("excel inf") << "inf" << excel << "" << QDateTime();
        QTest::newRow("excel letters") << "abc" << excel << "" << QDateTime();
        // Spaces around the number and a single plus sign are accepted. The next rows set the
        // limits: a second sign, trailing letters or a group separator make the text unreadable.
        QTest::newRow("excel spaces and sign") << " +43831.5 " << excel << "" << local(2020, 1, 1, 12);
        QTest::newRow("excel two signs") << "+-1.5" << excel << "" << QDateTime();
        QTest::newRow("excel trailing junk") << "43831.5x" << excel << "" << QDateTime();
        QTest::newRow("excel group separator") << "43,831.5" << excel << "" << QDateTime();
        // A number outside the enum reads as invalid here, while convertDateTimeFormatTypeToString
        // treats such a number as CUSTOM.
        QTest::newRow("unknown form") << "2020" << static_cast<DateTimeFormatType>(17) << "" << QDateTime();
    }
    void read()
    {
        QFETCH(QString, text);
        QFETCH(DateTimeFormatType, type);
        QFETCH(QString, format);
        QFETCH(QDateTime, value);
        const QDateTime read = Utilities::convertStringToDateTime(text, type, format);
        QCOMPARE(read, value);
        // Compares only whether both are local, not the exact kind. The row "iso offset" expects a
        // UTC value, but the value read may carry its own offset and still be right.
        if (value.isValid()) {
            // Epoch times are UTC values; the other forms read local times
            // unless the text names its offset.
            QCOMPARE(read.timeSpec() == Qt::LocalTime, value.timeSpec() == Qt::LocalTime);
        }
    }

    // In a zone with daylight saving a serial may name a wall-clock time that
    // the zone skips; it must still read as a valid time.
    void excelReadsSkippedWallClock()
    {
        // Serial 43919 is 2020-03-29, and 0.104166666667 of a day is 2.5 hours, so the text names
        // 02:30. That night Berlin goes from 02:00 straight to 03:00, and the time moves on to
        // 03:30. In UTC it stays 02:30.
        const QDateTime read = Utilities::convertStringToDateTime(QStringLiteral("43919.104166666667"),
                                                                  DateTimeFormatType::EXCEL, QString());
        QVERIFY(read.isValid());
        QCOMPARE(read.date(), QDate(2020, 3, 29));
        QCOMPARE(read.time(), inBerlin() ? QTime(3, 30) : QTime(2, 30));
    }

    void write_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<DateTimeFormatType>("type");
        QTest::addColumn<QString>("text");
        auto const iso = DateTimeFormatType::ISO_8601;
        auto const date_only = DateTimeFormatType::ISO_8601_DATE_ONLY;
        auto const excel = DateTimeFormatType::EXCEL;
        // ISO text has no milliseconds, and 999 of them are dropped without rounding up to second
        // 31. The ending shows the kind of time: Z for UTC, nothing for local, +02:00 for a fixed
        // offset.
        QTest::newRow("iso utc") << utc(2020, 5, 17, 13, 45, 30, 999) << iso << "2020-05-17T13:45:30Z";
        QTest::newRow("iso local") << local(2020, 5, 17, 13, 45, 30) << iso << "2020-05-17T13:45:30";
        QTest::newRow("iso offset") << QDateTime(QDate(2020, 5, 17), QTime(13, 45), Qt::OffsetFromUTC, 7200) << iso
                                    << "2020-05-17T13:45:00+02:00";
        QTest::newRow("iso date only") << local(2020, 5, 17, 13, 45) << date_only << "2020-05-17";
        QTest::newRow("seconds") << utc(2020, 9, 13, 12, 26, 40, 500) << DateTimeFormatType::UNIX_SECONDS
                                 << "1600000000";
        QTest::newRow("milliseconds") << utc(2020, 9, 13, 12, 26, 40, 123) << DateTimeFormatType::UNIX_MILLISECONDS
                                      << "1600000000123";
        QTest::newRow("excel day") << utc(2020, 1, 1) << excel << "43831";
        QTest::newRow("excel noon") << utc(2020, 1, 1, 12) << excel << "43831.5";
        QTest::newRow("excel 1900-01-01") << utc(1900, 1, 1) << excel << "1";
        // February 28 is written as 59 and March 1 as 61, so the writer skips 60, for which no
        // real date exists.
        QTest::newRow("excel 1900-02-28 noon") << utc(1900, 2, 28, 12) << excel << "59.5";
        QTest::newRow("excel 1900-03-01") << utc(1900, 3, 1) << excel << "61";
        // One millisecond is about 0.0000000115741 of a day. Serials are written with 14
        // significant digits, five of which go to 43831 here, leaving nine decimals: 0.000000012.
        QTest::newRow("excel one millisecond") << utc(2020, 1, 1, 0, 0, 0, 1) << excel << "43831.000000012";
        // The wall clock counts, in every zone.
        QTest::newRow("excel local day") << local(2020, 1, 1) << excel << "43831";
        // July 1 is 182 days after January 1, so 43831 + 182 = 44013, and 06:00 is 0.25. Berlin's
        // 06:00 is 04:00 UTC, so counting from the instant would give another fraction.
        QTest::newRow("excel local summer") << local(2020, 7, 1, 6) << excel << "44013.25";
        QTest::newRow("excel offset") << QDateTime(QDate(2020, 1, 1), QTime(18, 0), Qt::OffsetFromUTC, -3600) << excel
                                      << "43831.75";
        // Runs through the numbers 0 to 5 so that an invalid value gives an empty text in each
        // form, epoch counts included, where a number would pass for a real time.
        for (int type = 0; type <= 5; ++type) {
            QTest::addRow("invalid value, form %d", type) << QDateTime() << static_cast<DateTimeFormatType>(type) << "";
        }
        QTest::newRow("unknown form") << utc(2020, 1, 1) << static_cast<DateTimeFormatType>(17) << "";
    }
    // Passes the pattern yyyy for each row, so a form that wrongly used it would write only the
    // year. No valid value in the table is written as CUSTOM.
    void write()
    {
        QFETCH(QDateTime, value);
        QFETCH(DateTimeFormatType, type);
        QFETCH(QString, text);
        QCOMPARE(Utilities::convertDateTimeToString(value, type, QStringLiteral("yyyy")), text);
    }

    // A serial read and written again is the same serial, whatever the zone.
    void excelRoundTrip()
    {
        // The fixed seed gives the same 2000 serials in each run, so a failure can be repeated.
        QRandomGenerator random(1899);
        for (int i = 0; i < 2000; ++i) {
            // Days run from 61 to 100060. Serial 60 has to stay out, since it reads as March 1 and
            // would be written back as 61.
            const qint64 day = 61 + random.bounded(100000);
            // Hours from 04:00 on, clear of the wall-clock times that
            // daylight-saving changes skip.
            const qint64 msecs = 4 * 3600000LL + random.bounded(20 * 3600000);
            // Has to use the writer's 14 digits, because the texts are compared. Even a six-digit
            // day keeps eight decimals, a step of 0.864 ms. The rounding error is then at most
            // 0.432 ms, under half a millisecond, so reading finds the same millisecond again.
            const QString serial = QString::number(double(day * 86400000 + msecs) / 86400000, 'g', 14);
            QCOMPARE(Utilities::convertDateTimeFormat(serial, DateTimeFormatType::EXCEL, DateTimeFormatType::EXCEL,
                                                      QString(), QString()),
                     serial);
        }
    }

    void convertFormat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<DateTimeFormatType>("from");
        QTest::addColumn<QString>("fromFormat");
        QTest::addColumn<DateTimeFormatType>("to");
        QTest::addColumn<QString>("toFormat");
        QTest::addColumn<QString>("result");
        QTest::newRow("seconds to iso") << "1600000000" << DateTimeFormatType::UNIX_SECONDS << ""
                                        << DateTimeFormatType::ISO_8601 << ""
                                        << "2020-09-13T12:26:40Z";
        // A failed read gives an invalid value, which is written as empty text; a bad input does
        // not turn into the start of 1970.
        QTest::newRow("unreadable becomes empty")
            << "soon" << DateTimeFormatType::UNIX_SECONDS << "" << DateTimeFormatType::ISO_8601 << ""
            << "";
        QTest::newRow("custom to custom") << "05/17/20" << DateTimeFormatType::CUSTOM << "MM/dd/yy"
                                          << DateTimeFormatType::CUSTOM << "d\" of \"MMMM yyyy"
                                          << "17 of May 2020";
        QTest::newRow("custom to iso") << "05/17/20" << DateTimeFormatType::CUSTOM << "MM/dd/yy"
                                       << DateTimeFormatType::ISO_8601 << ""
                                       << "2020-05-17T00:00:00";
        // Noon in UTC gives 0.5 in a Berlin run as well. The value keeps its own wall clock on the
        // way and is not first turned into local time.
        QTest::newRow("iso to excel") << "2020-01-01T12:00:00Z" << DateTimeFormatType::ISO_8601 << ""
                                      << DateTimeFormatType::EXCEL << ""
                                      << "43831.5";
        QTest::newRow("excel to iso") << "43831.5" << DateTimeFormatType::EXCEL << "" << DateTimeFormatType::ISO_8601
                                      << ""
                                      << "2020-01-01T12:00:00";
        QTest::newRow("excel to date") << "43831.5" << DateTimeFormatType::EXCEL << ""
                                       << DateTimeFormatType::ISO_8601_DATE_ONLY << ""
                                       << "2020-01-01";
        QTest::newRow("milliseconds to seconds")
            << "1600000000999" << DateTimeFormatType::UNIX_MILLISECONDS << "" << DateTimeFormatType::UNIX_SECONDS << ""
            << "1600000000";
    }
    // The function takes both forms first and then both patterns, unlike the column order of the
    // table. The patterns are both QString, so the compiler would not notice a swap.
    void convertFormat()
    {
        QFETCH(QString, text);
        QFETCH(DateTimeFormatType, from);
        QFETCH(QString, fromFormat);
        QFETCH(DateTimeFormatType, to);
        QFETCH(QString, toFormat);
        QFETCH(QString, result);
        QCOMPARE(Utilities::convertDateTimeFormat(text, from, to, fromFormat, toFormat), result);
    }

    // A local time converted to epoch seconds counts by its instant.
    void localTimeToEpoch()
    {
        // Serial 43831.5 is noon local time: 1577880000 in the UTC run, but 1577876400 in Berlin,
        // an hour earlier. The expected count is worked out from the same wall clock and so holds
        // in both.
        const QDateTime noon = local(2020, 1, 1, 12);
        QCOMPARE(Utilities::convertDateTimeFormat(QStringLiteral("43831.5"), DateTimeFormatType::EXCEL,
                                                  DateTimeFormatType::UNIX_SECONDS, QString(), QString()),
                 QString::number(noon.toSecsSinceEpoch()));
    }

    // The expected pattern must match character for character, and an empty one means that none
    // was found.
    void detect_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::newRow("MM/dd/yyyy") << "12/05/2020"
                                    << "MM/dd/yyyy";
        // The fields are judged by place and number of digits, not by range: 25 is still taken as
        // the month. A detected pattern is thus no proof that the text is a valid date.
        QTest::newRow("month above 12 still first") << "25/05/2020"
                                                    << "MM/dd/yyyy";
        QTest::newRow("M/dd/yyyy") << "1/05/2020"
                                   << "M/dd/yyyy";
        // A month may have one digit, as in the row before, but a day may not; 1/5/2020 finds no
        // pattern.
        QTest::newRow("one-digit day") << "1/5/2020"
                                       << "";
        QTest::newRow("year first") << "2020-05-12"
                                    << "";
        QTest::newRow("MM-dd-yy") << "12-05-20"
                                  << "MM-dd-yy";
        QTest::newRow("MM dd yyyy") << "12 05 2020"
                                    << "MM dd yyyy";
        // Commas, spaces, colons and the point are carried over into the pattern unchanged, while
        // each word or number becomes its field. The hour is hh even for 13.
        QTest::newRow("full") << "Mon, Jan 05, 2020 13:45:10.123"
                              << "ddd, MMM dd, yyyy hh:mm:ss.zzz";
        QTest::newRow("month with point") << "Jan. 05, 2020"
                                          << "MMM. dd, yyyy";
        QTest::newRow("long month") << "January 05, 2020"
                                    << "MMMM dd, yyyy";
        QTest::newRow("weekday") << "Wednesday"
                                 << "dddd";
        QTest::newRow("th") << "Th"
                            << "ddd";
        QTest::newRow("AP") << "5:30 PM"
                            << "h:mm AP";
        QTest::newRow("ap") << "5:30 pm"
                            << "h:mm ap";
        // Only PM in capitals gives AP; mixed case falls to the lower-case ap.
        QTest::newRow("mixed-case am") << "5:30 Am"
                                       << "h:mm ap";
        QTest::newRow("hh:mm:ss") << "05:30:15"
                                  << "hh:mm:ss";
        QTest::newRow("h:mm:ss") << "5:30:15"
                                 << "h:mm:ss";
        // The number of z follows the digits of the fraction: .25 has two, so the pattern ends in
        // zz.
        QTest::newRow("h:mm:ss.z") << "5:30:15.25"
                                   << "h:mm:ss.zz";
        QTest::newRow("date and h:mm:ss") << "12/05/2020 5:30:15 AM"
                                          << "MM/dd/yyyy h:mm:ss AP";
        // May is both the short and the full name of its month, and the short form MMM wins.
        QTest::newRow("may") << "May"
                             << "MMM";
        QTest::newRow("MAY") << "MAY"
                             << "MMM";
        // A text of dashes finds no pattern, even with spaces around, although a lone comma or
        // space below is returned as it stands. Cells holding "-" for no value therefore don't
        // count as dates.
        QTest::newRow("lone dash") << "-"
                                   << "";
        QTest::newRow("dash with spaces") << " - "
                                          << "";
        QTest::newRow("double dash") << "--"
                                     << "";
        QTest::newRow("lone comma") << ","
                                    << ",";
        QTest::newRow("lone space") << " "
                                    << " ";
        QTest::newRow("spaces collapse") << "Jan   05,  2020"
                                         << "MMM dd, yyyy";
        // One character that fits no class empties the whole result, even though the part before
        // it would be detected as a date.
        QTest::newRow("mark has no class") << "Jan 05, 2020!"
                                           << "";
        QTest::newRow("T is no word") << "2020-05-12T10:00"
                                      << "";
        QTest::newRow("unknown word") << "Tomorrow"
                                      << "";
        QTest::newRow("non-ASCII letter") << QStringLiteral("Mär") << "";
        // Digits without separators are not guessed at, so a plain number such as an Excel serial
        // is not taken for a date.
        QTest::newRow("a plain number") << "12345"
                                        << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void detect()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QCOMPARE(Utilities::dateTimeFormatDetect(text), format);
    }

    // A detected format reads its own text back.
    void detectedFormatReads_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("value");
        QTest::newRow("MM/dd/yyyy") << "12/05/2020" << local(2020, 12, 5);
        QTest::newRow("with time") << "Jan 05, 2020 13:45:10.123" << local(2020, 1, 5, 13, 45, 10, 123);
        // Detected as MM/dd/yyyy h:mm AP. The marker has to reach the reader, or 5:30 PM would
        // read as 05:30 and not 17:30.
        QTest::newRow("AP") << "12/05/2020 5:30 PM" << local(2020, 12, 5, 17, 30);
    }
    void detectedFormatReads()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, value);
        const QString format = Utilities::dateTimeFormatDetect(text);
        // Stops here if nothing was detected, so that a failure of the detector isn't reported as
        // a failure of the reader.
        QVERIFY(!format.isEmpty());
        QCOMPARE(Utilities::convertCustomStringToDateTime(text, format), value);
    }

    // With TZ unset the system's zone is read through its file on every
    // conversion; the program names that file in TZ once at its start. Both
    // ways give the same texts, in whatever zone the system has.
    void systemZoneReadOnceGivesTheSameTexts_data()
    {
        QTest::addColumn<DateTimeFormatType>("from");
        QTest::addColumn<DateTimeFormatType>("to");
        QTest::addColumn<QString>("custom_from");
        QTest::addColumn<QString>("custom_to");
        using F = DateTimeFormatType;
        QTest::newRow("iso to seconds") << F::ISO_8601 << F::UNIX_SECONDS << QString() << QString();
        QTest::newRow("iso date to milliseconds")
            << F::ISO_8601_DATE_ONLY << F::UNIX_MILLISECONDS << QString() << QString();
        QTest::newRow("seconds to iso") << F::UNIX_SECONDS << F::ISO_8601 << QString() << QString();
        QTest::newRow("excel to seconds") << F::EXCEL << F::UNIX_SECONDS << QString() << QString();
        // The t in the target pattern writes the time zone itself, so this row would show a
        // difference in the zone's name that the other forms can't show.
        QTest::newRow("custom to custom with zone") << F::CUSTOM << F::CUSTOM << "yyyy-MM-dd HH:mm"
                                                    << "dd.MM.yyyy HH:mm:ss t";
        QTest::newRow("custom to excel") << F::CUSTOM << F::EXCEL << "dd/MM/yyyy" << QString();
        QTest::newRow("empty custom form") << F::CUSTOM << F::CUSTOM << QString() << QString();
    }
    void systemZoneReadOnceGivesTheSameTexts()
    {
        QFETCH(DateTimeFormatType, from);
        QFETCH(DateTimeFormatType, to);
        QFETCH(QString, custom_from);
        QFETCH(QString, custom_to);
        // Dates around daylight-saving changes and far from today, epoch
        // counts, serials, and texts that are no date.
        const QStringList texts = {
            "2020-03-29T02:30:00",
            "2020-10-25T02:30:00",
            "1997-01-12",
            "2038-01-19T03:14:08",
            "1901-12-13",
            "2020-03-29 02:30",
            "2020-10-25 02:30",
            "12/05/2020",
            "29/03/2020",
            "1585445400",
            "0",
            "-86400",
            "43931.37",
            "60.5",
            "Zürich",
            "9507.84",
            "",
        };
        // Converts the texts in a fixed order under whatever TZ is set at the time of the call.
        // Many texts don't fit the row's form and come out empty; what matters is that two calls
        // give equal lists.
        auto convertAll = [&] {
            QStringList out;
            for (QString const& text : texts)
                out << Utilities::convertDateTimeFormat(text, from, to, custom_from, custom_to);
            return out;
        };
        // main() has set TZ, so there is always a value to put back. The QByteArray is a copy and
        // outlives the changes to the environment.
        QByteArray const zone = qgetenv("TZ");
        // A failing QCOMPARE returns from the function at once, so the zone has to be restored by
        // a guard. Otherwise the tests that follow would run in the system's zone.
        auto restore = qScopeGuard([&] {
            qputenv("TZ", zone);
            tzset();
        });
        // The system's zone, as a program started without TZ has it.
        qunsetenv("TZ");
        // Changing the variable alone does not update the zone data the C library already holds;
        // tzset() makes it look at TZ again.
        tzset();
        // Has to be collected before readSystemZoneOnce(), which sets TZ for the whole process and
        // so ends the state with no TZ.
        QStringList const unset = convertAll();
        LocalZone::readSystemZoneOnce();
        // Confirms that TZ now names the file. Without this the second list could come from the
        // same unset state as the first, and their equality would show nothing.
        QCOMPARE(qgetenv("TZ"), QByteArray(LocalZone::system_zone_file));
        QCOMPARE(convertAll(), unset);
        // A zone named, or an empty one (UTC), is kept.
        for (QByteArray const& named : {QByteArray("Europe/Berlin"), QByteArray()}) {
            // An empty TZ counts as set. readSystemZoneOnce() has to tell it from a missing one,
            // or the system's file would take the place of UTC.
            qputenv("TZ", named);
            LocalZone::readSystemZoneOnce();
            QCOMPARE(qgetenv("TZ"), named);
        }
    }
};

int main(int argc, char* argv[])
{
    // qgetenv gives an empty array for a variable that is missing as well as for one that is
    // empty, so both lead to UTC.
    QByteArray zone = qgetenv("GRIDLARK_TEST_TIME_ZONE");
    if (zone.isEmpty())
        zone = "UTC";
    // Replaces any TZ inherited from the shell, so the result doesn't depend on the machine's
    // settings.
    qputenv("TZ", zone);
    QCoreApplication app(argc, argv);
    TestDateText test;
    // The result of qExec is the exit code: zero if no test failed. The test object lives on the
    // stack, made after the application object and destroyed before it.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_datetext.moc"
