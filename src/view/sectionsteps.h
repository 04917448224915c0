#pragma once

#include <functional>

// The row and column walks of snapped scrolling and of auto-fit sampling,
// written against a function that gives one section's size so that the same
// arithmetic serves rows and columns and can be checked without a widget.
// Pure functions; any thread.
class SectionSteps {
public:
    using SizeOf = std::function<int(int)>;

    // The section that becomes the first shown one when a view whose first
    // shown section is `first` steps forward by `amount` pixels: sections are
    // skipped while the skipped total stays strictly below the amount, at least
    // one unless `first` is already `last`, never past `last`.
    static int stepForward(int first, int last, int amount, SizeOf const& size_of);

    // The backward twin: the first shown section after stepping back by
    // `amount` pixels from `first` (a section cut by the viewport's edge counts
    // as `first`, so it is the first one skipped back over). Never below 0.
    static int stepBackward(int first, int amount, SizeOf const& size_of);

    // The stride of a sampling walk over `count` sections that measures about
    // `precision` of them past the first hundred: count / precision, at least 1.
    static int sampleStep(int count, int precision);

    // The index after `index` in a sampling walk: every index up to 100, then
    // every step-th one, so that the top of a table is always measured fully.
    static int nextSample(int index, int step) { return index + (index <= 99 ? 1 : step); }
};
