#include "DartMix.h"
#include "FootageMaker.h"
#include "VideoTestUtil.h"

#include "score/DartTimesFromSound.h"
#include "score/Loader.h"
#include "score/ProfileFile.h"
#include "video/DartSoundCache.h"
#include "video/DartSounds.h"
#include "video/FrameClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

using namespace videotest;

namespace {

// The frame a footage time lies in at 30 fps, and its start (the frame rule of every output).
int64_t FrameOf(int64_t ms) {
    return ((ms + 1) * 30 + 999) / 1000 - 1;
}
int64_t FrameStart(int64_t ms) {
    return FrameClock(FrameRate{30, 1}, 0).momentOf(FrameOf(ms));
}

// The twelve visits of the mixes as a score file without times.
Match TwelveVisitMatch() {
    std::string text = "[SETTING]\nGAME=501\n\n[DATA]\n";
    for (int v = 0; v < 12; ++v) {
        text += TurnKey(v / 2 + 1, v % 2 + 1) + "=1,1,1\n";
    }
    Match match;
    EXPECT_TRUE(LoadScoreText(match, ProfileFile(text), "twelve.txt").loaded);
    return match;
}

// What the accuracy table of the README reports, measured on one mix.
struct MixFigures {
    int darts = 0;
    int heard = 0;             // an onset of kSnapStrengthDb or more within a frame of the impact
    int placed = 0;            // the proposed time on the impact's frame or next to it
    double falsePerMinute = 0; // onsets kept by the analysis, 100 ms from any impact
    std::optional<ScoreError> refused;
};

MixFigures Measure(const MadeDartMix& made, const DartSoundsResult& sounds) {
    MixFigures figures;
    figures.darts = static_cast<int>(made.impactsMs.size());
    int falseOnsets = 0;
    for (const SoundOnset& onset : sounds.onsets) {
        bool nearImpact = false;
        for (const int64_t impact : made.impactsMs) {
            nearImpact = nearImpact || std::llabs(onset.ms - impact) <= 100;
        }
        falseOnsets += nearImpact ? 0 : 1;
    }
    figures.falsePerMinute = falseOnsets * 60000.0 / double(sounds.soundMs);
    for (const int64_t impact : made.impactsMs) {
        bool heard = false;
        for (const SoundOnset& onset : sounds.onsets) {
            heard = heard || (onset.strength >= kSnapStrengthDb &&
                              std::llabs(FrameOf(onset.ms) - FrameOf(impact)) <= 1);
        }
        figures.heard += heard ? 1 : 0;
    }
    const Result<std::vector<DartTimeGuess>> guesses =
        GuessDartTimes(TwelveVisitMatch(), sounds.onsets, 0, FrameStart);
    if (!guesses) {
        figures.refused = guesses.error();
        return figures;
    }
    for (size_t k = 0; k < guesses.value().size(); ++k) {
        const int64_t frame = FrameOf(guesses.value()[k].footageMs);
        figures.placed += std::llabs(frame - FrameOf(made.impactsMs[k])) <= 1 ? 1 : 0;
    }
    return figures;
}

class DartSoundsTest : public testing::Test {
protected:
    TempDir dir;
};

// The table of the README: the impacts found and the darts placed, over mixes from well
// above the crowd down to its level, where nothing may be proposed.
TEST_F(DartSoundsTest, ImpactsAreFoundOnTheirFramesAboveTheNoise) {
    struct Case {
        double snrDb;
        unsigned seed;
    };
    const Case cases[] = {{20, 11}, {15, 12}, {10, 13}, {10, 14}, {5, 15}, {0, 16}};
    std::printf(
        "| mix | darts | heard within a frame | placed within a frame | false onsets/min |\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.snrDb);
        DartMix mix;
        mix.snrDb = c.snrDb;
        mix.seed = c.seed;
        mix.visits = TwelveVisits();
        MadeDartMix made;
        std::string errors;
        const std::string path = dir.File("mix" + std::to_string(c.seed) + ".mp4");
        ASSERT_TRUE(MakeDartFootage(path, mix, made, &errors)) << errors;
        const DartSoundsResult sounds = FindDartSounds(path, {}, {});
        ASSERT_EQ(sounds.outcome, ExportOutcome::Finished) << sounds.error;
        EXPECT_NEAR(double(sounds.soundMs), double(made.lengthMs), 100.0);
        const MixFigures figures = Measure(made, sounds);
        std::printf("| %g dB | %d | %d | %d | %.1f |%s\n", c.snrDb, figures.darts, figures.heard,
                    figures.placed, figures.falsePerMinute,
                    figures.refused ? (" " + figures.refused->text()).c_str() : "");
        if (c.snrDb >= 10) {
            ASSERT_FALSE(figures.refused) << figures.refused;
            EXPECT_GE(figures.heard * 100, figures.darts * 95);
            EXPECT_GE(figures.placed * 100, figures.darts * 95);
            EXPECT_LT(figures.falsePerMinute, 10.0);
        }
        if (c.snrDb <= 0) {
            ASSERT_TRUE(figures.refused);
            EXPECT_EQ(figures.refused->reason.id, MessageId::ImpactsNotHeard);
        }
    }
}

// The second use of a footage reads the cache; a footage changed since is analysed again.
TEST_F(DartSoundsTest, TheCacheServesTheSameFileOnly) {
    DartMix mix;
    mix.visits = {3};
    MadeDartMix made;
    const std::string path = dir.File("short.mp4");
    ASSERT_TRUE(MakeDartFootage(path, mix, made));
    const std::string folder = dir.File("settings");
    const DartSoundsResult first = DartSoundsOf(path, folder, {}, {});
    ASSERT_EQ(first.outcome, ExportOutcome::Finished) << first.error;
    ASSERT_EQ(dir.Names().size(), 2u); // the footage and the settings folder
    const DartSoundsResult again = DartSoundsOf(path, folder, {}, {});
    EXPECT_EQ(again.onsets, first.onsets);
    EXPECT_EQ(again.soundMs, first.soundMs);

    // What the cache holds is what comes back, without an analysis.
    const std::string signature = OnsetTuning().signature();
    ASSERT_TRUE(WriteDartSoundCache(folder, path, signature, {{{1234, 20.5f}}, 99}).ok());
    EXPECT_EQ(DartSoundsOf(path, folder, {}, {}).onsets, (std::vector<SoundOnset>{{1234, 20.5f}}));
    EXPECT_FALSE(ReadDartSoundCache(folder, path, signature + "x"));

    // The same bytes with another modification time are another footage.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(DartSoundsOf(path, folder, {}, {}).onsets, first.onsets);
}

TEST_F(DartSoundsTest, SilentFootageAndAStopAreSaidSo) {
    const std::string silent = dir.File("silent.mp4");
    ASSERT_TRUE(MakeMedia(silent, "-f lavfi -i color=c=gray:s=64x36:r=30 -t 2 -c:v libx264 "
                                  "-preset ultrafast -pix_fmt yuv420p"));
    const DartSoundsResult none = FindDartSounds(silent, {}, {});
    EXPECT_EQ(none.outcome, ExportOutcome::Failed);
    EXPECT_EQ(none.error.reason.id, MessageId::FootageNoSound);
    EXPECT_EQ(none.error.path, silent);

    DartMix mix;
    mix.visits = {3, 3};
    MadeDartMix made;
    const std::string path = dir.File("two.mp4");
    ASSERT_TRUE(MakeDartFootage(path, mix, made));
    int reports = 0;
    int lastPercent = -1;
    const DartSoundsResult stopped = FindDartSounds(
        path,
        [&](const ExportProgress& progress) {
            EXPECT_GT(progress.percent, lastPercent);
            lastPercent = progress.percent;
            ++reports;
        },
        [&] { return lastPercent >= 50; });
    EXPECT_EQ(stopped.outcome, ExportOutcome::Cancelled);
    EXPECT_TRUE(stopped.onsets.empty());
    EXPECT_GE(lastPercent, 50);
    EXPECT_LT(lastPercent, 99);
    EXPECT_GT(reports, 10);
}

} // namespace
