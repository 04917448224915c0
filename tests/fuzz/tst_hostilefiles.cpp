#include <memory>
#include <vector>

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtCore5Compat/QTextCodec>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "editabledatacontainer.h"
#include "readonlydatacontainer.h"
#include "tabledata.h"

namespace {

using Bytes = std::vector<char>;
using Cells = std::vector<std::vector<Bytes>>;

using Type = TableData::DataContainerType;

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator rng(seed);
    rng.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// A real image file: compressed, full of NUL bytes, quotes and line ends in
// no particular order.
QByteArray pngImage()
{
    QImage image(96, 64, QImage::Format_ARGB32);
    QRandomGenerator rng(11);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, (x * 4 + y) % 7 == 0 ? rng.generate() : qRgba(x * 2, y * 3, 90, 255));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QByteArray utf16le(QString const& text)
{
    return QByteArray(reinterpret_cast<char const*>(text.utf16()), text.size() * 2);
}

bool writeFile(QString const& path, QByteArray const& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QString typeName(Type type)
{
    return type == Type::READ_ONLY ? QStringLiteral("read-only") : QStringLiteral("editable");
}

// Every stored cell of the table, as bytes.
// The cells as a save of the read-only table writes them: a line end follows
// every row there, so a cell that ends in part of a UTF-16 or UTF-32 code
// unit has that part written as the replacement character it shows as.
Cells asWritten(Cells cells, EncodingType encoding)
{
    std::size_t const width = std::size_t(Utilities::numBytesPerChar(encoding));
    QTextCodec* codec = QTextCodec::codecForName(Utilities::convertEncodingTypeToCodecName(encoding).toUtf8());
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QChar const replacement(QChar::ReplacementCharacter);
    QByteArray const unit = codec->fromUnicode(&replacement, 1, &state);
    for (auto& row : cells) {
        for (Bytes& cell : row) {
            if (cell.size() % width != 0) {
                cell.erase(cell.end() - std::ptrdiff_t(cell.size() % width), cell.end());
                cell.insert(cell.end(), unit.begin(), unit.end());
            }
        }
    }
    return cells;
}

Cells cellsOf(TableData const& table)
{
    Cells cells(std::size_t(table.numRawRows(false)));
    for (int r = 0; r < table.numRawRows(false); ++r) {
        for (int c = 0; c < table.numRawCols(false); ++c)
            cells[std::size_t(r)].push_back(table.getValueRawCharVec(r, c, false));
    }
    return cells;
}

struct Load {
    bool finished = false;
    bool failed = false;
};

Load load(TableData& table, QString const& path, Type type, QString const& delimiter, EncodingType encoding)
{
    QSignalSpy finished(&table, &TableData::loadFinishedSignal);
    QSignalSpy failed(&table, &TableData::loadFailedSignal);
    table.loadCSV(path, false, type, delimiter, delimiter, encoding, ParsingStandard::RFC_4180);
    return {finished.count() == 1, failed.count() == 1};
}

} // namespace

// Files that are not delimited text at all, or are broken text, load through
// TableData into either container without a crash or a hang, and give a table
// whose cells keep the file's bytes: read alike by both containers, decoded
// without harm, and written back unchanged where the format allows.
class TestHostileFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void loadsAsTable_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<int>("encoding");
        // -1: whatever the two containers agree on.
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<QByteArray>("lastCell");
        // The editable table saved unchanged writes the very same bytes.
        QTest::addColumn<bool>("savesSameBytes");

        int const utf8 = int(EncodingType::UTF_8);
        QTest::newRow("empty file") << QByteArray() << "," << utf8 << 0 << 0 << QByteArray() << true;
        QTest::newRow("NUL bytes only") << QByteArray(5000, '\0') << "," << utf8 << 1 << 1 << QByteArray(5000, '\0')
                                        << true;
        QTest::newRow("NUL bytes between delimiters")
            << QByteArray("\0,\0\0\n,\0\n", 8) << "," << utf8 << 2 << 2 << QByteArray(1, '\0') << true;
        QTest::newRow("invalid UTF-8") << QByteArray(
            "a,\xff\xfe,\xc3\n\xe2\x82,b\xc0\xaf,\xed\xa0\x80\n\xf4\x90\x80\x80,\"\xff\"\"\x80\",\xf8")
                                       << "," << utf8 << 3 << 3 << QByteArray("\xf8") << true;
        QTest::newRow("invalid UTF-8 cut inside a character at the end")
            << QByteArray("x,y\n\xe2\x82\xac,\xe2\x82") << "," << utf8 << 2 << 2 << QByteArray("\xe2\x82") << true;

        QByteArray const marked = QByteArray("\xff\xfe") + utf16le(QStringLiteral("a,b\r\nc,d"));
        // The bytes after the last whole code unit stay in the last cell.
        QTest::newRow("UTF-16LE with an odd byte count") << marked + 'x' << "," << int(EncodingType::UTF_16LE) << 2 << 2
                                                         << utf16le(QStringLiteral("d")) + 'x' << false;
        QTest::newRow("UTF-32LE three bytes short")
            << QByteArray("a\0\0\0,\0\0\0b\0\0\0\n\0\0", 15) << "," << int(EncodingType::UTF_32LE) << 1 << 2
            << QByteArray("b\0\0\0\n\0\0", 7) << false;

        // One row read in many blocks, whose bytes move each time the
        // loader's room for the row grows.
        QByteArray piece;
        for (int i = 0; piece.size() < 16 * 1024; ++i)
            piece += QByteArray::number(i * 7919) + (i % 3 ? " \"" : " ");
        QByteArray const line = piece.repeated(96);
        QTest::newRow("one long line") << line << "\t" << utf8 << 1 << 1 << line << false;

        QByteArray const noise = randomBytes(96 * 1024, 7);
        QTest::newRow("random bytes") << noise << "," << utf8 << -1 << -1 << QByteArray() << false;
        QTest::newRow("random bytes, two-byte delimiter")
            << noise << "\r;" << utf8 << -1 << -1 << QByteArray() << false;
        QTest::newRow("random bytes, no delimiter") << noise << "" << utf8 << -1 << -1 << QByteArray() << false;
        QTest::newRow("random bytes as UTF-16LE, odd count")
            << noise + 'x' << "," << int(EncodingType::UTF_16LE) << -1 << -1 << QByteArray() << false;
        QTest::newRow("random bytes as Shift-JIS")
            << noise << "," << int(EncodingType::SHIFT_JIS) << -1 << -1 << QByteArray() << false;
        QTest::newRow("random bytes as ISO 2022-JP")
            << noise << "\t" << int(EncodingType::ISO_2022_JP) << -1 << -1 << QByteArray() << false;
        QByteArray const png = pngImage();
        QTest::newRow("PNG image") << png << "," << utf8 << -1 << -1 << QByteArray() << false;
        QTest::newRow("PNG image, tab delimiter") << png << "\t" << utf8 << -1 << -1 << QByteArray() << false;
    }

    void loadsAsTable()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, delimiter);
        QFETCH(int, encoding);
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(QByteArray, lastCell);
        QFETCH(bool, savesSameBytes);
        auto const enc = EncodingType(encoding);
        QString const path = m_dir.filePath(QStringLiteral("hostile.csv"));
        QVERIFY(writeFile(path, content));

        Cells first;
        for (Type type : {Type::EDITABLE, Type::READ_ONLY}) {
            QString const where = typeName(type);
            TableData table;
            Load const result = load(table, path, type, delimiter, enc);
            QVERIFY2(result.finished && !result.failed, qPrintable(where));
            QVERIFY2(table.isLoadComplete(), qPrintable(where));
            QVERIFY2(table.getLastLoadError().isEmpty(), qPrintable(where));
            if (rows >= 0) {
                QVERIFY2(table.numRawRows(false) == rows, qPrintable(where));
                QVERIFY2(table.numRawCols(false) == cols, qPrintable(where));
                QVERIFY2(table.getValueRawCharVec(rows - 1, cols - 1, false) == Bytes(lastCell.begin(), lastCell.end()),
                         qPrintable(where));
            }
            Cells const cells = cellsOf(table);
            // Every cell decodes; a cell with bytes never turns into no text.
            for (int r = 0; r < table.numRawRows(false); ++r) {
                for (int c = 0; c < table.numRawCols(false); ++c) {
                    QString const text = table.getValueRaw(r, c).toString();
                    QVERIFY2(text.isEmpty() == cells[std::size_t(r)][std::size_t(c)].empty(),
                             qPrintable(QStringLiteral("%1: cell %2, %3").arg(where).arg(r).arg(c)));
                }
            }
            if (type == Type::EDITABLE)
                first = cells;
            else
                QVERIFY2(cells == first, "the read-only table differs from the editable one");

            // Saved and loaded again, the table has the same cells. A random
            // file may hold a record separator inside quotes, which a save
            // writes bare and which then ends a row.
            QString const saved = m_dir.filePath(QStringLiteral("saved-") + where + QStringLiteral(".csv"));
            QVERIFY2(table.saveCSV(saved, false, false),
                     qPrintable(where + QLatin1Char(' ') + table.getLastSaveError()));
            if (type == Type::EDITABLE && savesSameBytes) {
                QFile file(saved);
                QVERIFY(file.open(QIODevice::ReadOnly));
                QVERIFY2(file.readAll() == content, "the unchanged table was not written back byte for byte");
            }
            if (rows >= 0) {
                TableData again;
                QVERIFY(load(again, saved, type, delimiter, enc).finished);
                Cells const expected = type == Type::READ_ONLY ? asWritten(cells, enc) : cells;
                QVERIFY2(cellsOf(again) == expected, qPrintable(where + QStringLiteral(": the saved table differs")));
            }
        }
    }

    // The file shrinks while a loader reads it, through the progress report
    // a loader makes between rows. Reading ends where the file now ends: the
    // table is the one a file of the shortened length gives, never a crash
    // or a hang.
    void truncatedWhileRead_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("editable") << int(Type::EDITABLE);
        QTest::newRow("read-only") << int(Type::READ_ONLY);
    }

    void truncatedWhileRead()
    {
        QFETCH(int, type);
        // Large enough for progress reports (24 MiB), which are the hook.
        QByteArray rows;
        for (int row = 0; rows.size() < 64 * 1024; ++row)
            rows += QByteArray::number(row) + ",\"quoted, " + QByteArray::number(row * 7) + "\",tail\n";
        QByteArray const content = rows.repeated(25 * 1024 * 1024 / rows.size() + 1);
        qsizetype const cut = 12 * 1024 * 1024 + 17; // inside a row
        QString const path = m_dir.filePath(QStringLiteral("shrinking.csv"));
        QString const shortPath = m_dir.filePath(QStringLiteral("short.csv"));
        QVERIFY(writeFile(path, content));
        QVERIFY(writeFile(shortPath, content.left(cut)));

        auto truncateOnce = [&path, cut, done = false]() mutable {
            if (!done)
                QVERIFY(QFile::resize(path, cut));
            done = true;
        };

        if (Type(type) == Type::EDITABLE) {
            auto c = std::make_unique<EditableDataContainer>();
            c->setFilepath(path);
            QSignalSpy finished(c.get(), &AbstractDataContainer::loadFinishedSignal);
            // The first report past 8 MiB: the loader has read 1 MiB blocks
            // up to 9 MiB at most, short of the cut.
            connect(
                c.get(), &AbstractDataContainer::loadProgressUpdateSignal, this,
                [&](int done, int, int) {
                    if (done >= 1)
                        truncateOnce();
                },
                Qt::DirectConnection);
            QVERIFY(c->loadCSV());
            QCOMPARE(finished.count(), 1);
            auto reference = std::make_unique<EditableDataContainer>();
            reference->setFilepath(shortPath);
            QVERIFY(reference->loadCSV());
            QCOMPARE(c->numRows(), reference->numRows());
            QCOMPARE(c->numCols(), reference->numCols());
            // Every row near the cut, a sample of the rows before it.
            for (int r = 0; r < c->numRows(); r += r < c->numRows() - 1000 ? 37 : 1) {
                for (int col = 0; col < c->numCols(); ++col)
                    QVERIFY(c->getValue(r, col) == reference->getValue(r, col));
            }
            return;
        }

        auto c = std::make_unique<ReadOnlyDataContainer>();
        c->setFilepath(path);
        // Blocks smaller than the cut, so that the index reads the shortened
        // file after its first report.
        c->setReadChunkSize(1024 * 1024);
        QSignalSpy finished(c.get(), &AbstractDataContainer::loadFinishedSignal);
        connect(
            c.get(), &AbstractDataContainer::loadProgressUpdateSignal, this, [&](int, int, int) { truncateOnce(); },
            Qt::DirectConnection);
        QVERIFY(c->loadCSV());
        QCOMPARE(finished.count(), 1);
        auto reference = std::make_unique<ReadOnlyDataContainer>();
        reference->setFilepath(shortPath);
        reference->loadCSV();
        QCOMPARE(c->numCols(), reference->numCols());
        QCOMPARE(c->numRows(), reference->numRows());
        // Rows of the shortened file read as in a file that short; the last
        // one, cut in two, may read as cut or as empty; later rows are empty.
        int const whole = reference->numRows() - 1;
        std::vector<int> const probes {0, 1, whole / 2, whole - 1, whole, whole + 1, c->numRows() - 1};
        for (int r : probes) {
            for (int col = 0; col < c->numCols(); ++col) {
                std::vector<char> const value = c->getValue(r, col);
                if (r < whole)
                    QVERIFY(value == reference->getValue(r, col));
                else if (r > whole)
                    QVERIFY2(value.empty(), qPrintable(QString::number(r)));
            }
        }
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
