/*
 * Writes, converts and reads the user's file of extension records. Both the default file and a
 * converted older file are laid out by layOutExtensions: help texts on top, a gap, the titles,
 * then one row per valid record. Records on their way to the file hold delimiters as file text,
 * such as a backslash and a t, while readExtensionsTable returns them converted to real
 * characters, so the two kinds of record must not be mixed. Reading starts with a search for the
 * header row, and without one no records come out.
 */
#include "preferencefiles.h"

#include <QtCore/QFileInfo>

#include "appdata.h"
#include "encodings.h"
#include "fileformats.h"
#include "preferencetable.h"

namespace {

QChar const unitSeparator(0x1F);

// Lays the file out. With save_cells, a "Delimiter (Save)" column follows
// the five titles, holding save_cells[i] for records[i].
void layOutExtensions(PreferenceTable& table, std::vector<ExtensionData> const& records,
                      std::vector<QString> const* save_cells)
{
    // Topic t fills column t from the top, above the title it explains, so the number and order of
    // topics follow extensionTitles.
    static QStringList const topics[] = {
        {
            QStringLiteral("For a given file extension,"),
            QStringLiteral("set your preferred delimiter,"),
            QStringLiteral("character encoding, and"),
            QStringLiteral("parsing standard. You may add"),
            QStringLiteral("your own extensions."),
            QStringLiteral("No extension: Type \"(none)\"."),
        },
        {
            QStringLiteral("--- Delimiter ---"),
            QStringLiteral("Can be one or more characters."),
            QStringLiteral("No delimiter: Type \"(none)\"."),
            QStringLiteral("Auto-detect: Type \"(auto)\"."),
            QStringLiteral("Tab: Type \"\\t\" or \"tab\"."),
            QStringLiteral("Space: Type \"\\s\" or \"space\"."),
            QStringLiteral("Default delimiter: auto-detect"),
            QStringLiteral("if enabled. Otherwise, comma."),
        },
        {
            QStringLiteral("--- Line Ending ---"),
            QStringLiteral("Affects file save only."),
            QStringLiteral("Windows (CR LF): \"Windows\""),
            QStringLiteral("Mac/Linux (LF): \"Unix\""),
            QStringLiteral("Current Platform: \"(platform)\""),
            QStringLiteral("Default ending: current platform"),
        },
        {
            QStringLiteral("--- Encoding ---"),
            QStringLiteral("To see supported encodings, call the"),
            QStringLiteral("\"List Character Encodings\" command"),
            QStringLiteral("and select one to copy to the clipboard."),
            QStringLiteral("Default encoding: UTF-8"),
        },
        {
            QStringLiteral("--- Parsing Standard ---"),
            QStringLiteral("The current options include "),
            QStringLiteral("\"RFC 4180\", \"Delimiter Only\", "),
            QStringLiteral("\"All Quotes\", and \"Sparse Quotes\"."),
            QStringLiteral("Default standard: RFC 4180."),
        },
    };
    qsizetype longest = 0;
    for (int t = 0; t < 5; ++t) {
        for (qsizetype i = 0; i < topics[t].size(); ++i)
            table.setText(int(i), t, topics[t][i]);
        longest = std::max(longest, topics[t].size());
    }
    // The longest topic decides the header's place for all columns. Here it is the delimiter topic
    // with 8 lines in rows 0 to 7, so row 8 stays blank, the titles are in row 9 and the records
    // start at row 10. The header must stay within the first kHeaderSearchRows rows, or later
    // searches miss it.
    int const header = int(longest) + 1;
    std::vector<QString> const& titles = PreferenceFiles::extensionTitles;
    for (std::size_t c = 0; c < titles.size(); ++c)
        table.setText(header, int(c), titles[c]);
    int const save_column = int(titles.size());
    if (save_cells)
        table.setText(header, save_column, PreferenceFiles::saveDelimiterTitle);

    int row = header + 1;
    // The numbers row and i part ways when an invalid record is skipped, so the file has no gaps.
    // The save cell is still taken at i: if record 1 of three is skipped, record 2 goes into row
    // 11 with save_cells[2].
    for (std::size_t i = 0; i < records.size(); ++i) {
        ExtensionData const& record = records[i];
        if (!Utilities::extensionDataValid(record))
            continue;
        table.setText(row, 0, record.extension);
        // Written unchanged, so the record must already hold the file's text;
        // convertDelimiterToFileText is not called here.
        table.setText(row, 1, record.delimiter);
        table.setText(row, 2, Utilities::convertLineEndingTypeToShortString(record.line_ending, false));
        table.setText(row, 3, Utilities::convertEncodingTypeToString(record.encoding));
        table.setText(row, 4, Utilities::convertParsingStandardToString(record.parsing_standard));
        if (save_cells)
            table.setText(row, save_column, (*save_cells)[i]);
        ++row;
    }
}

} // namespace

// Matches keywords on a trimmed, lower-case copy but returns the original text when none fits: "
// TAB " gives a tab, while " ; " keeps its blanks. A lone blank is not trimmed and comes back as
// itself.
QString PreferenceFiles::convertDelimiterFromFileText(QString const& text)
{
    if (text == QLatin1String("\""))
        return QStringLiteral(",");
    // Keywords may carry blanks around them; any other text, blanks
    // included, is the delimiter itself.
    QString const lower = (text.size() > 1 ? text.trimmed() : text).toLower();
    if (lower == QLatin1String("(none)"))
        return QString();
    if (lower == QLatin1String("\\t") || lower == QLatin1String("tab"))
        return QStringLiteral("\t");
    if (lower == QLatin1String("\\s") || lower == QLatin1String("space"))
        return QStringLiteral(" ");
    if (lower == QLatin1String("unit separator"))
        return QString(unitSeparator);
    if (lower == QLatin1String("(auto)"))
        return QStringLiteral("(auto)");
    return text;
}

// Only a whole delimiter is replaced: a tab followed by a comma is returned as it is.
QString PreferenceFiles::convertDelimiterToFileText(QString const& delimiter)
{
    if (delimiter.isEmpty())
        return QStringLiteral("(none)");
    if (delimiter == QLatin1String("\t"))
        return QStringLiteral("\\t");
    if (delimiter == QLatin1String(" "))
        return QStringLiteral("\\s");
    if (delimiter == QString(unitSeparator))
        return QStringLiteral("Unit Separator");
    return delimiter;
}

void PreferenceFiles::makeExtensionsTable(PreferenceTable& table, std::vector<ExtensionData> const& records)
{
    layOutExtensions(table, records, nullptr);
}

void PreferenceFiles::makeExtensionsFile()
{
    // The delimiters are file text: the backslash and the t are two characters here, not a tab.
    // The third value of each record, the save delimiter, does not get into the file, because
    // makeExtensionsTable passes no save cells.
    std::vector<ExtensionData> records = {
        {QStringLiteral("csv"), QStringLiteral("(auto)"), QStringLiteral(",")},
        {QStringLiteral("tsv"), QStringLiteral("\\t"), QStringLiteral("\\t")},
        {QStringLiteral("tab"), QStringLiteral("\\t"), QStringLiteral("\\t")},
        {QStringLiteral("dsv"), QStringLiteral(";"), QStringLiteral(";")},
        {QStringLiteral("psv"), QStringLiteral("|"), QStringLiteral("|")},
    };
    // Encoding and parsing standard stay at the defaults of ExtensionData; only the line ending
    // depends on the platform.
    for (ExtensionData& record : records)
        record.line_ending = Utilities::getLineEndingFromPlatform();
    PreferenceTable table;
    makeExtensionsTable(table, records);
    table.save(Utilities::getExtensionsFilepath());
}

bool PreferenceFiles::testExtensionsFileValidity()
{
    PreferenceTable table;
    table.load(Utilities::getExtensionsFilepath());
    int header_row = -1;
    std::vector<int> columns;
    table.getHeaderRowInformation(header_row, columns, extensionTitles, -1, kHeaderSearchRows, kHeaderSearchColumns);
    return header_row != -1;
}

void PreferenceFiles::updateExtensionsFile()
{
    QString const path = Utilities::getExtensionsFilepath();
    PreferenceTable table;
    table.load(path);
    // Only the older layout, which also has a save-delimiter column, is
    // converted; files of the current layout are left as they are.
    std::vector<QString> titles = extensionTitles;
    // Asking for the save title as well is what makes files of the current layout fail the search.
    // A file that keeps its save column is matched again on the next call, so converting twice
    // must give the same result as once.
    titles.push_back(saveDelimiterTitle);
    int header_row = -1;
    std::vector<int> columns;
    table.getHeaderRowInformation(header_row, columns, titles, -1, kHeaderSearchRows, kHeaderSearchColumns);
    if (header_row == -1)
        return;
    int const extension_column = columns[0];
    int const delimiter_column = columns[1];
    int const line_ending_column = columns[2];
    int const encoding_column = columns[3];
    int const standard_column = columns[4];
    int const save_column = columns[5];

    std::vector<ExtensionData> records;
    std::vector<QString> save_cells;
    // A save delimiter chosen apart from the delimiter (load "(auto)", save
    // ";") is kept in a save-delimiter column; without one the column goes.
    bool keep_save_column = false;
    for (int row = header_row + 1; row < table.rowCount(); ++row) {
        QString const extension = table.text(row, extension_column).toLower().trimmed();
        QString const delimiter = table.text(row, delimiter_column);
        QString const save_cell = table.text(row, save_column);
        // The copy in save_delimiter may be repaired below; save_cell keeps the file's own text,
        // which is what is compared and written back.
        QString save_delimiter = save_cell;
        QString line_ending = table.text(row, line_ending_column);
        QString encoding = table.text(row, encoding_column);
        QString standard = table.text(row, standard_column);
        if (!extension.isEmpty()) {
            if (!Utilities::delimiterValid(save_delimiter))
                save_delimiter = QStringLiteral(",");
            if (!Utilities::lineEndingValid(line_ending))
                line_ending =
                    Utilities::convertLineEndingTypeToShortString(Utilities::getLineEndingFromPlatform(), false);
            if (!Utilities::encodingValid(encoding))
                encoding = QStringLiteral("UTF-8");
            if (!Utilities::parsingStandardValid(standard))
                standard = QStringLiteral("RFC 4180");
        }
        ExtensionData record(extension, delimiter, save_delimiter);
        record.line_ending = Utilities::convertLineEndingStringToType(line_ending);
        record.encoding = Utilities::convertEncodingStringToType(encoding);
        record.parsing_standard = Utilities::convertParsingStringToStandard(standard);
        // The two delimiters are compared after conversion, so "tab" and "\t" count as the same,
        // while "(auto)" and ";" differ. One such row is enough to keep the column for the whole
        // file.
        if (Utilities::extensionDataValid(record) && Utilities::delimiterValid(save_cell)
            && convertDelimiterFromFileText(save_cell) != convertDelimiterFromFileText(delimiter))
            keep_save_column = true;
        // Both lists grow together, one entry per row, because layOutExtensions pairs them by
        // index.
        records.push_back(std::move(record));
        save_cells.push_back(save_cell);
    }

    PreferenceTable migrated;
    // Everything is laid out in a fresh table, which renews the help texts; notes or extra columns
    // the user added are not carried over.
    layOutExtensions(migrated, records, keep_save_column ? &save_cells : nullptr);
    migrated.save(path);
}

std::vector<ExtensionData> PreferenceFiles::readExtensionsTable(PreferenceTable const& table)
{
    std::vector<QString> titles = extensionTitles;
    titles.push_back(saveDelimiterTitle);
    int header_row = -1;
    std::vector<int> columns;
    // The save title stands last and the count passed is that of the titles before it, so a header
    // without a save column is still accepted and only columns[5] is tested for a negative number.
    table.getHeaderRowInformation(header_row, columns, titles, int(extensionTitles.size()), kHeaderSearchRows,
                                  kHeaderSearchColumns);
    std::vector<ExtensionData> records;
    if (header_row == -1)
        return records;
    for (int row = header_row + 1; row < table.rowCount(); ++row) {
        QString const extension = Utilities::sanitizeExtension(table.text(row, columns[0]));
        if (extension.isEmpty())
            continue;
        QString const delimiter = convertDelimiterFromFileText(table.text(row, columns[1]));
        QString const save_text = columns[5] >= 0 ? table.text(row, columns[5]) : QString();
        // A save text that is not valid falls back to the load delimiter, already converted. A row
        // with "(auto)" and ";" is read with "(auto)" for loading and ";" for saving.
        QString const save_delimiter =
            Utilities::delimiterValid(save_text) ? convertDelimiterFromFileText(save_text) : delimiter;
        ExtensionData record(extension, delimiter, save_delimiter);
        record.line_ending = Utilities::convertLineEndingStringToType(table.text(row, columns[2]));
        // An unreadable cell is replaced rather than costing the whole row, here and for the
        // encoding and standard below.
        if (record.line_ending == LineEndingType::INVALID)
            record.line_ending = Utilities::getLineEndingFromPlatform();
        record.encoding = Utilities::convertEncodingStringToType(table.text(row, columns[3]));
        if (record.encoding == EncodingType::INVALID)
            record.encoding = EncodingType::UTF_8;
        record.parsing_standard = Utilities::convertParsingStringToStandard(table.text(row, columns[4]));
        if (record.parsing_standard == ParsingStandard::INVALID)
            record.parsing_standard = ParsingStandard::RFC_4180;
        records.push_back(std::move(record));
    }
    return records;
}
