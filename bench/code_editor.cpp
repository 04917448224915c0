// Shows a JSON document of 512,000 characters read-only in the import
// preview's code editor (offscreen, dark scheme) and times what a reader
// feels, printing one line of figures:
//   chars=… set_text_s=… highlight_s=… cursor_move_ms=… select_word_ms=…
//   minified_set_text_s=… minified_highlight_s=… minified_cursor_move_ms=…
//   minified_select_word_ms=…
// The unprefixed figures are those of the pretty-printed document (four
// blanks per level, one member per line); the minified_ ones those of the
// same records on one line, which the editor wraps: the preview's worst case.
// set_text: setPlainText and the first paint, without a highlighter.
// highlight: installing the JSON highlighter, which colours the whole text,
// and the repaint. cursor_move: the slowest of several cursor moves with the
// repaint each causes: to the middle, to the end after the closing bracket
// (its partner is the first character, the whole text lies between), to the
// start, before the first record's bracket, before a bracket with no partner
// (the scan runs to the end), on either side of a quote. select_word: the slowest of selecting the word "name",
// which occurs thousands of times, at the top and in the middle, with the
// repaint of its occurrences. Each move and selection is timed in five
// rounds; its median counts.
// A second line times the import preview as the import window builds it (a
// source page with the highlighted, read-only editor) with the event loop
// running, for a document of 400,000 characters of nested brackets on one
// line ("[[[…]]]", with no place where a line may break between words) and
// for the minified document above:
//   nested_shown_s / minified_shown_s: from the page's creation to the end
//     of the first paint of its text;
//   nested_gap_ms / minified_gap_ms: the longest that a 5 ms timer had to
//     wait past its due time, from the creation until a second after the
//     text was shown: how long the window could not answer input.
// Each is the median of five rounds.
// usage: code_editor

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include "codeeditor.h"
#include "fileimportwidget.h"
#include "nontablefile.h"
#include "settings.h"
#include "theme.h"

namespace {

constexpr int kDocumentSize = 512000;

constexpr int kRounds = 5;

constexpr int kNestedSize = 400000;

double median(std::vector<double>& values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double msSince(QElapsedTimer const& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Lays out and paints whatever is pending.
void paintNow(CodeEditor& editor)
{
    QCoreApplication::processEvents();
    editor.viewport()->repaint();
}

// Records of mixed members; the first holds an unmatched "(" in a string.
// Filled with a last padding record to exactly kDocumentSize characters.
QString makeDocument(bool pretty)
{
    QString const newline = pretty ? QStringLiteral("\n") : QString();
    auto indent = [&](int level) { return pretty ? QString(4 * level, QLatin1Char(' ')) : QString(); };
    QString const colon = pretty ? QStringLiteral(": ") : QStringLiteral(":");
    auto record = [&](int i, QString const& note) {
        QString r = indent(1) + QLatin1Char('{') + newline;
        r += indent(2) + QStringLiteral("\"id\"") + colon + QString::number(i) + QLatin1Char(',') + newline;
        r += indent(2) + QStringLiteral("\"name\"") + colon + QStringLiteral("\"name %1\",").arg(i) + newline;
        r += indent(2) + QStringLiteral("\"value\"") + colon + QString::number(i * 1.25, 'f', 2) + QLatin1Char(',')
            + newline;
        r += indent(2) + QStringLiteral("\"ok\"") + colon + (i % 2 ? QStringLiteral("true") : QStringLiteral("false"))
            + QLatin1Char(',') + newline;
        r += indent(2) + QStringLiteral("\"tags\"") + colon + QLatin1Char('[') + newline;
        r += indent(3) + QStringLiteral("\"alpha\",") + newline + indent(3) + QStringLiteral("\"beta\"") + newline;
        r += indent(2) + QStringLiteral("],") + newline;
        r += indent(2) + QStringLiteral("\"note\"") + colon + QLatin1Char('"') + note + QLatin1Char('"') + newline;
        r += indent(1) + QLatin1Char('}');
        return r;
    };

    QString text = QStringLiteral("[") + newline;
    QString const end = newline + QStringLiteral("]");
    QString const separator = QStringLiteral(",") + newline;
    text += record(0, QStringLiteral("see (draft"));
    for (int i = 1;; ++i) {
        QString const next = record(i, QStringLiteral("null"));
        // Room for this record and a padding record after it.
        if (text.size() + separator.size() + next.size() + separator.size() + next.size() + end.size() + 16
            > kDocumentSize)
            break;
        text += separator + next;
    }
    text += separator;
    QString const shortest = record(999999, QString());
    text += record(999999, QString(kDocumentSize - text.size() - shortest.size() - end.size(), QLatin1Char('x')));
    text += end;
    return text;
}

struct Figures {
    double setTextS = 0;
    double highlightS = 0;
    double cursorMoveMs = 0;
    double selectWordMs = 0;
};

double timeCursor(CodeEditor& editor, int anchor, int position)
{
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    QElapsedTimer timer;
    timer.start();
    editor.setTextCursor(cursor);
    // The repaint the move causes, then whatever else it left pending.
    editor.viewport()->repaint();
    QCoreApplication::processEvents();
    return msSince(timer);
}

Figures measure(QString const& text)
{
    Figures figures;
    Settings settings;
    settings.setTheme(Theme(QStringLiteral("Dark")));
    CodeEditor editor(settings, FileType::NONE);
    editor.setReadOnly(true);
    editor.resize(1000, 700);
    editor.show();
    paintNow(editor);

    QElapsedTimer timer;
    timer.start();
    editor.setPlainText(text);
    paintNow(editor);
    figures.setTextS = msSince(timer) / 1000.0;

    timer.restart();
    editor.setFileType(FileType::JSON);
    paintNow(editor);
    figures.highlightS = msSince(timer) / 1000.0;

    int const unmatched = int(text.indexOf(QLatin1Char('(')));
    int const firstRecord = int(text.indexOf(QLatin1Char('{')));
    int const middle = int(text.indexOf(QStringLiteral("\"id\""), text.size() / 2)) + 2;
    int const quote = int(text.indexOf(QLatin1Char('"'), text.size() / 3));
    int const size = int(text.size());
    // The machine is shared: each move is timed in five rounds and counts
    // with its median.
    std::vector<int> const moves {middle, size, 1, firstRecord, unmatched, quote, quote + 1, 0};
    std::vector<std::vector<double>> moveTimes(moves.size());
    for (int round = 0; round < kRounds; ++round) {
        for (std::size_t i = 0; i < moves.size(); ++i)
            moveTimes[i].push_back(timeCursor(editor, moves[i], moves[i]));
    }
    for (std::vector<double>& times : moveTimes)
        figures.cursorMoveMs = std::max(figures.cursorMoveMs, median(times));

    int const topName = int(text.indexOf(QStringLiteral("\"name\""))) + 1;
    int const middleName = int(text.indexOf(QStringLiteral("\"name\""), text.size() / 2)) + 1;
    std::vector<double> topTimes;
    std::vector<double> middleTimes;
    for (int round = 0; round < kRounds; ++round) {
        topTimes.push_back(timeCursor(editor, topName, topName + 4));
        middleTimes.push_back(timeCursor(editor, middleName, middleName + 4));
    }
    figures.selectWordMs = std::max(median(topTimes), median(middleTimes));
    return figures;
}

// Reports the end of the first paint of a widget: the event loop reaches
// the zero timer only after the paint is done.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(std::function<void()> painted)
        : m_painted(std::move(painted))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, this, m_painted);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_painted;
    bool m_seen = false;
};

struct PreviewFigures {
    double shownS = 0;
    double gapMs = 0;
};

PreviewFigures measurePreviewOnce(QString const& text)
{
    Settings settings;
    settings.setTheme(Theme(QStringLiteral("Dark")));
    NonTableFile file;
    file.file_type = FileType::JSON;
    file.source_type = SourceType::CLIPBOARD;
    file.contents = text;

    QWidget window;
    window.resize(1000, 700);
    auto* layout = new QVBoxLayout(&window);
    window.show();
    QCoreApplication::processEvents();

    PreviewFigures figures;
    QEventLoop loop;
    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    constexpr int kTickMs = 5;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(kTickMs);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        figures.gapMs = std::max(figures.gapMs, msSince(sinceTick) - kTickMs);
        sinceTick.restart();
    });
    PaintWatch watch([&] {
        figures.shownS = msSince(clock) / 1000.0;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    });
    std::unique_ptr<FileImportWidget> page;
    QTimer::singleShot(0, [&] {
        clock.start();
        page = std::make_unique<FileImportWidget>(file, QStringLiteral("/tmp/preview.csv"), settings, false);
        page->preview()->viewport()->installEventFilter(&watch);
        layout->addWidget(page.get());
    });
    tick.start();
    sinceTick.start();
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    tick.stop();
    return figures;
}

PreviewFigures measurePreview(QString const& text)
{
    std::vector<double> shown;
    std::vector<double> gaps;
    for (int round = 0; round < kRounds; ++round) {
        PreviewFigures const once = measurePreviewOnce(text);
        shown.push_back(once.shownS);
        gaps.push_back(once.gapMs);
    }
    return {median(shown), median(gaps)};
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QString const pretty = makeDocument(true);
    QString const minified = makeDocument(false);
    if (pretty.size() != kDocumentSize || minified.size() != kDocumentSize || minified.contains(QLatin1Char('\n'))) {
        std::fprintf(stderr, "code_editor: the documents are not %d characters\n", kDocumentSize);
        return 1;
    }
    QString const nested = QString(kNestedSize / 2, QLatin1Char('[')) + QString(kNestedSize / 2, QLatin1Char(']'));
    Figures const p = measure(pretty);
    Figures const m = measure(minified);
    std::printf("chars=%d set_text_s=%.3f highlight_s=%.3f cursor_move_ms=%.2f select_word_ms=%.2f "
                "minified_set_text_s=%.3f minified_highlight_s=%.3f minified_cursor_move_ms=%.2f "
                "minified_select_word_ms=%.2f\n",
                kDocumentSize, p.setTextS, p.highlightS, p.cursorMoveMs, p.selectWordMs, m.setTextS, m.highlightS,
                m.cursorMoveMs, m.selectWordMs);
    std::fflush(stdout);
    PreviewFigures const nestedPreview = measurePreview(nested);
    PreviewFigures const minifiedPreview = measurePreview(minified);
    std::printf("nested_chars=%d nested_shown_s=%.3f nested_gap_ms=%.0f minified_shown_s=%.3f minified_gap_ms=%.0f\n",
                kNestedSize, nestedPreview.shownS, nestedPreview.gapMs, minifiedPreview.shownS, minifiedPreview.gapMs);
    return 0;
}
