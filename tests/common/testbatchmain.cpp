// main() of a batched test program: `program NAME [Qt Test arguments]` runs
// the test registered as NAME with the remaining arguments.

#include <cstdio>
#include <cstring>
#include <vector>

#include "testregistry.h"

namespace {

struct Entry {
    char const* name;
    GridlarkTestRegistration::Run run;
};

std::vector<Entry>& registry()
{
    static std::vector<Entry> entries;
    return entries;
}

} // namespace

GridlarkTestRegistration::GridlarkTestRegistration(char const* name, Run run)
{
    registry().push_back({name, run});
}

int main(int argc, char* argv[])
{
    if (argc >= 2) {
        for (Entry const& entry : registry()) {
            if (std::strcmp(entry.name, argv[1]) != 0)
                continue;
            // The test sees the program name and the arguments after NAME.
            std::vector<char*> args {argv[0]};
            args.insert(args.end(), argv + 2, argv + argc);
            args.push_back(nullptr);
            return entry.run(argc - 1, args.data());
        }
    }
    std::fprintf(stderr, "usage: %s TEST [Qt Test arguments]\ntests in this program:\n", argv[0]);
    for (Entry const& entry : registry())
        std::fprintf(stderr, "  %s\n", entry.name);
    return 2;
}
