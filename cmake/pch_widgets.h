// The precompiled header of the Qt module set "widgets" (cmake/Gridlark.cmake).
#pragma once

#include "pch_data.h"

#include <QtWidgets/QWidget>
