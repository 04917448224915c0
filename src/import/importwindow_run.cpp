// The import run of the import window: the overwrite question, the checks of
// the save paths, and the conversions on the worker thread.

#include <optional>

#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtWidgets/QPushButton>

#include "conversionworker.h"
#include "fileimportwidget.h"
#include "importwindow.h"
#include "memorymessage.h"
#include "msgbox.h"
#include "progressdialog.h"
#include "threadhandoff.h"
#include "userinputhold.h"

namespace {

ImportWindow::ConversionObserver& conversionObserver()
{
    static ImportWindow::ConversionObserver observer;
    return observer;
}

QString joinedEscaped(QStringList const& lines)
{
    QStringList escaped;
    escaped.reserve(lines.size());
    for (QString const& line : lines)
        escaped.append(MsgBox::escaped(line));
    return escaped.join(QStringLiteral("<br>"));
}

// How a failure names its source.
QString sourceName(NonTableFile const& file)
{
    return file.source_type == SourceType::CLIPBOARD ? QStringLiteral("Clipboard") : file.source;
}

} // namespace

void ImportWindow::setConversionObserver(ConversionObserver observer)
{
    conversionObserver() = std::move(observer);
}

bool ImportWindow::askToOverwrite(QStringList const& existing)
{
    return MsgBox::askToOverwriteFiles(this, settings.getTheme(), existing.size(), joinedEscaped(existing));
}

void ImportWindow::showListBox(QString const& text, QStringList const& lines)
{
    MsgBox box(this);
    box.setTheme(settings.getTheme());
    box.setTextFormat(Qt::RichText);
    box.setText(text);
    box.setInformativeText(joinedEscaped(lines));
    box.addButton(QMessageBox::Ok);
    box.conditionButtons();
    box.exec();
}

void ImportWindow::setSourcesEnabled(bool enabled)
{
    // The progress dialog is a child of the window: the window itself stays
    // enabled so that the dialog's Cancel works.
    m_upperPanel->setEnabled(enabled);
    m_tabWidget->setEnabled(enabled);
    m_cancelButton->setEnabled(enabled);
    m_importButton->setEnabled(enabled);
    m_closeTabAction->setEnabled(enabled);
    setAcceptDrops(enabled);
}

void ImportWindow::importFiles()
{
    // A run asked for while one waits for its conversions (a queued click,
    // a shortcut) would convert the same tabs inside that wait: refused.
    if (m_importRunning)
        return;
    // Only JSON and XML sources take part; the others are listed at the end.
    QList<FileImportWidget*> tabs;
    QList<QString> paths;
    QStringList existing;
    QStringList notImportable;
    for (int i = 0; i < m_tabWidget->count(); ++i) {
        FileImportWidget* tab = tabAt(i);
        if (!tab->isImportable()) {
            notImportable.append(tab->getFile().source);
            continue;
        }
        QString const path = tab->getSaveFilepath();
        tabs.append(tab);
        paths.append(path);
        if (QFileInfo::exists(path) && !existing.contains(path))
            existing.append(path);
    }

    if (!existing.isEmpty() && !askToOverwrite(existing)) {
        for (qsizetype i = tabs.size() - 1; i >= 0; --i) {
            if (existing.contains(paths[i])) {
                tabs.removeAt(i);
                paths.removeAt(i);
            }
        }
    }

    // One file per tab: a second conversion into the same path would replace
    // the first without a word.
    QStringList shared;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (paths.indexOf(paths[i]) != i && !shared.contains(paths[i]))
            shared.append(paths[i]);
    }
    if (!shared.isEmpty()) {
        showListBox(QStringLiteral("The following save paths are used by more than one tab. Rename the files "
                                   "before importing:"),
                    shared);
        return;
    }

    QString const notImportableText =
        QStringLiteral("The following sources cannot be imported because they're not JSON or XML:");
    if (tabs.isEmpty()) {
        if (!notImportable.isEmpty())
            showListBox(notImportableText, notImportable);
        return;
    }

    QPointer<ImportWindow> const guard(this);
    emit importWindowClosingSignal();
    if (!guard)
        return;

    ExtensionData const options = getFileParameters();
    QStringList failures;
    QStringList refused;
    // The run waits in an event loop: nothing may change the tabs meanwhile.
    setSourcesEnabled(false);
    m_importRunning = true;
    QList<QString> const written = convertTabs(tabs, options, failures, refused);
    if (!guard)
        return;
    m_importRunning = false;
    setSourcesEnabled(true);
    // The tabs imported, for the window that stays after a refusal.
    QList<QPointer<FileImportWidget>> imported;
    for (FileImportWidget* tab : tabs) {
        if (written.contains(tab->getSaveFilepath()))
            imported.append(tab);
    }
    emit filesImportedSignal(written, options);
    if (!guard)
        return;
    if (!refused.isEmpty()) {
        QString const text = MsgBox::escaped(MemoryMessage::text(QStringLiteral("import these sources")));
        showListBox(QString(text).replace(u'\n', QStringLiteral("<br>")), refused);
        if (!guard)
            return;
    }
    if (!failures.isEmpty())
        showListBox(QStringLiteral("The following sources could not be imported:"), failures);
    if (!notImportable.isEmpty())
        showListBox(notImportableText, notImportable);
    if (!guard)
        return;
    if (!refused.isEmpty()) {
        // The window stays with the sources not imported, so that the user
        // can import them again once memory is free; their texts are kept.
        for (QPointer<FileImportWidget> const& tab : imported) {
            int const index = tab ? m_tabWidget->indexOf(tab) : -1;
            if (index >= 0)
                closeFile(index);
        }
        return;
    }
    close();
}

QList<QString> ImportWindow::convertTabs(QList<FileImportWidget*> const& tabs, ExtensionData const& options,
                                         QStringList& failures, QStringList& refused)
{
    if (!m_conversionThread) {
        qRegisterMetaType<ConversionResult>();
        m_cancelFlag = std::make_shared<bool>(false);
        m_cancelMutex = std::make_shared<QMutex>();
        m_conversionWorker = new ConversionWorker(m_cancelFlag, m_cancelMutex);
        m_conversionThread = new QThread(this);
        m_conversionWorker->moveToThread(m_conversionThread);
        m_conversionThread->start();
    }
    {
        QMutexLocker const locker(m_cancelMutex.get());
        *m_cancelFlag = false;
    }

    ProgressDialog progress(QStringLiteral("Importing..."), QStringLiteral("Cancel"), 0, 100, this);
    progress.setValue(0);
    bool canceled = false;
    connect(&progress, &QProgressDialog::canceled, this, [&] {
        canceled = true;
        QMutexLocker const locker(m_cancelMutex.get());
        *m_cancelFlag = true;
    });

    QList<QString> written;
    bool const preserve = getPreserveStructure();
    // Keys and clicks wait for the conversions, except those of the progress
    // dialog once it shows. One hold for them all: the dialog, still hidden
    // here, is then one that came up during the wait, which the hold lets
    // through.
    std::optional<UserInputHold> hold;
    hold.emplace();
    for (int k = 0; k < tabs.size() && !canceled; ++k) {
        FileImportWidget const* tab = tabs[k];
        QString const path = tab->getSaveFilepath();
        NonTableFile file = tab->getFile();
        // The store's entry itself, shared, not copied.
        file.contents = wholeText(tab);

        int const first = 100 * k / int(tabs.size());
        int const span = 100 / int(tabs.size());
        QEventLoop loop;
        ConversionResult result;
        quint64 const generation = ++m_conversionGeneration;
        auto const finished = connect(m_conversionWorker, &ConversionWorker::conversionFinishedSignal, &loop,
                                      [&](quint64 done, ConversionResult outcome) {
                                          if (done != generation)
                                              return;
                                          ThreadHandoff::acquire(m_conversionWorker);
                                          result = outcome;
                                          loop.quit();
                                      });
        auto const progressed = connect(m_conversionWorker, &Worker::updateProgressSignal, &progress,
                                        [&](float fraction) { progress.setValue(first + int(fraction * span)); });
        if (conversionObserver())
            conversionObserver()(progress, k);
        m_conversionWorker->startConvertToTable(generation, file, path, options, preserve);
        file.contents.clear();
        loop.exec();
        disconnect(finished);
        disconnect(progressed);

        if (result.success)
            written.append(path);
        else if (result.out_of_memory)
            refused.append(sourceName(tab->getFile()));
        else if (!result.canceled)
            failures.append(QStringLiteral("%1: %2").arg(sourceName(tab->getFile()), result.error));
    }
    hold.reset();
    progress.setValue(100);
    return written;
}
