#pragma once

#include "singleinstanceapplication.h"

// The program's application object: owns the main windows.
class Application : public SingleInstanceApplication {
    Q_OBJECT

public:
    using SingleInstanceApplication::SingleInstanceApplication;
};
