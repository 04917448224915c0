#pragma once

#include <QtCore/QMimeData>
#include <QtCore/QVariant>

// Clipboard data that counts the reads of its forms: a step that takes the
// clipboard's text once reads it once.
class ReadCountingMime : public QMimeData {
public:
    mutable int reads = 0;

protected:
    QVariant retrieveData(QString const& type, QMetaType as) const override
    {
        ++reads;
        return QMimeData::retrieveData(type, as);
    }
};
