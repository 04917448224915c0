#include "pythoncompleter.h"

#include <QtCore/QFile>
#include <QtCore/QStringListModel>

#include "codeeditorresources.h"
#include "language.h"

PythonCompleter::PythonCompleter(QObject* parent)
    : QCompleter(parent)
{
    ensureCodeEditorResources();
    QFile file(QStringLiteral(":/languages/python.xml"));
    if (file.open(QIODevice::ReadOnly)) {
        Language language(&file);
        if (language.isLoaded()) {
            QStringList list;
            for (QString const& key : language.keys())
                list << language.names(key);
            setModel(new QStringListModel(list, this));
        }
    }
    // Matching is case-sensitive while the sorting named is not: the
    // completer then searches the list in full, so its order does not matter.
    setCompletionColumn(0);
    setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    setCaseSensitivity(Qt::CaseSensitive);
    setWrapAround(true);
}
