#include "conversionworker.h"

#include "tablemodel.h"

ConversionProgress ConversionWorker::progressCallback()
{
    initiateProgressUpdate();
    return [this](float fraction) { return updateProgress(fraction); };
}

void ConversionWorker::startConvertToTable(quint64 generation, NonTableFile const& source, QString const& path,
                                           ExtensionData const& params, bool preserve_structure)
{
    QMetaObject::invokeMethod(this, [this, generation, source, path, params, preserve_structure] {
        Conversion conversion;
        ConversionResult const result =
            conversion.convertToTable(source, path, params, preserve_structure, progressCallback());
        emit conversionFinishedSignal(generation, result);
    });
}

void ConversionWorker::startConvertFromTable(quint64 generation, FileType type, TableModel const* model,
                                             LineEndingType line_ending, QString const& path)
{
    QMetaObject::invokeMethod(this, [this, generation, type, model, line_ending, path] {
        Conversion conversion;
        ConversionResult const result =
            conversion.convertFromTable(type, *model, line_ending, path, progressCallback());
        emit conversionFinishedSignal(generation, result);
    });
}
