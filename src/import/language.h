#pragma once

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QStringList>

class QIODevice;

// A keyword list of a programming language: named sections of words, read
// from an XML document (<root><section name="…"><name>word</name>…). The
// Python highlighter and completer read ":/languages/python.xml" with it.
// GUI thread only.
class Language : public QObject {
    Q_OBJECT

public:
    explicit Language(QIODevice* device = nullptr, QObject* parent = nullptr);

    // Reads the sections; a section replaces an earlier one of the same name.
    // The text token after each "name" start element is a word, whatever it
    // is. Returns whether the document was read without error (false at once
    // for a null device).
    bool load(QIODevice* device);

    // The section names in ascending order.
    QStringList keys() const { return m_list.keys(); }
    // The words of a section; an absent section is added, empty.
    QStringList names(QString const& key) { return m_list[key]; }
    bool isLoaded() const { return m_loaded; }

private:
    bool m_loaded = false;
    QMap<QString, QStringList> m_list;
};
