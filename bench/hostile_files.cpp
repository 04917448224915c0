// Loads large hostile files, each into both containers through TableData as
// the program opens them, and prints one line of figures: for every case and
// container the load's seconds (load_s), the growth of the resident set over
// the program before the load (peak_mb), and whether that stayed within
// three times the file size (within=1), the file size and the table it gave
// (or _failed=REASON when the load ended with a reason instead). Then the
// first and the last cell are read as text, as a view shows them: read_s and
// read_peak_mb (the peak of load and read together). all_within and
// all_loaded sum it up.
//
// The cases: random bytes, a PNG image, NUL bytes only, invalid UTF-8, UTF-16
// with an odd byte count, one 300 MB line without a delimiter, one
// unterminated quote at the start of a 100 MB file, 1,000,000 columns in one
// row, a file truncated while it is read, and an empty file. Inputs are
// generated under /tmp and removed afterwards. Each load runs in a process
// of its own (this program with --case), so that every peak is its own; a
// load that does not end within two minutes counts as a hang.
// usage: hostile_files [--only CASE] [--keep]

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include "editabledatacontainer.h"
#include "readonlydatacontainer.h"
#include "tabledata.h"

namespace {

constexpr qint64 kMiB = 1024 * 1024;
// What the program costs beside the table whatever the file: the load
// thread, its read block and the allocator's own bookkeeping.
constexpr qint64 kFixedAllowance = 8 * kMiB;

struct Case {
    char const* name;
    QString delimiter;
    EncodingType encoding;
    std::function<bool(QFile&)> write;
    bool truncatedWhileRead = false;
};

bool writeRepeated(QFile& file, qint64 total, std::function<QByteArray(qint64 done)> const& block)
{
    qint64 done = 0;
    while (done < total) {
        QByteArray const bytes = block(done).left(total - done);
        if (file.write(bytes) != bytes.size())
            return false;
        done += bytes.size();
    }
    return true;
}

QByteArray randomBlock(QRandomGenerator& rng, qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    rng.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

QByteArray csvRows(qint64 firstRow, qint64 bytes)
{
    QByteArray out;
    out.reserve(bytes + 128);
    for (qint64 row = firstRow; out.size() < bytes; ++row)
        out += QByteArray::number(row) + ",\"text, " + QByteArray::number(row * 31 % 977) + "\",42.5,tail\n";
    return out;
}

QList<Case> cases()
{
    QList<Case> list;
    list.append({"random_bytes", QStringLiteral(","), EncodingType::UTF_8, [](QFile& f) {
                     QRandomGenerator rng(3);
                     return writeRepeated(f, 64 * kMiB, [&](qint64) { return randomBlock(rng, 4 * kMiB); });
                 }});
    list.append({"png_image", QStringLiteral(","), EncodingType::UTF_8, [](QFile& f) {
                     // Noise does not compress: a 4000 x 3000 image is about
                     // 46 MB of PNG.
                     QImage image(4000, 3000, QImage::Format_RGB32);
                     QRandomGenerator rng(5);
                     for (int y = 0; y < image.height(); ++y)
                         rng.fillRange(reinterpret_cast<quint32*>(image.scanLine(y)), image.width());
                     return image.save(&f, "PNG", 0);
                 }});
    list.append({"nul_bytes", QStringLiteral(","), EncodingType::UTF_8, [](QFile& f) {
                     return writeRepeated(f, 64 * kMiB, [](qint64) { return QByteArray(4 * kMiB, '\0'); });
                 }});
    list.append({"invalid_utf8", QStringLiteral(","), EncodingType::UTF_8, [](QFile& f) {
                     QByteArray const pattern(
                         "ok,\xff\xfe\xc3,\xe2\x82\n\xed\xa0\x80,\"\xc0\xaf\"\"\x80\",\xf8\xf4\x90\n");
                     return writeRepeated(f, 64 * kMiB, [&](qint64) { return pattern.repeated(100000); });
                 }});
    list.append({"utf16_odd", QStringLiteral(","), EncodingType::UTF_16LE, [](QFile& f) {
                     QString const rows = QString::fromUtf8(csvRows(0, kMiB));
                     QByteArray const block(reinterpret_cast<char const*>(rows.utf16()), rows.size() * 2);
                     return writeRepeated(f, 64 * kMiB, [&](qint64) { return block; }) && f.write("x", 1) == 1;
                 }});
    list.append({"line_300mb", QStringLiteral(","), EncodingType::UTF_8, [](QFile& f) {
                     QByteArray const letters = QByteArray("abcdefghijklmnopqrstuvwxyz ").repeated(40000);
                     return writeRepeated(f, 300 * 1000 * 1000, [&](qint64) { return letters; });
                 }});
    list.append({"open_quote_100mb", QStringLiteral(","), EncodingType::UTF_8, [](QFile& f) {
                     return f.write("\"", 1) == 1 && writeRepeated(f, 100 * 1000 * 1000 - 1, [](qint64 done) {
                                return csvRows(done, 4 * kMiB);
                            });
                 }});
    list.append({"million_columns", QStringLiteral(","), EncodingType::UTF_8, [](QFile& f) {
                     QByteArray row;
                     for (int col = 0; col < 1000000; ++col)
                         row += QByteArray::number(col) + ',';
                     row.chop(1);
                     return f.write(row + '\n') == row.size() + 1;
                 }});
    list.append({"truncated_while_read", QStringLiteral(","), EncodingType::UTF_8,
                 [](QFile& f) {
                     return writeRepeated(f, 100 * 1000 * 1000, [](qint64 done) { return csvRows(done, 4 * kMiB); });
                 },
                 true});
    list.append({"empty_file", QStringLiteral(","), EncodingType::UTF_8, [](QFile&) { return true; }});
    return list;
}

qint64 statusKiB(char const* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (QByteArray const& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// The child: loads one file into one container and prints its figures.
int runCase(QString const& path, QString const& caseName, bool readOnly)
{
    Case chosen;
    for (Case const& c : cases()) {
        if (caseName == QLatin1String(c.name))
            chosen = c;
    }
    qint64 const size = QFileInfo(path).size();
    auto const type = readOnly ? TableData::DataContainerType::READ_ONLY : TableData::DataContainerType::EDITABLE;
    TableData table;
    // The peak is measured from here: the table object and its threads exist.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    qint64 const baseKiB = statusKiB("VmRSS:");

    QElapsedTimer timer;
    timer.start();
    bool failed = false;
    if (chosen.truncatedWhileRead) {
        // The table gives no way into its container during a load, so the
        // container is loaded directly: its progress report between rows is
        // where the file is cut to half.
        std::unique_ptr<AbstractDataContainer> container;
        if (readOnly)
            container = std::make_unique<ReadOnlyDataContainer>();
        else
            container = std::make_unique<EditableDataContainer>();
        container->setFilepath(path);
        bool cut = false;
        QObject::connect(
            container.get(), &AbstractDataContainer::loadProgressUpdateSignal, container.get(),
            [&](int, int, int) {
                if (!cut)
                    cut = QFile::resize(path, size / 2);
            },
            Qt::DirectConnection);
        container->loadCSV();
        failed = !cut;
        double const loadSeconds = double(timer.nsecsElapsed()) / 1e9;
        qint64 const loadPeak = statusKiB("VmHWM:") - baseKiB;
        timer.restart();
        std::vector<char> corner = container->getValue(0, 0, false);
        corner = container->getValue(container->numRows() - 1, container->numCols() - 1, false);
        std::printf("rows=%d cols=%d failed=%d seconds=%.3f peak_kib=%lld read_s=%.3f read_peak_kib=%lld "
                    "base_kib=%lld size=%lld\n",
                    container->numRows(), container->numCols(), int(failed), loadSeconds, loadPeak,
                    double(timer.nsecsElapsed()) / 1e9, statusKiB("VmHWM:") - baseKiB, baseKiB, size);
        return 0;
    }

    // Large files load on a thread of their own, as the program loads them.
    bool const threaded = size > EditableDataContainer::kLargeFileSize;
    QEventLoop loop;
    QObject::connect(&table, &TableData::loadFinishedSignal, &loop, &QEventLoop::quit);
    QObject::connect(&table, &TableData::loadFailedSignal, &loop, [&] {
        failed = true;
        loop.quit();
    });
    table.loadCSV(path, threaded, type, chosen.delimiter, chosen.delimiter, chosen.encoding, ParsingStandard::RFC_4180);
    if (threaded)
        loop.exec();
    double const loadSeconds = double(timer.nsecsElapsed()) / 1e9;
    qint64 const loadPeak = statusKiB("VmHWM:") - baseKiB;
    // The view shows the corners first: read them as text.
    timer.restart();
    int const rows = table.numRawRows(false);
    int const cols = table.numRawCols(false);
    qsizetype chars = table.getValueRaw(0, 0).toString().size();
    chars += table.getValueRaw(rows - 1, cols - 1).toString().size();
    std::printf("rows=%d cols=%d failed=%d seconds=%.3f peak_kib=%lld read_s=%.3f read_peak_kib=%lld base_kib=%lld "
                "size=%lld chars=%lld reason=%s\n",
                rows, cols, int(failed), loadSeconds, loadPeak, double(timer.nsecsElapsed()) / 1e9,
                statusKiB("VmHWM:") - baseKiB, baseKiB, size, qint64(chars),
                qPrintable(table.getLastLoadError().replace(QLatin1Char(' '), QLatin1Char('_'))));
    return 0;
}

QMap<QString, QString> figures(QByteArray const& line)
{
    QMap<QString, QString> map;
    for (QByteArray const& pair : line.trimmed().split(' ')) {
        qsizetype const eq = pair.indexOf('=');
        if (eq > 0)
            map.insert(QString::fromLatin1(pair.left(eq)), QString::fromLatin1(pair.mid(eq + 1)));
    }
    return map;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList const args = app.arguments();
    qsizetype const caseAt = args.indexOf(QStringLiteral("--case"));
    if (caseAt > 0 && caseAt + 3 < args.size())
        return runCase(args[caseAt + 1], args[caseAt + 2], args[caseAt + 3] == QLatin1String("read-only"));

    qsizetype const onlyAt = args.indexOf(QStringLiteral("--only"));
    QString const only = onlyAt > 0 && onlyAt + 1 < args.size() ? args[onlyAt + 1] : QString();
    QTemporaryDir dir(QStringLiteral("/tmp/gridlark-hostile-XXXXXX"));
    dir.setAutoRemove(!args.contains(QStringLiteral("--keep")));
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a folder under /tmp\n");
        return 1;
    }

    QStringList out;
    bool allWithin = true;
    bool allLoaded = true;
    for (Case const& c : cases()) {
        if (!only.isEmpty() && only != QLatin1String(c.name))
            continue;
        QString const source = dir.filePath(QLatin1String(c.name) + QStringLiteral(".csv"));
        {
            QFile file(source);
            if (!file.open(QIODevice::WriteOnly) || !c.write(file)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(source));
                return 1;
            }
        }
        for (char const* type : {"editable", "read-only"}) {
            // Every load gets the file as generated, also after a truncation.
            QString const path = dir.filePath(QStringLiteral("input.csv"));
            QFile::remove(path);
            if (!QFile::copy(source, path)) {
                std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
                return 1;
            }
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(app.applicationFilePath(),
                        {QStringLiteral("--case"), path, QLatin1String(c.name), QLatin1String(type)});
            bool const ended = child.waitForFinished(120000);
            if (!ended)
                child.kill();
            child.waitForFinished();
            QMap<QString, QString> const f = figures(child.readAllStandardOutput());
            QString const key = QLatin1String(c.name) + QLatin1Char('_')
                + (QLatin1String(type) == QLatin1String("editable") ? QStringLiteral("editable")
                                                                    : QStringLiteral("readonly"));
            bool const ok = ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
                && f.contains(QStringLiteral("peak_kib"));
            qint64 const size = f.value(QStringLiteral("size")).toLongLong();
            qint64 const peak = f.value(QStringLiteral("peak_kib")).toLongLong() * 1024;
            bool const within = ok && peak <= 3 * size + kFixedAllowance;
            bool const loaded = ok && f.value(QStringLiteral("failed")) == QLatin1String("0");
            allWithin = allWithin && within;
            allLoaded = allLoaded && (loaded || !f.value(QStringLiteral("reason")).isEmpty());
            qint64 const readPeak = f.value(QStringLiteral("read_peak_kib")).toLongLong() * 1024;
            out << QStringLiteral("%1_size_mb=%2 %1_load_s=%3 %1_peak_mb=%4 %1_within=%5 %1_rows=%6 %1_cols=%7 "
                                  "%1_read_s=%8 %1_read_peak_mb=%9")
                       .arg(key, QString::number(double(size) / kMiB, 'f', 1), f.value(QStringLiteral("seconds")),
                            QString::number(double(peak) / kMiB, 'f', 1), QString::number(int(within)),
                            f.value(QStringLiteral("rows")), f.value(QStringLiteral("cols")),
                            f.value(QStringLiteral("read_s")), QString::number(double(readPeak) / kMiB, 'f', 1));
            if (!ok)
                out << QStringLiteral("%1_%2=1").arg(key, ended ? QStringLiteral("crashed") : QStringLiteral("hung"));
            else if (!loaded)
                out << QStringLiteral("%1_failed=%2").arg(key, f.value(QStringLiteral("reason")));
        }
        QFile::remove(source);
    }
    out << QStringLiteral("all_within=%1 all_loaded=%2").arg(int(allWithin)).arg(int(allLoaded));
    std::printf("%s\n", qPrintable(out.join(QLatin1Char(' '))));
    return 0;
}
