#pragma once

// The flags beside the players' names. They are Debian's iso-flags-svg pictures, read at run
// time from where that package installs them (kFlagFolder, one 4:3 SVG file per lower-case
// ISO 3166 code); without the package there are no flags and the board shows the names
// alone. Each flag is drawn once per size and kept: a video asks for the same few flags on
// every frame. Safe on any thread.

#include <QImage>
#include <QSize>

#include <string>

inline constexpr const char* kFlagFolder = "/usr/share/iso-flags-svg/country-4x3";

// Whether the flag of code (as Match::nations holds it) can be drawn: its file is there and
// is a picture. False for an empty code.
bool HasFlag(const std::string& code);

// The flag at size (ARGB32 premultiplied, the whole picture filled), or a null picture when
// HasFlag(code) is false or the size is empty.
QImage FlagImage(const std::string& code, QSize size);
