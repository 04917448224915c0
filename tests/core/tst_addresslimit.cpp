#include <QtTest/QtTest>

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "addresslimit.h"

// The address-space limit of the out-of-memory tests sets the allocator up
// for the step it limits; once it ends, the tests that follow in the same
// program run with the allocator as the program starts with it.
class TestAddressLimit : public QObject {
    Q_OBJECT

private slots:
    void allocatorSettingsComeBack();
};

void TestAddressLimit::allocatorSettingsComeBack()
{
    if (!AddressSpaceLimit::supported())
        QSKIP("The sanitizers cannot run under an address-space limit.");
    {
        AddressSpaceLimit limit(std::int64_t(64) << 20);
        QVERIFY(limit.active());
    }
    // Under a limit, blocks from 256 KiB on are mapped on their own; the
    // program starts by mapping them from 128 KiB on. A block between the
    // two is taken from free room in the heap while there is some, so
    // blocks are taken until one is mapped on its own, or plainly never.
    constexpr std::size_t block = 192 * 1024;
    std::size_t const mapped = mallinfo2().hblkhd;
    std::vector<void*> blocks;
    bool on_its_own = false;
    while (!on_its_own && blocks.size() < 256) {
        void* const taken = std::malloc(block);
        if (!taken)
            break;
        blocks.push_back(taken);
        on_its_own = mallinfo2().hblkhd >= mapped + block;
    }
    for (void* taken : blocks)
        std::free(taken);
    QVERIFY(on_its_own);
}

QTEST_MAIN(TestAddressLimit)
#include "tst_addresslimit.moc"
