#pragma once

#include <cstdint>

// Whether an edit's new memory fits in what the system can give the program
// without swapping (the kernel's own estimate, MemAvailable). An edit of
// millions of cells checks it before and while it builds its rows, so that it
// is refused with a message rather than the process being ended by the system
// with the user's unsaved work. Any thread.
namespace MemoryGuard {

// Bytes the system can give the program now; negative when it cannot tell.
std::int64_t availableBytes();
// Whether an edit that will hold `bytes` fits in `available` (as
// availableBytes answered; negative: the system cannot tell, and any edit
// fits). The edit keeps a margin beside its bytes that grows with them, for
// the allocator's slack, the window and its painting: a small edit needs
// little room, a large one a quarter more than its own size.
bool fits(std::int64_t bytes, std::int64_t available);
// Tests only: availableBytes answers bytes from now on; a negative figure
// goes back to asking the system.
void setAvailableBytesForTesting(std::int64_t bytes);

} // namespace MemoryGuard
