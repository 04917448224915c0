#pragma once

// The tests of a batched test program, by name. Plain C++: the program's
// main() needs no Qt header.
struct GridlarkTestRegistration {
    using Run = int (*)(int argc, char* argv[]);
    GridlarkTestRegistration(char const* name, Run run);
};
