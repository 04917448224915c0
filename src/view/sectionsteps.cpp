/*
 * Adds up section sizes outward from the first shown section to find where a snapped scroll lands,
 * and derives a sampling stride.
 */
#include "sectionsteps.h"

#include <algorithm>

int SectionSteps::stepForward(int first, int last, int amount, SizeOf const& size_of)
{
    if (first >= last)
        return std::max(last, 0);
    int skipped = size_of(first);
    int target = first + 1;
    // With sizes of 20 and an amount of 50, a start at 0 skips two sections (40) and stops at 2,
    // as 60 is not below 50.
    while (target <= last && skipped + size_of(target) < amount) {
        skipped += size_of(target);
        ++target;
    }
    return std::min(target, last);
}

int SectionSteps::stepBackward(int first, int amount, SizeOf const& size_of)
{
    int target = first - 1;
    if (target <= 0)
        return 0;
    int skipped = size_of(target);
    while (target > 0 && skipped + size_of(target - 1) < amount) {
        skipped += size_of(target - 1);
        --target;
    }
    return target;
}

int SectionSteps::sampleStep(int count, int precision)
{
    return std::max(1, count / std::max(1, precision));
}
