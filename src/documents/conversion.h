#pragma once

#include <functional>

#include <QtCore/QObject>
#include <QtCore/QString>

#include "extensiondata.h"
#include "fileformats.h"
#include "filetype.h"
#include "nontablefile.h"

class TableModel;
class TableView;

// How a conversion ended. A syntax error of the document (with its line and
// column), a failed save or write, or a cancel leave success false and say
// why in error; the text is meant for the user. A conversion that the system
// refused memory leaves success false and out_of_memory set, with no error
// text: the window that ran it tells the user as it tells of any step that
// ran out of memory.
struct ConversionResult {
    bool success = true;
    bool canceled = false;
    bool out_of_memory = false;
    QString error;

    static ConversionResult failure(QString const& error)
    {
        ConversionResult result;
        result.success = false;
        result.error = error;
        return result;
    }
    static ConversionResult cancel()
    {
        ConversionResult result;
        result.success = false;
        result.canceled = true;
        return result;
    }
    static ConversionResult outOfMemory()
    {
        ConversionResult result;
        result.success = false;
        result.out_of_memory = true;
        return result;
    }
};

// Told the fraction done (0 to 1) now and then; returns false to stop the
// conversion, which then writes nothing. May be empty.
using ConversionProgress = std::function<bool(float)>;

// Turns JSON and XML documents into delimited table files, and tables into
// JSON and XML documents. Holds no state: a caller makes one on its stack for
// one conversion. The functions touch no widget, so they may run on a worker
// thread (ConversionWorker). The table forms read the table's storage under
// its lock; the TableView forms only take the view's model and line ending
// and must be called on the GUI thread. Those forms are defined in the import
// layer (src/import/conversion_tableview.cpp), the first layer that has the
// view: a program that calls them links gridlark_import.
//
// Tables and documents meet through the header row: every header is a path
// of "/"-separated names; a header ending in "_" names an attribute (XML); a
// leading header ending in "/" is the structure column, which holds each
// record's place below that path.
//
// A conversion that the system refuses memory (a large document or table
// under a memory limit) ends as ConversionResult::outOfMemory(), having
// written nothing: what it built goes with it, and a document or table file
// is written to a temporary file that only a finished conversion puts in
// place.
class Conversion : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Writes the source (JSON or XML) as a delimited table at path, in the
    // save format of params. Nothing is written on a syntax error.
    ConversionResult convertToTable(NonTableFile const& source, QString const& path, ExtensionData const& params,
                                    bool preserve_structure, ConversionProgress const& progress = {}) const;
    ConversionResult convertJsonToTable(NonTableFile const& source, QString const& path, ExtensionData const& params,
                                        bool preserve_structure, ConversionProgress const& progress = {}) const;
    ConversionResult convertXmlToTable(NonTableFile const& source, QString const& path, ExtensionData const& params,
                                       bool preserve_structure, ConversionProgress const& progress = {}) const;

    // Writes the table as a JSON (type JSON) or XML (any other type) document
    // at path, replacing the file only when the whole document is written.
    ConversionResult convertFromTable(FileType type, TableView const* table, QString const& path) const;
    ConversionResult convertFromTable(FileType type, TableModel const& model, LineEndingType line_ending,
                                      QString const& path, ConversionProgress const& progress = {}) const;
    ConversionResult convertTableToJson(TableView const* table, QString const& path) const;
    ConversionResult convertTableToJson(TableModel const& model, LineEndingType line_ending, QString const& path,
                                        ConversionProgress const& progress = {}) const;
    ConversionResult convertTableToXml(TableView const* table, QString const& path) const;
    ConversionResult convertTableToXml(TableModel const& model, LineEndingType line_ending, QString const& path,
                                       ConversionProgress const& progress = {}) const;

    // Text functions of the XML export; each changes its argument in place.
    // Every segment of a header path becomes a usable element name; segments
    // of digits only stay, as they number same-named elements.
    static void sanitizeXmlHeader(QString& text);
    static void sanitizeXmlAttributeName(QString& text);
    static void sanitizeXmlAttributeValue(QString& text);
    static void sanitizeXmlElementContents(QString& text);
    // Every "/" that follows a character and precedes a digit becomes "&":
    // root/record/0/author/1 becomes root/record&0/author&1.
    static QString modifyHeaderNumericalIndexes(QString const& text);

private:
    // The conversions themselves, which the public forms run.
    ConversionResult jsonToTable(NonTableFile const& source, QString const& path, ExtensionData const& params,
                                 bool preserve_structure, ConversionProgress const& progress) const;
    ConversionResult xmlToTable(NonTableFile const& source, QString const& path, ExtensionData const& params,
                                bool preserve_structure, ConversionProgress const& progress) const;
    ConversionResult tableToJson(TableModel const& model, LineEndingType line_ending, QString const& path,
                                 ConversionProgress const& progress) const;
    ConversionResult tableToXml(TableModel const& model, LineEndingType line_ending, QString const& path,
                                ConversionProgress const& progress) const;
};
