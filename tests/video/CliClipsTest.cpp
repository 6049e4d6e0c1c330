#include "FootageMaker.h"
#include "VideoTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace videotest;

extern char** environ;

namespace {

const std::string kCli = VORLAT_CLI_PATH;

// One 301 leg: a 180 (first dart at 300 ms), a quiet visit, and a 121 checkout that wins
// the leg (last dart at 3600 ms).
constexpr const char* kScore = "[SETTING]\nGAME=301\nP1-NAME=Anna\n\n[DATA]\n"
                               "R01-1=T20,T20,T20\nR01-2=1,1,1\nR02-1=T20,T15,D8\n"
                               "[TIME]\nR01-1=300,600,900\nR01-2=1500,2000,2500\n"
                               "R02-1=3000,3300,3600\n";

// env: assignments put before the command; English unless the test asks for another
// language, whatever the suite's own locale.
int Cli(const std::string& args, std::string* out = nullptr,
        const std::string& env = "LANGUAGE=en") {
    if (out != nullptr) {
        out->clear();
    }
    return Run("env " + env + " '" + kCli + "' " + args + " 2>&1", out);
}

std::string Q(const std::string& path) {
    return "'" + path + "'";
}

class CliClipsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new TempDir;
        // 25 fps, so that frame n starts at 40n ms.
        ASSERT_TRUE(
            MakeMedia(s_dir->File("match.mp4"),
                      "-f lavfi -i testsrc2=size=160x96:rate=25:duration=5 "
                      "-f lavfi -i sine=frequency=440:duration=5 "
                      "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest"));
        WriteBytes(s_dir->File("score.txt"), kScore);
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    static std::string File(const std::string& name) { return s_dir->File(name); }

    static TempDir* s_dir;
};

TempDir* CliClipsTest::s_dir = nullptr;

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(CliClipsTest, OneClipPerVisitNamedByKindAndTimeAndAReel) {
    std::string out;
    ASSERT_EQ(Cli("clips " + Q(File("score.txt")) + " " + Q(File("match.mp4")) + " " +
                      Q(File("clips")) + " --before 0.2 --after 0.2 --reel " + Q(File("reel.mp4")) +
                      " --fade 0.08",
                  &out),
              0)
        << out;
    // The checkout, the leg won with it: one visit, one clip.
    EXPECT_EQ(Names(File("clips")),
              (std::vector<std::string>{"01-leg-start-0m00s.mp4", "02-180-0m00s.mp4",
                                        "03-checkout100-0m02s.mp4"}));
    // [100, 500) ms: frames 2-12; [100, 1100): 2-27; [2800, 3800): 70-94.
    EXPECT_EQ(ProbeVideo(File("clips/01-leg-start-0m00s.mp4")).frames, 11);
    EXPECT_EQ(ProbeVideo(File("clips/02-180-0m00s.mp4")).frames, 26);
    EXPECT_EQ(ProbeVideo(File("clips/03-checkout100-0m02s.mp4")).frames, 25);
    // Two fades of two frames each.
    EXPECT_EQ(ProbeVideo(File("reel.mp4")).frames, 11 + 26 + 25 - 4);
    EXPECT_FALSE(ProbeFields(File("reel.mp4"), "a:0").empty());

    // Chosen kinds only; --burn lays the board over the same frames.
    ASSERT_EQ(Cli("clips " + Q(File("score.txt")) + " " + Q(File("match.mp4")) + " " +
                      Q(File("burned")) + " --events 180 --before 0.2 --after 0.2 --burn",
                  &out),
              0)
        << out;
    EXPECT_EQ(Names(File("burned")), std::vector<std::string>{"01-180-0m00s.mp4"});
    const std::string burned = File("burned/01-180-0m00s.mp4");
    EXPECT_EQ(ProbeVideo(burned).frames, 26);
    const auto plain = DecodeBgra(File("clips/02-180-0m00s.mp4"), 160, 96);
    const auto withBoard = DecodeBgra(burned, 160, 96);
    ASSERT_EQ(plain.size(), withBoard.size());
    EXPECT_LT(Psnr(plain.back().data(), withBoard.back().data(), 160 * 96), 30.0)
        << "the board changes the picture";
}

TEST_F(CliClipsTest, ChaptersCommand) {
    const std::string score = Q(File("score.txt"));
    std::string out;
    ASSERT_EQ(Cli("chapters " + score, &out), 0) << out;
    EXPECT_EQ(out, "0:00 Leg 1\n");
    ASSERT_EQ(
        Cli("chapters " + score + " --format csv --events 180,checkout100 --offset 1000", &out), 0);
    EXPECT_EQ(out, "time_ms,timecode,kind,player,label\n"
                   "1900,00:00:01.900,180,1,180 \u2014 Anna\n"
                   "4600,00:00:04.600,checkout100,1,121 checkout \u2014 Anna\n");
    // The labels speak the user's language, as the window's do.
    ASSERT_EQ(Cli("chapters " + score + " --format csv --events leg,checkout100", &out,
                  "LANGUAGE=ja LC_ALL=C.UTF-8"),
              0);
    EXPECT_NE(out.find(",\u30ec\u30b0 1\n"), std::string::npos) << out; // "Leg 1"
    EXPECT_NE(out.find(",121 \u30d5\u30a3\u30cb\u30c3\u30b7\u30e5 \u2014 Anna\n"),
              std::string::npos)
        << out;
    // The edit list counts in the footage's frames unless --fps says otherwise: the 180's
    // last dart at 900 ms is frame 22.5 -> 23 at 25 fps, 27 at 30 fps.
    ASSERT_EQ(
        Cli("chapters " + score + " --format edl --events 180 --footage " + Q(File("match.mp4")),
            &out),
        0);
    EXPECT_NE(out.find("001  AX       V     C        00:00:00:23 00:00:00:24"), std::string::npos)
        << out;
    ASSERT_EQ(Cli("chapters " + score + " --format edl --events 180 --fps 30 --footage " +
                      Q(File("match.mp4")),
                  &out),
              0);
    EXPECT_NE(out.find("00:00:00:27 00:00:00:28"), std::string::npos) << out;

    // --output writes the file; never the score file or the footage.
    ASSERT_EQ(Cli("chapters " + score + " --format ffmetadata --output " + Q(File("ch.txt"))), 0);
    EXPECT_EQ(ReadBytes(File("ch.txt")).rfind(";FFMETADATA1\n", 0), 0u);
    EXPECT_EQ(Cli("chapters " + score + " --output " + score, &out), 1) << out;
    EXPECT_EQ(ReadBytes(File("score.txt")), kScore);
    const std::string footage = ReadBytes(File("match.mp4"));
    EXPECT_EQ(Cli("chapters " + score + " --footage " + Q(File("match.mp4")) + " --output " +
                  Q(File("match.mp4"))),
              1);
    EXPECT_TRUE(ReadBytes(File("match.mp4")) == footage);

    // Usage errors name the option.
    const std::pair<const char*, const char*> wrong[] = {
        {"--format srt", "--format"}, {"--events 180,tons", "tons"}, {"--offset 1.5", "--offset"},
        {"--fps 0", "--fps"},         {"--bogus 1", "--bogus"},
    };
    for (const auto& [args, named] : wrong) {
        EXPECT_EQ(Cli("chapters " + score + " " + args, &out), 2) << args;
        EXPECT_NE(out.find(named), std::string::npos) << out;
    }
}

TEST_F(CliClipsTest, ClipsRefuseTheirInputsAndBadFolders) {
    std::string out;
    const std::string args = Q(File("score.txt")) + " " + Q(File("match.mp4")) + " ";
    WriteBytes(File("afile"), "x");
    EXPECT_EQ(Cli("clips " + args + Q(File("afile")), &out), 1) << out;
    EXPECT_EQ(ReadBytes(File("afile")), "x");
    const std::string footage = ReadBytes(File("match.mp4"));
    EXPECT_EQ(
        Cli("clips " + args + Q(File("c2")) + " --events 180 --reel " + Q(File("match.mp4")), &out),
        1)
        << out;
    EXPECT_TRUE(ReadBytes(File("match.mp4")) == footage);
    EXPECT_EQ(Cli("clips " + args + Q(File("c3")) + " --events marks6", &out), 1) << out;
    EXPECT_EQ(Cli("clips " + args + Q(File("c4")) + " --before -1", &out), 2) << out;
}

struct Ran {
    int status = -1; // the exit status; -1 when killed by a signal
    std::string out;
};

// Runs a shell command line with its standard output and error read line by line; once a line
// holds signalAt (when given), the command gets signal. The command is exec'ed by the shell,
// so the signal reaches the program itself.
Ran RunAndSignal(const std::string& command, const char* signalAt, int signal) {
    int fds[2];
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    // Started as the suite starts every program (support/RunProgram.h), but read line by line.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    std::string shell = "sh";
    std::string dashC = "-c";
    std::string line0 = command;
    char* argv[] = {shell.data(), dashC.data(), line0.data(), nullptr};
    pid_t child = -1;
    const int spawned = ::posix_spawnp(&child, "sh", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    EXPECT_EQ(spawned, 0) << command;
    FILE* lines = ::fdopen(fds[0], "r");
    Ran ran;
    char line[1024];
    bool sent = false;
    while (std::fgets(line, sizeof line, lines) != nullptr) {
        ran.out += line;
        if (!sent && signalAt != nullptr && std::string(line).find(signalAt) != std::string::npos) {
            ::kill(child, signal);
            sent = true;
        }
    }
    std::fclose(lines);
    int status = 0;
    ::waitpid(child, &status, 0);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    EXPECT_TRUE(signalAt == nullptr || sent) << command << "\n" << ran.out;
    return ran;
}

// Whatever ends a clips run, it leaves no temporary file behind in the folder or beside the
// reel.
bool HasLeftovers(const std::string& folder) {
    if (!std::filesystem::is_directory(folder)) {
        return false;
    }
    for (const std::string& name : Names(folder)) {
        if (name.rfind(".", 0) == 0) {
            return true;
        }
    }
    return false;
}

// Clips fail as the export fails: a size limit is a write error with the system's reason, a
// signal ends the run with 128 + its number, footage shorter than the match says how many
// events have no clip (and fails when none has one, making no folder). Nothing half-made is
// left anywhere.
TEST_F(CliClipsTest, FailuresEndAsTheExportsDo) {
    // 40 s of footage with a 180 at 20 s, and a score whose second 180 lies past the 5 s
    // footage.
    static const bool made = MakeMedia(
        File("long.mp4"), "-f lavfi -i testsrc2=size=160x96:rate=25:duration=40 "
                          "-f lavfi -i sine=frequency=440:duration=40 "
                          "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest");
    ASSERT_TRUE(made);
    WriteBytes(File("late.txt"), "[SETTING]\nGAME=501\n[DATA]\nR01-1=T20,T20,T20\nR01-2=1\n"
                                 "R02-1=T20,T20,T20\n[TIME]\nR01-1=300,600,900\nR01-2=1500\n"
                                 "R02-1=20000,20300,20600\n");
    WriteBytes(File("latest.txt"), "[SETTING]\nGAME=501\n[DATA]\nR01-1=T20,T20,T20\n"
                                   "[TIME]\nR01-1=30000,30300,30600\n");
    const std::string cli = "LANGUAGE=en LC_ALL=C.UTF-8 exec '" + kCli + "' clips ";
    const struct {
        const char* name;
        std::string command;
        const char* signalAt;
        int signal;
        int status;
        std::string says;
        const char* folder;
        bool folderMade;
    } cases[] = {
        {"size_limit",
         "ulimit -f 8; " + cli + Q(File("score.txt")) + " " + Q(File("match.mp4")) + " " +
             Q(File("limited")) + " --events 180 --before 2 --after 2",
         nullptr, 0, 1, ": cannot be written: File too large", "limited", true},
        {"sigterm_in_the_reel",
         cli + Q(File("late.txt")) + " " + Q(File("long.mp4")) + " " + Q(File("reeled")) +
             " --events 180 --before 20 --after 19 --reel " + Q(File("reeled/reel.mp4")),
         "joining", SIGTERM, 143, "stopped by SIGTERM", "reeled", true},
        {"sigint_in_a_clip",
         cli + Q(File("late.txt")) + " " + Q(File("long.mp4")) + " " + Q(File("stopped")) +
             " --events 180 --before 20 --after 19",
         "clip 1 of 2", SIGINT, 130, "stopped by SIGINT", "stopped", true},
        {"sigterm_in_a_burned_clip",
         cli + Q(File("late.txt")) + " " + Q(File("long.mp4")) + " " + Q(File("burnstop")) +
             " --events 180 --before 20 --after 19 --burn",
         "clip 1 of 2", SIGTERM, 143, "stopped by SIGTERM", "burnstop", true},
        {"some_events_past_the_footage",
         cli + Q(File("late.txt")) + " " + Q(File("match.mp4")) + " " + Q(File("short")) +
             " --events 180",
         nullptr, 0, 0, "1 of the 2 events lie outside the footage (0:05 long) and have no clip",
         "short", true},
        {"every_event_past_the_footage",
         cli + Q(File("latest.txt")) + " " + Q(File("match.mp4")) + " " + Q(File("none")) +
             " --events 180",
         nullptr, 0, 1,
         "none of the 1 events of the chosen kinds lies in the footage (0:05 long); no clip was "
         "written",
         "none", false},
    };
    for (const auto& c : cases) {
        const Ran ran = RunAndSignal(c.command, c.signalAt, c.signal);
        EXPECT_EQ(ran.status, c.status) << c.name << "\n" << ran.out;
        EXPECT_NE(ran.out.find(c.says), std::string::npos) << c.name << "\n" << ran.out;
        const std::string folder = File(c.folder);
        EXPECT_FALSE(HasLeftovers(folder)) << c.name;
        if (c.folderMade) {
            EXPECT_TRUE(std::filesystem::is_directory(folder)) << c.name;
        } else if (std::filesystem::is_directory(folder)) {
            EXPECT_TRUE(Names(folder).empty()) << c.name;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(File("reeled/reel.mp4")));
    EXPECT_FALSE(std::filesystem::exists(File("none")));
}

// The chapters' failures are said, in the user's language as the export's are, and every
// format carries a name that is no text as valid text (the XML as xmllint reads it).
TEST_F(CliClipsTest, ChaptersSayWhyAndWriteValidText) {
    WriteBytes(File("names.txt"), "[SETTING]\nGAME=301\nP1-NAME=Ken\xFF\x01\xEF\xBF\xBF\n"
                                  "[DATA]\nR01-1=T20,T20,T20\n[TIME]\nR01-1=300,600,900\n");
    const std::string score = Q(File("score.txt"));
    ASSERT_EQ(::mkfifo(File("pipe.csv").c_str(), 0600), 0);
    const std::string english = "LANGUAGE=en";
    const std::string japanese = "LANGUAGE=ja LC_ALL=C.UTF-8";
    struct Case {
        const char* name;
        std::string before; // shell commands before the program
        std::string args;
        std::string env;
        std::string stdoutTo; // standard output goes there, its errors to the test
        int status;
        std::string says;
    };
    std::vector<Case> cases = {
        {"size_limited_output", "ulimit -f 0; ", "chapters " + score, english,
         Q(File("limited.txt")), 1, "vorlat-cli: the output could not be written: File too large"},
        {"size_limited_output_in_japanese", "ulimit -f 0; ", "chapters " + score, japanese,
         Q(File("limited.txt")), 1, "vorlat-cli: 出力を書き込めませんでした: "},
        {"score_as_output_in_japanese", "", "chapters " + score + " --output " + score, japanese,
         "", 1, "スコアファイル"},
        {"pipe_as_output_in_japanese", "", "chapters " + score + " --output " + Q(File("pipe.csv")),
         japanese, "", 1, "pipe.csv: 通常のファイルではありません"},
    };
    // A full disk, where the shells this test starts can see the device that plays one.
    if (videotest::Run("test -c /dev/full") == 0) {
        cases.push_back({"full_output", "", "chapters " + score, english, "/dev/full", 1,
                         "vorlat-cli: the output could not be written: No space left on device"});
    }
    for (const Case& c : cases) {
        std::string out;
        const std::string redirect = c.stdoutTo.empty() ? "" : " > " + c.stdoutTo;
        EXPECT_EQ(videotest::Run(c.before + "env " + c.env + " '" + kCli + "' " + c.args + " 2>&1" +
                                     redirect,
                                 &out),
                  c.status)
            << c.name << "\n"
            << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.name << "\n" << out;
    }
    for (const char* format : {"fcpxml", "edl", "csv", "ffmetadata", "youtube"}) {
        const std::string output = File(std::string("names.") + format);
        std::string out;
        ASSERT_EQ(Cli("chapters " + Q(File("names.txt")) + " --events 180 --format " + format +
                          " --output " + Q(output),
                      &out),
                  0)
            << format << "\n"
            << out;
        const std::string text = ReadBytes(output);
        // The invalid byte is U+FFFD; the control character and U+FFFF are left out.
        if (std::string(format) != "youtube" && std::string(format) != "ffmetadata") {
            EXPECT_NE(text.find("Ken\xEF\xBF\xBD"), std::string::npos) << format << "\n" << text;
        }
        EXPECT_EQ(text.find('\x01'), std::string::npos) << format;
        EXPECT_EQ(text.find("\xEF\xBF\xBF"), std::string::npos) << format;
        std::string checked;
        EXPECT_EQ(videotest::Run(
                      "python3 -c 'import sys; open(sys.argv[1], encoding=\"utf-8\").read()' " +
                          Q(output) + " 2>&1",
                      &checked),
                  0)
            << format << "\n"
            << checked;
        if (std::string(format) == "fcpxml") {
            EXPECT_EQ(videotest::Run("xmllint --noout " + Q(output) + " 2>&1", &checked), 0)
                << checked;
        }
    }
    std::string out;
    EXPECT_EQ(Cli("check " + Q(File("names.txt")), &out), 0);
    EXPECT_NE(out.find("P1-NAME is not valid UTF-8 text"), std::string::npos) << out;
}

} // namespace
