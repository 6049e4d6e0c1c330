#pragma once

// Dart times from the footage's sound: the moments where a sharp sound stands out of the
// noise (found in the footage by video/DartSounds.h), laid onto the darts of a match in the
// shape a match has, and a key press moved onto the impact it was meant for. Pure functions
// of their arguments: no file, no clock, any thread.

#include "score/Result.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class Match;

// A sharp sound in the footage.
struct SoundOnset {
    int64_t ms = 0; // on the footage's clock
    // How far the sound stands out, in dB: its rise above the sound of the moment before it,
    // less whatever of that rise is still there a tenth of a second later. A dart in the
    // board is short and gives its whole rise; a voice or a cheer lasts and gives little.
    float strength = 0;
    bool operator==(const SoundOnset&) const = default;
};

// Onsets weaker than this are noise to every use here: the analysis keeps none of them.
inline constexpr float kWeakestOnsetDb = 3.0f;

// A dart's proposed time.
struct DartTimeGuess {
    int entry = 0;  // index into Match::entries
    int32_t ms = 0; // the match's time: the impact's footage time less the offset
    int64_t footageMs = 0;
    // 0..1: how strong the impact is, and how far every other way of placing this dart fits
    // the sound and the match's shape worse.
    double confidence = 0;
};

// Below this a guess is marked as doubtful: a user should look at it.
inline constexpr double kDoubtfulGuess = 0.5;

// Lays the impacts onto every dart of match (its entries with a dart number), in order:
// one onset a dart, later darts on later onsets; the darts of a visit typically one to three
// seconds apart, and several seconds between visits while the caller speaks and the next
// player walks up. Of all such placements the one where the chosen sounds stand out most
// wins; the others give each dart its confidence.
//
// offsetMs is the footage time of the match's 0 (footage time = match time + offsetMs, as
// the burn-in counts): onsets before it are not considered. onFrame, when given, puts each
// footage time on the start of its frame (the caller's frame rule), before the offset is
// taken off.
//
// Fails with ImpactsNotHeard when the sound does not hold as many usable impacts as the
// match has darts, or when too many of the darts would only be guesses (more than a quarter
// of them below kDoubtfulGuess): proposing those would be proposing noise. A match without a dart
// fails with NoDartToTime.
Result<std::vector<DartTimeGuess>>
GuessDartTimes(const Match& match, const std::vector<SoundOnset>& onsets, int64_t offsetMs,
               const std::function<int64_t(int64_t)>& onFrame = {});

// How far from a key press an impact may be and still be the one that was meant.
inline constexpr int64_t kSnapReachMs = 300;

struct SnappedTime {
    int64_t ms = 0; // the impact's time on its frame, or the key's own time
    bool snapped = false;
    int64_t shiftMs = 0; // ms - key time
};

// An onset this strong or stronger is taken for an impact by a snap; the weaker ones are the
// crowd's.
inline constexpr float kSnapStrengthDb = 6.0f;

// The key press at keyMs (footage time) moved to the nearest onset of kSnapStrengthDb or more
// within kSnapReachMs, put on its frame by onFrame; without such an onset the key's time as
// it is. onsets are sorted by time, as the analysis gives them.
SnappedTime SnapToSound(const std::vector<SoundOnset>& onsets, int64_t keyMs,
                        const std::function<int64_t(int64_t)>& onFrame);
