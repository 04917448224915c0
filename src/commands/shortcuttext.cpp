#include "shortcuttext.h"

#include <QtCore/QStringList>

QList<QKeySequence> getKeySequenceList(QString const& text)
{
    QStringList pieces = text.split(u'|', Qt::KeepEmptyParts);
    // Every piece is normalised before any is parsed: a twin is compared
    // against all the pieces, also those after it.
    for (QString& piece : pieces)
        piece = piece.trimmed().toLower();

    QList<QKeySequence> sequences;
    for (QString const& piece : pieces) {
        const QKeySequence sequence(piece, QKeySequence::NativeText);
        if (sequence.toString(QKeySequence::PortableText).isEmpty())
            continue;
        sequences.append(sequence);

        // Users think of the two keys as one; keyboards send either.
        QString twin;
        if (piece.contains(QLatin1String("enter")))
            twin = QString(piece).replace(QLatin1String("enter"), QLatin1String("return"));
        else if (piece.contains(QLatin1String("return")))
            twin = QString(piece).replace(QLatin1String("return"), QLatin1String("enter"));
        if (!twin.isEmpty() && !pieces.contains(twin))
            sequences.append(QKeySequence(twin, QKeySequence::NativeText));
    }
    return sequences;
}
