#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDataStream>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QDesktopServices>
#include <QtGui/QDrag>
#include <QtGui/QDropEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QUndoStack>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include "../common/peakresident.h"
#include "../common/windowtestaccess.h"
#include "commandtable.h"
#include "filedialoghelper.h"
#include "importwindow.h"
#include "launcher.h"
#include "mainwindow.h"
#include "memoryguard.h"
#include "msgbox.h"
#include "paneview.h"
#include "tablemodel.h"
#include "tableview.h"

// The sweep of every command that reads or writes cells, rows, columns, the
// selection, the clipboard, tabs or files: each runs on a fresh table opened
// from a file, on the whole table selected or on a scattered selection, with
// its prompts answered, its message boxes and file dialogs answered by stand-
// ins, and its peak memory measured from the resident high-water mark. Shared
// by the sweep test (a small table, the room forced to nothing) and the sweep
// benchmark (a large file, with and without room). GUI thread.
namespace CommandSweep {

enum class Kind {
    SLOT,   // a command slot, its prompts answered
    PASTE,  // the clipboard set to a block of the table's size, then a paste slot
    DRAG,   // the selection dragged one column to the right
    IMPORT, // the import window opened and given a document of the table's size
};

enum class Source {
    NONE,
    FILE,      // a file of the document
    CLIPBOARD, // the clipboard's text
    URL,       // a download from a server on this machine
};

// The document an import is given.
enum class Document {
    JSON, // an array of an object for each row
    XML,  // an element for each row, its fields as elements
    HTML, // an XHTML page whose table has a row for each row
};

enum class Clip {
    NONE,
    PLAIN,     // tab-separated text
    CSV,       // text/csv
    HTML,      // an HTML table, offered as HTML alone
    MARKDOWN,  // a Markdown table as text
    ITEM_LIST, // an item model's list of cells
};

struct Step {
    QString name;
    Kind kind = Kind::SLOT;
    QByteArray slot;
    // Typed into the successive prompts; a prompt past the list, or an empty
    // answer, takes what the prompt proposes (its first option, its text).
    QStringList answers;
    Clip clip = Clip::NONE;
    Source source = Source::NONE;
    Document document = Document::JSON;
    // The step tells how it ended in a message shown after its slot returned.
    bool ends_with_message = false;
};

// The commands that touch no cell, row, column, selection, clipboard, tab or
// file: the window's look and settings, help, contacts, programs outside, and
// moves of the view alone.
inline bool sweeps(CommandRow const& row)
{
    static constexpr int skipped[] = {
        2,   // New Window
        4,   // Open Folder (the side bar)
        5,   // Open Recent File (no recent files here)
        12,  // Close Folder
        27,  // Show File in File System (another program)
        28,  // Open Terminal (another program)
        29,  // Open File in Text Editor (another program)
        30,  // Exit
        40,  // Edit Selected Cell (opens the cell editor)
        41,  // Stop Editing
        209, // Command Launcher
        210, // Open File Analysis Window (empty)
        220, // Go to File
    };
    for (int number : skipped) {
        if (row.number == number)
            return false;
    }
    // Scrolling moves the view alone.
    if (row.number >= 224 && row.number <= 231)
        return false;
    // Preferences, contacts and help.
    if (row.number >= 244 && row.number <= 258)
        return false;
    // Settings of the program and of the window's look, except those that
    // change the table's size or its header lines.
    if (row.number >= 278 && row.number <= 327) {
        bool const tableSize = row.number >= 307 && row.number <= 310;
        bool const headers = row.number >= 317 && row.number <= 318;
        bool const firstIndex = row.number == 295 || row.number == 296;
        return tableSize || headers || firstIndex;
    }
    return true;
}

// Answers for prompts whose proposal is no answer.
inline QStringList answersFor(QByteArray const& slot)
{
    static const std::vector<std::pair<char const*, QStringList>> answers = {
        {"commandInsertRowsBeforeMultipleTimes", {"3"}},
        {"commandInsertColumnsBeforeMultipleTimes", {"3"}},
        {"commandDuplicateRowsMultipleTimes", {"3"}},
        {"commandDuplicateColumnsMultipleTimes", {"3"}},
        {"commandMoveCellContentsTo", {"2,2"}},
        {"commandDuplicateCellContentsTo", {"2,2"}},
        {"commandMoveRowsJustAboveRow", {"2"}},
        {"commandMoveColumnsToTheLeftOfColumn", {"2"}},
        {"commandSelectFromMainCellTo", {"5,5"}},
        {"commandGoToCell", {"5,5"}},
        {"commandPrependCellContents", {"x"}},
        {"commandAppendCellContents", {"x"}},
        {"commandAddFilter", {"a"}},
        {"commandAddFilterWithRegularExpressions", {"#a"}},
        {"commandFilterSelectedRow", {"a"}},
        {"commandFilterSelectedColumn", {"a"}},
        {"commandFilterSelectedRowWithRegularExpressions", {"a"}},
        {"commandFilterSelectedColumnWithRegularExpressions", {"a"}},
        {"commandFind", {"a"}},
        {"commandReplace", {"a", "b"}},
        {"commandSetSelectedRowHeights", {"30"}},
        {"commandSetSelectedColumnWidths", {"80"}},
        {"commandSetMinimumNumberOfTableRows", {"5"}},
        {"commandSetMinimumNumberOfTableColumns", {"5"}},
        {"commandSetNumberOfBufferRows", {"3"}},
        {"commandSetNumberOfBufferColumns", {"3"}},
        {"commandSetNumberOfHeaderRows", {"1"}},
        {"commandSetNumberOfHeaderColumns", {"1"}},
        {"commandSetFirstRowIndex", {"1"}},
        {"commandSetFirstColumnIndex", {"1"}},
        {"commandSetNumberOfDecimals", {"2"}},
        {"commandZeroFillWholeNumbers", {"8"}},
        {"commandKeepOnlyLeftPartOfSelectedCells", {"2"}},
        {"commandKeepOnlyMiddlePartOfSelectedCells", {"1", "2"}},
        {"commandKeepOnlyRightPartOfSelectedCells", {"2"}},
        {"commandSplitSelectedCellsHorizontally", {" "}},
        {"commandSplitSelectedCellsVertically", {" "}},
        {"commandSplitSelectedCellsHorizontallyMoveRestOfRowRight", {" "}},
        {"commandReshapeSelectedCellsRowWise", {"4"}},
        {"commandReshapeSelectedCellsColumnWise", {"4"}},
        // A path in the sweep's folder: a bare name would land in the
        // working folder.
        {"commandRenameFile", {"%FOLDER%/renamed.csv"}},
    };
    for (auto const& [name, texts] : answers) {
        if (slot == name)
            return texts;
    }
    return {};
}

// The steps of the sweep, in command-table order, then the pastes of each
// clipboard format and the drag.
inline std::vector<Step> steps()
{
    std::vector<Step> list;
    for (CommandRow const& row : command_table) {
        if (!sweeps(row))
            continue;
        Step step;
        step.slot = commandSlotName(row);
        step.name = QString::fromUtf8(step.slot);
        step.answers = answersFor(step.slot);
        // The export's summary comes once its prompts have closed.
        step.ends_with_message = step.slot == "commandExport";
        list.push_back(step);
    }
    struct Paste {
        char const* name;
        Clip clip;
        char const* slot;
        QStringList answers;
    };
    const Paste pastes[] = {
        {"paste plain", Clip::PLAIN, "commandPasteCells", {}},
        {"paste csv", Clip::CSV, "commandPasteCells", {}},
        {"paste html", Clip::HTML, "commandPasteCells", {}},
        {"paste markdown", Clip::MARKDOWN, "commandPasteCells", {}},
        {"paste item list", Clip::ITEM_LIST, "commandPasteCells", {}},
        {"paste special delimiter", Clip::PLAIN, "commandPasteCellsSpecial", {"Delimiter", ""}},
        {"paste special straight text", Clip::PLAIN, "commandPasteCellsSpecial", {"Straight Text"}},
        {"paste special markdown", Clip::MARKDOWN, "commandPasteCellsSpecial", {"Markdown"}},
        {"paste special html", Clip::HTML, "commandPasteCellsSpecial", {"HTML"}},
        {"paste special auto-detect", Clip::PLAIN, "commandPasteCellsSpecial", {"Auto-Detect"}},
    };
    for (Paste const& paste : pastes) {
        Step step;
        step.name = QString::fromLatin1(paste.name);
        step.kind = Kind::PASTE;
        step.slot = paste.slot;
        step.clip = paste.clip;
        step.answers = paste.answers;
        list.push_back(step);
    }
    struct Import {
        char const* name;
        Source source;
        Document document;
    };
    const Import imports[] = {
        {"import file", Source::FILE, Document::JSON},      {"import clipboard", Source::CLIPBOARD, Document::JSON},
        {"import url", Source::URL, Document::JSON},        {"import xml file", Source::FILE, Document::XML},
        {"import html file", Source::FILE, Document::HTML},
    };
    for (Import const& import : imports) {
        Step step;
        step.name = QString::fromLatin1(import.name);
        step.kind = Kind::IMPORT;
        step.source = import.source;
        step.document = import.document;
        list.push_back(step);
    }
    Step drag;
    drag.name = QStringLiteral("drag cells");
    drag.kind = Kind::DRAG;
    list.push_back(drag);
    return list;
}

// ---- The table ------------------------------------------------------------------------------

// A delimited file of `rows` data rows under a header, ten columns of
// numbers, dates, names, places and words, with repeated values and blank
// cells, the same for the same count.
inline QByteArray tableBytes(int rows)
{
    static char const* const names[] = {"Ada Okafor", "Eun-ji Kowalski", "Gustav O'Neil", "Dmitri Nakamura", "Ada Ng"};
    static char const* const cities[] = {"Zürich", "Osaka", "Lisbon", "Lima", ""};
    static char const* const words[] = {"iota theta", "beta", "mu eta beta", "epsilon", "alpha  kappa "};
    static char const* const states[] = {"open", "closed", "void", "pending"};
    QByteArray bytes = "id,code,name,email,date,amount,quantity,city,notes,status\n";
    bytes.reserve(qsizetype(rows) * 100 + 100);
    for (int i = 1; i <= rows; ++i) {
        unsigned const h = unsigned(i) * 2654435761u;
        bytes += QByteArray::number(i) + ',';
        bytes += QByteArray::number(h % 100000, 16).rightJustified(6, '0') + ',';
        bytes += QByteArray(names[h % 5]) + ',';
        bytes += "user" + QByteArray::number(h % 977) + "@example.org,";
        bytes += QByteArray::number(1990 + int(h % 30)) + '-'
            + QByteArray::number(1 + int(h / 7 % 12)).rightJustified(2, '0') + '-'
            + QByteArray::number(1 + int(h / 11 % 28)).rightJustified(2, '0') + ',';
        bytes += QByteArray::number(double(h % 1000000) / 100.0, 'f', 2) + ',';
        bytes += QByteArray::number(h % 500) + ',';
        bytes += QByteArray(cities[h / 3 % 5]) + ',';
        bytes += QByteArray(words[h / 13 % 5]) + ',';
        bytes += QByteArray(states[h / 17 % 4]) + '\n';
    }
    return bytes;
}

// The clipboard's data for a paste over a table of `rows` rows: a block of
// half as many rows and four columns, in the format.
inline QMimeData* clipboardData(Clip clip, int rows)
{
    auto* mime = new QMimeData;
    int const blockRows = std::max(2, rows / 2);
    int const blockCols = 4;
    auto cell = [](int r, int c) { return QStringLiteral("p%1q%2").arg(r).arg(c); };
    QString text;
    switch (clip) {
    case Clip::NONE:
        break;
    case Clip::PLAIN:
    case Clip::CSV: {
        QChar const sep = clip == Clip::CSV ? QLatin1Char(',') : QLatin1Char('\t');
        for (int r = 0; r < blockRows; ++r) {
            for (int c = 0; c < blockCols; ++c) {
                if (c > 0)
                    text += sep;
                text += cell(r, c);
            }
            text += QLatin1Char('\n');
        }
        if (clip == Clip::CSV)
            mime->setData(QStringLiteral("text/csv"), text.toUtf8());
        else
            mime->setText(text);
        break;
    }
    case Clip::HTML:
        text = QStringLiteral("<table>");
        for (int r = 0; r < blockRows; ++r) {
            text += QStringLiteral("<tr>");
            for (int c = 0; c < blockCols; ++c)
                text += QStringLiteral("<td>") + cell(r, c) + QStringLiteral("</td>");
            text += QStringLiteral("</tr>");
        }
        text += QStringLiteral("</table>");
        // The table as HTML alone, as a holder that offers no text of it
        // does: a paste reads its cells from the HTML. (With the HTML source
        // offered as the text too, the paste would read that text instead: a
        // line without tabs, one cell, written into every selected cell.)
        mime->setHtml(text);
        break;
    case Clip::MARKDOWN:
        text = QStringLiteral("| a | b | c | d |\n|---|---|---|---|\n");
        for (int r = 0; r < blockRows; ++r) {
            text += QLatin1Char('|');
            for (int c = 0; c < blockCols; ++c)
                text += QLatin1Char(' ') + cell(r, c) + QStringLiteral(" |");
            text += QLatin1Char('\n');
        }
        mime->setText(text);
        break;
    case Clip::ITEM_LIST: {
        QByteArray encoded;
        QDataStream stream(&encoded, QIODevice::WriteOnly);
        for (int r = 0; r < blockRows; ++r) {
            for (int c = 0; c < blockCols; ++c) {
                QMap<int, QVariant> roles;
                roles.insert(Qt::DisplayRole, cell(r, c));
                stream << r << c << roles;
            }
        }
        mime->setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), encoded);
        break;
    }
    }
    return mime;
}

// A document of a record for each row of the table, each with an id, a
// name and a city.
inline QByteArray importDocument(int rows, Document document = Document::JSON)
{
    int const records = std::max(2, rows);
    QByteArray bytes;
    switch (document) {
    case Document::JSON:
        bytes = "[";
        for (int r = 0; r < records; ++r) {
            if (r > 0)
                bytes += ",\n";
            bytes += "{\"id\": " + QByteArray::number(r) + ", \"name\": \"p" + QByteArray::number(r)
                + "\", \"city\": \"Lima\"}";
        }
        bytes += "]\n";
        break;
    case Document::XML:
        bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rows>\n";
        for (int r = 0; r < records; ++r) {
            bytes += "<row><id>" + QByteArray::number(r) + "</id><name>p" + QByteArray::number(r)
                + "</name><city>Lima</city></row>\n";
        }
        bytes += "</rows>\n";
        break;
    case Document::HTML:
        bytes = "<html><body><table>\n<tr><th>id</th><th>name</th><th>city</th></tr>\n";
        for (int r = 0; r < records; ++r) {
            bytes +=
                "<tr><td>" + QByteArray::number(r) + "</td><td>p" + QByteArray::number(r) + "</td><td>Lima</td></tr>\n";
        }
        bytes += "</table></body></html>\n";
        break;
    }
    return bytes;
}

// Serves one document over HTTP on the loopback interface, to every request.
// The document goes out in pieces as the socket sends them, so that the
// server, which lives in the measured process, holds no copy of it.
class DocumentServer : public QObject {
public:
    explicit DocumentServer(QByteArray document)
        : m_document(std::move(document))
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n") || socket->property("answered").toBool())
                        return;
                    socket->setProperty("answered", true);
                    socket->setProperty("sent", qint64(0));
                    socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: application/json\r\n"
                                  "Content-Length: "
                                  + QByteArray::number(m_document.size()) + "\r\n\r\n");
                    sendPiece(socket);
                });
                QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] {
                    if (socket->bytesToWrite() == 0)
                        sendPiece(socket);
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/table.json").arg(m_server.serverPort()); }

private:
    // The next piece of the document, or the end of the answer.
    void sendPiece(QTcpSocket* socket)
    {
        constexpr qint64 piece = 64 * 1024;
        qint64 const sent = socket->property("sent").toLongLong();
        if (!socket->property("answered").toBool() || sent < 0)
            return;
        if (sent >= m_document.size()) {
            socket->setProperty("sent", qint64(-1));
            socket->disconnectFromHost();
            return;
        }
        qint64 const size = std::min<qint64>(piece, m_document.size() - sent);
        socket->setProperty("sent", sent + size);
        socket->write(m_document.constData() + sent, size);
    }

private:
    QByteArray m_document;
    QTcpServer m_server;
};

// ---- The run ----------------------------------------------------------------------------------

// What a table looked like, for "nothing changed".
struct State {
    int rows = -1;
    int cols = -1;
    int undo_count = -1;
    int undo_index = -1;
    QByteArray cells;
    QByteArray file;
    int tables = -1;
    bool operator==(State const&) const = default;
};

struct Outcome {
    bool refused = false;         // the memory message was shown
    std::int64_t peak_growth = 0; // the high-water mark over the resident size before, bytes
    bool peak_measured = false;   // the mark could be set back (not in a sanitizer build)
    std::int64_t selected = 0;    // cells selected before the step
    bool stuck = false;           // a prompt took no answer
    double ms = 0;                // the step's time, its prompts and windows included
    double open_ms = 0;           // opening the table
    double select_ms = 0;         // selecting, the status bar's figures included
    bool called = true;           // the slot was found
    QStringList messages;         // the message boxes' texts
    // What the step weighed with the memory guard: its largest figure and
    // the last it refused.
    MemoryGuard::Weighings weighed;
    State before;
    State after;
};

// Types into the open prompt and presses Return, the way a user would.
inline void typeAndEnter(Launcher* launcher, QString const& text)
{
    QLineEdit* editor = launcher->getPromptEditor();
    if (!text.isEmpty()) {
        editor->selectAll();
        for (QChar const ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(editor, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(editor, &release);
        }
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(editor, &enter);
}

struct SlotRun {
    bool called = true; // the slot was found
    bool stuck = false; // a prompt took no answer
};

// Calls a command slot of the window on the current table and answers its
// prompts in turn with `answers` (a prompt past the list, or an empty
// answer, takes what the prompt proposes). A modal dialog that the slot
// opens (a wizard, a print dialog) is closed as soon as it shows.
inline SlotRun runCommandSlot(MainWindow& window, QByteArray const& slot, QStringList answers)
{
    SlotRun run;
    QTimer closer;
    closer.setInterval(50);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    closer.start();
    // Most slots take the table's path (empty: the current table).
    QMetaObject const* meta = window.metaObject();
    if (meta->indexOfSlot(slot + "(QString)") >= 0)
        run.called =
            QMetaObject::invokeMethod(&window, slot.constData(), Qt::DirectConnection, Q_ARG(QString, QString()));
    else
        run.called = QMetaObject::invokeMethod(&window, slot.constData(), Qt::DirectConnection);
    for (int prompt = 0; prompt < 12; ++prompt) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Launcher* launcher = access(window).launcher();
        if (!launcher || !launcher->isVisible())
            break;
        QString const title = launcher->getTitleLabel()->text();
        QPointer<Launcher> const before(launcher);
        typeAndEnter(launcher, answers.isEmpty() ? QString() : answers.takeFirst());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Launcher* after = access(window).launcher();
        if (after && after == before.data() && after->isVisible() && after->getTitleLabel()->text() == title
            && answers.isEmpty()) {
            run.stuck = true;
            window.closeLauncher();
            break;
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (access(window).launcher())
        window.closeLauncher();
    QCoreApplication::processEvents();
    return run;
}

enum class Selection { WHOLE, SCATTERED };

// Runs steps on fresh tables opened from a file in `folder`, one window.
class Runner {
public:
    // urlSink has a slot open(QUrl) that receives the links a step opens, so
    // that no other program starts.
    Runner(MainWindow& window, QString folder, QObject* urlSink)
        : m_window(window)
        , m_folder(std::move(folder))
    {
        MsgBox::setAnswerer([this](MsgBox& box) -> QAbstractButton* {
            // The details too: a list of what failed says why each did.
            QString text = box.text();
            if (!box.informativeText().isEmpty())
                text += QLatin1Char('\n') + box.informativeText();
            m_messages << text;
            return box.defaultButton();
        });
        FileDialogHelper::setAnswerer([this](FileDialogHelper::Request const& request) {
            if (request.kind == FileDialogHelper::Kind::EXISTING_DIRECTORY)
                return QStringList {m_folder};
            if (request.kind == FileDialogHelper::Kind::SAVE_FILE_NAME)
                return QStringList {QDir(m_folder).filePath(QStringLiteral("saved-%1.csv").arg(++m_saves))};
            return QStringList {otherFile()};
        });
        for (char const* scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), urlSink, "open");
        // The status bar's sum and mean of a selection are no command: they
        // are left out, so that no worker reads the table beside a step.
        m_stats_label = std::exchange(access(m_window).stats_label(), nullptr);
    }
    ~Runner()
    {
        access(m_window).stats_label() = m_stats_label;
        for (char const* scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        MsgBox::setAnswerer({});
        FileDialogHelper::setAnswerer({});
        AbstractTableView::setCellDragRunner({});
    }
    Runner(Runner const&) = delete;
    Runner& operator=(Runner const&) = delete;

    // The table's file: `rows` rows; written once per count.
    void setRows(int rows)
    {
        if (rows == m_rows && m_source.isEmpty())
            return;
        // The file and its cells' digest are kept for each count.
        if (m_rows > 0 && m_source.isEmpty())
            m_kept.insert(m_rows, {m_bytes, m_reference_cells});
        m_rows = rows;
        m_source.clear();
        auto const kept = m_kept.constFind(rows);
        m_bytes = kept != m_kept.cend() ? kept->first : tableBytes(rows);
        m_reference_cells = kept != m_kept.cend() ? kept->second : QByteArray();
    }
    // The table's file: a copy of `path` for each step.
    void setSourceFile(QString const& path)
    {
        m_source = path;
        m_bytes.clear();
        m_reference_cells.clear();
    }
    int rows() const { return m_rows; }
    // Called with true just before each step (the table loaded and
    // selected, its prompts not yet answered) and with false just after it:
    // to set a limit for the step alone.
    void setAroundStep(std::function<void(bool)> around) { m_around = std::move(around); }
    // Whether the cells are read after a step that went on as well (by
    // default only after a refusal, which must leave them as they were): to
    // compare two runs of a step.
    void setReadCellsAfterEveryStep(bool read) { m_read_cells_after = read; }
    std::int64_t tableFileBytes() const { return m_bytes.size(); }

    // Opens a fresh table, selects, runs the step with `room` bytes of room
    // (negative: the system's), and closes every table again.
    Outcome run(Step const& step, Selection selection, std::int64_t room, bool compareCells = true)
    {
        Outcome outcome;
        // What an earlier step wrote (a duplicate, a save) is gone.
        QDir folder(m_folder);
        for (QString const& name : folder.entryList(QDir::Files))
            folder.remove(name);
        QString const file = folder.filePath(QStringLiteral("sweep.csv"));
        if (m_source.isEmpty()) {
            writeFile(file, m_bytes);
        } else {
            QFile::remove(file);
            QFile::copy(m_source, file);
        }
        writeFile(otherFile(), "a,b\n1,2\n");
        QElapsedTimer phases;
        phases.start();
        if (!m_window.openFiles({file}))
            return outcome;
        TableView* table = access(m_window).current_table_view();
        waitForLoad(table);
        if (!m_source.isEmpty())
            m_rows = table->getModel()->rowCountModel();
        outcome.open_ms = double(phases.nsecsElapsed()) / 1e6;
        outcome.selected = select(table, selection);
        outcome.select_ms = double(phases.nsecsElapsed()) / 1e6 - outcome.open_ms;
        if (compareCells && m_reference_cells.isEmpty())
            m_reference_cells = cellsHash(table);
        outcome.before = state(table, file, compareCells ? m_reference_cells : QByteArray());

        QClipboard* clipboard = QGuiApplication::clipboard();
        if (step.kind == Kind::PASTE)
            clipboard->setMimeData(clipboardData(step.clip, m_rows));
        std::unique_ptr<DocumentServer> server;
        QString const document = folder.filePath(step.document == Document::JSON      ? QStringLiteral("table.json")
                                                     : step.document == Document::XML ? QStringLiteral("table.xml")
                                                                                      : QStringLiteral("table.html"));
        if (step.kind == Kind::IMPORT) {
            QByteArray const bytes = importDocument(m_rows, step.document);
            if (step.source == Source::FILE)
                writeFile(document, bytes);
            else if (step.source == Source::CLIPBOARD)
                clipboard->setText(QString::fromUtf8(bytes));
            else
                server = std::make_unique<DocumentServer>(bytes);
        }
        m_messages.clear();
        QSet<QWidget*> const windowsBefore = topLevels();

        // What earlier steps freed is gone first, the heap trimmed: a step
        // cannot hide its growth in memory the process still holds.
        std::optional<PeakResident> peak;
        peak.emplace();
        MemoryGuard::setAvailableBytesForTesting(room);
        MemoryGuard::keepWeighingsForTesting(true);
        if (m_around)
            m_around(true);
        QElapsedTimer timer;
        timer.start();
        if (step.kind == Kind::DRAG)
            drag(table);
        else if (step.kind == Kind::IMPORT)
            import(step.source, document, server ? server->url() : QString());
        else
            runSlot(step, outcome);
        // What the step goes on with after its slot returned: a load on its
        // own thread, a message shown once the event loop runs again. Within
        // the room it was given and within the measure.
        waitForStepEnd(step);
        outcome.ms = double(timer.nsecsElapsed()) / 1e6;
        if (m_around)
            m_around(false);
        outcome.weighed = MemoryGuard::weighingsForTesting();
        MemoryGuard::keepWeighingsForTesting(false);
        MemoryGuard::setAvailableBytesForTesting(-1);
        outcome.peak_growth = peak->grownBytes();
        outcome.peak_measured = peak->active();
        peak.reset();

        closeNewWindows(windowsBefore);
        outcome.messages = m_messages;
        outcome.refused = false;
        for (QString const& text : m_messages) {
            if (isMemoryRefusal(text))
                outcome.refused = true;
        }
        TableView* now = tableOf(file);
        if (now) {
            waitForLoad(now);
            bool const sameCells = compareCells && (outcome.refused || m_read_cells_after);
            outcome.after = state(now, file, sameCells ? cellsHash(now) : outcome.before.cells);
        } else {
            outcome.after = State();
            outcome.after.file = fileHash(file);
        }
        outcome.after.tables = tableCount();
        closeAll();
        clipboard->clear();
        return outcome;
    }

    // A message that ends a step for want of memory: the one memory message,
    // a list of failures that names it as the reason, or a load refused by
    // its weighing.
    static bool isMemoryRefusal(QString const& text)
    {
        return text.startsWith(QStringLiteral("Not enough memory"))
            || text.contains(QStringLiteral("not enough memory:"))
            || text.contains(QStringLiteral("more than can be spared now"));
    }

private:
    QString otherFile() const { return QDir(m_folder).filePath(QStringLiteral("other.csv")); }

    static void writeFile(QString const& path, QByteArray const& bytes)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }
    static QByteArray fileHash(QString const& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArrayLiteral("(none)");
        QCryptographicHash hash(QCryptographicHash::Sha1);
        hash.addData(&file);
        return hash.result();
    }
    static QByteArray cellsHash(TableView* table)
    {
        TableModel* model = table->getModel();
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (int row = 0; row < model->rowCountModel(); ++row) {
            for (int col = 0; col < model->columnCountModel(); ++col) {
                hash.addData(model->data(model->index(row, col), Qt::DisplayRole).toString().toUtf8());
                hash.addData(QByteArrayView("\x1f", 1));
            }
        }
        return hash.result();
    }
    State state(TableView* table, QString const& file, QByteArray cells) const
    {
        State s;
        TableModel* model = table->getModel();
        s.rows = model->rowCountModel();
        s.cols = model->columnCountModel();
        s.undo_count = table->getUndoStack()->count();
        s.undo_index = table->getUndoStack()->index();
        s.cells = std::move(cells);
        s.file = fileHash(file);
        s.tables = tableCount();
        return s;
    }
    int tableCount() const
    {
        int count = 0;
        for (PaneView* pane : access(m_window).pane_views())
            count += int(pane->getTableViews().size());
        return count;
    }
    TableView* tableOf(QString const& file) const
    {
        for (PaneView* pane : access(m_window).pane_views()) {
            for (TableView* table : pane->getTableViews()) {
                if (MainWindow::filepathOfTable(table) == file)
                    return table;
            }
        }
        return nullptr;
    }
    // Until no table of the window loads, and a step that tells its end in
    // a message once the event loop runs again has told it.
    void waitForStepEnd(Step const& step)
    {
        QDeadlineTimer const deadline(120'000);
        auto loading = [this] {
            for (PaneView* pane : access(m_window).pane_views()) {
                for (TableView* table : pane->getTableViews()) {
                    if (table->isLoading())
                        return true;
                }
            }
            return false;
        };
        while (loading() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (step.ends_with_message) {
            while (m_messages.isEmpty() && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
    }
    static void waitForLoad(TableView* table)
    {
        QDeadlineTimer const deadline(120'000);
        while (table->isLoading() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    // Selects; the count of cells selected.
    std::int64_t select(TableView* table, Selection selection)
    {
        TableModel* model = table->getModel();
        if (selection == Selection::WHOLE) {
            m_window.commandSelectEntireTable();
            return std::int64_t(model->rowCountModel()) * model->columnCountModel();
        }
        // Three disjoint blocks, one with a cell cut out, and a lone cell; the
        // main cell in the first block.
        int const rows = model->rowCountModel();
        int const cols = model->columnCountModel();
        RangeVector ranges;
        std::int64_t count = 0;
        auto block = [&](int row, int col, int endRow, int endCol) -> Range& {
            Range range(row, col, RangeIndexType::MODEL);
            range.type = RangeType::TABLE;
            range.end_row = std::min(endRow, rows - 1);
            range.end_col = std::min(endCol, cols - 1);
            count += std::int64_t(range.end_row - row + 1) * (range.end_col - col + 1);
            ranges.push_back(range);
            return ranges.back();
        };
        Range& first = block(1, 0, rows / 3, 2);
        first.has_main_cell = true;
        first.main_cell_row = 1;
        first.main_cell_col = 0;
        block(rows / 3 + 2, 4, rows - 2, 5);
        Range& third = block(2, 7, rows / 4, 8);
        third.excluded_rows.push_back(3);
        third.excluded_cols.push_back(8);
        ranges.push_back(Range(rows - 1, 3, RangeIndexType::MODEL));
        // The lone cell in, the cut-out cell out: the count stays.
        model->setSelection(ranges, true);
        return count;
    }

    void runSlot(Step const& step, Outcome& outcome)
    {
        QStringList answers = step.answers;
        answers.replaceInStrings(QStringLiteral("%FOLDER%"), m_folder);
        SlotRun const run = runCommandSlot(m_window, step.slot, answers);
        outcome.called = run.called;
        outcome.stuck = run.stuck;
    }

    // Opens the import window and gives it the document from the source; a
    // download is waited for until the window has a tab for it or has
    // told why not.
    void import(Source source, QString const& path, QString const& url)
    {
        m_window.commandImport();
        ImportWindow* window = access(m_window).import_window();
        if (!window)
            return;
        int const tabs = window->tabWidget()->count();
        if (source == Source::FILE) {
            window->openFile(path);
        } else if (source == Source::CLIPBOARD) {
            window->openByClipboardContents();
        } else {
            qsizetype const messages = m_messages.size();
            window->openUrl(url);
            QDeadlineTimer const deadline(30'000);
            QPointer<ImportWindow> const alive(window);
            while (alive && alive->tabWidget()->count() == tabs && m_messages.size() == messages
                   && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        QCoreApplication::processEvents();
    }

    // Drags the selection one column to the right through the grid's drag and
    // drop events.
    static void drag(TableView* table)
    {
        TableModel* model = table->getModel();
        Range const main = model->mainCell;
        auto center = [table](int row, int col) { return table->visualRect(table->model()->index(row, col)).center(); };
        table->scrollTo(table->model()->index(main.row, main.col));
        QPoint const from = center(main.row, main.col);
        QPoint const to = center(main.row, main.col + 1);
        AbstractTableView::setCellDragRunner([table, to](QDrag* drag) {
            QDragEnterEvent enter(to, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(table->viewport(), &enter);
            QDragMoveEvent move(to, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(table->viewport(), &move);
            QDropEvent drop(QPointF(to), Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(table->viewport(), &drop);
        });
        QWidget* port = table->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), QPointF(port->mapToGlobal(from)), Qt::LeftButton,
                          Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(port, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(from), QPointF(port->mapToGlobal(from)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(port, &release);
        AbstractTableView::setCellDragRunner({});
    }

    QSet<QWidget*> topLevels() const
    {
        QSet<QWidget*> set;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible())
                set.insert(widget);
        }
        return set;
    }
    void closeNewWindows(QSet<QWidget*> const& before)
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && !before.contains(widget) && widget != &m_window)
                widget->close();
        }
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void closeAll()
    {
        for (PaneView* pane : access(m_window).pane_views()) {
            std::vector<TableView*> const tables = pane->getTableViews();
            for (TableView* table : tables)
                m_window.closeFileNoSave(table);
        }
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    MainWindow& m_window;
    QString m_folder;
    QString m_source;
    QByteArray m_bytes;
    QByteArray m_reference_cells;
    QHash<int, std::pair<QByteArray, QByteArray>> m_kept;
    int m_rows = 0;
    int m_saves = 0;
    QStringList m_messages;
    QLabel* m_stats_label = nullptr;
    std::function<void(bool)> m_around;
    bool m_read_cells_after = false;
};

} // namespace CommandSweep
