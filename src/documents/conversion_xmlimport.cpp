// The XML import: a document becomes a table of one row per record. The
// stream reader reads the document once, into a compact list of the tokens
// the import uses; two passes over that list find the columns and fill them.

#include <cstring>
#include <unordered_map>
#include <vector>

#include <QtCore/QIODevice>
#include <QtCore/QXmlStreamReader>

#include "conversion.h"
#include "conversion_p.h"
#include "tablemodel.h"

using namespace ConversionDetail;

namespace {

// The columns of an XML import: registered in the discovery pass, looked up
// in the fill pass.
struct XmlColumns {
    std::unordered_map<QString, int, QStringHasher> map;
    std::vector<QString> names;

    void add(QString const& name)
    {
        if (name.isEmpty())
            return;
        if (map.try_emplace(name, int(names.size())).second)
            names.push_back(name);
    }
    int find(QString const& name) const
    {
        auto const found = map.find(name);
        return found == map.end() ? -1 : found->second;
    }
};

// The document text as UTF-8 bytes, made a block at a time as the stream
// reader asks for them. A reader given the whole text converts all of it to
// UTF-8 and then decodes all of that again, two more copies of the document;
// this one holds a block. The bytes are those of QString::toUtf8() on the
// whole text: a block never ends between the halves of a surrogate pair.
class Utf8TextDevice : public QIODevice {
public:
    explicit Utf8TextDevice(QStringView text)
        : m_text(text)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 max_size) override
    {
        qint64 done = 0;
        while (done < max_size) {
            if (m_pendingAt >= m_pending.size()) {
                if (m_at >= m_text.size())
                    break;
                qsizetype n = qMin<qsizetype>(kBlock, m_text.size() - m_at);
                if (m_at + n < m_text.size() && n > 1 && m_text[m_at + n - 1].isHighSurrogate())
                    --n;
                m_pending = m_text.mid(m_at, n).toUtf8();
                m_pendingAt = 0;
                m_at += n;
            }
            qint64 const k = qMin<qint64>(max_size - done, m_pending.size() - m_pendingAt);
            std::memcpy(data + done, m_pending.constData() + m_pendingAt, std::size_t(k));
            done += k;
            m_pendingAt += k;
        }
        return done;
    }
    qint64 writeData(char const*, qint64) override { return -1; }

private:
    static constexpr qsizetype kBlock = 65536;
    QStringView m_text;
    qsizetype m_at = 0;
    QByteArray m_pending;
    qsizetype m_pendingAt = 0;
};

// The paths of the open elements at each level as one text and the end of
// each level's path in it: entering a level replaces what lay below it, so
// a deep document costs no copy of every ancestor's path per element.
class PathBuffer {
public:
    void enter(std::size_t level, QString const& segment)
    {
        if (m_ends.size() < level + 1)
            m_ends.resize(level + 1);
        m_text.truncate(level == 0 ? 0 : m_ends[level - 1]);
        if (level > 0)
            m_text += u'/';
        m_text += segment;
        m_ends[level] = m_text.size();
    }
    QString path(std::size_t level) const { return m_text.left(m_ends[level]); }

private:
    QString m_text;
    std::vector<qsizetype> m_ends;
};

// The element starts, texts and element ends of a document, as read once by
// the stream reader: the import walks them twice, and the reader is by far
// the slowest part of a walk. Names are stored once each; texts lie back to
// back in one buffer. Each token is a run of 32-bit words:
//   start  (name << 2 | START), attribute count, then per attribute its
//          name, its value's start (two words) and length
//   text   TEXT, start (two words), length: a text that is not white space
//   end    END
class XmlTokens {
public:
    enum Kind : quint32 { START = 0, TEXT = 1, END = 2 };

    // Reads the document, counting elements per depth in histogram; stops
    // at the first error and leaves it in the returned reader state. False
    // when the ticker asked to stop.
    //
    // The text is handed to the reader a block at a time (Utf8TextDevice).
    // Read that way the reader takes the encoding from the document, where
    // read from a text it keeps UTF-8, and its first look at the bytes needs
    // four of them: a text that begins with a NUL character or is shorter,
    // a declaration of another encoding, and any error (for the message as
    // the whole text gives it) are read again from the whole text.
    bool read(QString const& text, ProgressTicker& ticker, std::vector<qint64>& histogram, bool& failed,
              QString& error)
    {
        bool const blockwise = text.size() >= 4 && !QStringView(text).first(4).contains(QChar(0));
        if (blockwise) {
            Utf8TextDevice device(text);
            QXmlStreamReader reader(&device);
            ReadEnd const end = readFrom(reader, ticker, histogram, failed, error, true);
            if (end != ReadEnd::Again)
                return end == ReadEnd::Done;
            clear();
            histogram.clear();
        }
        QXmlStreamReader reader(text);
        return readFrom(reader, ticker, histogram, failed, error, false) == ReadEnd::Done;
    }

    std::size_t size() const { return m_words.size(); }

private:
    enum class ReadEnd { Done, Canceled, Again };

    void clear()
    {
        m_words = {};
        m_text = {};
        m_names = {};
        m_nameIds = {};
    }

    // Whether an encoding name names UTF-8, as the reader's decoder takes
    // names: case and "-" or "_" do not matter.
    static bool namesUtf8(QStringView name)
    {
        QString normal = name.toString().toLower();
        normal.remove(u'-');
        normal.remove(u'_');
        return normal == u"utf8";
    }

    ReadEnd readFrom(QXmlStreamReader& reader, ProgressTicker& ticker, std::vector<qint64>& histogram, bool& failed,
                     QString& error, bool blockwise)
    {
        std::size_t depth = 0;
        while (!reader.atEnd()) {
            QXmlStreamReader::TokenType const token = reader.readNext();
            if (token == QXmlStreamReader::Invalid) {
                if (blockwise)
                    return ReadEnd::Again;
                break;
            }
            if (blockwise && token == QXmlStreamReader::StartDocument && !reader.documentEncoding().isEmpty()
                && !namesUtf8(reader.documentEncoding()))
                return ReadEnd::Again;
            if (token == QXmlStreamReader::StartElement) {
                if (depth >= histogram.size())
                    histogram.resize(depth + 1, 0);
                ++histogram[depth];
                ++depth;
                addStart(reader);
            } else if (token == QXmlStreamReader::EndElement) {
                if (depth > 0)
                    --depth;
                m_words.push_back(END);
            } else if (token == QXmlStreamReader::Characters && !reader.isWhitespace()) {
                m_words.push_back(TEXT);
                addSpan(reader.text());
            }
            if (!ticker.step(double(reader.characterOffset())))
                return ReadEnd::Canceled;
        }
        if (blockwise && reader.hasError())
            return ReadEnd::Again;
        // A text without any element (empty, blanks or comments only) is an
        // empty document, not a broken one.
        bool const empty = histogram.empty() && reader.error() == QXmlStreamReader::PrematureEndOfDocumentError;
        failed = reader.hasError() && !empty;
        if (failed) {
            error = Conversion::tr("The XML document has an error at line %1, column %2: %3")
                        .arg(reader.lineNumber())
                        .arg(reader.columnNumber())
                        .arg(reader.errorString());
        }
        return ReadEnd::Done;
    }

public:

    // Walks the tokens in document order.
    class Cursor {
    public:
        explicit Cursor(XmlTokens const& tokens)
            : m_tokens(tokens)
        {
        }
        // Moves to the next token; false at the end.
        bool next()
        {
            m_at = m_next;
            if (m_at >= m_tokens.m_words.size())
                return false;
            switch (kind()) {
            case START:
                m_next = m_at + 2 + 4 * std::size_t(m_tokens.m_words[m_at + 1]);
                break;
            case TEXT:
                m_next = m_at + 4;
                break;
            default:
                m_next = m_at + 1;
                break;
            }
            return true;
        }
        // The position of the token in the list, for progress.
        std::size_t position() const { return m_at; }
        Kind kind() const { return Kind(m_tokens.m_words[m_at] & 3u); }
        // Of a start.
        QString const& name() const { return m_tokens.m_names[m_tokens.m_words[m_at] >> 2]; }
        int attributeCount() const { return int(m_tokens.m_words[m_at + 1]); }
        QString const& attributeName(int i) const { return m_tokens.m_names[m_tokens.m_words[attribute(i)]]; }
        QStringView attributeValue(int i) const { return m_tokens.span(attribute(i) + 1); }
        // Of a text.
        QStringView text() const { return m_tokens.span(m_at + 1); }

    private:
        std::size_t attribute(int i) const { return m_at + 2 + 4 * std::size_t(i); }

        XmlTokens const& m_tokens;
        std::size_t m_at = 0;
        std::size_t m_next = 0;
    };

private:
    void addStart(QXmlStreamReader const& reader)
    {
        QXmlStreamAttributes const attributes = reader.attributes();
        m_words.push_back(nameId(reader.name()) << 2 | START);
        m_words.push_back(quint32(attributes.size()));
        for (QXmlStreamAttribute const& attribute : attributes) {
            m_words.push_back(nameId(attribute.name()));
            addSpan(attribute.value());
        }
    }
    // The number of a name, stored at its first use.
    quint32 nameId(QStringView name)
    {
        // A lookup key over the reader's own characters: no copy unless new.
        QString const key = QString::fromRawData(name.data(), name.size());
        auto const found = m_nameIds.constFind(key);
        if (found != m_nameIds.constEnd())
            return *found;
        quint32 const id = quint32(m_names.size());
        m_names.push_back(name.toString());
        m_nameIds.insert(m_names.back(), id);
        return id;
    }
    void addSpan(QStringView text)
    {
        qint64 const start = m_text.size();
        m_text.append(text);
        m_words.push_back(quint32(quint64(start) & 0xFFFFFFFFu));
        m_words.push_back(quint32(quint64(start) >> 32));
        m_words.push_back(quint32(text.size()));
    }
    QStringView span(std::size_t at) const
    {
        qint64 const start = qint64(quint64(m_words[at]) | quint64(m_words[at + 1]) << 32);
        return QStringView(m_text).mid(start, qsizetype(m_words[at + 2]));
    }

    std::vector<quint32> m_words;
    QString m_text;
    std::vector<QString> m_names;
    QHash<QString, quint32> m_nameIds;
};

// One pass over the document's tokens. The discovery pass registers column
// names, the fill pass writes cells; both build the same names in the same
// order.
class XmlPass {
public:
    XmlPass(XmlTokens const& tokens, int record_depth, bool preserve_structure, XmlColumns& columns,
            TableModel* fill_model, bool ancestor_row)
        : m_tokens(tokens)
        , m_recordDepth(record_depth)
        , m_preserve(preserve_structure)
        , m_columns(columns)
        , m_model(fill_model)
        , m_ancestorRow(ancestor_row)
    {
    }

    // False when the callback asked to stop. The pass's share of the
    // progress is progress_span, from progress_base on.
    bool run(ProgressTicker& ticker, double progress_base, double progress_span)
    {
        double const scale = progress_span / double(qMax<std::size_t>(m_tokens.size(), 1));
        XmlTokens::Cursor token(m_tokens);
        while (token.next()) {
            switch (token.kind()) {
            case XmlTokens::START:
                startElement(token);
                break;
            case XmlTokens::TEXT:
                if (!m_texts.empty())
                    m_texts.back() += token.text();
                break;
            case XmlTokens::END:
                endElement();
                break;
            }
            if (!ticker.step(progress_base + scale * double(token.position())))
                return false;
        }
        return true;
    }

    qint64 records() const { return m_records; }
    bool ancestorRowFound() const { return m_ancestorRow; }

private:
    // Registers the name, or writes the value at the row.
    void field(QString const& name, QString const& value, int row)
    {
        if (!m_model) {
            m_columns.add(name);
            return;
        }
        int const column = m_columns.find(name);
        if (column >= 0 && row >= 0)
            m_model->setDataDirectly(m_model->index(row, column), value);
    }
    int recordRow() const { return (m_ancestorRow ? 2 : 1) + int(m_records) - 1; }
    int ancestorRowIndex() const { return m_ancestorRow ? 1 : -1; }

    void startElement(XmlTokens::Cursor const& token)
    {
        auto const depth = m_names.size();
        QString const& name = token.name();
        int occurrence = 0;
        if (!m_childCounts.empty())
            occurrence = m_childCounts.back()[name]++;
        m_names.push_back(name);
        m_texts.emplace_back();
        m_childCounts.emplace_back();
        int const d = int(depth);
        if (d < m_recordDepth) {
            m_plain.enter(depth, name);
            if (d == m_recordDepth - 1 && !m_parentSet) {
                m_parentPath = m_plain.path(depth);
                m_parentSet = true;
            }
        } else if (d == m_recordDepth) {
            ++m_records;
            m_recordName = name;
            if (m_preserve && m_records == 1 && !m_model)
                m_columns.add(m_parentPath + u'/');
            m_inRecord = true;
        } else if (m_inRecord) {
            m_indexed.enter(depth - std::size_t(m_recordDepth) - 1, name + u'/' + QString::number(occurrence));
        }

        for (int i = 0; i < token.attributeCount(); ++i) {
            QString const& attributeName = token.attributeName(i);
            QStringView const value = token.attributeValue(i);
            if (attributeName.isEmpty() || value.isEmpty())
                continue;
            if (d < m_recordDepth) {
                if (!m_preserve)
                    continue;
                if (!m_model)
                    m_ancestorRow = true;
                field(m_plain.path(depth) + u'/' + attributeName + u'_', value.toString(), ancestorRowIndex());
            } else if (d == m_recordDepth) {
                field(m_recordName + u'/' + attributeName + u'_', value.toString(), recordRow());
            } else if (m_inRecord) {
                field(m_recordName + u'/' + indexedPath(depth) + u'/' + attributeName + u'_', value.toString(),
                      recordRow());
            }
        }
    }

    void endElement()
    {
        if (m_names.empty())
            return;
        std::size_t const depth = m_names.size() - 1;
        int const d = int(depth);
        QString const& text = m_texts.back();
        if (d < m_recordDepth) {
            if (m_preserve && !text.isEmpty()) {
                if (!m_model)
                    m_ancestorRow = true;
                field(m_plain.path(depth), text, ancestorRowIndex());
            }
        } else if (d == m_recordDepth) {
            if (!text.isEmpty())
                field(m_recordName, text, recordRow());
            m_inRecord = false;
            m_recordName.clear();
        } else if (m_inRecord && !text.isEmpty()) {
            field(m_recordName + u'/' + indexedPath(depth), text, recordRow());
        }
        m_names.pop_back();
        m_texts.pop_back();
        m_childCounts.pop_back();
    }

    XmlTokens const& m_tokens;
    int m_recordDepth;
    bool m_preserve;
    XmlColumns& m_columns;
    TableModel* m_model;
    bool m_ancestorRow;

    std::vector<QString> m_names;
    std::vector<QString> m_texts;
    std::vector<std::unordered_map<QString, int, QStringHasher>> m_childCounts;
    QString indexedPath(std::size_t depth) const { return m_indexed.path(depth - std::size_t(m_recordDepth) - 1); }

    // The plain paths of the open elements above the records, and the
    // indexed paths below the record relative to it.
    PathBuffer m_plain;
    PathBuffer m_indexed;
    QString m_parentPath;
    bool m_parentSet = false;
    QString m_recordName;
    bool m_inRecord = false;
    qint64 m_records = 0;
};

} // namespace

ConversionResult Conversion::convertXmlToTable(NonTableFile const& source, QString const& path,
                                               ExtensionData const& params, bool preserve_structure,
                                               ConversionProgress const& progress) const
{
    QString const& text = source.contents;
    double const length = double(qMax<qsizetype>(text.size(), 1));
    ProgressTicker ticker(progress, 3 * length, 16384);
    if (!ticker.report(0))
        return ConversionResult::cancel();

    // One read: the tokens, and the histogram of element depths.
    std::vector<qint64> histogram;
    XmlTokens tokens;
    bool failed = false;
    QString error;
    if (!tokens.read(text, ticker, histogram, failed, error))
        return ConversionResult::cancel();
    if (failed)
        return ConversionResult::failure(error);

    TableModel model(false);
    setUpImportModel(model, params);
    if (histogram.empty())
        return saveImportModel(model, params, path);
    int recordDepth = int(histogram.size()) - 1;
    for (std::size_t depth = 0; depth < histogram.size(); ++depth) {
        if (histogram[depth] > 1) {
            recordDepth = int(depth);
            break;
        }
    }

    XmlColumns columns;
    XmlPass discovery(tokens, recordDepth, preserve_structure, columns, nullptr, false);
    if (!discovery.run(ticker, length, length))
        return ConversionResult::cancel();
    if (columns.names.empty())
        return saveImportModel(model, params, path);

    bool const ancestorRow = discovery.ancestorRowFound();
    model.suppressLayoutSignals = true;
    int const rows = 1 + (ancestorRow ? 1 : 0) + int(discovery.records());
    bool const sized = model.insertRows(0, rows) && model.insertColumns(0, int(columns.names.size()));
    if (sized) {
        for (std::size_t c = 0; c < columns.names.size(); ++c)
            model.setDataDirectly(model.index(0, int(c)), columns.names[c]);
        XmlPass fill(tokens, recordDepth, preserve_structure, columns, &model, ancestorRow);
        if (!fill.run(ticker, 2 * length, length)) {
            model.suppressLayoutSignals = false;
            return ConversionResult::cancel();
        }
    }
    model.suppressLayoutSignals = false;
    emit model.layoutChanged();
    if (!sized)
        return ConversionResult::failure(tr("The table could not hold the document."));
    return saveImportModel(model, params, path);
}
