#pragma once

#include <QtWidgets/QLabel>

// A tag at the right of an option row. It adds nothing to QLabel: its class
// name lets the row's style sheet draw it as a pill. GUI thread only.
class PillLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;
};
