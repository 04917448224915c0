// Fills the editor pane with one very long cell, as when the main cell moves
// onto it, and times the fill from the main-cell change until the editor
// holds the whole text, printing one line of figures:
//   chars=… fill_ms=… fill_max_ms=… fill_cpu_ms=… words_fill_ms=…
//   words_fill_cpu_ms=… lines_fill_ms=… lines_fill_cpu_ms=…
// fill: a text of one word with no break (the median of several visits, and
// the slowest); words_fill: a text of words and spaces; lines_fill: a text
// of short lines. The _cpu_ms figures are the processor time of the same
// fills (the median for fill): on a busy machine the wall time also counts
// waits for a processor. The pane is shown (offscreen), 1280 by 800, with the
// editor pane at its usual height.
// usage: editor_pane [CHARS]   (default 300000)

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>

#include "benchutil.h"
#include "commands.h"
#include "editorpane.h"
#include "paneview.h"

namespace {

Range cellHolding(QString const& text)
{
    Range cell(0, 0, RangeIndexType::MODEL);
    cell.value = text;
    return cell;
}

struct FillTime {
    double wall_ms = 0.0;
    double cpu_ms = 0.0;
};

// Moves the main cell onto the text (after a short cell, so that every visit
// is a new fill) and waits for the editor to hold all of it.
FillTime timeFill(PaneView& pane, QString const& text)
{
    pane.onMainCellChanged(cellHolding(QStringLiteral("short")));
    while (pane.editor_pane->document()->characterCount() != 6)
        QCoreApplication::processEvents();

    QElapsedTimer timer;
    double const cpu_start = Bench::processCpuSeconds();
    timer.start();
    pane.onMainCellChanged(cellHolding(text));
    // characterCount counts the closing paragraph mark too.
    while (pane.editor_pane->document()->characterCount() != text.size() + 1)
        QCoreApplication::processEvents();
    // What the user sees: the text laid out and painted once.
    pane.editor_pane->viewport()->repaint();
    return {double(timer.nsecsElapsed()) / 1e6, (Bench::processCpuSeconds() - cpu_start) * 1e3};
}

QString repeatedTo(QString const& piece, int length)
{
    QString text;
    text.reserve(length + piece.size());
    while (text.size() < length)
        text += piece;
    text.truncate(length);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int const chars = argc > 1 ? std::atoi(argv[1]) : 300'000;
    if (chars <= 0) {
        std::fprintf(stderr, "usage: editor_pane [CHARS]\n");
        return 2;
    }

    Commands commands;
    PaneView pane(commands);
    pane.resize(1280, 800);
    pane.show();
    QCoreApplication::processEvents();
    pane.showEditorPane(true, false);
    QCoreApplication::processEvents();

    QString const solid(chars, QLatin1Char('x'));
    std::vector<double> fills;
    std::vector<double> fill_cpu;
    for (int visit = 0; visit < 3; ++visit) {
        FillTime const fill = timeFill(pane, solid);
        fills.push_back(fill.wall_ms);
        fill_cpu.push_back(fill.cpu_ms);
    }
    FillTime const words = timeFill(pane, repeatedTo(QStringLiteral("lorem ipsum dolor sit amet "), chars));
    FillTime const lines = timeFill(pane, repeatedTo(QStringLiteral("a line of the cell\n"), chars));

    std::printf("chars=%d fill_ms=%.1f fill_max_ms=%.1f fill_cpu_ms=%.1f words_fill_ms=%.1f words_fill_cpu_ms=%.1f "
                "lines_fill_ms=%.1f lines_fill_cpu_ms=%.1f\n",
                chars, Bench::median(fills), Bench::maximum(fills), Bench::median(fill_cpu), words.wall_ms,
                words.cpu_ms, lines.wall_ms, lines.cpu_ms);
    return 0;
}
