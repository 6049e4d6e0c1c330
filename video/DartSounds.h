#pragma once

// The impacts in a footage's sound: every moment where a short, sharp sound stands out of
// the crowd, as a dart landing in a board makes one. score/DartTimesFromSound.h lays them
// onto a match's darts and snaps key presses to them.
//
// How they are found: the footage's first audio stream is decoded with FFmpeg's libraries,
// mixed down to one channel at kDartSoundRate and handed to aubio's onset detection, a hop
// at a time; each onset aubio reports is then measured on the sound above 1.5 kHz (where a
// dart's crack lives and a voice has little), for its strength (SoundOnset::strength) and for
// its moment, the first hop where the sound is halfway (in dB) up its rise. Nothing is kept
// of the sound but the last second and a half of that measure: our memory stays the same
// however long the footage is (FFmpeg's MP4 reader holds the file's packet index, about 8 MB
// an hour of AAC sound). Two hours of sound take 20 to 35 s (bench/dart_sounds_bench.cpp).
//
// The method and its threshold were chosen by measurement on generated mixes (short
// broadband impacts over a hall's noise and a crowd's murmur, with a caller's voice and
// cheers; see the accuracy table in README.md), every aubio method at peak-picking thresholds
// 0.1 to 0.5: "phase" lost most impacts at any threshold; "hfc", "complex", "specflux" and
// "mkl" began to lose impacts 8 dB above the crowd as the threshold rose; "energy",
// "specdiff", "kl" and "wphase" found the same impacts at every threshold. "specdiff" at 0.3,
// the middle of its flat stretch, is the one taken. No onset aubio gives is taken as it is:
// the strength measure keeps or drops each, and sets its moment (within 2 ms of the impact on
// average on those mixes). No silence gate (a quiet hall is still a hall, and the measure
// drops what does not stand out of it); 50 ms between onsets, far less than between darts.

#include "score/DartTimesFromSound.h"
#include "video/Export.h"

#include <cstdint>
#include <string>
#include <vector>

// The rate the sound is analysed at: a dart's crack reaches well past 5 kHz.
inline constexpr int kDartSoundRate = 22050;

// aubio's settings; the defaults are the measured ones.
struct OnsetTuning {
    std::string method = "specdiff";
    float threshold = 0.3f; // peak picking
    float silenceDb = -90.0f;
    int minGapMs = 50;
    // Tells the cache which analysis made the onsets it holds.
    std::string signature() const;
};

struct DartSoundsResult {
    ExportOutcome outcome = ExportOutcome::Failed;
    // By time, each of kWeakestOnsetDb or more; footage times (FootageInfo's clock).
    std::vector<SoundOnset> onsets;
    // How much sound was analysed.
    int64_t soundMs = 0;
    // Why it failed (only then), naming the footage: it cannot be read as footage (the
    // reasons of video/Footage.h), it has no audio stream (FootageNoSound), or its sound
    // cannot be decoded.
    ScoreError error;
};

// Finds the onsets of the footage at path. progress is called whenever the percent of the
// footage's length analysed changes (frame and frames count ms of sound); shouldStop is asked
// between packets, and a stop gives Cancelled with no onsets. Both may be empty. Runs on the
// caller's thread, for as long as decoding the sound takes; any thread, one call per thread.
DartSoundsResult FindDartSounds(const std::string& path, const ExportProgressFn& progress,
                                const ExportStopFn& shouldStop,
                                const OnsetTuning& tuning = OnsetTuning());

// The same, through the cache in cacheFolder (video/DartSoundCache.h): onsets found before for
// this very file (same path, size and modification time, same analysis) come back at once;
// otherwise the footage is analysed and the onsets stored there. A cache that cannot be read
// or written only costs the time of an analysis. cacheFolder empty: no cache.
DartSoundsResult DartSoundsOf(const std::string& path, const std::string& cacheFolder,
                              const ExportProgressFn& progress, const ExportStopFn& shouldStop);
