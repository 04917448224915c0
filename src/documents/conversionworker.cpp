/*
 * Hands conversions to the worker's own thread and reports each outcome under the generation
 * number its request carried. An import crosses as a queued meta-object call with copied
 * arguments, an export as a lambda. On the other side each run builds a fresh Conversion, gives it
 * a progress callback and emits conversionFinishedSignal once it returns.
 */
#include "conversionworker.h"

#include "tablemodel.h"
#include "threadhandoff.h"

ConversionProgress ConversionWorker::progressCallback()
{
    initiateProgressUpdate();
    return [this](float fraction) { return updateProgress(fraction); };
}

void ConversionWorker::startConvertToTable(quint64 generation, NonTableFile const& source, QString const& path,
                                           ExtensionData const& params, bool preserve_structure)
{
    // A queued call by name copies its arguments through the meta-type system, so these types must
    // be registered before invokeMethod.
    qRegisterMetaType<NonTableFile>();
    qRegisterMetaType<ExtensionData>();
    qRegisterMetaType<ConversionResult>();
    // A queued call with copies of the values: the source's text is shared,
    // not copied, and the caller keeps it unchanged while the conversion runs.
    ThreadHandoff::release(this);
    QMetaObject::invokeMethod(this, "runConvertToTable", Qt::QueuedConnection, Q_ARG(quint64, generation),
                              Q_ARG(NonTableFile, source), Q_ARG(QString, path), Q_ARG(ExtensionData, params),
                              Q_ARG(bool, preserve_structure));
}

void ConversionWorker::runConvertToTable(quint64 generation, NonTableFile source, QString path, ExtensionData params,
                                         bool preserve_structure)
{
    ThreadHandoff::acquire(this);
    Conversion conversion;
    ConversionResult const result =
        conversion.convertToTable(source, path, params, preserve_structure, progressCallback());
    ThreadHandoff::release(this);
    emit conversionFinishedSignal(generation, result);
}

void ConversionWorker::startConvertFromTable(quint64 generation, FileType type, TableModel const* model,
                                             LineEndingType line_ending, QString const& path)
{
    // Only the model's pointer is captured. No connection type is given, so a call from the
    // worker's own thread converts at once instead of queuing.
    QMetaObject::invokeMethod(this, [this, generation, type, model, line_ending, path] {
        Conversion conversion;
        ConversionResult const result =
            conversion.convertFromTable(type, *model, line_ending, path, progressCallback());
        emit conversionFinishedSignal(generation, result);
    });
}
