#pragma once

// Bytes from a score file made into text that every output can carry. A score file is bytes
// (score/ProfileFile.h): a name may hold anything, but an XML reader refuses invalid UTF-8 and
// the characters XML forbids, and editors read the other formats as UTF-8 too.
// Pure functions, any thread.

#include <cstddef>
#include <string>
#include <string_view>

// The length of the valid UTF-8 sequence at the start of bytes, or 0 when it does not start
// with one (overlong forms, surrogates and code points past U+10FFFF are not valid).
size_t Utf8Length(std::string_view bytes);

// bytes as valid UTF-8 that XML 1.0 takes: a byte that is no part of valid UTF-8 becomes
// U+FFFD, and the characters XML forbids (the C0 controls but tab, line feed and carriage
// return; U+FFFE and U+FFFF) are left out. Valid text comes back unchanged.
std::string ValidText(std::string_view bytes);

// Whether ValidText would give bytes back unchanged.
bool IsValidText(std::string_view bytes);
