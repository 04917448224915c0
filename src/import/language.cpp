/*
 * Parses sections of words from XML into m_list. Words gather in a local list, which is stored
 * under the section's name when the next section starts or reading ends. A section without words
 * is therefore not stored and leaves an earlier one of its name in place.
 */
#include "language.h"

#include <QtCore/QIODevice>
#include <QtCore/QXmlStreamReader>

Language::Language(QIODevice* device, QObject* parent)
    : QObject(parent)
{
    load(device);
}

bool Language::load(QIODevice* device)
{
    if (!device)
        return false;
    QXmlStreamReader reader(device);
    QString name;
    QStringList list;
    bool readText = false;
    while (!reader.atEnd() && !reader.hasError()) {
        QXmlStreamReader::TokenType const type = reader.readNext();
        if (type == QXmlStreamReader::StartElement) {
            if (reader.name() == u"section") {
                if (!list.isEmpty()) {
                    m_list[name] = list;
                    list.clear();
                }
                name = reader.attributes().value(QLatin1String("name")).toString();
            } else if (reader.name() == u"name") {
                readText = true;
            }
        } else if (type == QXmlStreamReader::Characters && readText) {
            // An empty "name" element takes the next text token, even blanks.
            list << reader.text().toString();
            readText = false;
        }
    }
    // The last section has no successor to store it. After a syntax error this also keeps the
    // words read so far.
    if (!list.isEmpty())
        m_list[name] = list;
    m_loaded = !reader.hasError();
    return m_loaded;
}
