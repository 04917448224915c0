// The XML import: a document becomes a table of one row per record, read in
// three streaming passes without a document tree.

#include <unordered_map>
#include <vector>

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

// One pass over the document. The discovery pass registers column names,
// the fill pass writes cells; both build the same names in the same order.
class XmlPass {
public:
    XmlPass(QString const& text, int record_depth, bool preserve_structure, XmlColumns& columns, TableModel* fill_model,
            bool ancestor_row)
        : m_reader(text)
        , m_recordDepth(record_depth)
        , m_preserve(preserve_structure)
        , m_columns(columns)
        , m_model(fill_model)
        , m_ancestorRow(ancestor_row)
    {
    }

    // False when the callback asked to stop.
    bool run(ProgressTicker& ticker, double progress_base)
    {
        while (!m_reader.atEnd()) {
            switch (m_reader.readNext()) {
            case QXmlStreamReader::Invalid:
                return true;
            case QXmlStreamReader::StartElement:
                startElement();
                break;
            case QXmlStreamReader::Characters:
                if (!m_reader.isWhitespace() && !m_texts.empty())
                    m_texts.back() += m_reader.text();
                break;
            case QXmlStreamReader::EndElement:
                endElement();
                break;
            default:
                break;
            }
            if (!ticker.step(progress_base + double(m_reader.characterOffset())))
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

    void startElement()
    {
        auto const depth = m_names.size();
        QString const name = m_reader.name().toString();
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

        QXmlStreamAttributes const attributes = m_reader.attributes();
        for (QXmlStreamAttribute const& attribute : attributes) {
            QString const attributeName = attribute.name().toString();
            QStringView const value = attribute.value();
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

    QXmlStreamReader m_reader;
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

    // Histogram of element depths.
    std::vector<qint64> histogram;
    {
        QXmlStreamReader reader(text);
        std::size_t depth = 0;
        while (!reader.atEnd()) {
            QXmlStreamReader::TokenType const token = reader.readNext();
            if (token == QXmlStreamReader::Invalid)
                break;
            if (token == QXmlStreamReader::StartElement) {
                if (depth >= histogram.size())
                    histogram.resize(depth + 1, 0);
                ++histogram[depth];
                ++depth;
            } else if (token == QXmlStreamReader::EndElement && depth > 0) {
                --depth;
            }
            if (!ticker.step(double(reader.characterOffset())))
                return ConversionResult::cancel();
        }
        // A text without any element (empty, blanks or comments only) is an
        // empty document, not a broken one.
        bool const empty = histogram.empty() && reader.error() == QXmlStreamReader::PrematureEndOfDocumentError;
        if (reader.hasError() && !empty) {
            return ConversionResult::failure(tr("The XML document has an error at line %1, column %2: %3")
                                                 .arg(reader.lineNumber())
                                                 .arg(reader.columnNumber())
                                                 .arg(reader.errorString()));
        }
    }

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
    XmlPass discovery(text, recordDepth, preserve_structure, columns, nullptr, false);
    if (!discovery.run(ticker, length))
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
        XmlPass fill(text, recordDepth, preserve_structure, columns, &model, ancestorRow);
        if (!fill.run(ticker, 2 * length)) {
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
