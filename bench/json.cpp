// Builds a JSON document of about 100 MB from the rows of a make-csv file
// (an array of objects keyed by the header names, the rows repeated as
// often as needed), reads it with JsonContainer, computes every item's path,
// writes it pretty-printed, frees it, and prints one line of figures:
//   records=… items=… doc_mb=… parse_s=… paths_s=… write_s=… free_s=… (and each as _cpu_s)
//   rewrite_cpu_s=… touch_100mb_cpu_s=… tree_mb=… after_free_mb=… peak_rss_mb=… written_mb=… path_chars=…
// rewrite_cpu_s is the write repeated into the bytes the first write
// touched; touch_100mb_cpu_s what filling 100 MiB of fresh memory costs.
// tree_mb is the resident memory the parse added (the text not counted);
// after_free_mb what of it is still resident after the container is gone.
// usage: json FILE [TARGET_MB]

#include <time.h>

#include <cstdio>
#include <cstring>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>

#include "benchutil.h"
#include "fileformats.h"
#include "jsoncontainer.h"
#include "jsonitem.h"

namespace {

double seconds(QElapsedTimer const& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// Processor time of the process (it has one thread), which stays honest on a
// busy machine where wall-clock times do not.
double cpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The records of an RFC 4180 file: fields split on commas, quotes doubled,
// line breaks inside quotes kept.
QList<QList<QByteArray>> readCsv(QByteArray const& bytes)
{
    QList<QList<QByteArray>> rows;
    QList<QByteArray> row;
    QByteArray field;
    bool quoted = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        char const c = bytes[i];
        if (quoted) {
            if (c == '"' && i + 1 < bytes.size() && bytes[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row << field;
            field.clear();
        } else if (c == '\n') {
            row << field;
            field.clear();
            rows << row;
            row.clear();
        } else if (c != '\r') {
            field += c;
        }
    }
    if (!field.isEmpty() || !row.isEmpty()) {
        row << field;
        rows << row;
    }
    return rows;
}

QByteArray jsonString(QByteArray const& text)
{
    QByteArray out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out + '"';
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: json FILE [TARGET_MB]\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    qint64 const target = qint64(argc > 2 ? std::atof(argv[2]) : 100.0) * 1024 * 1024;
    QList<QList<QByteArray>> const rows = readCsv(file.readAll());
    if (rows.size() < 2) {
        std::fprintf(stderr, "no records in %s\n", argv[1]);
        return 1;
    }
    QList<QByteArray> const header = rows.first();
    // Numbers stay unquoted, as a document would hold them.
    QList<bool> numeric;
    for (QByteArray const& name : header)
        numeric << (name == "id" || name == "amount" || name == "quantity");

    QByteArray document = "[\n";
    qint64 records = 0;
    for (qsizetype r = 1; document.size() < target; r = r + 1 < rows.size() ? r + 1 : 1) {
        QList<QByteArray> const& row = rows[r];
        if (records > 0)
            document += ",\n";
        document += '{';
        for (qsizetype c = 0; c < header.size() && c < row.size(); ++c) {
            if (c > 0)
                document += ", ";
            document += jsonString(header[c]) + ": " + (numeric[c] ? row[c] : jsonString(row[c]));
        }
        document += '}';
        ++records;
    }
    document += "\n]\n";

    QString const text = QString::fromUtf8(document);
    double const docMb = double(document.size()) / (1024.0 * 1024.0);
    document = QByteArray();
    double const baseMb = Bench::currentRssMb();

    auto* container = new JsonContainer(text);
    QElapsedTimer timer;
    timer.start();
    double cpu = cpuSeconds();
    bool const ok = container->parse(-1);
    double const parseSeconds = seconds(timer);
    double const parseCpu = cpuSeconds() - cpu;
    double const treeMb = Bench::currentRssMb() - baseMb;
    if (!ok) {
        std::fprintf(stderr, "the document did not parse\n");
        return 1;
    }

    timer.restart();
    cpu = cpuSeconds();
    qsizetype pathChars = 0;
    for (JsonItem const* item : std::as_const(container->items))
        pathChars += item->header().size();
    double const pathsSeconds = seconds(timer);
    double const pathsCpu = cpuSeconds() - cpu;

    timer.restart();
    cpu = cpuSeconds();
    QByteArray out;
    container->write(out, true, LineEndingType::UNIX);
    double const writeSeconds = seconds(timer);
    double const writeCpu = cpuSeconds() - cpu;
    qsizetype const written = out.size();
    // Again into the bytes the first write touched.
    out.truncate(0);
    cpu = cpuSeconds();
    container->write(out, true, LineEndingType::UNIX);
    double const rewriteCpu = cpuSeconds() - cpu;
    out = QByteArray();

    qsizetype const items = container->items.size();
    timer.restart();
    cpu = cpuSeconds();
    delete container;
    double const freeSeconds = seconds(timer);
    double const freeCpu = cpuSeconds() - cpu;
    double const afterFreeMb = Bench::currentRssMb() - baseMb;

    // What the first touch of fresh memory costs on this machine: on a busy
    // virtual machine it can cost more than the parse and the write
    // themselves, which fill about tree_mb and written_mb of it.
    cpu = cpuSeconds();
    {
        QByteArray fresh(100 * 1024 * 1024, Qt::Uninitialized);
        std::memset(fresh.data(), 1, std::size_t(fresh.size()));
    }
    double const touchCpu = cpuSeconds() - cpu;

    std::printf("records=%lld items=%lld doc_mb=%.1f parse_s=%.3f paths_s=%.3f write_s=%.3f free_s=%.3f "
                "parse_cpu_s=%.3f paths_cpu_s=%.3f write_cpu_s=%.3f free_cpu_s=%.3f "
                "rewrite_cpu_s=%.3f touch_100mb_cpu_s=%.3f "
                "tree_mb=%.1f after_free_mb=%.1f peak_rss_mb=%.1f written_mb=%.1f path_chars=%lld\n",
                static_cast<long long>(records), static_cast<long long>(items), docMb, parseSeconds, pathsSeconds,
                writeSeconds, freeSeconds, parseCpu, pathsCpu, writeCpu, freeCpu, rewriteCpu, touchCpu, treeMb,
                afterFreeMb, Bench::peakRssMb(), double(written) / (1024.0 * 1024.0),
                static_cast<long long>(pathChars));
    return 0;
}
