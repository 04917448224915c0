// One import source: type detection, the source tab's page (type, source,
// save path, preview) and the URL dialog.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocumentFragment>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include "codeeditor.h"
#include "fileimportwidget.h"
#include "importwindow.h"
#include "openurldialog.h"
#include "sourcetext.h"
#include "testutil.h"

// Follows one import source from bytes to screen: the type is detected from a name or a text,
// bytes are decoded to text, and that text goes into a page whose labels, save path and preview
// are compared with what a user should see. Most tests are pairs, a function that fills a table
// and one that runs once for each row of it. The tests share no state, so each builds its own
// folder, page or dialog and they can run in any order. The metatype declarations let the two
// enums travel through the table columns and back out in QFETCH.
Q_DECLARE_METATYPE(FileType)
Q_DECLARE_METATYPE(SourceType)

namespace ImportSourceTest {

// Sets just the four fields the page tests vary; whatever else the struct holds keeps its default.
NonTableFile sourceOf(FileType type, SourceType sourceType, QString const& source, QString const& contents)
{
    NonTableFile file;
    file.file_type = type;
    file.source_type = sourceType;
    file.source = source;
    file.contents = contents;
    return file;
}

// The name is the label's object name. The result of the search is dereferenced at once, so the
// page must own a label of that name.
QString labelText(FileImportWidget const& page, char const* name)
{
    return page.findChild<QLabel*>(QLatin1String(name))->text();
}

// Opens a named pipe for writing after two seconds, and then every 100 ms,
// so that a reader blocked on it goes on; fired() tells that it had to.
class PipeUnblocker {
public:
    // The thread starts inside the initializer list, so the pipe should exist before an object of
    // this class is made.
    explicit PipeUnblocker(QString const& path)
        : m_pipe(QFile::encodeName(path))
        , m_worker([this] { run(); })
    {
    }
    // The flag is set under the mutex, so the worker cannot test it, miss the notification and
    // then sleep on. Joining comes last because the worker uses the other members until it
    // returns.
    ~PipeUnblocker()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_worker.join();
    }
    // Readable from the test thread at any time without the mutex, since the flag is atomic and is
    // never set back to false.
    bool fired() const { return m_fired; }

private:
    void run()
    {
        // The worker owns the mutex except while it waits. This wait returns the value of its
        // condition, so true means that the object was destroyed within the two seconds, and the
        // pipe is then never touched.
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_for(lock, std::chrono::seconds(2), [this] { return m_stop; }))
            return;
        while (!m_stop) {
            // Set before the open is tried: it records that the two seconds ran out, whether or
            // not a reader turned out to be waiting.
            m_fired = true;
            // Without O_NONBLOCK the open would itself block until a reader came, with the mutex
            // held, and the destructor could never get in to stop it. With it the open fails at
            // once when nobody reads. When a reader is blocked, the open succeeds and releases it,
            // and the close that follows gives it an end of file.
            int const fd = ::open(m_pipe.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            // Goes round again because a reader may open the pipe more than once, for instance
            // first to detect the type and then to read the text.
            m_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_stop; });
        }
    }

    // Encoded once, before the thread starts, as the bytes that the system call takes.
    QByteArray m_pipe;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::atomic<bool> m_fired = false;
    // Has to stay the last member. Members are initialized in the order of their declaration, and
    // the thread uses the mutex, the condition variable and both flags as soon as it runs.
    std::thread m_worker;
};

} // namespace ImportSourceTest

using namespace ImportSourceTest;

// Qt Test calls each private slot as a test and pairs it with the slot of the same name ending in
// _data, which must add its columns before its rows.
class TestImportSource : public QObject {
    Q_OBJECT

private slots:
    // The rows fix an order of precedence: a .json or .xml suffix decides whatever the text says,
    // and the text is looked at only when the suffix settles nothing.
    void detection_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("content");
        QTest::addColumn<FileType>("type");
        // The last suffix counts, not the first, and a text that is no JSON at all does not
        // overrule it.
        QTest::newRow("name with two dots") << "/d/data.backup.json"
                                            << "not json at all" << FileType::JSON;
        QTest::newRow("upper-case suffix") << "/d/REPORT.XML"
                                           << "" << FileType::XML;
        QTest::newRow("URL by suffix") << "https://example.org/feed.xml"
                                       << "{}" << FileType::XML;
        // A bare number or string is valid JSON but holds no table, so the text counts as JSON
        // only when an array or object begins it.
        QTest::newRow("number") << ""
                                << "42" << FileType::NONE;
        QTest::newRow("string") << ""
                                << "\"text\"" << FileType::NONE;
        // XML must begin with the very first character. JSON is treated more loosely: the row with
        // two blanks before its brace is still detected.
        QTest::newRow("space before <") << ""
                                        << " <a/>" << FileType::NONE;
        QTest::newRow("line break before <") << ""
                                             << "\n<a/>" << FileType::NONE;
        QTest::newRow("element") << ""
                                 << "<a/>" << FileType::XML;
        QTest::newRow("comment line before array") << ""
                                                   << "// list\n[1]" << FileType::JSON;
        QTest::newRow("object") << "/d/noext"
                                << "  {\"a\": [1, 2]}" << FileType::JSON;
        QTest::newRow("empty") << ""
                               << "" << FileType::NONE;
        // A suffix other than the two known ones does not mean NONE; it leaves the choice to the
        // text.
        QTest::newRow("other suffix, JSON text") << "/d/data.txt"
                                                 << "[]" << FileType::JSON;
    }
    void detection()
    {
        QFETCH(QString, source);
        QFETCH(QString, content);
        QFETCH(FileType, type);
        // The text goes first and the source second, the reverse of the column order. Both are
        // strings, so the compiler would not notice a swap.
        QCOMPARE(ImportWindow::getFileType(content, source), type);
    }

    // The same precedence for the overload that takes a path and reads the start of the file
    // itself.
    void detectionOfFilesOnDisk_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<FileType>("type");
        QTest::newRow("suffix decides") << "a.json" << QByteArray("<x/>") << FileType::JSON;
        QTest::newRow("content: array") << "a" << QByteArray("\n\n[1, 2]") << FileType::JSON;
        QTest::newRow("content: XML") << "a.dat" << QByteArray("<?xml version=\"1.0\"?><a/>") << FileType::XML;
        // The mark's three bytes must be dropped before the first character is judged, or the text
        // would not begin with the angle bracket.
        QTest::newRow("byte-order mark, XML") << "b" << QByteArray("\xEF\xBB\xBF<a/>") << FileType::XML;
        QTest::newRow("byte-order mark, JSON") << "c" << QByteArray("\xEF\xBB\xBF{}") << FileType::JSON;
        // Only the first 200 bytes are read: blanks up to there decide nothing.
        QTest::newRow("array after 199 blanks") << "d" << QByteArray(199, ' ') + "[1]" << FileType::JSON;
        // With 199 blanks the bracket is byte 200, the last one read; with 200 blanks it is byte
        // 201 and is not seen.
        QTest::newRow("array after 200 blanks") << "e" << QByteArray(200, ' ') + "[1]" << FileType::NONE;
        QTest::newRow("empty file") << "f" << QByteArray() << FileType::NONE;
    }
    void detectionOfFilesOnDisk()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(FileType, type);
        QTemporaryDir dir;
        QString const path = dir.filePath(name);
        QVERIFY(TestUtil::writeFile(path, bytes));
        QCOMPARE(ImportWindow::getFileType(path), type);
        // A path that cannot be read gives NONE like an empty file, with no error for the caller
        // to handle.
        QCOMPARE(ImportWindow::getFileType(dir.filePath(QStringLiteral("missing"))), FileType::NONE);
    }

    // Neither detection nor a new source reads from a named pipe.
    void pipesAreNotRead()
    {
        QTemporaryDir dir;
        QString const pipe = dir.filePath(QStringLiteral("feed"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // Made after the pipe, which it opens by path, and destroyed before the folder. Should the
        // code under test open the pipe, this turns an endless wait into a failed check at the
        // end.
        PipeUnblocker unblocker(pipe);
        QCOMPARE(ImportWindow::getFileType(pipe), FileType::NONE);
        ImportWindow window(Settings(), dir.path(), {});
        window.openFile(pipe);
        QCOMPARE(window.tabWidget()->count(), 0);
        // Checked last so that it covers both the detection and openFile; together they have to
        // finish within the two seconds.
        QVERIFY2(!unblocker.fired(), "the pipe was opened for reading");
    }

    void decoding()
    {
        // Exactly one mark is dropped. The second is part of the text and stays as U+FEFF.
        QCOMPARE(SourceText::decode("\xEF\xBB\xBF\xEF\xBB\xBFx"), QStringLiteral("\uFEFFx"));
        // The byte FF cannot occur in UTF-8, so it becomes one replacement character and the text
        // before it is kept.
        QCOMPARE(SourceText::decode("a\xFF"), QStringLiteral("a\uFFFD"));
        QString text = QStringLiteral("\uFEFF\uFEFF[]");
        // Works in place on text that is already decoded, with the same rule of one mark only.
        SourceText::dropByteOrderMark(text);
        QCOMPARE(text, QStringLiteral("\uFEFF[]"));
    }

    void readDecodedAsWhole_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("sized");
        // The longer rows are measured against this size, 1,048,576 bytes. It has to match the
        // amount read at a time, or they no longer meet the boundaries they are built for.
        constexpr qsizetype chunk = qsizetype(1) << 20;
        // Each line is 14 bytes, so the loop stops after 224,695 lines at 3,145,730 bytes, just
        // over three chunks. As 14 does not divide the chunk size, the boundaries fall at
        // different places in the line.
        QByteArray many;
        while (many.size() < 3 * chunk)
            many += "Z\xC3\xBCrich \xF0\x9F\x98\x80\r\n";
        QByteArray const across = QByteArray(chunk - 2, 'x') + "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80y";
        // Each content runs twice, since the reader can be told the size beforehand or has to let
        // its result grow.
        for (bool const sized : {true, false}) {
            char const* const made = sized ? "made for the file" : "grown as it is read";
            QTest::addRow("empty, %s", made) << QByteArray() << sized;
            QTest::addRow("plain, %s", made) << QByteArray("[1, 2]\n") << sized;
            QTest::addRow("byte-order marks, %s", made) << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF{}") << sized;
            QTest::addRow("line ends, %s", made) << QByteArray("a\r\nb\rc\n\r\n") << sized;
            // Three kinds of damage: a byte that is never valid, a lead byte followed by an
            // ordinary character, and a character cut short by the end of the file. The last shows
            // only if the decoder is also finished properly after the final chunk.
            QTest::addRow("invalid bytes, %s", made) << QByteArray("a\xFF\xC3(\xE2\x82") << sized;
            QTest::addRow("characters across chunks, %s", made) << across << sized;
            // The carriage return is the last byte of the first chunk and the line feed the first
            // byte of the second; the two must still read as one line end.
            QTest::addRow("line end across chunks, %s", made) << QByteArray(chunk - 1, 'x') + "\r\ny" << sized;
            QTest::addRow("several chunks, %s", made) << many << sized;
        }
    }

    void readDecodedAsWhole()
    {
        // A file read a chunk at a time reads as the whole of it read at
        // once and decoded: its line ends as text mode reads them, a
        // character split between two chunks whole.
        QFETCH(QByteArray, bytes);
        QFETCH(bool, sized);
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("source.json"));
        TestUtil::writeFile(path, bytes);
        QFile whole(path);
        QVERIFY(whole.open(QIODevice::ReadOnly | QIODevice::Text));
        QString const expected = SourceText::decode(whole.readAll());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        // The file size is a count of bytes, and UTF-8 never decodes to more UTF-16 units than it
        // has bytes, so it is an upper bound for the text. Zero stands for a size not known
        // beforehand.
        QString const text = SourceText::readDecoded(file, sized ? file.size() : 0);
        // Comparing the sizes first gives a readable failure, and the plain QVERIFY after it keeps
        // texts of megabytes out of the log.
        QCOMPARE(text.size(), expected.size());
        QVERIFY(text == expected);
    }

    void readDecodedStops()
    {
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("source.json"));
        TestUtil::writeFile(path, QByteArray(3 << 20, 'x'));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        // Already set before the read begins. The result must be empty rather than the part read
        // so far, so that a caller cannot take a piece for the whole.
        std::atomic<bool> const stop {true};
        QVERIFY(SourceText::readDecoded(file, file.size(), &stop).isEmpty());
    }

    void pageTexts_data()
    {
        QTest::addColumn<FileType>("type");
        QTest::addColumn<SourceType>("sourceType");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("typeText");
        QTest::addColumn<QString>("sourceText");
        // The tag in the path would vanish from the label if the text were taken for rich text.
        QTest::newRow("local JSON") << FileType::JSON << SourceType::LOCAL_FILE << "/d/<b>a.json"
                                    << "JSON"
                                    << "/d/<b>a.json (Local File)";
        QTest::newRow("URL XML") << FileType::XML << SourceType::URL << "http://h/x"
                                 << "XML"
                                 << "http://h/x (URL)";
        QTest::newRow("clipboard, other") << FileType::NONE << SourceType::CLIPBOARD << ""
                                          << "Not JSON or XML. Cannot import."
                                          << "Clipboard";
    }
    void pageTexts()
    {
        QFETCH(FileType, type);
        QFETCH(SourceType, sourceType);
        QFETCH(QString, source);
        QFETCH(QString, typeText);
        QFETCH(QString, sourceText);
        // The last argument says whether the contents were already cut before they reached the
        // page.
        FileImportWidget page(sourceOf(type, sourceType, source, QStringLiteral("[1]")),
                              QStringLiteral("/out/dir/name.csv"), Settings(), false);
        QCOMPARE(labelText(page, "typeLabel"), typeText);
        QCOMPARE(labelText(page, "sourceLabel"), sourceText);
        QCOMPARE(page.findChild<QLabel*>(QStringLiteral("sourceLabel"))->textFormat(), Qt::PlainText);
        QVERIFY(page.preview()->isReadOnly());
        if (type == FileType::NONE) {
            QCOMPARE(page.folderLabel()->text(), QStringLiteral("(Cannot save. Invalid file type.)"));
            QVERIFY(page.fileNameEdit()->isHidden());
            // Clears any selection first, so that one found afterwards could only come from the
            // call below, which must do nothing on a page that cannot be saved.
            page.fileNameEdit()->deselect();
            page.focusAndSelectFileEdit();
            QVERIFY(!page.fileNameEdit()->hasSelectedText());
        } else {
            // The save path is split after its last slash: the label keeps the folder with its
            // slash, the field the bare name.
            QCOMPARE(page.folderLabel()->text(), QStringLiteral("/out/dir/"));
            QCOMPARE(page.fileNameEdit()->text(), QStringLiteral("name.csv"));
            QCOMPARE(page.getSaveFilepath(), QStringLiteral("/out/dir/name.csv"));
        }
    }

    void saveNameSelectionAndAbsoluteNames()
    {
        FileImportWidget page(sourceOf(FileType::JSON, SourceType::LOCAL_FILE, "/d/archive.tar.json", "[]"),
                              QStringLiteral("/out/archive.tar.csv"), Settings(), false);
        page.focusAndSelectFileEdit();
        // The selection ends at the first dot, so typing replaces "archive" and leaves ".tar.csv"
        // in place.
        QCOMPARE(page.fileNameEdit()->selectedText(), QStringLiteral("archive"));
        page.fileNameEdit()->setText(QStringLiteral("/other/place.csv"));
        // An absolute name replaces the folder altogether, while a relative one, even with a
        // folder in it, is appended to it.
        QCOMPARE(page.getSaveFilepath(), QStringLiteral("/other/place.csv"));
        page.fileNameEdit()->setText(QStringLiteral("sub/place.csv"));
        QCOMPARE(page.getSaveFilepath(), QStringLiteral("/out/sub/place.csv"));
    }

    void previewLength_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("truncated");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("suffix");
        QTest::newRow("512,000 whole") << 512000 << false << 512000 << false;
        QTest::newRow("512,001 cut") << 512001 << false << 512000 << true;
        // A text marked as truncated was cut by someone else, so it is shown at its full 600,000
        // characters and only gets the note.
        QTest::newRow("marked: not cut again") << 600000 << true << 600000 << true;
        QTest::newRow("short and marked") << 10 << true << 10 << true;
    }
    void previewLength()
    {
        QFETCH(int, length);
        QFETCH(bool, truncated);
        QFETCH(int, shown);
        QFETCH(bool, suffix);
        QString const text(length, QLatin1Char('a'));
        QString const preview = FileImportWidget::previewText(text, truncated);
        // The note is a line feed and eleven characters, twelve in all: 512,001 characters become
        // 512,000 + 12 = 512,012.
        QCOMPARE(preview.size(), qsizetype(shown + (suffix ? 12 : 0)));
        QCOMPARE(preview.endsWith(QStringLiteral("\n(truncated)")), suffix);
        QVERIFY(preview.startsWith(text.left(shown)));
        // One row is enough to show that the page passes its contents through previewText; the
        // others test the function alone.
        if (length == 512001) {
            FileImportWidget page(sourceOf(FileType::JSON, SourceType::CLIPBOARD, QString(), text), "/o/c.csv",
                                  Settings(), truncated);
            QCOMPARE(page.preview()->toPlainText(), preview);
        }
    }

    void longPreviewWhenShown_data()
    {
        // Adds whole objects until the length is reached, so the result can be longer by part of
        // an object. The last comma then becomes the closing bracket, which makes it a valid array
        // on a single line.
        auto minified = [](int length) {
            QString text = QStringLiteral("[");
            for (int i = 0; text.size() < length; ++i)
                text += QStringLiteral(R"({"id":%1,"name":"name %1","ok":true,"tags":["a","b"],"note":null},)").arg(i);
            text.back() = QLatin1Char(']');
            return text;
        };
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("waits");
        QTest::addColumn<bool>("coloured");
        QTest::newRow("minified document") << minified(100000) << true << true;
        // 100,000 characters of nothing but nesting. No colours are expected here, only that the
        // text arrives whole.
        QTest::newRow("nested brackets") << QString(50000, QLatin1Char('[')) + QString(50000, QLatin1Char(']')) << true
                                         << false;
        QTest::newRow("lines") << QString(minified(30000) + QLatin1Char('\n')).repeated(3) << true << true;
        QTest::newRow("short") << minified(1000) << false << true;
    }
    // A long document is laid out in the preview only once the page shows,
    // at the width the preview shows with, not at each width the page passes
    // through while it is built; until then the preview answers with the
    // text, and once shown it holds, selects and colours the whole of it.
    void longPreviewWhenShown()
    {
        QFETCH(QString, text);
        QFETCH(bool, waits);
        QFETCH(bool, coloured);
        // The window is on screen before the page exists, so the page is built hidden and first
        // shows when it joins the layout.
        QWidget window;
        window.resize(1000, 700);
        auto* layout = new QVBoxLayout(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* page = new FileImportWidget(sourceOf(FileType::JSON, SourceType::CLIPBOARD, QString(), text), "/o/c.csv",
                                          Settings(), false);
        CodeEditor* const preview = page->preview();
        QCOMPARE(preview->toPlainText(), text);
        // Nothing to lay out yet.
        QCOMPARE(preview->document()->isEmpty(), waits);

        // Makes the page a child of the window, which then owns it, and lets it show. That happens
        // through the event loop, hence the retrying check that follows.
        layout->addWidget(page);
        QTRY_COMPARE(preview->document()->toPlainText(), text);
        QCOMPARE(preview->toPlainText(), text);
        // The scroll bar shown while the text was taken in follows the text
        // again.
        QCOMPARE(preview->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        preview->selectAll();
        QCOMPARE(preview->textCursor().selection().toPlainText(), text);
        QTextBlock const first = preview->document()->firstBlock();
        if (coloured)
            QTRY_VERIFY(!first.layout()->formats().isEmpty());
        if (!waits)
            return;
        // Laid out at the width it shows with: nothing past its right edge.
        preview->document()->documentLayout()->blockBoundingRect(first);
        // The lines exist only because asking for the block's rectangle just above forces its
        // layout. More than one line for a single paragraph shows that it was wrapped.
        QVERIFY(first.layout()->lineCount() > 1);
        for (int line = 0; line < first.layout()->lineCount(); ++line)
            QVERIFY(first.layout()->lineAt(line).naturalTextWidth() <= preview->viewport()->width());
    }

    void emptyPage()
    {
        FileImportWidget page;
        QCOMPARE(labelText(page, "typeLabel"), QStringLiteral("Not JSON or XML. Cannot import."));
        // The label is the source followed by its kind; with an empty source only the leading
        // blank remains in front.
        QCOMPARE(labelText(page, "sourceLabel"), QStringLiteral(" (Local File)"));
        QVERIFY(page.preview()->toPlainText().isEmpty());
    }

    void urlDialog()
    {
        QWidget anchor;
        // Odd sizes, so that centring has to halve an odd number whenever the dialog's own size is
        // even: for a width of 400 the offset is 401 / 2 = 200.
        anchor.setGeometry(100, 100, 801, 601);
        OpenUrlDialog dialog(&anchor);
        QLineEdit* edit = dialog.urlEdit();
        QCOMPARE(edit->placeholderText(), QStringLiteral("URL"));
        QCOMPARE(edit->width(), 400);
        QPushButton* ok = nullptr;
        QPushButton* cancel = nullptr;
        // The buttons are told apart by their text, which must therefore stay exactly "OK" and
        // "Cancel".
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text() == QLatin1String("OK"))
                ok = button;
            else if (button->text() == QLatin1String("Cancel"))
                cancel = button;
        }
        QVERIFY(ok && cancel);
        QVERIFY(ok->isDefault());
        QCOMPARE(ok->size(), QSize(80, 25));

        dialog.show();
        // Positions of the frames, sizes of the contents; halves rounded down.
        QCOMPARE(dialog.pos(),
                 QPoint(anchor.x() + (801 - dialog.width()) / 2, anchor.y() + (601 - dialog.height()) / 2));
        edit->setText(QStringLiteral("https://example.org/a.json"));
        ok->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(edit->text(), QStringLiteral("https://example.org/a.json"));

        // The same dialog is shown a second time, since it has to be usable again after it was
        // accepted.
        dialog.show();
        cancel->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
};

// Supplies main with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestImportSource)
#include "tst_importsource.moc"
