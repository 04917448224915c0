// libFuzzer entry point for one target, chosen when the program is built.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "fuzztargets.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    // Static, so the name is looked up only on the first input.
    static FuzzTargets::Target const target = FuzzTargets::find(GRIDLARK_FUZZ_TARGET);
    // The 8 extra bytes leave room for the option bytes ahead of a body of full size.
    QByteArray const input(reinterpret_cast<char const*>(data),
                           qsizetype(std::min<std::size_t>(size, FuzzTargets::kMaxInput + 8)));
    QString const failure = target(input);
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", GRIDLARK_FUZZ_TARGET, qPrintable(failure));
        // libFuzzer takes the abort as a crash and keeps the input.
        std::abort();
    }
    return 0;
}
