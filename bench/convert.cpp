// Exports a make-csv table to JSON and to XML, imports both documents back
// as tables, and prints one line of figures:
//   rows=… loaded_mb=… export_json_s=… export_xml_s=… import_json_s=… import_xml_s=…
//   json_mb=… xml_mb=… export_json_above_mb=… export_xml_above_mb=…
//   import_json_peak_mb=… import_xml_peak_mb=… peak_rss_mb=… and each step's *_cpu_s
// The *_above_mb figures are the resident peak of each export above the
// loaded table; the import peaks are the resident peak of each import above
// what the process held before it, the document text included.
// usage: convert FILE [--export-only]   (a make-csv file; about 300,000 rows
// make a 100 MB JSON document; --export-only skips the imports, for the
// 1,000,000-row table)

#include <cstdio>
#include <fstream>
#include <string>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>

#include "benchmodel.h"
#include "benchutil.h"
#include "conversion.h"
#include "tablemodel.h"

namespace {

// Starts a new resident peak at the present size (Linux: clear_refs 5).
void resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// The resident peak since the last reset, in MiB.
double peakSinceResetMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

double fileMb(QString const& path)
{
    return double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}

QString readText(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TableModel model(false);
    if (!Bench::loadArgumentFile(model, argc, argv))
        return 2;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    QString const jsonPath = dir.filePath(QStringLiteral("table.json"));
    QString const xmlPath = dir.filePath(QStringLiteral("table.xml"));
    QString const csvPath = dir.filePath(QStringLiteral("back.csv"));
    double const loadedMb = Bench::currentRssMb();
    Conversion conversion;
    QElapsedTimer timer;
    // Processor time of each step: on a busy machine wall time also counts
    // waits for a processor.
    QHash<QString, double> cpuSeconds;

    auto exportTo = [&](FileType type, QString const& path, double& seconds, double& aboveMb) {
        resetPeak();
        double const before = Bench::currentRssMb();
        timer.start();
        double const cpu = Bench::processCpuSeconds();
        ConversionResult const result = conversion.convertFromTable(type, model, LineEndingType::UNIX, path);
        seconds = Bench::secondsSince(timer);
        cpuSeconds[path] = Bench::processCpuSeconds() - cpu;
        aboveMb = peakSinceResetMb() - before;
        if (!result.success)
            std::fprintf(stderr, "export failed: %s\n", qPrintable(result.error));
        return result.success;
    };
    auto importFrom = [&](FileType type, QString const& path, double& seconds, double& peakMb) {
        resetPeak();
        double const before = Bench::currentRssMb();
        timer.start();
        double const cpu = Bench::processCpuSeconds();
        NonTableFile source;
        source.file_type = type;
        source.contents = readText(path);
        ConversionResult const result = conversion.convertToTable(source, csvPath, ExtensionData(), false);
        source.contents.clear();
        seconds = Bench::secondsSince(timer);
        cpuSeconds[path + u'<'] = Bench::processCpuSeconds() - cpu;
        peakMb = peakSinceResetMb() - before;
        if (!result.success)
            std::fprintf(stderr, "import failed: %s\n", qPrintable(result.error));
        return result.success;
    };

    double exportJson = 0, exportXml = 0, importJson = 0, importXml = 0;
    double exportJsonAbove = 0, exportXmlAbove = 0, importJsonPeak = 0, importXmlPeak = 0;
    bool ok = exportTo(FileType::JSON, jsonPath, exportJson, exportJsonAbove);
    ok = exportTo(FileType::XML, xmlPath, exportXml, exportXmlAbove) && ok;
    if (!(argc > 2 && qstrcmp(argv[2], "--export-only") == 0)) {
        ok = importFrom(FileType::JSON, jsonPath, importJson, importJsonPeak) && ok;
        ok = importFrom(FileType::XML, xmlPath, importXml, importXmlPeak) && ok;
    }

    std::printf("rows=%d loaded_mb=%.1f export_json_s=%.3f export_xml_s=%.3f import_json_s=%.3f import_xml_s=%.3f "
                "json_mb=%.1f xml_mb=%.1f export_json_above_mb=%.1f export_xml_above_mb=%.1f "
                "import_json_peak_mb=%.1f import_xml_peak_mb=%.1f peak_rss_mb=%.1f export_json_cpu_s=%.3f "
                "export_xml_cpu_s=%.3f import_json_cpu_s=%.3f import_xml_cpu_s=%.3f\n",
                model.rowCountModel(), loadedMb, exportJson, exportXml, importJson, importXml, fileMb(jsonPath),
                fileMb(xmlPath), exportJsonAbove, exportXmlAbove, importJsonPeak, importXmlPeak, Bench::peakRssMb(),
                cpuSeconds.value(jsonPath), cpuSeconds.value(xmlPath), cpuSeconds.value(jsonPath + u'<'),
                cpuSeconds.value(xmlPath + u'<'));
    return ok ? 0 : 1;
}
