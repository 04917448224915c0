#pragma once

#include <memory>

#include <QtCore/QMetaType>
#include <QtCore/QString>

#include "conversion.h"
#include "worker.h"

// Runs conversions on the thread it was moved to, so that the window stays
// responsive: progress through updateProgressSignal, a stop through the
// shared cancel flag (the conversion then writes nothing), and the outcome
// through conversionFinishedSignal with the generation the request carried;
// a conversion that runs out of memory ends there too, as such an outcome,
// never in the end of the process.
// An export reads the table's storage under the table's lock; the model must
// outlive the request. The start functions may be called from any thread.
class ConversionWorker : public Worker {
    Q_OBJECT

public:
    using Worker::Worker;

    void startConvertToTable(quint64 generation, NonTableFile const& source, QString const& path,
                             ExtensionData const& params, bool preserve_structure);
    void startConvertFromTable(quint64 generation, FileType type, TableModel const* model, LineEndingType line_ending,
                               QString const& path);

signals:
    // The receiver acquires ThreadHandoff on the worker before it reads what
    // the conversion wrote.
    void conversionFinishedSignal(quint64 generation, ConversionResult result);

private slots:
    // The request of startConvertToTable, queued with copies of its values.
    void runConvertToTable(quint64 generation, NonTableFile source, QString path, ExtensionData params,
                           bool preserve_structure);

private:
    ConversionProgress progressCallback();
};

Q_DECLARE_METATYPE(ConversionResult)
