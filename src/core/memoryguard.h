#pragma once

#include <cstdint>

// How much memory an edit may still take: what the system can give the
// program without swapping (the kernel's own estimate, MemAvailable), less a
// reserve for the window, its painting and the other programs. An edit of
// millions of cells checks it before and while it builds its rows, so that
// it is refused with a message rather than the process being ended by the
// system with the user's unsaved work. Any thread.
namespace MemoryGuard {

// Bytes the system can give the program now; negative when it cannot tell.
std::int64_t availableBytes();
// What an edit may take of that; very large when the system cannot tell.
std::int64_t editBudget();
// Tests only: availableBytes answers bytes from now on; a negative figure
// goes back to asking the system.
void setAvailableBytesForTesting(std::int64_t bytes);

} // namespace MemoryGuard
