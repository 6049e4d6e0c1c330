#include "TestSupport.h"

#include "score/DartTimesFromSound.h"
#include "score/Loader.h"
#include "score/ProfileFile.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A 501 leg without times: visits of the given darts, every dart a single 1, so nobody wins.
Match Leg(const std::vector<int>& visits) {
    std::string text = "[SETTING]\nGAME=501\n\n[DATA]\n";
    for (size_t v = 0; v < visits.size(); ++v) {
        text += TurnKey(static_cast<int>(v / 2 + 1), static_cast<int>(v % 2 + 1)) + "=";
        for (int d = 0; d < visits[v]; ++d) {
            text += d == 0 ? "1" : ",1";
        }
        text += "\n";
    }
    Match match;
    EXPECT_TRUE(LoadScoreText(match, ProfileFile(text), "leg.txt").loaded);
    return match;
}

// The start of the frame ms lies in at 30 fps, by the frame rule: frame n starts at
// floor(n * 1000 / 30).
int64_t Frame30(int64_t ms) {
    const int64_t n = ((ms + 1) * 30 + 999) / 1000 - 1;
    return n * 1000 / 30;
}

std::vector<int64_t> Times(const std::vector<DartTimeGuess>& guesses) {
    std::vector<int64_t> times;
    for (const DartTimeGuess& guess : guesses) {
        times.push_back(guess.footageMs);
    }
    return times;
}

// Three visits' impacts (12 dB), and between the visits what a hall adds: the caller's
// syllables and a clap, some as sharp as a dart.
const std::vector<int64_t> kImpacts{2000, 3520, 5100, 16000, 17200, 19000, 30000, 31800, 33000};
std::vector<SoundOnset> Hall() {
    std::vector<SoundOnset> onsets;
    for (const int64_t ms : kImpacts) {
        onsets.push_back({ms, 12});
    }
    for (const int64_t visitEnd : {5100, 19000}) {
        for (int s = 0; s < 6; ++s) {
            onsets.push_back({visitEnd + 1200 + s * 230, s % 2 == 0 ? 9.0f : 5.0f});
        }
    }
    onsets.push_back({10000, 14}); // a clap, louder than any dart, alone in the pause
    onsets.push_back({25000, 4});
    std::sort(onsets.begin(), onsets.end(),
              [](const SoundOnset& a, const SoundOnset& b) { return a.ms < b.ms; });
    return onsets;
}

TEST(DartTimesFromSound, TheImpactsInTheShapeOfVisitsAreTheDarts) {
    const Match match = Leg({3, 3, 3});
    struct Case {
        const char* what;
        std::vector<SoundOnset> onsets;
        int64_t offsetMs;
        std::vector<int64_t> expected;
    };
    std::vector<SoundOnset> warmUp = Hall();
    // Practice darts before the match starts: the offset leaves them out.
    warmUp.insert(warmUp.begin(), {{200, 15}, {1200, 15}});
    std::vector<SoundOnset> faint = Hall();
    // A dart that was barely heard still takes its place in its visit, as a doubtful one.
    for (SoundOnset& onset : faint) {
        onset.strength = onset.ms == kImpacts[7] ? 5.0f : onset.strength;
    }
    const Case cases[] = {
        {"hall", Hall(), 0, kImpacts},
        {"warm-up before the offset", warmUp, 1500, kImpacts},
        {"a faint dart", faint, 0, kImpacts},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<std::vector<DartTimeGuess>> guesses =
            GuessDartTimes(match, c.onsets, c.offsetMs);
        ASSERT_TRUE(guesses.ok()) << guesses.error();
        EXPECT_EQ(Times(guesses.value()), c.expected);
        // Entries: a turn's start, then its darts; the times are the match's.
        EXPECT_EQ(guesses.value()[0].entry, 1);
        EXPECT_EQ(guesses.value()[3].entry, 5);
        EXPECT_EQ(guesses.value()[0].ms, c.expected[0] - c.offsetMs);
        for (size_t k = 0; k < guesses.value().size(); ++k) {
            const double confidence = guesses.value()[k].confidence;
            if (c.onsets == faint && guesses.value()[k].footageMs == kImpacts[7]) {
                EXPECT_LT(confidence, kDoubtfulGuess);
            } else {
                EXPECT_GT(confidence, kDoubtfulGuess) << k;
            }
        }
    }
    // On frames, the times are the frames' starts.
    const Result<std::vector<DartTimeGuess>> framed = GuessDartTimes(match, Hall(), 0, Frame30);
    ASSERT_TRUE(framed.ok());
    EXPECT_EQ(framed.value()[1].footageMs, 3500);
    EXPECT_EQ(framed.value()[1].ms, 3500);
}

TEST(DartTimesFromSound, NoiseIsNotProposed) {
    const Match match = Leg({3, 3, 3});
    std::vector<SoundOnset> weak;
    for (const SoundOnset& onset : Hall()) {
        weak.push_back({onset.ms, onset.strength - 8}); // the darts at 4 dB
    }
    std::vector<SoundOnset> few = Hall();
    few.resize(8);
    std::vector<SoundOnset> shapeless; // one burst of onsets, no visits in it
    for (int i = 0; i < 12; ++i) {
        shapeless.push_back({1000 + i * 300, 12});
    }
    for (const auto& onsets : {weak, few, shapeless}) {
        const Result<std::vector<DartTimeGuess>> guesses = GuessDartTimes(match, onsets, 0);
        ASSERT_FALSE(guesses.ok());
        EXPECT_EQ(guesses.error().reason.id, MessageId::ImpactsNotHeard);
    }
    EXPECT_EQ(GuessDartTimes(Match(), Hall(), 0).error().reason.id, MessageId::NoDartToTime);
}

TEST(DartTimesFromSound, AKeyPressSnapsToTheNearestImpactOnItsFrame) {
    const std::vector<SoundOnset> onsets{{1000, 12}, {1700, 4}, {2400, 10}, {2650, 11}};
    struct Case {
        int64_t keyMs;
        bool snapped;
        int64_t ms;
    };
    const Case cases[] = {
        {1150, true, Frame30(1000)}, // 150 ms late: the impact's frame
        {900, true, Frame30(1000)},  // early
        {1700, false, 1700},         // only the crowd within reach
        {2000, false, 2000},         // nothing within 300 ms
        {2540, true, Frame30(2650)}, // the nearer of two
        {2950, true, Frame30(2650)}, // at the edge of the reach
        {2951, false, 2951},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyMs);
        const SnappedTime snap = SnapToSound(onsets, c.keyMs, Frame30);
        EXPECT_EQ(snap.snapped, c.snapped);
        EXPECT_EQ(snap.ms, c.ms);
        EXPECT_EQ(snap.shiftMs, c.ms - c.keyMs);
    }
}

} // namespace
