#pragma once

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QTextCharFormat>

// A style scheme: named text formats read from a small XML document
// (<style-scheme name="…"><style name="…" foreground="…" …/>…). The code
// editor, its gutter and its highlighters take their colours from one scheme.
// Schemes made by an editor are its children; defaultStyle() is one shared
// object without a parent. GUI thread only.
class SyntaxStyle : public QObject {
    Q_OBJECT

public:
    explicit SyntaxStyle(QObject* parent = nullptr);

    // Reads a scheme document and adds its styles; a style replaces an earlier
    // one of the same name, and nothing is ever removed, so the styles read
    // before a syntax error stay usable. Returns whether the whole document
    // was read without error (also the new isLoaded()).
    bool load(QString const& text);

    QString name() const { return m_name; }
    // A copy of the format stored under exactly this name (case-sensitive);
    // an empty format when there is none.
    QTextCharFormat getFormat(QString name) const;
    bool isLoaded() const { return m_loaded; }

    // The shared scheme of ":/themes/default.xml", made on the first call.
    // A load that failed is tried again on the next call.
    static SyntaxStyle* defaultStyle();

private:
    QString m_name;
    QMap<QString, QTextCharFormat> m_data;
    bool m_loaded = false;
};
