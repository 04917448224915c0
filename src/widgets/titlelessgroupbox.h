#pragma once

#include <QtWidgets/QGroupBox>

// A group box drawn without a title.
// The application style sheet selects it by its class name. GUI thread only.
class TitlelessGroupBox : public QGroupBox {
    Q_OBJECT

public:
    using QGroupBox::QGroupBox;
};
