// Loads a make-csv file into a table view as the program does (not timed),
// exports the table to JSON and to XML as the window's export does, and
// prints one line of figures:
//   rows=… export_json_s=… export_json_hold_s=… export_xml_s=… export_xml_hold_s=… json_mb=… xml_mb=…
// Each *_hold_s is the longest the GUI thread's event loop went without
// turning while its export ran.
// usage: table_export FILE   (a make-csv file)

#include <cstdio>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include "benchview.h"
#include "conversion.h"
#include "tabledelegate.h"
#include "tableview.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: table_export FILE\n");
        return 2;
    }
    TableView view;
    view.setModel(new TableModel(true));
    view.setItemDelegate(new TableDelegate);
    if (!Bench::loadIntoView(view, QString::fromLocal8Bit(argv[1])))
        return 2;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }

    Bench::HoldWatch hold;
    auto exportTo = [&](FileType type, QString const& path, double& seconds, double& held) {
        QElapsedTimer timer;
        hold.start();
        timer.start();
        ConversionResult const result = Conversion().convertFromTable(type, &view, path);
        seconds = double(timer.nsecsElapsed()) / 1e9;
        held = hold.stop();
        if (!result.success)
            std::fprintf(stderr, "export failed: %s\n", qPrintable(result.error));
        return result.success;
    };
    QString const json = dir.filePath(QStringLiteral("table.json"));
    QString const xml = dir.filePath(QStringLiteral("table.xml"));
    double json_s = 0, json_hold = 0, xml_s = 0, xml_hold = 0;
    bool ok = exportTo(FileType::JSON, json, json_s, json_hold);
    ok = exportTo(FileType::XML, xml, xml_s, xml_hold) && ok;
    std::printf("rows=%d export_json_s=%.3f export_json_hold_s=%.3f export_xml_s=%.3f export_xml_hold_s=%.3f "
                "json_mb=%.1f xml_mb=%.1f\n",
                view.getModel()->rowCountModel(), json_s, json_hold, xml_s, xml_hold,
                double(QFileInfo(json).size()) / (1 << 20), double(QFileInfo(xml).size()) / (1 << 20));
    return ok ? 0 : 1;
}
