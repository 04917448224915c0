#pragma once

#include <QtWidgets/QCheckBox>

// The check box of a row of a pivot column list.
// The application style sheet selects it by its class name. GUI thread only.
class EnableCheckBox : public QCheckBox {
    Q_OBJECT

public:
    using QCheckBox::QCheckBox;
};
