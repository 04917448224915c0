// Hand-offs of selected cells to the desktop: web and map searches, one
// e-mail to the selected addresses, following links.
//
// Cell texts come from outside, so they never shape an address beyond
// their own part: search texts are percent-encoded into the query, links
// other than web links and plain e-mail addresses open only after the user
// has seen them, and so does any batch of more than a few pages.

#include "tableview.h"

#include <algorithm>

#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QPushButton>

#include "analysisstep.h"
#include "backgrounddisposal.h"
#include "memoryguard.h"
#include "msgbox.h"
#include "searchurls.h"
#include "storedtextcells.h"
#include "tablemodel.h"

namespace {

// What a hand-off holds for each selected cell (and each row it reads) at
// its height, measured on 1,000,000 cells of a generated table and rounded
// up: a link or a web search keeps an address for each cell, a map search
// one for each row, an e-mail a short text for each address.
constexpr std::int64_t kLinkCellBytes = 300;
constexpr std::int64_t kSearchCellBytes = 600;
constexpr std::int64_t kMapCellBytes = 40;
constexpr std::int64_t kMapRowBytes = 560;

// What an e-mail holds, measured on generated addresses: for each address
// it gathers, its text (two bytes a character) and its place in the list,
// which grows by doubling, about 112 bytes beside; then, for its message,
// the joined list, the text with the scheme before it and the address parsed
// from that, held together at their height: about six bytes a character of
// the joined list. The cells without an address are only read, and take
// nothing.
constexpr std::int64_t kEmailAddressBytes = 112;
constexpr std::int64_t kEmailCharBytes = 2;
constexpr std::int64_t kEmailMessageCharBytes = 6;

// At most this many addresses are named in the question before a hand-off.
constexpr qsizetype kNamedAtMost = 20;

// Past this many addresses a list that is not opened is freed beside the
// window: millions of them take a while to free.
constexpr qsizetype kAddressesFreedBeside = 100'000;

// The pages a hand-off opens, with what the question asked before opening
// them names: the first of those that may open or run something on this
// machine, and how many such there are. Filled off the GUI thread for a
// large table, so that no step of it walks every page on the window's.
struct Pages {
    QList<QUrl> urls;
    QStringList unsafe_named;
    qsizetype unsafe = 0;

    void add(QUrl url)
    {
        if (!SearchUrls::opensWithoutAsking(url)) {
            if (unsafe_named.size() < kNamedAtMost)
                unsafe_named << url.toDisplayString();
            ++unsafe;
        }
        urls << std::move(url);
    }
};

// Reads the selected cells' stored texts row by row, each row's in column
// order, and gives each row's texts to take, which keeps what it makes of
// them. On a large table the reading (take included) runs beside the window,
// shown under label as progress that the user can stop; false when it was
// stopped or a load replaced the table meanwhile: the caller then drops what
// it took and hands nothing off. finish, when given, runs after the last
// row, on the same thread. Weighed before any text is read, at
// bytes_per_cell for each cell and bytes_per_row for each row (std::bad_alloc
// when they cannot fit).
bool readSelectedRows(TableView& view, QString const& label, std::int64_t bytes_per_cell,
                      std::function<void(QStringList const& row)> const& take, std::function<void()> const& finish = {},
                      std::int64_t bytes_per_row = 0)
{
    TableModel& model = *view.getModel();
    const StoredTextCells cells(model, model.selection);
    std::int64_t rows = 0;
    if (bytes_per_row > 0) {
        for (CellBand const& band : cells.cellBands())
            rows += std::int64_t(band.lastRow) - band.firstRow + 1;
    }
    TableView::weighCellStep(1, cells.count() * bytes_per_cell + rows * bytes_per_row);
    std::int64_t const all = cells.count();
    return AnalysisStep::run(
        model, label,
        [&](std::atomic<bool> const& stop) {
            QStringList row_texts;
            int current = -1;
            std::int64_t done = 0;
            bool const read = cells.forEachStoredText(
                [&](int row, QString&& text) {
                    if (row != current) {
                        if (!row_texts.isEmpty())
                            take(row_texts);
                        row_texts.clear();
                        current = row;
                    }
                    row_texts << std::move(text);
                    if ((++done & 0x3fff) == 0)
                        AnalysisStep::progress(done, all);
                },
                &stop);
            if (read && !row_texts.isEmpty())
                take(row_texts);
            if (read && finish)
                finish();
        },
        all);
}

// Asks once before a hand-off of many pages, or of links that may open or
// run something on this machine; true when the hand-off may go ahead.
bool confirmHandOff(Theme const& theme, Pages const& pages)
{
    if (pages.unsafe == 0 && pages.urls.size() <= SearchUrls::kMaxPagesWithoutAsking)
        return true;

    QStringList named = pages.unsafe_named;
    qsizetype const more = (pages.unsafe > 0 ? pages.unsafe : pages.urls.size()) - kNamedAtMost;
    if (pages.unsafe == 0) {
        for (qsizetype i = 0; i < std::min(pages.urls.size(), kNamedAtMost); ++i)
            named << pages.urls.at(i).toDisplayString();
    }
    QStringList lines;
    for (QString const& name : named)
        lines << MsgBox::escaped(name);
    if (more > 0)
        lines << QStringLiteral("(and %1 more)").arg(more);

    MsgBox box;
    box.setTheme(theme);
    box.setTextFormat(Qt::RichText);
    const QString question = pages.unsafe == 0
        ? QStringLiteral("Open %1 pages?").arg(pages.urls.size())
        : QStringLiteral("These links are not plain web or email links and may open or run something on this "
                         "computer. Open them?");
    box.setText(question + QStringLiteral("<br><br>") + lines.join(QStringLiteral("<br>")));
    QPushButton* open = box.addButton(QStringLiteral("&Open"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("&Cancel"), QMessageBox::RejectRole);
    box.conditionButtons();
    box.setDefaultButton(cancel);
    box.exec();
    return box.clickedButton() == open;
}

void openUrls(Theme const& theme, Pages& pages)
{
    if (!pages.urls.isEmpty() && confirmHandOff(theme, pages)) {
        for (QUrl const& url : pages.urls)
            QDesktopServices::openUrl(url);
    }
    if (pages.urls.size() > kAddressesFreedBeside)
        BackgroundDisposal::dispose(std::move(pages.urls));
}

} // namespace

void TableView::webSearchForSelectedTerms()
{
    if (!table_model)
        return;
    const QString prefix = SearchUrls::prefix(search_engine_text, SearchUrls::SearchKind::WEB);
    Pages pages;
    bool read = false;
    if (!runUnlessOutOfMemory(QStringLiteral("search for these cells"),
                              [&] {
                                  read = readSelectedRows(
                                      *this, QStringLiteral("Reading the selected cells..."), kSearchCellBytes,
                                      [&](QStringList const& row) {
                                          for (QString const& text : row)
                                              pages.add(QUrl::fromUserInput(SearchUrls::searchAddress(prefix, text)));
                                      });
                              })
        || !read)
        return;
    openUrls(theme, pages);
}

void TableView::webSearchForSelectedPlacesInMap()
{
    if (!table_model)
        return;
    const QString prefix = SearchUrls::prefix(online_map_text, SearchUrls::SearchKind::MAP);
    Pages pages;
    bool read = false;
    if (!runUnlessOutOfMemory(QStringLiteral("search for these places"),
                              [&] {
                                  read = readSelectedRows(
                                      *this, QStringLiteral("Reading the selected cells..."), kMapCellBytes,
                                      [&](QStringList const& row) {
                                          pages.add(QUrl::fromUserInput(SearchUrls::searchAddress(prefix, row)));
                                      },
                                      {}, kMapRowBytes);
                              })
        || !read)
        return;
    openUrls(theme, pages);
}

// An address is one word with an at sign and a dot after it. Blanks, "?",
// "&", "#", "," and "%" are refused, so that a cell cannot add recipients,
// headers or attachments to the message.
void TableView::emailSelectedAddresses()
{
    if (!table_model)
        return;
    static const QRegularExpression address(QStringLiteral("^[^\\s?&#,%]+@[^\\s?&#,%]+\\.[^\\s?&#,%]+$"));
    QStringList addresses;
    QUrl message;
    bool read = false;
    // Only the addresses are kept, however many cells are read: the list is
    // weighed as it grows, and the message before it is made. A list that
    // does not fit is dropped and the step refused.
    MemoryGuard::Claim claim;
    std::int64_t held = 0;
    std::int64_t weighed = 0;
    std::int64_t joined_chars = 0;
    bool room = true;
    // The list and the message are freed when the step ends.
    auto const freed = qScopeGuard([&claim] { claim.update(0, 0); });
    auto const gather = [&](QStringList const& row) {
        for (QString const& text : row) {
            if (!room || !address.match(text).hasMatch())
                continue;
            QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArray("@+")));
            held += kEmailAddressBytes + kEmailCharBytes * encoded.size();
            joined_chars += encoded.size() + 1;
            // Weighed ahead of itself as the list grows, by half again: less
            // than the step then weighs with its message.
            if (held > weighed) {
                weighed = held + held / 2;
                if (!claim.fits(weighed, held)) {
                    room = false;
                    addresses = QStringList();
                    continue;
                }
            }
            addresses << std::move(encoded);
        }
    };
    // The message's address is made beside the window too: it can hold
    // millions of addresses.
    auto const make_message = [&] {
        if (!room || addresses.isEmpty())
            return;
        if (!claim.fits(held + kEmailMessageCharBytes * joined_chars, held)) {
            room = false;
            addresses = QStringList();
            return;
        }
        message = QUrl(QStringLiteral("mailto:") + addresses.join(QLatin1Char(',')), QUrl::StrictMode);
    };
    if (!runUnlessOutOfMemory(QStringLiteral("email these addresses"),
                              [&] {
                                  read = readSelectedRows(*this, QStringLiteral("Reading the selected cells..."), 0,
                                                          gather, make_message);
                                  if (read && !room)
                                      throw std::bad_alloc();
                              })
        || !read)
        return;
    if (addresses.isEmpty()) {
        MsgBox box;
        box.setTheme(theme);
        box.setText(QStringLiteral("No valid email addresses found."));
        box.setStandardButtons(QMessageBox::Ok);
        box.conditionButtons();
        box.exec();
        return;
    }
    if (addresses.size() > kAddressesFreedBeside)
        BackgroundDisposal::dispose(std::move(addresses));
    QDesktopServices::openUrl(message);
}

void TableView::followSelectedHyperlinks()
{
    if (!table_model)
        return;
    Pages pages;
    bool read = false;
    if (!runUnlessOutOfMemory(QStringLiteral("follow these links"),
                              [&] {
                                  read = readSelectedRows(*this, QStringLiteral("Reading the selected cells..."),
                                                          kLinkCellBytes, [&](QStringList const& row) {
                                                              for (QString text : row) {
                                                                  text.replace(QLatin1Char('\\'), QLatin1Char('/'));
                                                                  QUrl url = QUrl::fromUserInput(text);
                                                                  // An empty cell gives no address and opens nothing.
                                                                  if (url.isValid() && !url.isEmpty())
                                                                      pages.add(std::move(url));
                                                              }
                                                          });
                              })
        || !read)
        return;
    openUrls(theme, pages);
}
