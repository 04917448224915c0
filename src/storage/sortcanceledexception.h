#pragma once

#include <exception>

// Thrown by the storage sort's comparison when the user cancels, so that the
// sort algorithm unwinds at once; caught by the sort worker, never outside it.
class SortCanceledException : public std::exception {
public:
    char const* what() const noexcept override { return "Sort operation cancelled by user"; }
};
