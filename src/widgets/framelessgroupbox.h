#pragma once

#include <QtWidgets/QGroupBox>

// A group box drawn without a frame.
// The application style sheet selects it by its class name. GUI thread only.
class FramelessGroupBox : public QGroupBox {
    Q_OBJECT

public:
    using QGroupBox::QGroupBox;
};
