#pragma once

#include <future>
#include <memory>
#include <utility>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore5Compat/QTextCodec>

#include "backgrounddisposal.h"
#include "editabledatacontainer.h"
#include "encodings.h"
#include "fileformats.h"
#include "findreplacequery.h"

// Helpers shared by the storage test programs.
namespace StorageTest {

inline std::vector<char> bytes(QByteArray const& b)
{
    return std::vector<char>(b.begin(), b.end());
}

inline QByteArray toBytes(std::vector<char> const& v)
{
    return QByteArray(v.data(), qsizetype(v.size()));
}

inline QTextCodec* codecFor(EncodingType encoding)
{
    return QTextCodec::codecForName(Utilities::convertEncodingTypeToCodecName(encoding).toUtf8());
}

// Text in the given encoding, without a byte-order mark.
inline QByteArray encode(QString const& text, EncodingType encoding)
{
    QTextCodec* codec = codecFor(encoding);
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return codec->fromUnicode(text.constData(), int(text.size()), &state);
}

inline QString decode(std::vector<char> const& cell, EncodingType encoding)
{
    QTextCodec* codec = codecFor(encoding);
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return codec->toUnicode(cell.data(), int(cell.size()), &state);
}

inline bool writeFile(QString const& path, QByteArray const& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

inline QByteArray readFile(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A container set up the way its owner sets one up, in the owner's order.
inline std::unique_ptr<EditableDataContainer> makeContainer(QString const& path, QString const& delimiter = ",",
                                                            EncodingType encoding = EncodingType::UTF_8,
                                                            ParsingStandard standard = ParsingStandard::RFC_4180,
                                                            LineEndingType lineEnding = LineEndingType::UNIX,
                                                            bool trailing = true)
{
    auto c = std::make_unique<EditableDataContainer>();
    c->setFilepath(path);
    c->setDelimiter(delimiter, delimiter);
    c->setLineEnding(lineEnding);
    c->setEncoding(encoding);
    c->setParsingStandard(standard);
    c->setSaveWithTrailingDelimiters(trailing);
    return c;
}

// The stored cells, row by row: each cell in brackets, rows joined by "|".
// Unstored cells and rows show as nothing.
inline QString dump(EditableDataContainer const& c, EncodingType encoding = EncodingType::UTF_8)
{
    QStringList rows;
    for (int r = 0; r < c.numRows(); ++r) {
        QString line;
        if (r < c.numStoredRows()) {
            CellRow const& row = c.storedRow(r);
            for (int i = 0; i < row.size(); ++i)
                line += QLatin1Char('[') + decode(row.cellVector(i), encoding) + QLatin1Char(']');
        }
        rows << line;
    }
    return rows.join(QLatin1Char('|'));
}

// Every cell of the table as text, padded to the column count.
inline QList<QStringList> cells(EditableDataContainer const& c, EncodingType encoding)
{
    QList<QStringList> table;
    for (int r = 0; r < c.numRows(); ++r) {
        QStringList row;
        for (int col = 0; col < c.numCols(); ++col)
            row << decode(c.getValue(r, col, false), encoding);
        table << row;
    }
    return table;
}

// A find query; options as letters: c case sensitive, w whole word, e whole
// cell, r regular expression.
inline FindReplaceQuery findQuery(QString const& find, QString const& options, QString const& replace = QString())
{
    FindReplaceQuery q;
    q.mode = FindReplaceQuery::FIND_QUERY;
    q.find_text = find;
    q.replace_text = replace;
    q.case_sensitive = options.contains(QLatin1Char('c'));
    q.whole_word = options.contains(QLatin1Char('w'));
    q.whole_cell = options.contains(QLatin1Char('e'));
    q.regex = options.contains(QLatin1Char('r'));
    return q;
}

// Holds the disposal thread, from the values handed over before it on, until
// opened: what a thread that lets a value go leaves of it can be seen before
// the disposal thread touches it. Opened at the latest when it goes, so that
// a failed check never leaves the thread waiting.
class DisposalHold {
public:
    DisposalHold() { BackgroundDisposal::dispose(Waiter(m_open.get_future().share())); }
    DisposalHold(DisposalHold const&) = delete;
    DisposalHold& operator=(DisposalHold const&) = delete;
    ~DisposalHold() { open(); }

    void open()
    {
        if (!m_opened) {
            m_opened = true;
            m_open.set_value();
        }
    }

private:
    // Waits in its destructor, on the disposal thread; a moved-from one has
    // nothing to wait for.
    struct Waiter {
        explicit Waiter(std::shared_future<void> opened)
            : open(std::move(opened))
        {
        }
        Waiter(Waiter&& other) noexcept = default;
        Waiter(Waiter const&) = delete;
        Waiter& operator=(Waiter const&) = delete;
        Waiter& operator=(Waiter&&) = delete;
        ~Waiter()
        {
            if (open.valid())
                open.wait();
        }
        std::shared_future<void> open;
    };

    std::promise<void> m_open;
    bool m_opened = false;
};

} // namespace StorageTest
