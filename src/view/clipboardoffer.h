#pragma once

#include <cstdint>

// How much text the system clipboard offers, asked of the program that holds
// it before a paste reads any of it: Qt takes a clipboard in whole, as the
// bytes read and then as the text decoded from them, so a paste of a large
// text from another program would otherwise be weighed only once it had been
// taken in, too late under a memory cgroup, which ends the process instead of
// refusing an allocation. On X11 the holder is asked on a connection of the
// program's own; elsewhere nothing can tell, and a paste goes on as it would.
// GUI thread.
namespace ClipboardOffer {

// The bytes of text (UTF-8) that the clipboard's holder offers, at least; -1
// when nothing can tell: the clipboard is the program's own or empty, the
// platform is not X11, or the holder does not answer in time. A holder that
// answers with the whole text gives its size; one that sends a large text in
// pieces is let send every piece, each counted and dropped at once, so that
// it ends its transfer as it would with any reader (a few seconds for
// hundreds of megabytes, the window painting meanwhile). When it stops
// sending, what it sent is the answer.
// target names the form asked for: the text, or another of the forms the
// holder offers ("text/html", say), which a paste of that form reads.
std::int64_t textBytes(char const* target = "UTF8_STRING");

// Whether a paste may take in a clipboard that offers `offered` bytes of text
// (negative: nothing can tell, and it may) when the program can be given
// `available` bytes (MemoryGuard::availableBytes): Qt holds the bytes as read
// and the text decoded from them, two bytes a character, at the same time.
bool fitsToRead(std::int64_t offered, std::int64_t available);

// Tests only: textBytes answers bytes from now on; a negative figure goes
// back to asking the clipboard.
void setTextBytesForTesting(std::int64_t bytes);

} // namespace ClipboardOffer
