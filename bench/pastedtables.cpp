// Parses a large pasted text as delimited, Markdown and HTML tables.
// usage: bench_pastedtables [ROWS | FILE]   (default 100000 generated rows)
// Prints: rows, input sizes and the time of each parser, into cell ranges
// and into the compact cells that a paste reads.

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>

#include <cstdio>

#include "pastedcells.h"
#include "pastedtables.h"
#include "rangevector.h"

namespace {

// Ten columns like a typical export; one row in twenty has a quoted note with
// a delimiter, a doubled quote or a line break.
QByteArray makeCsv(int rows)
{
    static char const* const names[] = {"Ada", "Bruno", "Chloe", "Dmitri", "Farah", "Gustav", "Hana", "Jun"};
    static char const* const cities[] = {"Lisbon", "Osaka", "Nairobi", "Lima", "Oslo", "Pune", "Austin"};
    // The fixed seed gives the same text for the same row count, so runs can be compared.
    QRandomGenerator random(20261213);
    QByteArray text("id,uuid,name,email,date,amount,quantity,city,notes,status\n");
    // An estimate per row that saves regrowing the buffer. Widening rows first keeps the product
    // from overflowing an int, as 20,000,000 * 140 would.
    text.reserve(qsizetype(rows) * 140);
    for (int i = 1; i <= rows; ++i) {
        char const* name = names[random.bounded(8)];
        text += QByteArray::number(i) + ',';
        // The first part is padded with zeros to 16 hex digits, but the last is not, so the length
        // of this field varies a little.
        text += QByteArray::number(random.generate64(), 16).rightJustified(16, '0') + "-4a1b-9c2d-"
            + QByteArray::number(random.generate(), 16) + ',';
        text += QByteArray(name) + ' ' + QByteArray(names[random.bounded(8)]) + ',';
        text += QByteArray(name).toLower() + QByteArray::number(i) + "@example.org,";
        text += "2024-" + QByteArray::number(1 + random.bounded(12)) + '-' + QByteArray::number(1 + random.bounded(28))
            + ',';
        text += QByteArray::number(random.bounded(100000) / 100.0, 'f', 2) + ',';
        text += QByteArray::number(random.bounded(500)) + ',';
        text += QByteArray(cities[random.bounded(7)]) + ',';
        // Each quoted form comes up once in twenty draws, so together they reach about one row in
        // ten.
        switch (random.bounded(20)) {
        case 0:
            // Reads back as one field, alpha, beta "gamma" delta: the comma belongs to the text
            // and each doubled quote stands for one.
            text += "\"alpha, beta \"\"gamma\"\" delta\",";
            break;
        case 1:
            // This record spans two lines, so the text can have more line breaks than records.
            text += "\"first line\nsecond line\",";
            break;
        default:
            text += "lambda mu epsilon,";
        }
        text += "open\n";
    }
    return text;
}

// Writes four fixed columns for each row. Of csv only the size is used, to estimate the buffer;
// its cells do not appear in the table.
QByteArray csvToMarkdown(QByteArray const& csv, int rows)
{
    QByteArray text;
    text.reserve(csv.size() * 5 / 4);
    text += "| id | name | city | status |\n|---|---|---|---|\n";
    for (int i = 0; i < rows; ++i)
        text += "| " + QByteArray::number(i) + " | Ada Okafor | Lisbon | open |\n";
    return text;
}

QByteArray csvToHtml(int rows)
{
    // The entity and the nested bold tag in each row give the parser more to handle than plain
    // cell text.
    QByteArray text("<html><body><table>\n<tr><th>id</th><th>name</th><th>city</th><th>status</th></tr>\n");
    // A row with a five-digit id takes 83 bytes, so the reserve covers the default row count
    // without regrowing.
    text.reserve(qsizetype(rows) * 90);
    for (int i = 0; i < rows; ++i)
        text += "<tr><td>" + QByteArray::number(i)
            + "</td><td>Ada &amp; Bruno</td><td><b>Lisbon</b></td><td>open</td></tr>\n";
    text += "</table></body></html>";
    return text;
}

// Keeps the shortest run, the one least disturbed by other work on the machine. The callable is
// repeated, so it must leave its variables fit for another run, and any cleanup in it counts
// towards the time.
template <typename F> double bestMs(int runs, F f)
{
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        f();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int rows = 100000;
    QByteArray csv;
    if (argc > 1) {
        bool ok = false;
        // An argument that reads as an integer is a row count, even if a file has that name;
        // anything else is opened as a file.
        rows = QByteArray(argv[1]).toInt(&ok);
        if (!ok) {
            QFile file(QString::fromLocal8Bit(argv[1]));
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", argv[1]);
                return 1;
            }
            csv = file.readAll();
            // Counts line breaks, including a header line and breaks inside quotes, so for a file
            // this is a size for the other two tables rather than an exact record count.
            rows = int(csv.count('\n'));
        }
    }
    // An empty file ends up here too, with rows at 0, and the generated text is then the header
    // line alone.
    if (csv.isEmpty())
        csv = makeCsv(rows);
    const QByteArray markdown = csvToMarkdown(csv, rows);
    const QByteArray html = csvToHtml(rows);

    RangeVector out;
    std::size_t csv_cells = 0;
    // The cell count is read before the vector is replaced. Replacing it inside the callable lets
    // each run start from an empty vector and puts the release of the cells into the figure.
    double const csv_ms = bestMs(3, [&] {
        Utilities::parseCsvByteArray(csv, out, ',', true);
        csv_cells = out.size();
        out = RangeVector();
    });
    char delimiter = 0;
    // Only reported at the end: the CSV passes are given a comma whatever is detected here.
    double const sniff_ms = bestMs(3, [&] { delimiter = Utilities::detectDelimiterInByteArray(csv); });
    double const markdown_ms = bestMs(3, [&] {
        Utilities::parseMarkdownTableByteArray(markdown, out);
        out = RangeVector();
    });
    double const html_ms = bestMs(3, [&] {
        Utilities::parseHtmlTableByteArray(html, out);
        out = RangeVector();
    });

    // The compact cells that a paste reads (its lists counted, weighed and
    // sized first).
    PastedCells compact;
    // The view refers to the bytes of csv without copying them, so csv has to stay alive and
    // unchanged meanwhile.
    double const csv_compact_ms = bestMs(3, [&] {
        Utilities::parseCsvByteArray(QByteArrayView(csv), compact, ',', true);
        compact = PastedCells();
    });
    double const markdown_compact_ms = bestMs(3, [&] {
        Utilities::parseMarkdownTableByteArray(QByteArrayView(markdown), compact);
        compact = PastedCells();
    });
    double const html_compact_ms = bestMs(3, [&] {
        Utilities::parseHtmlTableByteArray(QByteArrayView(html), compact);
        compact = PastedCells();
    });

    // What building that many cell ranges costs by itself, without parsing.
    double const build_ms = bestMs(3, [&] {
        // Needs csv_cells from the CSV pass, so it has to run after it. Cells are laid out ten to
        // a row: index 37 becomes row 3, column 7.
        out.reserve(csv_cells);
        for (std::size_t i = 0; i < csv_cells; ++i) {
            Range cell(int(i / 10), int(i % 10), RangeIndexType::RAW);
            cell.value = QVariant(QByteArray("abcdefgh"));
            out.push_back(std::move(cell));
        }
        out = RangeVector();
    });

    // Bytes / 1e3 / ms equals megabytes per second: 14,000,000 bytes in 50 ms give 280.
    std::printf(
        "rows=%d csv_mb=%.1f csv_cells=%zu cell_build_ms=%.1f csv_ms=%.1f csv_mb_per_s=%.0f sniff_ms=%.1f sniffed=%s "
        "markdown_mb=%.1f markdown_ms=%.1f html_mb=%.1f html_ms=%.1f csv_compact_ms=%.1f markdown_compact_ms=%.1f "
        "html_compact_ms=%.1f\n",
        rows, csv.size() / 1e6, csv_cells, build_ms, csv_ms, csv.size() / 1e3 / csv_ms, sniff_ms,
        delimiter == ',' ? "comma" : "other", markdown.size() / 1e6, markdown_ms, html.size() / 1e6, html_ms,
        csv_compact_ms, markdown_compact_ms, html_compact_ms);
    return 0;
}
