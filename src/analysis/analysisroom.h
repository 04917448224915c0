#pragma once

#include <cstdint>

// The analysis window's own share in the memory of the analysis it is made
// for. The window is made with the first analysis of its table: the two are
// weighed together before either is built, and the panel's own figures count
// the window that was just made for them, so that what an analysis weighs
// covers all that it takes. GUI thread only.
namespace AnalysisRoom {

// About what the analysis window takes once it is made and shown: its four
// panels with their grids and buttons, and the pixels it is painted into
// (four bytes each, at its size in device pixels).
inline std::int64_t windowBytes(double devicePixelRatio)
{
    constexpr std::int64_t panels = std::int64_t(1) << 19;
    constexpr double width = 1125;
    constexpr double height = 650;
    double const ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    return panels + std::int64_t(width * ratio * height * ratio * 4);
}

namespace detail {
inline std::int64_t fresh_window_bytes = 0;
} // namespace detail

// The bytes of a window made for the analysis now starting (0: none), which
// that analysis counts in its figures; set by the opener around the run.
inline void setFreshWindowBytes(std::int64_t bytes)
{
    detail::fresh_window_bytes = bytes;
}
inline std::int64_t freshWindowBytes()
{
    return detail::fresh_window_bytes;
}

} // namespace AnalysisRoom
