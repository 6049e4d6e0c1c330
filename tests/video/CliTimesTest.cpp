#include "DartMix.h"
#include "FootageMaker.h"
#include "VideoTestUtil.h"

#include "score/Loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace videotest;

namespace {

const std::string kCli = VORLAT_CLI_PATH;

// The twelve visits of the mix, without times.
std::string TwelveVisitScore() {
    std::string text = "; league night\n[SETTING]\nGAME=501\n\n[DATA]\n";
    for (int v = 0; v < 12; ++v) {
        text += TurnKey(v / 2 + 1, v % 2 + 1) + "=1,1,1\n";
    }
    return text;
}

int64_t FrameOf(int64_t ms) {
    return ((ms + 1) * 30 + 999) / 1000 - 1;
}

class CliTimesTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new TempDir;
        DartMix mix;
        mix.snrDb = 12;
        mix.seed = 7;
        mix.visits = TwelveVisits();
        ASSERT_TRUE(MakeDartFootage(s_dir->File("match.mp4"), mix, s_made));
        mix.snrDb = 0;
        MadeDartMix drowned;
        ASSERT_TRUE(MakeDartFootage(s_dir->File("drowned.mp4"), mix, drowned));
        ASSERT_TRUE(MakeMedia(s_dir->File("silent.mp4"),
                              "-f lavfi -i color=c=gray:s=64x36:r=30 -t 2 -c:v libx264 "
                              "-preset ultrafast -pix_fmt yuv420p"));
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    static std::string File(const std::string& name) { return s_dir->File(name); }

    // Runs the companion in English with its settings folder in the test's folder; standard
    // output in out, standard error in errors.
    static int Cli(const std::string& args, std::string* out, std::string* errors = nullptr) {
        const std::string log = File("stderr.txt");
        const int status = videotest::Run("env LANGUAGE=en XDG_CONFIG_HOME='" + File("config") +
                                              "' '" + kCli + "' times " + args + " 2>'" + log + "'",
                                          out);
        if (errors != nullptr) {
            *errors = ReadBytes(log);
        }
        return status;
    }

    static TempDir* s_dir;
    static MadeDartMix s_made;
};

TempDir* CliTimesTest::s_dir = nullptr;
MadeDartMix CliTimesTest::s_made;

std::string Q(const std::string& path) {
    return "'" + path + "'";
}

// The printed sections are what the file holds after --write, and every dart lies on the
// frame of its impact.
TEST_F(CliTimesTest, PrintsTheTimeSectionsTheFileGetsWithEveryDartOnItsFrame) {
    const std::string score = File("score.txt");
    WriteBytes(score, TwelveVisitScore());
    std::string printed, errors;
    ASSERT_EQ(Cli(Q(score) + " " + Q(File("match.mp4")), &printed, &errors), 0) << errors;
    EXPECT_EQ(printed.rfind("[TIME]\n; R01-1 dart 1: ", 0), 0u) << printed;
    EXPECT_NE(printed.find("\n; R06-2 dart 3: "), std::string::npos) << printed;
    EXPECT_EQ(ReadBytes(score), TwelveVisitScore()); // printing writes nothing
    // The analysis is kept beside the settings.
    EXPECT_FALSE(std::filesystem::is_empty(File("config") + "/vorlat/sounds"));

    // Read back by the loader, as the printed text would sit in the file.
    const std::string pasted = File("pasted.txt");
    WriteBytes(pasted, TwelveVisitScore() + "\n" + printed);
    Match match;
    ASSERT_TRUE(LoadScoreFile(match, pasted).loaded);
    std::vector<int64_t> times;
    for (const Entry& e : match.entries) {
        if (e.dart >= 1) {
            times.push_back(e.time);
        }
    }
    ASSERT_EQ(times.size(), s_made.impactsMs.size());
    for (size_t k = 0; k < times.size(); ++k) {
        EXPECT_LE(std::llabs(FrameOf(times[k]) - FrameOf(s_made.impactsMs[k])), 1) << k;
    }

    // --write saves the same times, each less the offset; the rest of the file stays.
    std::string again;
    ASSERT_EQ(
        Cli(Q(score) + " " + Q(File("match.mp4")) + " --offset 1000 --write", &again, &errors), 0)
        << errors;
    Match written;
    ASSERT_TRUE(LoadScoreFile(written, score).loaded);
    ASSERT_EQ(written.count(), match.count());
    for (int i = 0; i < match.count(); ++i) {
        if (match.entries[size_t(i)].dart >= 1) {
            EXPECT_EQ(written.entries[size_t(i)].time, match.entries[size_t(i)].time - 1000);
        }
    }
    EXPECT_EQ(ReadBytes(score).rfind(TwelveVisitScore(), 0), 0u);

    // Times someone recorded are never replaced.
    const std::string before = ReadBytes(score);
    EXPECT_EQ(Cli(Q(score) + " " + Q(File("match.mp4")) + " --write", &again, &errors), 1);
    EXPECT_NE(errors.find("36 of its 36 darts already have times"), std::string::npos) << errors;
    EXPECT_EQ(ReadBytes(score), before);
}

TEST_F(CliTimesTest, NoSoundAndDrownedImpactsProposeNothing) {
    const std::string score = File("untimed.txt");
    WriteBytes(score, TwelveVisitScore());
    struct Case {
        std::string footage;
        std::string message;
    };
    const Case cases[] = {
        {"silent.mp4", "silent.mp4: the footage has no sound, so the darts cannot be heard"},
        {"drowned.mp4", "drowned.mp4: the darts cannot be told from the noise"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.footage);
        std::string out, errors;
        EXPECT_EQ(Cli(Q(score) + " " + Q(File(c.footage)) + " --write", &out, &errors), 1);
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        EXPECT_EQ(out, "");
        EXPECT_EQ(ReadBytes(score), TwelveVisitScore());
    }
}

} // namespace
