/*
 * Turns a style-scheme XML document into text formats kept in a map by name. load() walks the
 * start elements and stores one format for each style, and getFormat() hands out copies.
 * defaultStyle() fills one shared object from the built-in theme through the same load(), so
 * anything loaded into that object later affects all its users.
 */
#include "syntaxstyle.h"

#include <QtCore/QFile>
#include <QtCore/QXmlStreamReader>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include "codeeditorresources.h"

namespace {

// Names are compared exactly, including case; an unknown one gives no underline.
QTextCharFormat::UnderlineStyle underlineStyleFromName(QStringView name)
{
    if (name == u"SingleUnderline")
        return QTextCharFormat::SingleUnderline;
    if (name == u"DashUnderline")
        return QTextCharFormat::DashUnderline;
    if (name == u"DotLine")
        return QTextCharFormat::DotLine;
    if (name == u"DashDotLine")
        return QTextCharFormat::DashDotLine;
    if (name == u"DashDotDotLine")
        return QTextCharFormat::DashDotDotLine;
    if (name == u"WaveUnderline")
        return QTextCharFormat::WaveUnderline;
    if (name == u"SpellCheckUnderline")
        return QTextCharFormat::SpellCheckUnderline;
    return QTextCharFormat::NoUnderline;
}

} // namespace

SyntaxStyle::SyntaxStyle(QObject* parent)
    : QObject(parent)
{
}

bool SyntaxStyle::load(QString const& text)
{
    QXmlStreamReader reader(text);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        QXmlStreamAttributes const attributes = reader.attributes();
        if (reader.name() == u"style-scheme") {
            // A scheme element without a name leaves the name from an earlier load in place.
            if (attributes.hasAttribute(QLatin1String("name")))
                m_name = attributes.value(QLatin1String("name")).toString();
        } else if (reader.name() == u"style") {
            // Only "true" switches bold or italic on; "underlineColor" is not read.
            QTextCharFormat format;
            // Properties are set only for attributes that are present. An absent one stays unset
            // in the format, which differs from setting a default colour.
            if (attributes.hasAttribute(QLatin1String("background")))
                format.setBackground(QColor::fromString(attributes.value(QLatin1String("background"))));
            if (attributes.hasAttribute(QLatin1String("foreground")))
                format.setForeground(QColor::fromString(attributes.value(QLatin1String("foreground"))));
            if (attributes.hasAttribute(QLatin1String("bold")) && attributes.value(QLatin1String("bold")) == u"true")
                format.setFontWeight(QFont::Bold);
            if (attributes.hasAttribute(QLatin1String("italic"))
                && attributes.value(QLatin1String("italic")) == u"true")
                format.setFontItalic(true);
            if (attributes.hasAttribute(QLatin1String("underlineStyle")))
                format.setUnderlineStyle(underlineStyleFromName(attributes.value(QLatin1String("underlineStyle"))));
            // Replaces the whole format: a style repeated with only a foreground loses the
            // background it had before.
            m_data[attributes.value(QLatin1String("name")).toString()] = format;
        }
    }
    // Reflects only the latest load: a failed one clears the flag even if an earlier document was
    // read in full.
    m_loaded = !reader.hasError();
    return m_loaded;
}

QTextCharFormat SyntaxStyle::getFormat(QString name) const
{
    // value() leaves the map unchanged for an unknown name, where operator[] would insert an
    // entry.
    return m_data.value(name);
}

SyntaxStyle* SyntaxStyle::defaultStyle()
{
    // Never freed: editors may still point at it while statics are destroyed.
    static SyntaxStyle* const style = new SyntaxStyle;
    // Once loaded, later calls skip the file. If it cannot be opened or parsed, the caller still
    // gets a non-null scheme, with whatever styles were read.
    if (!style->isLoaded()) {
        ensureCodeEditorResources();
        QFile file(QStringLiteral(":/themes/default.xml"));
        if (file.open(QIODevice::ReadOnly))
            style->load(QString::fromUtf8(file.readAll()));
    }
    return style;
}
