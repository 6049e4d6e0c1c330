#include "score/LineUp.h"

#include "TestSupport.h"
#include "score/Loader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// Live-scored times lined up with footage whose clock started elsewhere and runs fast.

namespace {

// A leg of 501 scored live: darts a few seconds apart over some eleven minutes.
Match LiveMatch(const TempDir& dir) {
    std::string data = "[SETTING]\nGAME=501\nLIVE-START=2026-12-13T20:15:00.250+01:00\n\n[DATA]\n";
    std::string times = "\n[TIME]\n";
    int64_t t = 0;
    for (int round = 1; round <= 8; ++round) {
        for (int player = 1; player <= 2; ++player) {
            char key[16];
            std::snprintf(key, sizeof key, "R%02d-%d=", round, player);
            data += std::string(key) + "19,19,19\n";
            times += std::string(key);
            for (int dart = 0; dart < 3; ++dart) {
                times += std::to_string(t) + (dart < 2 ? "," : "\n");
                t += dart < 2 ? 1700 + 37 * round : 21000 + 113 * player;
            }
        }
    }
    const std::string path = dir.File("live.txt");
    WriteBytes(path, data + times);
    Match match;
    EXPECT_TRUE(OpenScoreFile(match, path));
    EXPECT_EQ(match.liveStart, "2026-12-13T20:15:00.250+01:00");
    return match;
}

// The start of the frame at 30 fps on which footage ms shows.
int64_t FrameStart(double ms) {
    return static_cast<int64_t>(std::floor(ms * 30.0 / 1000.0)) * 1000 / 30;
}

TEST(LineUp, TwoDartsPutEveryDartOnItsFrameOfAFastCamera) {
    TempDir dir;
    const Match live = LiveMatch(dir);
    // The camera was started 7.3 s before the first dart and its clock runs 0.1 % fast.
    const auto truth = [](int32_t t) { return 7300.0 + 1.001 * t; };
    int first = -1;
    int last = -1;
    for (int i = 0; i < live.count(); ++i) {
        if (live.entries[size_t(i)].dart > 0) {
            first = first < 0 ? i : first;
            last = i;
        }
    }
    const LineUpAnchor one{first, FrameStart(truth(live.entries[size_t(first)].time))};
    const LineUpAnchor two{last, FrameStart(truth(live.entries[size_t(last)].time))};

    // One dart: the offset alone, which the fast clock outruns by more than ten frames by
    // the end of the six-minute match.
    const std::optional<Match> shifted = LinedUp(live, {one});
    ASSERT_TRUE(shifted);
    EXPECT_GT(truth(live.entries[size_t(last)].time) - shifted->entries[size_t(last)].time, 340);

    // Two darts: every dart on its frame.
    const std::optional<Match> lined = LinedUp(live, {one, two});
    ASSERT_TRUE(lined);
    for (int i = 0; i < live.count(); ++i) {
        if (live.entries[size_t(i)].dart <= 0) {
            continue;
        }
        const int64_t frame = FrameStart(truth(live.entries[size_t(i)].time));
        EXPECT_LE(std::abs(FrameStart(lined->entries[size_t(i)].time) - frame), 34) << i;
    }
}

TEST(LineUp, RefusesAnchorsThatCannotBeAClock) {
    TempDir dir;
    const Match live = LiveMatch(dir);
    const int dart = 1;
    ASSERT_GT(live.entries[size_t(dart)].dart, 0);
    const int later = live.count() - 1;
    struct Case {
        const char* what;
        std::vector<LineUpAnchor> anchors;
    };
    const std::vector<Case> cases = {
        {"no anchor", {}},
        {"a turn's start", {{0, 1000}}},
        {"no such entry", {{live.count(), 1000}}},
        {"one dart twice", {{dart, 1000}, {dart, 2000}}},
        {"a clock running backwards", {{dart, 900000}, {later, 1000}}},
        {"a clock at three times the speed",
         {{dart, 0}, {later, 3 * int64_t(live.entries[size_t(later)].time)}}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(LinedUp(live, c.anchors)) << c.what;
    }
}

TEST(LineUp, DartsAreNamedAsTheFileKeysThem) {
    TempDir dir;
    const Match live = LiveMatch(dir);
    const int last = live.count() - 1;
    EXPECT_EQ(LineUpName(live, 1), "1/R01-1/1");
    EXPECT_EQ(LineUpName(live, last), "1/R08-2/3");
    EXPECT_EQ(LineUpName(live, 0), ""); // a turn's start is no dart
    EXPECT_EQ(LineUpEntry(live, "1/R08-2/3"), last);
    EXPECT_EQ(LineUpEntry(live, "2/R01-1/1"), -1);
    Match named = live;
    named.lineUp = "1/R01-1/1 9/R01-1/1 1/R08-2/3";
    EXPECT_EQ(LineUpEntries(named), (std::vector<int>{1, last}));
}

} // namespace
