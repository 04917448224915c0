// Times building a window's command registry and copying it.
// Prints: populate_ms (with a parent, every connection attempted),
// populate_parentless_ms, copy_us, copy_new_actions, copy_deep_texts.
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "benchutil.h"
#include "commands.h"

namespace {

// The stand-in parent has no command slots, so every connection fails with a
// warning after the same slot look-up a window's would make (a failed look-up
// is the slower one). The warnings are dropped so that printing is not timed.
void dropMessages(QtMsgType, QMessageLogContext const&, QString const&)
{
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(dropMessages);

    constexpr int runs = 21;
    std::vector<double> withParent;
    std::vector<double> parentless;
    std::vector<double> copies;
    qsizetype newActions = 0;
    int deepTexts = 0;
    QElapsedTimer timer;
    for (int run = 0; run < runs; ++run) {
        QWidget window;
        Commands commands;
        timer.start();
        commands.populate(&window);
        withParent.push_back(timer.nsecsElapsed() / 1e6);

        const qsizetype actionsBefore = window.findChildren<QAction*>().size();
        timer.start();
        const Commands copy = commands;
        copies.push_back(timer.nsecsElapsed() / 1e3);
        newActions = std::max(newActions, window.findChildren<QAction*>().size() - actionsBefore);
        deepTexts = 0;
        for (Command Commands::*member : command_members)
            deepTexts += (copy.*member).name.constData() != (commands.*member).name.constData();
        commands.clear();

        Commands bare;
        timer.start();
        bare.populate(nullptr);
        parentless.push_back(timer.nsecsElapsed() / 1e6);
        bare.clear();
    }
    std::printf("populate_ms=%.2f populate_parentless_ms=%.2f copy_us=%.1f copy_new_actions=%lld "
                "copy_deep_texts=%d\n",
                Bench::median(withParent), Bench::median(parentless), Bench::median(copies),
                static_cast<long long>(newActions), deepTexts);
    return 0;
}
