// The XML import: a document becomes a table of one row per record. The
// stream reader reads the document once, into a compact list of the tokens
// the import uses; two passes over that list find the columns and fill them.

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QtCore/QIODevice>
#include <QtCore/QXmlStreamReader>

#include "conversion.h"
#include "conversion_p.h"
#include "memoryguard.h"
#include "tabledata.h"
#include "tablemodel.h"
#include "xmlcontainer.h"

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
    //
    // The tokens are weighed as they come against `available` (as
    // MemoryGuard::availableBytes answered), projected over the rest of the
    // text: a read that would not fit stops, false, with tooLarge() set.
    bool read(QString const& text, ProgressTicker& ticker, std::vector<qint64>& histogram, bool& failed, QString& error,
              std::int64_t available)
    {
        m_available = available;
        m_textSize = text.size();
        m_tooLarge = false;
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
    bool tooLarge() const { return m_tooLarge; }
    // About the bytes the tokens hold, with the room their lists keep.
    std::int64_t heldBytes() const
    {
        constexpr std::int64_t name_bytes = 64;
        return std::int64_t(m_words.capacity()) * std::int64_t(sizeof(quint32)) + std::int64_t(m_text.capacity()) * 2
            + std::int64_t(m_names.size()) * name_bytes;
    }
    // The characters of the texts and attribute values read.
    qint64 textChars() const { return m_text.size(); }

    std::size_t size() const { return m_words.size(); }
    QString const& nameOf(quint32 id) const { return m_names[id]; }

private:
    enum class ReadEnd { Done, Canceled, Again, TooLarge };
    // Tokens read between two weighings.
    static constexpr int kTokensBetweenWeighings = 4096;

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
        int untilWeighing = kTokensBetweenWeighings;
        while (!reader.atEnd()) {
            if (--untilWeighing == 0) {
                untilWeighing = kTokensBetweenWeighings;
                if (!MemoryGuard::fits(projectedBytes(heldBytes(), reader.characterOffset(), m_textSize),
                                       m_available)) {
                    m_tooLarge = true;
                    return ReadEnd::TooLarge;
                }
            }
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
                // The same bound as the document tree's: deeper documents
                // are refused, not turned into a table of whatever was read.
                if (depth >= std::size_t(XmlContainer::kMaxDepth)) {
                    failed = true;
                    error = Conversion::tr("The XML document is nested too deeply at line %1, column %2: elements "
                                           "may be nested at most %3 deep.")
                                .arg(reader.lineNumber())
                                .arg(reader.columnNumber())
                                .arg(XmlContainer::kMaxDepth);
                    return ReadEnd::Done;
                }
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
        quint32 nameId() const { return m_tokens.m_words[m_at] >> 2; }
        QString const& name() const { return m_tokens.m_names[nameId()]; }
        int attributeCount() const { return int(m_tokens.m_words[m_at + 1]); }
        quint32 attributeNameId(int i) const { return m_tokens.m_words[attribute(i)]; }
        QString const& attributeName(int i) const { return m_tokens.m_names[attributeNameId(i)]; }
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
    std::int64_t m_available = -1;
    qint64 m_textSize = 0;
    bool m_tooLarge = false;
};

// The column names of a document's elements, as a tree of the elements'
// places: above the records a place is a plain path of names; in a record
// it is the record's name and then each level's name with its number among
// its same-named siblings. A place's names are made when its text or one of
// its attributes first asks for a column, and the column numbers are kept,
// so the passes make no names per element.
class XmlPlaces {
public:
    static constexpr int kPlainRoot = 0;
    static constexpr int kRecordRoot = 1;

    XmlPlaces(XmlTokens const& tokens, XmlColumns& columns)
        : m_tokens(tokens)
        , m_columns(columns)
    {
        m_places.resize(2);
    }

    // The place of an element of the given name below the place parent:
    // occurrence is its number among same-named siblings, or -1 where the
    // path has no numbers.
    int child(int parent, quint32 name, int occurrence)
    {
        auto const [found, added] = m_children.try_emplace(Key {parent, name, occurrence}, int(m_places.size()));
        if (added) {
            Place place;
            place.parent = parent;
            place.name = name;
            place.occurrence = occurrence;
            m_places.push_back(std::move(place));
        }
        return found->second;
    }

    // The column of the place's text (of its attribute); the discovery pass
    // registers it, the fill pass only looks it up. -1 when there is none.
    int textColumn(int place, bool discovering)
    {
        int& column = m_places[std::size_t(place)].textColumn;
        if (column == kUnknown || (column < 0 && discovering))
            column = resolve(path(place), discovering);
        return column;
    }
    int attributeColumn(int place, quint32 attribute, bool discovering)
    {
        std::vector<std::pair<quint32, int>>& known = m_places[std::size_t(place)].attributeColumns;
        for (auto& [name, column] : known) {
            if (name == attribute) {
                if (column < 0 && discovering)
                    column = resolve(attributePath(place, attribute), true);
                return column;
            }
        }
        int const column = resolve(attributePath(place, attribute), discovering);
        known.emplace_back(attribute, column);
        return column;
    }

    // The column name of a place's text: its levels joined by "/".
    QString path(int place) const
    {
        std::vector<int> chain;
        for (int p = place; p != kPlainRoot && p != kRecordRoot; p = m_places[std::size_t(p)].parent)
            chain.push_back(p);
        QString text;
        for (auto level = chain.rbegin(); level != chain.rend(); ++level) {
            Place const& at = m_places[std::size_t(*level)];
            if (level != chain.rbegin())
                text += u'/';
            text += m_tokens.nameOf(at.name);
            if (at.occurrence >= 0) {
                text += u'/';
                text += QString::number(at.occurrence);
            }
        }
        return text;
    }

private:
    static constexpr int kUnknown = -2;

    struct Key {
        int parent;
        quint32 name;
        int occurrence;
        bool operator==(Key const& other) const
        {
            return parent == other.parent && name == other.name && occurrence == other.occurrence;
        }
    };
    struct KeyHasher {
        std::size_t operator()(Key const& key) const noexcept
        {
            quint64 const a = quint64(quint32(key.parent)) << 32 | key.name;
            return std::size_t(qHash(a)) ^ (std::size_t(quint32(key.occurrence)) * std::size_t(0x9E3779B97F4A7C15ull));
        }
    };
    struct Place {
        int parent = -1;
        quint32 name = 0;
        int occurrence = -1;
        int textColumn = kUnknown;
        std::vector<std::pair<quint32, int>> attributeColumns;
    };

    QString attributePath(int place, quint32 attribute) const
    {
        return path(place) + u'/' + m_tokens.nameOf(attribute) + u'_';
    }
    int resolve(QString const& name, bool discovering)
    {
        if (discovering)
            m_columns.add(name);
        return m_columns.find(name);
    }

    XmlTokens const& m_tokens;
    XmlColumns& m_columns;
    std::vector<Place> m_places;
    std::unordered_map<Key, int, KeyHasher> m_children;
};

// Numbers the children of one open element by name: the first of a name is
// 0, the next 1, and so on. A short list serves the usual few names.
class XmlChildCounter {
public:
    void clear()
    {
        m_few.clear();
        m_many.clear();
    }
    int next(quint32 name)
    {
        if (m_many.empty()) {
            for (auto& [id, count] : m_few) {
                if (id == name)
                    return count++;
            }
            if (m_few.size() < 16) {
                m_few.emplace_back(name, 1);
                return 0;
            }
            for (auto const& [id, count] : m_few)
                m_many.emplace(id, count);
            m_few.clear();
        }
        return m_many[name]++;
    }

private:
    std::vector<std::pair<quint32, int>> m_few;
    std::unordered_map<quint32, int> m_many;
};

// One pass over the document's tokens. The discovery pass registers column
// names, the fill pass writes cells; both meet the same places in the same
// order.
class XmlPass {
public:
    XmlPass(XmlTokens const& tokens, int record_depth, bool preserve_structure, XmlColumns& columns, XmlPlaces& places,
            TableModel* fill_model, bool ancestor_row)
        : m_tokens(tokens)
        , m_recordDepth(record_depth)
        , m_preserve(preserve_structure)
        , m_columns(columns)
        , m_places(places)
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
                if (m_depth > 0) {
                    // The discovery pass needs only whether there is text.
                    Level& level = m_levels[m_depth - 1];
                    if (discovering())
                        level.hasText = level.hasText || !token.text().isEmpty();
                    else
                        level.text += token.text();
                }
                break;
            case XmlTokens::END:
                endElement();
                break;
            }
            if (!ticker.step(progress_base + scale * double(token.position())))
                return false;
        }
        writeRecordRow();
        return true;
    }

    qint64 records() const { return m_records; }
    bool ancestorRowFound() const { return m_ancestorRow; }

private:
    struct Level {
        int place = XmlPlaces::kPlainRoot;
        XmlChildCounter children;
        QString text;
        bool hasText = false;
    };

    bool discovering() const { return m_model == nullptr; }
    // Writes the value at the row (the fill pass). A record's cells are
    // gathered as UTF-8 and written as one row when the record ends; a
    // later value for a column replaces an earlier one, as a cell write
    // would.
    void field(int column, QStringView value, int row)
    {
        if (!m_model || column < 0 || row < 0)
            return;
        if (row != m_recordRow) {
            m_model->setDataDirectly(m_model->index(row, column), value.toString());
            return;
        }
        if (m_spans.size() <= std::size_t(column))
            m_spans.resize(std::size_t(column) + 1, {0, kUnset});
        auto& span = m_spans[std::size_t(column)];
        if (span.second == kUnset)
            m_touched.push_back(column);
        QByteArray const bytes = value.toUtf8();
        span = {m_arena.size(), std::size_t(bytes.size())};
        m_arena.append(bytes.constData(), std::size_t(bytes.size()));
    }
    void writeRecordRow()
    {
        if (m_touched.empty())
            return;
        int last = 0;
        for (int column : m_touched)
            last = qMax(last, column);
        m_cells.assign(std::size_t(last) + 1, std::string_view());
        for (int column : m_touched) {
            auto const& span = m_spans[std::size_t(column)];
            m_cells[std::size_t(column)] = std::string_view(m_arena).substr(span.first, span.second);
        }
        // A table that cannot take a whole row takes the cells one by one.
        if (!m_model->tableData.setRowUtf8(m_recordRow, m_cells)) {
            for (int column : m_touched) {
                std::string_view const cell = m_cells[std::size_t(column)];
                m_model->setDataDirectly(m_model->index(m_recordRow, column),
                                         QString::fromUtf8(cell.data(), qsizetype(cell.size())));
            }
        }
        for (int column : m_touched)
            m_spans[std::size_t(column)].second = kUnset;
        m_touched.clear();
        m_arena.clear();
    }
    int recordRow() const { return (m_ancestorRow ? 2 : 1) + int(m_records) - 1; }
    int ancestorRowIndex() const { return m_ancestorRow ? 1 : -1; }

    void startElement(XmlTokens::Cursor const& token)
    {
        std::size_t const depth = m_depth;
        int const d = int(depth);
        quint32 const name = token.nameId();
        int occurrence = 0;
        if (depth > 0)
            occurrence = m_levels[depth - 1].children.next(name);
        int place = XmlPlaces::kPlainRoot;
        if (d < m_recordDepth) {
            place = m_places.child(depth > 0 ? m_levels[depth - 1].place : XmlPlaces::kPlainRoot, name, -1);
            if (d == m_recordDepth - 1 && !m_parentSet) {
                m_parentPath = m_places.path(place);
                m_parentSet = true;
            }
        } else if (d == m_recordDepth) {
            ++m_records;
            m_recordRow = recordRow();
            place = m_places.child(XmlPlaces::kRecordRoot, name, -1);
            if (m_preserve && m_records == 1 && discovering())
                m_columns.add(m_parentPath + u'/');
            m_inRecord = true;
        } else if (m_inRecord) {
            place = m_places.child(m_levels[depth - 1].place, name, occurrence);
        }
        if (m_levels.size() <= depth)
            m_levels.resize(depth + 1);
        Level& level = m_levels[depth];
        level.place = place;
        level.children.clear();
        level.text.resize(0);
        level.hasText = false;
        ++m_depth;

        for (int i = 0; i < token.attributeCount(); ++i) {
            QStringView const value = token.attributeValue(i);
            if (token.attributeName(i).isEmpty() || value.isEmpty())
                continue;
            int row = recordRow();
            if (d < m_recordDepth) {
                if (!m_preserve)
                    continue;
                if (discovering())
                    m_ancestorRow = true;
                row = ancestorRowIndex();
            } else if (d > m_recordDepth && !m_inRecord) {
                continue;
            }
            field(m_places.attributeColumn(place, token.attributeNameId(i), discovering()), value, row);
        }
    }

    void endElement()
    {
        if (m_depth == 0)
            return;
        --m_depth;
        int const d = int(m_depth);
        Level const& level = m_levels[m_depth];
        bool const hasText = discovering() ? level.hasText : !level.text.isEmpty();
        if (d < m_recordDepth) {
            if (m_preserve && hasText) {
                if (discovering())
                    m_ancestorRow = true;
                field(m_places.textColumn(level.place, discovering()), level.text, ancestorRowIndex());
            }
        } else if (d == m_recordDepth) {
            if (hasText)
                field(m_places.textColumn(level.place, discovering()), level.text, recordRow());
            m_inRecord = false;
            if (!discovering())
                writeRecordRow();
            m_recordRow = -1;
        } else if (m_inRecord && hasText) {
            field(m_places.textColumn(level.place, discovering()), level.text, recordRow());
        }
    }

    XmlTokens const& m_tokens;
    int m_recordDepth;
    bool m_preserve;
    XmlColumns& m_columns;
    XmlPlaces& m_places;
    TableModel* m_model;
    bool m_ancestorRow;

    // The open elements; the levels past m_depth keep their room for reuse.
    std::vector<Level> m_levels;
    std::size_t m_depth = 0;
    QString m_parentPath;
    bool m_parentSet = false;
    bool m_inRecord = false;
    qint64 m_records = 0;

    // The cells of the open record (the fill pass): their UTF-8 texts back
    // to back, each column's span of them, and the columns written.
    static constexpr std::size_t kUnset = std::size_t(-1);
    int m_recordRow = -1;
    std::string m_arena;
    std::vector<std::pair<std::size_t, std::size_t>> m_spans;
    std::vector<int> m_touched;
    std::vector<std::string_view> m_cells;
};

} // namespace

ConversionResult Conversion::xmlToTable(NonTableFile const& source, QString const& path, ExtensionData const& params,
                                        bool preserve_structure, ConversionProgress const& progress) const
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
    std::int64_t const available = MemoryGuard::availableBytes();
    if (!tokens.read(text, ticker, histogram, failed, error, available))
        return tokens.tooLarge() ? ConversionResult::outOfMemory() : ConversionResult::cancel();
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
    XmlPlaces places(tokens, columns);
    XmlPass discovery(tokens, recordDepth, preserve_structure, columns, places, nullptr, false);
    if (!discovery.run(ticker, length, length))
        return ConversionResult::cancel();
    if (columns.names.empty())
        return saveImportModel(model, params, path);

    bool const ancestorRow = discovery.ancestorRowFound();
    int const rows = 1 + (ancestorRow ? 1 : 0) + int(discovery.records());
    // The tokens stay while the table is filled with their texts.
    if (!MemoryGuard::fits(
            tokens.heldBytes() + importTableBytes(rows, qint64(columns.names.size()), tokens.textChars()), available))
        return ConversionResult::outOfMemory();
    model.suppressLayoutSignals = true;
    bool const sized = model.insertRows(0, rows) && model.insertColumns(0, int(columns.names.size()));
    if (sized) {
        for (std::size_t c = 0; c < columns.names.size(); ++c)
            model.setDataDirectly(model.index(0, int(c)), columns.names[c]);
        XmlPass fill(tokens, recordDepth, preserve_structure, columns, places, &model, ancestorRow);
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
