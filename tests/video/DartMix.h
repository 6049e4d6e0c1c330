#pragma once

// Footage of a made-up match's sound, made at test time: short broadband impacts (darts
// landing) at known times over a hall's noise and the murmur of a crowd, with a caller's
// speech-like bursts after each visit and a cheer after every third one. The impacts stand
// snrDb above the background (the impact's first 20 ms against the background's level,
// both over the whole band). The picture is a small grey frame at 30 fps; the sound is AAC in
// an MP4, as phones and cameras write it.

#include <cstdint>
#include <string>
#include <vector>

namespace videotest {

struct DartMix {
    double snrDb = 15;
    std::vector<int> visits; // darts in each visit, in order
    unsigned seed = 1;
    int64_t firstDartMs = 3000;
};

struct MadeDartMix {
    std::vector<int64_t> impactsMs; // one per dart, in order
    int64_t lengthMs = 0;
};

// Writes the footage at path; false, with ffmpeg's complaint in errors, when it cannot.
bool MakeDartFootage(const std::string& path, const DartMix& mix, MadeDartMix& made,
                     std::string* errors = nullptr);

// Twelve visits of three darts (a 501 leg of two players), the mix the tests share.
std::vector<int> TwelveVisits();

} // namespace videotest
