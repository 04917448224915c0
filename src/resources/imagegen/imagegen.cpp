// Draws the small images that the style sheet names by colour. Run at build
// time: each argument after the output folder is an image file name that says
// what to draw and in which colour, e.g. "ComboBox- 7f7f7f.png" or
// "Branch- Open, White.png". Exits non-zero on a name it cannot draw.
#include <cstdio>

#include <QtCore/QDir>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPolygonF>

namespace {

// The fill is needed because a new QImage holds uninitialised pixels; every shape counts on
// starting from full transparency, so whatever it leaves unpainted shows the background behind the
// icon.
QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Opens its own painter on the image and ends it on return, so callers must have no painter active
// on the same image. Calls may follow one another, as navigationArrow does for its triangle and
// bar. Points are in pixels from the top left, with y growing downwards.
void fillPolygon(QImage& image, QColor const& color, QPolygonF const& polygon)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A fresh painter has a black one-pixel pen, which would outline the shape in the wrong colour
    // and make it larger.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPolygon(polygon);
}

QImage checkMark(QColor const& color)
{
    // Sized like the check-box indicator (15 x 15).
    QImage image = canvas(15, 15);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Round caps and joins reach half the pen width, 1.1 pixels, past the points, so the mark
    // covers more than its coordinates say.
    painter.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF {{3.5, 7.5}, {6.2, 10.5}, {11.5, 4.0}});
    return image;
}

// The tip sits at x 5.0, the middle of the 10-pixel canvas, with one pixel free on either side of
// the base.
QImage downArrow(QColor const& color)
{
    QImage image = canvas(10, 10);
    fillPolygon(image, color, QPolygonF {{1.0, 3.0}, {9.0, 3.0}, {5.0, 7.5}});
    return image;
}

QImage spinArrow(QColor const& color, bool up)
{
    QImage image = canvas(12, 8);
    if (up)
        fillPolygon(image, color, QPolygonF {{2.5, 6.5}, {9.5, 6.5}, {6.0, 2.0}});
    else
        fillPolygon(image, color, QPolygonF {{2.5, 1.5}, {9.5, 1.5}, {6.0, 6.0}});
    return image;
}

QImage magnifier(QColor const& color)
{
    QImage image = canvas(16, 16);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.6));
    painter.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
    painter.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap));
    // The handle starts about 4.95 pixels from the lens centre, inside the ring's stroke (3.7 to
    // 5.3), so the two join without a gap and the handle doesn't poke into the lens.
    painter.drawLine(QPointF(10.0, 10.0), QPointF(14.0, 14.0));
    return image;
}

// An open branch points down and a closed one points right.
QImage branch(QColor const& color, bool open)
{
    QImage image = canvas(10, 10);
    if (open)
        fillPolygon(image, color, QPolygonF {{1.5, 3.0}, {8.5, 3.0}, {5.0, 7.5}});
    else
        fillPolygon(image, color, QPolygonF {{3.0, 1.5}, {7.5, 5.0}, {3.0, 8.5}});
    return image;
}

// The tab close button (16 x 16). The tab bar draws the same ring itself for
// a colour that has no image here; keep the two shapes alike.
QImage closeCross(QColor const& color)
{
    QImage image = canvas(16, 16);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
    painter.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
    return image;
}

// The stroke is centred on the radius, so the ring reaches 6 pixels from the centre and covers 2
// to 14 of the 16.
QImage closeRing(QColor const& color)
{
    QImage image = canvas(16, 16);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(8.0, 8.0), 5.0, 5.0);
    return image;
}

// The page-navigation buttons of the print preview (16 x 16): a triangle
// pointing back or on, with a bar before it for the first and last page.
QImage navigationArrow(QColor const& color, bool forward, bool to_end)
{
    QImage image = canvas(16, 16);
    QPolygonF triangle =
        forward ? QPolygonF {{5.0, 3.5}, {11.5, 8.0}, {5.0, 12.5}} : QPolygonF {{11.0, 3.5}, {4.5, 8.0}, {11.0, 12.5}};
    // Moves the triangle away from the bar's side to make room for it. Forward, the tip goes from
    // 11.5 to 10.0 and the bar starts at 11.0; backward, it goes from 4.5 to 6.0 and the bar ends
    // at 5.0. Both leave a gap of one pixel.
    if (to_end)
        triangle.translate(forward ? -1.5 : 1.5, 0.0);
    fillPolygon(image, color, triangle);
    if (to_end) {
        const qreal x = forward ? 11.0 : 3.0;
        fillPolygon(image, color, QPolygonF {{x, 3.5}, {x + 2.0, 3.5}, {x + 2.0, 12.5}, {x, 12.5}});
    }
    return image;
}

// The side bar's item icons (15 x 15): a page with a folded corner, a closed
// folder and an opened one.
QImage fileIcon(QColor const& color)
{
    QImage image = canvas(15, 15);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(QPolygonF {{3.0, 1.5}, {9.0, 1.5}, {12.0, 4.5}, {12.0, 13.5}, {3.0, 13.5}});
    // The outline already cuts the corner diagonally from (9.0, 1.5) to (12.0, 4.5); these two
    // edges complete the triangle of the fold.
    painter.drawPolyline(QPolygonF {{9.0, 1.5}, {9.0, 4.5}, {12.0, 4.5}});
    return image;
}

QImage folderIcon(QColor const& color, bool opened)
{
    QImage image = canvas(15, 15);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(QPolygonF {{1.5, 3.0}, {5.5, 3.0}, {7.0, 4.5}, {13.5, 4.5}, {13.5, 12.5}, {1.5, 12.5}});
    // The front flap is added over the same outline that the closed folder uses. Nothing is
    // filled, so the lines of the back stay visible through it.
    if (opened)
        painter.drawPolyline(QPolygonF {{1.5, 12.5}, {4.0, 7.0}, {14.5, 7.0}, {13.5, 12.5}});
    return image;
}

// The find/replace bar's option icons, drawn as shapes (no font is at hand
// at build time). Each fills the icon size its toggle shows it at.
QPen iconPen(QColor const& color, qreal width = 1.4)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A capital and a small letter a.
QImage caseSensitiveIcon(QColor const& color)
{
    QImage image = canvas(18, 13);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(iconPen(color));
    painter.drawPolyline(QPolygonF {{1.5, 12.0}, {5.0, 1.5}, {8.5, 12.0}});
    // The bar's ends lie on the slanting legs, which at y 8.0 are at about x 2.8 and 7.2. Moving
    // the legs or the bar means working these out again.
    painter.drawLine(QPointF(2.8, 8.0), QPointF(7.2, 8.0));
    painter.drawEllipse(QPointF(13.0, 9.0), 2.5, 2.5);
    // The stem touches the bowl's right edge, 13.0 + 2.5 = 15.5.
    painter.drawLine(QPointF(15.5, 6.0), QPointF(15.5, 12.0));
    return image;
}

// A dot and a star: any character, any number of times.
QImage regexIcon(QColor const& color)
{
    QImage image = canvas(18, 13);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QPointF(4.0, 10.0), 1.8, 1.8);
    // The star is made of strokes, so the pen that was off for the dot comes back; the brush still
    // set has no effect on lines.
    painter.setPen(iconPen(color, 1.6));
    const QPointF centre(12.5, 5.0);
    // Three crossing strokes of nearly equal half-length (4.0 upright, about 4.03 slanting) give
    // six even arms.
    painter.drawLine(centre + QPointF(0, -4), centre + QPointF(0, 4));
    painter.drawLine(centre + QPointF(-3.5, -2), centre + QPointF(3.5, 2));
    painter.drawLine(centre + QPointF(-3.5, 2), centre + QPointF(3.5, -2));
    return image;
}

// Two letter shapes over a bracket: the word as a whole.
QImage wholeWordIcon(QColor const& color)
{
    QImage image = canvas(23, 18);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(iconPen(color));
    painter.drawEllipse(QPointF(8.0, 8.5), 2.8, 2.8);
    // This stem stands at the right edge of the first bowl (8.0 + 2.8) and is short; the next one
    // is taller and stands at the left of the second bowl, which makes the two letters differ.
    painter.drawLine(QPointF(10.8, 5.0), QPointF(10.8, 11.5));
    painter.drawLine(QPointF(13.5, 2.0), QPointF(13.5, 11.5));
    painter.drawEllipse(QPointF(16.0, 8.5), 2.6, 2.8);
    painter.drawPolyline(QPolygonF {{2.5, 11.0}, {2.5, 15.0}, {20.5, 15.0}, {20.5, 11.0}});
    return image;
}

// A cell with its text filling it.
QImage wholeCellIcon(QColor const& color)
{
    QImage image = canvas(23, 18);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(iconPen(color));
    painter.drawRect(QRectF(2.5, 3.5, 18.0, 11.0));
    // Stops 3 pixels short of the cell's border at both ends.
    painter.drawLine(QPointF(5.5, 9.0), QPointF(17.5, 9.0));
    return image;
}

// A dashed selection around a filled cell.
QImage inSelectedCellsIcon(QColor const& color)
{
    QImage image = canvas(23, 18);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Qt measures dashes in pen widths, so changing the width of 1.2 also changes the length of
    // the dashes and gaps.
    QPen dashed = iconPen(color, 1.2);
    dashed.setStyle(Qt::DashLine);
    painter.setPen(dashed);
    painter.drawRect(QRectF(2.5, 2.5, 18.0, 13.0));
    // Without this the inner cell would get a dashed outline too.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRect(QRectF(7.5, 6.5, 8.0, 5.0));
    return image;
}

// A marker stroke under a line of text.
QImage highlightMatchesIcon(QColor const& color)
{
    QImage image = canvas(23, 18);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor marker = color;
    // The stroke and the text line share one colour, so only the marker's lower opacity keeps the
    // line readable on it. The marker has to be painted first.
    marker.setAlphaF(0.45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(marker);
    painter.drawRect(QRectF(3.0, 5.0, 17.0, 8.0));
    painter.setPen(iconPen(color));
    painter.drawLine(QPointF(5.0, 9.0), QPointF(18.0, 9.0));
    return image;
}

// An eye: see the replaced text before replacing.
QImage previewReplaceIcon(QColor const& color)
{
    QImage image = canvas(23, 18);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(iconPen(color));
    QPainterPath eye;
    eye.moveTo(2.5, 9.0);
    // A quadratic curve goes only halfway towards its control point: with ends at y 9.0 and
    // controls at 1.0 and 17.0, the lids peak at 5.0 and 13.0.
    eye.quadTo(11.5, 1.0, 20.5, 9.0);
    eye.quadTo(11.5, 17.0, 2.5, 9.0);
    painter.drawPath(eye);
    // Set after the path is drawn, since drawPath would otherwise fill the whole eye and hide the
    // pupil.
    painter.setBrush(color);
    painter.drawEllipse(QPointF(11.5, 9.0), 2.5, 2.5);
    return image;
}

// The find/replace bar's close button (18 x 13).
QImage barCloseCross(QColor const& color)
{
    QImage image = canvas(18, 13);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(iconPen(color, 1.6));
    painter.drawLine(QPointF(5.0, 2.0), QPointF(13.0, 11.0));
    painter.drawLine(QPointF(13.0, 2.0), QPointF(5.0, 11.0));
    return image;
}

// The colour of a "family- rrggbb.png" name; invalid when the name has none.
QColor colorOf(QString const& name, QString const& family)
{
    const QString prefix = family + QStringLiteral("- ");
    if (!name.startsWith(prefix) || !name.endsWith(QStringLiteral(".png")))
        return {};
    // The 4 is the length of ".png". For "ComboBox- 7f7f7f.png", 20 characters less a prefix of 10
    // and the ending leave the 6 digits.
    const QString digits = name.mid(prefix.size(), name.size() - prefix.size() - 4);
    // QColor also reads other lengths, such as three digits or eight with alpha; only rrggbb is
    // accepted here. Six characters that aren't hex digits still give an invalid colour from
    // fromString.
    if (digits.size() != 6)
        return {};
    return QColor::fromString(QStringLiteral("#") + digits);
}

// Tries each known name in turn and gives a null image when none matches, which main reports as an
// error. A known family with a malformed colour ends there too, since colorOf is then invalid for
// it.
QImage draw(QString const& name)
{
    if (const QColor c = colorOf(name, QStringLiteral("Check Box")); c.isValid())
        return checkMark(c);
    if (const QColor c = colorOf(name, QStringLiteral("ComboBox")); c.isValid())
        return downArrow(c);
    if (const QColor c = colorOf(name, QStringLiteral("SpinBox Up")); c.isValid())
        return spinArrow(c, true);
    if (const QColor c = colorOf(name, QStringLiteral("SpinBox Down")); c.isValid())
        return spinArrow(c, false);
    if (const QColor c = colorOf(name, QStringLiteral("Search")); c.isValid())
        return magnifier(c);
    if (const QColor c = colorOf(name, QStringLiteral("Close File O")); c.isValid())
        return closeRing(c);
    if (const QColor c = colorOf(name, QStringLiteral("Go First")); c.isValid())
        return navigationArrow(c, false, true);
    if (const QColor c = colorOf(name, QStringLiteral("Go Previous")); c.isValid())
        return navigationArrow(c, false, false);
    if (const QColor c = colorOf(name, QStringLiteral("Go Next")); c.isValid())
        return navigationArrow(c, true, false);
    if (const QColor c = colorOf(name, QStringLiteral("Go Last")); c.isValid())
        return navigationArrow(c, true, true);
    if (name == QStringLiteral("Close File X- Windows- Black.png"))
        return closeCross(Qt::black);
    if (name == QStringLiteral("Close File X- Windows- White.png"))
        return closeCross(Qt::white);
    // The word both completes the file name and picks the colour. Names must match to the
    // character: the file and folder icons have a space before the dash, the others don't.
    for (const QString word : {QStringLiteral("Black"), QStringLiteral("White")}) {
        const QColor color = word == QStringLiteral("Black") ? QColor(Qt::black) : QColor(Qt::white);
        if (name == QStringLiteral("File - %1.png").arg(word))
            return fileIcon(color);
        if (name == QStringLiteral("Folder - %1.png").arg(word))
            return folderIcon(color, false);
        if (name == QStringLiteral("Folder Opened - %1.png").arg(word))
            return folderIcon(color, true);
        if (name == QStringLiteral("Case Sensitive- %1.png").arg(word))
            return caseSensitiveIcon(color);
        if (name == QStringLiteral("Regex- %1.png").arg(word))
            return regexIcon(color);
        if (name == QStringLiteral("Whole Word- %1.png").arg(word))
            return wholeWordIcon(color);
        if (name == QStringLiteral("Whole Cell- %1.png").arg(word))
            return wholeCellIcon(color);
        if (name == QStringLiteral("In Selected Cells- %1.png").arg(word))
            return inSelectedCellsIcon(color);
        if (name == QStringLiteral("Highlight Matches- %1.png").arg(word))
            return highlightMatchesIcon(color);
        if (name == QStringLiteral("Preview Replace- %1.png").arg(word))
            return previewReplaceIcon(color);
        if (name == QStringLiteral("Close File X- Linux- %1.png").arg(word))
            return barCloseCross(color);
    }
    for (bool const open : {false, true}) {
        const QString prefix = open ? QStringLiteral("Branch- Open, ") : QStringLiteral("Branch- Closed, ");
        if (name == prefix + QStringLiteral("Black.png"))
            return branch(Qt::black, open);
        if (name == prefix + QStringLiteral("White.png"))
            return branch(Qt::white, open);
    }
    return {};
}

} // namespace

// Makes no QGuiApplication: painting shapes on a QImage works without one, but drawing text or
// using a QPixmap would need it.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER IMAGE-NAME...\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // Creates the folder with its missing parents, and succeeds if it already exists.
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    // Stops at the first name that fails; images written before it stay in the folder. With no
    // names after the folder the loop is skipped and the run succeeds.
    for (int i = 2; i < argc; ++i) {
        const QString name = QString::fromLocal8Bit(argv[i]);
        const QImage image = draw(name);
        if (image.isNull()) {
            std::fprintf(stderr, "no drawing for the image name \"%s\"\n", argv[i]);
            return 1;
        }
        if (!image.save(folder.filePath(name), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(folder.filePath(name)));
            return 1;
        }
    }
    return 0;
}
