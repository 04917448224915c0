// Reads and writes 1,000,000 number and date texts with the cell functions
// that run over whole columns, and prints the time each pass takes.
#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStringList>

#include <cmath>
#include <cstdio>
#include <vector>

#include "datetext.h"
#include "numbertext.h"

namespace {

// Entry count of each list that main fills. Its loops walk several of them with one counter, so
// the sizes have to stay equal.
constexpr int cell_count = 1'000'000;

// Zero-terminated UTF-8 cells back to back, as a column scan sees them.
struct ByteColumn {
    std::vector<char> bytes;
    // Offsets rather than pointers, because bytes may move to a new buffer as it grows. For the
    // same reason a pointer from at() holds only until the next insertion.
    std::vector<std::size_t> starts;
    char const* at(std::size_t i) const { return bytes.data() + starts[i]; }
};

// Draws a value from -0.3 up to 0.7 and scales it by a power of ten from -3 to 8 (the upper bound
// of bounded() is exclusive), so about three in ten are negative and none reaches 1e8. A second
// draw picks one of six notations with equal chance.
QString numberText(QRandomGenerator& random)
{
    double const value = (random.generateDouble() - 0.3) * std::pow(10.0, random.bounded(-3, 9));
    switch (random.bounded(6)) {
    case 0:
        return QString::number(qint64(value));
    case 1:
        return QString::number(value, 'f', 4);
    case 2:
        return Utilities::convertNumberToString(value, true);
    case 3:
        // The absolute value keeps a minus sign from landing between the dollar sign and the
        // digits.
        return QStringLiteral("$") + Utilities::convertNumberToString(std::fabs(value), true);
    case 4:
        return QString::number(value, 'e', 6);
    default:
        // 17 significant digits are enough to tell any two doubles apart, so these are the long
        // texts of the mix.
        return QString::number(value, 'g', 17);
    }
}

// Runs the callable once and returns whole milliseconds of wall time. Results leave through the
// variables that the callable captures by reference.
template <typename Function> qint64 timeMs(Function function)
{
    QElapsedTimer timer;
    timer.start();
    function();
    return timer.elapsed();
}

} // namespace

int main(int argc, char* argv[])
{
    // Fixed locale and zone, so that runs compare.
    qputenv("LC_ALL", "en_US.UTF-8");
    // Both variables are set before the application object exists, since its constructor takes up
    // the locale from the environment on Unix. With this zone, the Qt::LocalTime dates below have
    // no daylight saving jumps.
    qputenv("TZ", "UTC");
    QCoreApplication app(argc, argv);
    // One seeded generator feeds the texts, the values and the dates in turn, so an extra draw
    // anywhere changes all data made after it.
    QRandomGenerator random(42);

    QStringList numbers;
    numbers.reserve(cell_count);
    ByteColumn column;
    column.starts.reserve(cell_count);
    for (int i = 0; i < cell_count; ++i) {
        numbers.append(numberText(random));
        const QByteArray utf8 = numbers.back().toUtf8();
        // The offset is taken before the bytes go in. Texts "12" and "7" give starts 0 and 3, and
        // five bytes in all with their terminators.
        column.starts.push_back(column.bytes.size());
        column.bytes.insert(column.bytes.end(), utf8.begin(), utf8.end());
        column.bytes.push_back('\0');
    }
    std::vector<double> values(cell_count);
    // Magnitudes run up to 5e15, which covers small fractions as well as long integers.
    for (int i = 0; i < cell_count; ++i)
        values[i] = (random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(-8, 17));

    std::vector<QDateTime> dates;
    dates.reserve(cell_count);
    const QDateTime start(QDate(1990, 1, 1), QTime(0, 0), Qt::LocalTime);
    // Whole seconds over about 31.7 years, so the dates end in September 2021. The cast comes
    // before the multiplication because 999,999,999 * 1000 does not fit in an int.
    for (int i = 0; i < cell_count; ++i)
        dates.push_back(start.addMSecs(qint64(random.bounded(1'000'000'000)) * 1000));

    // Both totals go into the printed checksum, which keeps the results in use so that the calls
    // cannot be optimised away.
    double sum = 0;
    qint64 length = 0;
    // A single NaN would turn the whole sum into NaN, so texts that yield one are left out.
    auto const add = [&](double v) {
        if (!std::isnan(v))
            sum += v;
    };

    const qint64 parse_ms = timeMs([&] {
        for (int i = 0; i < cell_count; ++i)
            add(Utilities::convertStringToDouble(column.at(i), false));
    });
    const qint64 parse_currency_ms = timeMs([&] {
        for (int i = 0; i < cell_count; ++i)
            add(Utilities::convertStringToDouble(column.at(i), true));
    });
    // Takes the QString texts rather than the byte column, so its time is for another input form
    // than the two passes above.
    const qint64 parse_flexible_ms = timeMs([&] {
        for (const QString& text : numbers)
            add(Utilities::convertStringToDoubleFlexible(text, true));
    });
    const qint64 format_number_ms = timeMs([&] {
        for (const double v : values)
            length += Utilities::convertNumberToString(v, true).size();
    });
    const qint64 set_decimals_ms = timeMs([&] {
        for (const QString& text : numbers)
            length += Utilities::setNumDecimals(text, 2).size();
    });

    // Formatting keeps only the lengths, so that the figures measure the
    // functions rather than a million strings held at once.
    const QString custom_format = QStringLiteral("MM/dd/yyyy\" at \"hh:mm:ss");
    auto const timeFormat = [&](DateTimeFormatType type, QString const& format) {
        return timeMs([&] {
            for (const QDateTime& date : dates)
                length += Utilities::convertDateTimeToString(date, type, format).size();
        });
    };
    const qint64 format_iso_ms = timeFormat(DateTimeFormatType::ISO_8601, QString());
    const qint64 format_excel_ms = timeFormat(DateTimeFormatType::EXCEL, QString());
    const qint64 format_custom_ms = timeFormat(DateTimeFormatType::CUSTOM, custom_format);

    // The texts are made outside the timers, so the parse passes below measure parsing alone.
    QStringList iso_texts;
    QStringList excel_texts;
    QStringList custom_texts;
    iso_texts.reserve(cell_count);
    excel_texts.reserve(cell_count);
    custom_texts.reserve(cell_count);
    for (QDateTime const& date : dates) {
        iso_texts.append(Utilities::convertDateTimeToString(date, DateTimeFormatType::ISO_8601, QString()));
        excel_texts.append(Utilities::convertDateTimeToString(date, DateTimeFormatType::EXCEL, QString()));
        custom_texts.append(Utilities::convertCustomDateTimeToString(date, custom_format));
    }
    // Shared by the three date parsing passes: it reaches 3,000,000 when every text reads back as
    // a valid date.
    qint64 valid = 0;
    const qint64 parse_iso_ms = timeMs([&] {
        for (const QString& text : iso_texts)
            valid += Utilities::convertStringToDateTime(text, DateTimeFormatType::ISO_8601, QString()).isValid();
    });
    const qint64 parse_excel_ms = timeMs([&] {
        for (const QString& text : excel_texts)
            valid += Utilities::convertStringToDateTime(text, DateTimeFormatType::EXCEL, QString()).isValid();
    });
    const qint64 parse_custom_ms = timeMs([&] {
        for (const QString& text : custom_texts)
            valid += Utilities::convertCustomStringToDateTime(text, custom_format).isValid();
    });
    // Even indexes give a custom date text and odd ones a number text, so half of the calls see
    // something that was not written as a date.
    const qint64 detect_ms = timeMs([&] {
        for (int i = 0; i < cell_count; ++i)
            length += Utilities::dateTimeFormatDetect(i % 2 == 0 ? custom_texts[i] : numbers[i]).size();
    });

    // The checksum shows six significant digits, so a small change in the results may not appear
    // in it.
    std::printf("cells=%d parse_number_ms=%lld parse_number_currency_ms=%lld parse_number_flexible_ms=%lld "
                "format_number_ms=%lld set_decimals_ms=%lld format_date_iso_ms=%lld format_date_excel_ms=%lld "
                "format_date_custom_ms=%lld parse_date_iso_ms=%lld parse_date_excel_ms=%lld "
                "parse_date_custom_ms=%lld detect_date_ms=%lld valid_dates=%lld checksum=%.6g\n",
                cell_count, (long long)parse_ms, (long long)parse_currency_ms, (long long)parse_flexible_ms,
                (long long)format_number_ms, (long long)set_decimals_ms, (long long)format_iso_ms,
                (long long)format_excel_ms, (long long)format_custom_ms, (long long)parse_iso_ms,
                (long long)parse_excel_ms, (long long)parse_custom_ms, (long long)detect_ms, (long long)valid,
                sum + double(length));
    return 0;
}
