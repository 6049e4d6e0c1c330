#pragma once

// The onsets found in a footage's sound, kept so that a second use of the footage is instant.
// Each footage has one small text file in the "sounds" folder of the folder given (the
// program keeps it beside the user's settings): its name comes from the footage's full path,
// and it holds that path, the footage's size and modification time and the analysis that
// found the onsets. It is used only when all four still match, so a footage changed, replaced
// or analysed differently since is analysed again; and it is replaced whole
// (score/FileReplace.h), so that a crash or a second program never leaves half a file that
// could be read.
//
// Plain functions on files; any thread, one writer per footage at a time.

#include "score/DartTimesFromSound.h"
#include "score/FileReplace.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CachedSounds {
    std::vector<SoundOnset> onsets;
    int64_t soundMs = 0;
};

// What was stored for the footage at footagePath by the analysis named signature, when the
// footage is still the file it was then; nullopt otherwise (nothing stored, another file,
// a cache file that does not read).
std::optional<CachedSounds> ReadDartSoundCache(const std::string& folder,
                                               const std::string& footagePath,
                                               const std::string& signature);

// Stores the onsets of the footage at footagePath, made by the analysis named signature,
// creating the "sounds" folder when it is missing. Fails with the cache file's path and the
// system's reason.
WriteOutcome WriteDartSoundCache(const std::string& folder, const std::string& footagePath,
                                 const std::string& signature, const CachedSounds& sounds);
