#pragma once

#include <QtWidgets/QCompleter>

// Completes the words of the Python keyword list (":/languages/python.xml"):
// the "Function" words, then "Keyword", then "PrimitiveType". The list model
// is the completer's child; without the keyword list there is no model.
// GUI thread only.
class PythonCompleter : public QCompleter {
    Q_OBJECT

public:
    explicit PythonCompleter(QObject* parent = nullptr);
};
