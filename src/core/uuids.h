#pragma once

#include <cstdint>
#include <vector>

#include <QtCore/QString>

#include "enumtexts.h"

// Generating, recognising and replacing UUID texts (random version 4 and
// time-ordered version 7). Stateless; safe from any thread.
namespace Utilities {

// A new UUID text: 36 characters, or 38 with braces; digits in one letter case.
QString generateUuid(bool braces, bool upperCase, UuidType type);
// Replaces every entry of values by a new UUID; the vector's size is the count.
void generateUuids(std::vector<QString>& values, bool braces, bool upperCase, UuidType type);
// The version-7 UUID that generateUuid makes when the clock reads msecsSinceEpoch.
QString generateTimeOrderedUuid(std::int64_t msecsSinceEpoch, bool braces, bool upperCase);

// Whether a UUID occurs anywhere in text.
bool containsUuid(QString const& text);
// Whether the trimmed text is exactly one UUID. On success stores whether it is
// braced and whether it is upper case (A-F seen, no a-f); null pointers are skipped.
bool isUuid(QString const& text, bool* braced = nullptr, bool* upperCase = nullptr);
// The text with its first UUID replaced by a new one of the given type, keeping
// the old one's braces and letter case.
QString replaceUuidInString(QString const& text, UuidType type);

// The UUID kind a text names ("v4", "random", "v7", "ordered"), else the fallback.
UuidType convertUuidStringToType(QString const& text, UuidType fallback);

} // namespace Utilities
