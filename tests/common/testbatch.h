#pragma once

// Included first by the generated source of a batched test program, which
// compiles the test files of one folder together. Each file keeps its
// QTEST_MAIN (or QTEST_GUILESS_MAIN, QTEST_APPLESS_MAIN); here those no longer
// define main() but register the file's test under GRIDLARK_TEST_NAME, which
// the generated source sets before including the file. testbatchmain.cpp's
// main() runs the one test named on the command line, so every test keeps its
// own process, its own CTest entry and its own application object.

#include <QtTest/QtTest>

#include "testregistry.h"

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                                            \
    static int gridlarkRunTest_##TestObject(int argc, char* argv[])                                                    \
    {                                                                                                                  \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                             \
        __VA_ARGS__                                                                                                    \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }                                                                                                                  \
    static GridlarkTestRegistration const gridlarkTestRegistration_##TestObject(GRIDLARK_TEST_NAME,                    \
                                                                                &gridlarkRunTest_##TestObject);
