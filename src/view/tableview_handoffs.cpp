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
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QPushButton>

#include "msgbox.h"
#include "searchurls.h"
#include "tablemodel.h"

namespace {

// What reading the selected cells for a hand-off holds for each cell: its
// place with its value, its text and the address made of it, about 700 to
// 1,000 bytes measured.
constexpr std::int64_t kHandOffCellBytes = 1024;

// The selected cells' stored texts, row by row in column order; weighed
// before any is read (std::bad_alloc when they cannot fit).
std::vector<QStringList> selectedTextsByRow(TableView& view)
{
    TableModel* model = view.getModel();
    TableView::weighCellStep(view.selectedDataCells(), kHandOffCellBytes);
    std::vector<RangeVector> rows;
    model->getCellArrayByRows(rows, true, false);
    std::vector<QStringList> texts;
    texts.reserve(rows.size());
    for (RangeVector const& row : rows) {
        QStringList row_texts;
        row_texts.reserve(qsizetype(row.size()));
        for (Range const& cell : row)
            row_texts << cell.value.toString();
        texts.push_back(std::move(row_texts));
    }
    return texts;
}

// Asks once before a hand-off of many pages, or of links that may open or
// run something on this machine; true when the hand-off may go ahead.
bool confirmHandOff(Theme const& theme, QList<QUrl> const& urls)
{
    QStringList unsafe;
    for (QUrl const& url : urls) {
        if (!SearchUrls::opensWithoutAsking(url))
            unsafe << url.toDisplayString();
    }
    if (unsafe.isEmpty() && urls.size() <= SearchUrls::kMaxPagesWithoutAsking)
        return true;

    constexpr int kNamedAtMost = 20;
    QStringList named = unsafe.isEmpty() ? QStringList() : unsafe;
    if (unsafe.isEmpty()) {
        for (QUrl const& url : urls)
            named << url.toDisplayString();
    }
    const qsizetype more = named.size() - kNamedAtMost;
    if (more > 0)
        named.erase(named.begin() + kNamedAtMost, named.end());
    QStringList lines;
    for (QString const& name : named)
        lines << MsgBox::escaped(name);
    if (more > 0)
        lines << QStringLiteral("(and %1 more)").arg(more);

    MsgBox box;
    box.setTheme(theme);
    box.setTextFormat(Qt::RichText);
    const QString question = unsafe.isEmpty()
        ? QStringLiteral("Open %1 pages?").arg(urls.size())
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

void openUrls(Theme const& theme, QList<QUrl> const& urls)
{
    if (urls.isEmpty() || !confirmHandOff(theme, urls))
        return;
    for (QUrl const& url : urls)
        QDesktopServices::openUrl(url);
}

} // namespace

void TableView::webSearchForSelectedTerms()
{
    if (!table_model)
        return;
    const QString prefix = SearchUrls::prefix(search_engine_text, SearchUrls::SearchKind::WEB);
    QList<QUrl> urls;
    if (!runUnlessOutOfMemory(QStringLiteral("search for these cells"), [&] {
            for (QStringList const& row : selectedTextsByRow(*this)) {
                for (QString const& text : row)
                    urls << QUrl::fromUserInput(SearchUrls::searchAddress(prefix, text));
            }
        }))
        return;
    openUrls(theme, urls);
}

void TableView::webSearchForSelectedPlacesInMap()
{
    if (!table_model)
        return;
    const QString prefix = SearchUrls::prefix(online_map_text, SearchUrls::SearchKind::MAP);
    QList<QUrl> urls;
    if (!runUnlessOutOfMemory(QStringLiteral("search for these places"), [&] {
            for (QStringList const& row : selectedTextsByRow(*this))
                urls << QUrl::fromUserInput(SearchUrls::searchAddress(prefix, row));
        }))
        return;
    openUrls(theme, urls);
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
    if (!runUnlessOutOfMemory(QStringLiteral("email these addresses"), [&] {
            for (QStringList const& row : selectedTextsByRow(*this)) {
                for (QString const& text : row) {
                    if (address.match(text).hasMatch())
                        addresses << QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArray("@+")));
                }
            }
        }))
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
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + addresses.join(QLatin1Char(',')), QUrl::StrictMode));
}

void TableView::followSelectedHyperlinks()
{
    if (!table_model)
        return;
    QList<QUrl> urls;
    if (!runUnlessOutOfMemory(QStringLiteral("follow these links"), [&] {
            for (QStringList const& row : selectedTextsByRow(*this)) {
                for (QString text : row) {
                    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
                    const QUrl url = QUrl::fromUserInput(text);
                    // An empty cell gives no address and opens nothing.
                    if (url.isValid() && !url.isEmpty())
                        urls << url;
                }
            }
        }))
        return;
    openUrls(theme, urls);
}
