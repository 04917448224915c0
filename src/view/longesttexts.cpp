#include "longesttexts.h"

#include <algorithm>

void LongestTexts::offer(QString const& text)
{
    if (text.size() <= threshold)
        return;
    // After the texts at least as long, so equal lengths keep their order.
    auto at = std::find_if(kept.begin(), kept.end(), [&](QString const& k) { return k.size() < text.size(); });
    kept.insert(at, text);
    if (kept.size() > capacity)
        kept.removeLast();
    threshold = kept.last().size();
}
