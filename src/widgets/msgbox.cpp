#include "msgbox.h"

#include <QtGui/QCursor>
#include <QtGui/QScreen>
#include <QtGui/QTextDocument>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include "colors.h"
#include "fuzzymatch.h"
#include "scaledfont.h"
#include "theme.h"

namespace {

MsgBox::Answerer& msgBoxAnswerer()
{
    static MsgBox::Answerer answerer;
    return answerer;
}

MsgBox::HostGetter& focusedMainWindowGetter()
{
    static MsgBox::HostGetter getter;
    return getter;
}

// One character of a box's text as shown: a character (an entity or a
// surrogate pair of rich text counts as one), a blank, or a break between
// lines (a line break of plain text, any tag of rich text).
struct ShownUnit {
    enum Kind { CHARACTER, BLANK, BREAK };
    QStringView text;
    Kind kind;
};

std::vector<ShownUnit> shownUnits(QStringView text, bool rich)
{
    std::vector<ShownUnit> units;
    units.reserve(std::size_t(text.size()));
    qsizetype i = 0;
    while (i < text.size()) {
        QChar const c = text[i];
        qsizetype length = 1;
        ShownUnit::Kind kind = ShownUnit::CHARACTER;
        if (rich && c == u'<') {
            qsizetype const close = text.indexOf(u'>', i);
            if (close > i) {
                length = close - i + 1;
                kind = ShownUnit::BREAK;
            }
        } else if (rich && c == u'&') {
            // "&amp;", "&#38;", "&#x26;": at most a few letters or digits.
            qsizetype end = i + 1;
            while (end < text.size() && end - i <= 10 && (text[end].isLetterOrNumber() || text[end] == u'#'))
                ++end;
            if (end < text.size() && text[end] == u';' && end > i + 1)
                length = end - i + 1;
        } else if (c == u'\n' && !rich) {
            kind = ShownUnit::BREAK;
        } else if (c.isSpace()) {
            kind = ShownUnit::BLANK;
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            length = 2;
        }
        units.push_back({text.mid(i, length), kind});
        i += length;
    }
    return units;
}

// Replaces the units [begin, end) by their first and last `keep` halves with
// an ellipsis between.
void elideRun(std::vector<ShownUnit>& units, std::size_t begin, std::size_t end, std::size_t keep)
{
    static QString const ellipsis(QChar(0x2026));
    std::size_t const head = keep / 2;
    std::size_t const tail = keep - head;
    units[begin + head] = {ellipsis, ShownUnit::CHARACTER};
    units.erase(units.begin() + std::ptrdiff_t(begin + head + 1), units.begin() + std::ptrdiff_t(end - tail));
}

// Elides, in the middle, every run of `limit` or more units for which
// `inside` holds; the runs are walked from the end so that a shortened run
// leaves the positions of those before it as they were.
template <typename Inside> void elideRuns(std::vector<ShownUnit>& units, std::size_t limit, Inside inside)
{
    std::size_t end = units.size();
    while (end > 0) {
        if (!inside(units[end - 1])) {
            --end;
            continue;
        }
        std::size_t begin = end;
        while (begin > 0 && inside(units[begin - 1]))
            --begin;
        if (end - begin > limit)
            elideRun(units, begin, end, limit);
        end = begin;
    }
}

} // namespace

QString MsgBox::elidedForBox(QString const& text, bool rich)
{
    // Quick way out for the usual short text.
    if (text.size() <= kLongestWord)
        return text;
    std::vector<ShownUnit> units = shownUnits(text, rich);
    elideRuns(units, std::size_t(kLongestWord), [](ShownUnit const& u) { return u.kind == ShownUnit::CHARACTER; });
    elideRuns(units, std::size_t(kLongestLine), [](ShownUnit const& u) { return u.kind != ShownUnit::BREAK; });
    QString shown;
    shown.reserve(text.size() < 4 * kLongestLine ? text.size() : 4 * kLongestLine);
    for (ShownUnit const& unit : units)
        shown += unit.text;
    return shown;
}

MsgBox::MsgBox(QWidget* parent)
    : QMessageBox(parent)
{
}

void MsgBox::setTheme(Theme const& theme)
{
    bold_tag = Utilities::getBoldColorTag(theme.fuzzySearchHighlightedTextColor.name());
    setFont(Utilities::scaledDialogFont(font(), 10.0f));
}

void MsgBox::setText(QString const& text)
{
    // A plain-text box shows its text as written, tags in file names included.
    if (textFormat() == Qt::PlainText) {
        QMessageBox::setText(elidedForBox(text, false));
        return;
    }
    bool const rich = textFormat() == Qt::RichText || Qt::mightBeRichText(text);
    QString themed = elidedForBox(text, rich);
    themed.replace(QStringLiteral("<b>"), bold_tag);
    QMessageBox::setText(themed);
}

void MsgBox::setInformativeText(QString const& text)
{
    QString t = text;
    if (!t.startsWith(QStringLiteral("<p")))
        t.prepend(QStringLiteral("<p>"));
    if (!t.endsWith(QStringLiteral("</p>")))
        t.append(QStringLiteral("</p>"));
    // A paragraph with a style of its own gains the size first, so that the
    // plain-paragraph replacement below cannot add it a second time.
    t.replace(QStringLiteral("<p style=\""), QStringLiteral("<p style=\"font-size: 14px;"));
    t.replace(QStringLiteral("<p>"), QStringLiteral("<p style=\"font-size: 14px;\">"));
    t.replace(QStringLiteral("<b>"), bold_tag);
    t.replace(QStringLiteral("<tab>"), QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;"));
    QMessageBox::setInformativeText(elidedForBox(t, true));
}

void MsgBox::conditionButtons()
{
    QFont const button_font = Utilities::scaledDialogFont(font(), 9.0f);
    for (QAbstractButton* button : buttons()) {
        button->setFixedSize(100, 25);
        button->setFont(button_font);
        if (auto* push = qobject_cast<QPushButton*>(button))
            push->setFlat(true);
    }
}

void MsgBox::conditionCheckBox()
{
}

int MsgBox::exec()
{
    Answerer& answerer = msgBoxAnswerer();
    if (!answerer)
        return QMessageBox::exec();
    if (QAbstractButton* button = answerer(*this)) {
        // A click records clickedButton() and ends the box as the user's
        // click would.
        button->click();
        return result();
    }
    done(QDialog::Rejected);
    return result();
}

void MsgBox::setAnswerer(Answerer answerer)
{
    msgBoxAnswerer() = std::move(answerer);
}

bool MsgBox::hasAnswerer()
{
    return static_cast<bool>(msgBoxAnswerer());
}

QAbstractButton* MsgBox::buttonWithText(QString const& text) const
{
    for (QAbstractButton* button : buttons()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

void MsgBox::showEvent(QShowEvent* event)
{
    QMessageBox::showEvent(event);

    QWidget* host = nullptr;
    if (HostGetter& getter = focusedMainWindowGetter())
        host = getter();
    if (!host && parentWidget())
        host = parentWidget()->window();
    if (!host)
        host = QApplication::activeWindow();
    bool const on_host = host && host != this && host->isVisible();
    QScreen* screen = host ? host->screen() : nullptr;
    if (!screen && !on_host)
        screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect const available = screen->availableGeometry();

    // A box larger than the screen would hide its own buttons: it shrinks to
    // the screen, frame included (its texts are elided long before that).
    QSize const frame = frameGeometry().size() - size();
    QSize const bounded = size().boundedTo(available.size() - frame);
    if (bounded != size())
        setFixedSize(bounded);

    QPoint place = on_host ? centredPosition(QRect(host->mapToGlobal(QPoint(0, 0)), host->size()), size())
                           : centredPosition(available, size());
    // Centred on a host near the edge, the box still stays on the screen.
    place.setX(qBound(available.left(), place.x(), available.right() + 1 - width() - frame.width()));
    place.setY(qBound(available.top(), place.y(), available.bottom() + 1 - height() - frame.height()));
    move(place);
}

void MsgBox::setFocusedMainWindowGetter(HostGetter getter)
{
    focusedMainWindowGetter() = std::move(getter);
}

QString MsgBox::escaped(QString const& name)
{
    return name.toHtmlEscaped();
}

QPoint MsgBox::centredPosition(QRect const& area, QSize const& box)
{
    return QPoint(area.x() + (area.width() - box.width()) / 2, area.y() + (area.height() - box.height()) / 2);
}

bool MsgBox::askToOverwriteFiles(QWidget* parent, Theme const& theme, qsizetype count, QString const& paths_text)
{
    MsgBox box(parent);
    box.setTheme(theme);
    box.setTextFormat(Qt::RichText);
    box.setText(count == 1 ? QStringLiteral("The following file already exists. Do you want to overwrite it?")
                           : QStringLiteral("The following files already exist. Do you want to overwrite them?"));
    box.setInformativeText(paths_text);
    QPushButton* overwrite = box.addButton(QStringLiteral("&Overwrite"), QMessageBox::AcceptRole);
    QPushButton* dont_overwrite = box.addButton(QStringLiteral("Do&n't Overwrite"), QMessageBox::DestructiveRole);
    box.conditionButtons();
    box.setDefaultButton(overwrite);
    // Escape and the window's close keep the files.
    box.setEscapeButton(dont_overwrite);
    box.exec();
    return box.clickedButton() == overwrite;
}

MsgBox::SaveChangesAnswer MsgBox::askToSaveChanges(QWidget* parent, Theme const& theme, QString const& table_name)
{
    MsgBox box(parent);
    box.setTheme(theme);
    box.setTextFormat(Qt::RichText);
    box.setText(tr("Do you want to save changes to %1?").arg(escaped(table_name)));
    QPushButton* save = box.addButton(tr("&Save"), QMessageBox::AcceptRole);
    QPushButton* dont_save = box.addButton(tr("Do&n't Save"), QMessageBox::DestructiveRole);
    box.addButton(tr("&Cancel"), QMessageBox::RejectRole);
    box.conditionButtons();
    box.setDefaultButton(save);
    box.exec();
    QAbstractButton* const answer = box.clickedButton();
    if (answer == save)
        return SaveChangesAnswer::SAVE;
    if (answer == dont_save)
        return SaveChangesAnswer::DONT_SAVE;
    return SaveChangesAnswer::CANCEL;
}
