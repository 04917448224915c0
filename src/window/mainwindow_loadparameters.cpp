/*
 * Answers how a file is to be read or written from the extension list, a typed entry or the file's
 * content. List lookups build a LoadParameters from user_extensions on each call, so a changed
 * list counts from the next lookup; the others use its static functions and ignore the list.
 */
#include "mainwindow.h"

#include "loadparameters.h"
#include "paneview.h"
#include "tablemodel.h"
#include "tableview.h"

// The window's lookups in its extension list: each hands the list and the
// files of the active and the shown table to LoadParameters.

QString MainWindow::filepathOfTable(TableView const* view)
{
    // A null view or a view without a model gives an empty path, so callers can pass
    // current_table_view unchecked.
    if (!view || !view->getModel())
        return {};
    return view->getModel()->tableData.getFilepath();
}

ExtensionData MainWindow::getExtensionDataFromFileExtension(QString extension)
{
    return LoadParameters(user_extensions).getExtensionData(extension);
}

LineEndingType MainWindow::getLineEndingFromFileExtension(QString extension)
{
    return LoadParameters(user_extensions).getLineEnding(extension);
}

EncodingType MainWindow::getEncodingFromFileExtension(QString extension)
{
    return LoadParameters(user_extensions).getEncoding(extension);
}

ParsingStandard MainWindow::getParsingStandardFromFileExtension(QString extension)
{
    return LoadParameters(user_extensions).getParsingStandard(extension);
}

QString MainWindow::getDelimiterFromFileExtension(QString extension, bool load, bool new_table)
{
    // The pane's active table and the current table are looked up separately, and both paths are
    // passed on. Without a pane this one is empty.
    const QString shown = current_pane_view ? filepathOfTable(current_pane_view->activeTable()) : QString();
    return LoadParameters(user_extensions)
        .getDelimiter(extension, load, new_table, filepathOfTable(current_table_view), shown);
}

QString MainWindow::getDelimiterFromUserEntry(QString entry, bool new_table)
{
    return LoadParameters::getDelimiterFromUserEntry(entry, new_table, filepathOfTable(current_table_view));
}

EncodingType MainWindow::getEncodingFromBom(EncodingType encoding, QString filepath)
{
    return LoadParameters::getEncodingFromBom(encoding, filepath);
}

EncodingType MainWindow::guessEncodingFromFile(EncodingType encoding, QString filepath)
{
    return LoadParameters::guessEncodingFromFile(encoding, filepath);
}
