#include "RunProgram.h"
#include "ScoreTestUtil.h"

#include "score/Loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs vorlat-cli with the given arguments (already quoted for the shell), after the given
// environment assignments ("LANGUAGE=en ").
CliRun Cli(const TempDir&, const std::string& args, const std::string& env = {}) {
    const RunResult ran = RunShell(env + "'" + VORLAT_CLI + "' " + args);
    return {ran.status, ran.out, ran.err};
}

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

TEST(CliCheck, OneCompilerStyleLineADiagnosticAndTheExitStatusSaysWhetherItLoaded) {
    TempDir dir;
    const std::string warned = dir.File("warned.txt");
    WriteBytes(warned, "[DATA]\r\nR01-1=T20,Z5\r\nR01-2=S1,S2,S3,S4\r\n");
    const std::string clean = dir.File("clean.txt");
    WriteBytes(clean, "[SETTING]\nGAME=301\n[DATA]\nR01-1=T20\n[TIME]\nR01-1=1500\n");
    const std::string untimed = dir.File("untimed.txt");
    WriteBytes(untimed, "[SETTING]\nGAME=301\n[DATA]\nR01-1=T20\nR01-2=5,5\n");
    const std::string empty = dir.File("empty.txt");
    WriteBytes(empty, "[DATA]\n");
    const std::string missing = dir.File("missing.txt");

    const struct {
        std::string path;
        int status;
        std::string out;
    } cases[] = {
        {warned, 0,
         warned +
             ": warning: the file has 5 darts but no times: every frame of the video "
             "after the first shows the final board (the first shows the start of the "
             "match)\n" +
             warned + ": warning: GAME is missing; played as 301\n" + warned +
             ":2: warning: throw \"Z5\" is not a dart on the board; counted as S0, scoring 0\n" +
             warned +
             ":3: warning: turn R01-2 lists 4 throws; a turn has three darts, so \"S4\" is "
             "ignored\n"},
        {clean, 0, ""},
        {untimed, 0,
         untimed + ": warning: the file has 3 darts but no times: every frame of the video "
                   "after the first shows the final board (the first shows the start of the "
                   "match)\n"},
        {missing, 1, missing + ": error: no such file\n"},
        {empty, 1,
         empty + ": error: " +
             [&] {
                 Match data;
                 return LoadScoreFile(data, empty).error.reason.english();
             }() +
             "\n"},
    };
    for (const auto& c : cases) {
        // check speaks the user's language: these are its English lines.
        const CliRun run = Cli(dir, "check " + Quoted(c.path), "LANGUAGE=en ");
        EXPECT_EQ(run.status, c.status) << c.path;
        EXPECT_EQ(run.out, c.out) << c.path;
        EXPECT_EQ(run.err, "") << c.path;
    }
    // In Japanese, as the other warnings.
    EXPECT_EQ(Cli(dir, "check " + Quoted(untimed), "LANGUAGE=ja ").out,
              untimed + ": warning: ダーツが 3 本ありますが、タイミングがありません。動画は最初の"
                        "フレーム以外すべて最後の盤面を表示します（最初のフレームは試合開始時の"
                        "盤面です）\n");
    EXPECT_EQ(Cli(dir, "check").status, 2);
    EXPECT_EQ(Cli(dir, "check a b").status, 2);
}

// Files a hostile or careless writer makes: what stats makes of them and what check says, with
// the line. A bust ends a match's visit; a leave counts only as far as one dart could make
// it; a name that is no text is warned about; a leg that is not played says why.
TEST(CliCheck, HostileMatchFilesAreReadAsTheDartsAllowAndSaySo) {
    TempDir dir;
    const std::string match = "[SETTING]\nGAME=301\nLEGS=2\nOUT=DOUBLE\nP1-SCORE=32\n[DATA]\n";
    const struct {
        const char* name;
        std::string score;
        std::string stats; // in player 1's first line of stats
        std::vector<std::string> check;
    } cases[] = {
        // T20 busts player 1 on 32: D16 in the same visit is ignored, the leg goes on.
        {"bust_ends_the_visit",
         match + "R01-1=T20,D16\n",
         "darts=1 points=0",
         {":7: warning: dart 2 of R01-1 comes after the bust on dart 1; a bust ends the visit, "
          "so it is ignored"}},
        // A one-leg file keeps its old reading: the D16 still wins.
        {"one_leg_file_keeps_the_old_rule",
         "[SETTING]\nGAME=301\nOUT=DOUBLE\nP1-SCORE=32\n[DATA]\nR01-1=T20,D16\n",
         "checkout=32",
         {}},
        {"leave_of_a_whole_score",
         "[SETTING]\nGAME=501\n[DATA]\nR01-1=@0\nR01-2=20\n",
         "darts=1 points=0",
         {":4: warning: leave \"@0\" from 501 would score 501 with one dart, which no dart can; "
          "the dart busts the turn"}},
        {"leaves_of_a_331_visit",
         "[SETTING]\nGAME=501\nLEGS=1\n[DATA]\nR01-1=@400,@300,@170\n",
         "darts=1 points=0",
         {":5: warning: leave \"@400\" from 501 would score 101 with one dart, which no dart "
          "can; the dart busts the turn",
          ":5: warning: dart 2 of R01-1 comes after the bust on dart 1; a bust ends the visit, so "
          "it is ignored",
          ":5: warning: dart 3 of R01-1 comes after the bust on dart 1; a bust ends the visit, so "
          "it is ignored"}},
        {"leave_finishing_where_the_out_forbids",
         "[SETTING]\nGAME=301\nP1-SCORE=45\nOUT=DOUBLE\n[DATA]\nR01-1=@0\n",
         "darts=1 points=0",
         {":6: warning: leave \"@0\" finishes from 45, which no dart of a double out can; the "
          "dart busts the turn"}},
        {"leave_above_the_score",
         "[SETTING]\nGAME=301\nP1-SCORE=45\n[DATA]\nR01-1=@50\n",
         "darts=1 points=0",
         {":5: warning: leave \"@50\" is more than the 45 left; the dart busts the turn"}},
        {"a_true_leave_finishes",
         "[SETTING]\nGAME=301\nP1-SCORE=40\nOUT=DOUBLE\n[DATA]\nR01-1=@0\n",
         "checkout=40",
         {}},
        {"name_that_is_no_text",
         "[SETTING]\nGAME=301\nP1-NAME=Ken\xFF\xEF\xBF\xBE\n[DATA]\nR01-1=20\n",
         "darts=1 points=20",
         {":3: warning: P1-NAME is not valid UTF-8 text or holds characters that XML forbids; "
          "outputs show the bytes that are no text as U+FFFD and leave the forbidden characters "
          "out"}},
        // Leg 2 is missing: [DATA3] is never read, and the message says why.
        {"gap_in_the_leg_sections",
         match + "R01-1=D16\n[DATA3]\nR01-1=20\n",
         "legs=1",
         {":8: warning: section [DATA3] is never read: the legs are read up to the first missing "
          "leg section, [DATA2]"}},
        // An empty leg 2 is not played, so player 2 opens leg 3: its R01-1 alone is no start.
        {"leg_opened_by_the_other_player",
         match + "R01-1=D16\n[DATA2]\n[DATA3]\nR01-1=20\n",
         "legs=1",
         {":8: warning: [DATA2] has no first visit R01-1 or R01-2; the leg is not played",
          ":9: warning: [DATA3] has no first visit R01-2: player 2 opens leg 3, as the legs "
          "alternate; the leg is not played"}},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File(std::string(c.name) + ".txt");
        WriteBytes(path, c.score);
        const CliRun stats = Cli(dir, "stats " + Quoted(path));
        ASSERT_EQ(stats.status, 0) << c.name << "\n" << stats.err;
        const std::string first = stats.out.substr(0, stats.out.find('\n'));
        EXPECT_NE((" " + first + " ").find(" " + c.stats + " "), std::string::npos)
            << c.name << ": " << first;
        const CliRun check = Cli(dir, "check " + Quoted(path), "LANGUAGE=en ");
        EXPECT_EQ(check.status, 0) << c.name;
        // None of these files has times: that comes first, without a line.
        const size_t firstEnd = check.out.find('\n') + 1;
        const std::string noTimes = check.out.substr(0, firstEnd);
        EXPECT_EQ(noTimes.rfind(path + ": warning: the file has ", 0), 0u) << c.name << noTimes;
        EXPECT_NE(noTimes.find(" darts but no times"), std::string::npos) << c.name << noTimes;
        std::string expected;
        for (const std::string& line : c.check) {
            expected += path + line + "\n";
        }
        EXPECT_EQ(check.out.substr(firstEnd), expected) << c.name;
    }
}

TEST(CliStats, FiguresWorkedOutByHand) {
    TempDir dir;
    // 01: player 1 scores 180, then checks out 121 (T20 T17 D5); player 2 throws one S1.
    // Cricket: player 1 closes 20 and scores 60 with the second T20 (7 marks: 3 + 3 + 1);
    // player 2 closes the bull with DB SB and scores 25 with the outer bull (4 marks). Neither
    // hits a number the other had closed: every mark is live.
    const struct {
        const char* name;
        const char* score;
        std::string out;
    } cases[] = {
        {"x01.txt", "[SETTING]\nGAME=301\n[DATA]\nR01-1=T20,T20,T20\nR01-2=S1\nR02-1=T20,T17,D5\n",
         "player=1 darts=6 points=301 average=150.50 first9=150.50 highest=180 tons=1 ton40s=0 "
         "ton80s=1 checkout=121\n"
         "player=2 darts=1 points=1 average=3.00 first9=3.00 highest=1 tons=0 ton40s=0 ton80s=0 "
         "checkout=0\n"},
        {"cricket.txt", "[SETTING]\nGAME=CRICKET\n[DATA]\nR01-1=T20,T20,S19\nR01-2=DB,SB,25\n",
         "player=1 darts=3 marks=7 mpr=7.00 livemarks=7 livempr=7.00 points=60\n"
         "player=2 darts=3 marks=4 mpr=4.00 livemarks=4 livempr=4.00 points=25\n"},
    };
    for (const auto& c : cases) {
        WriteBytes(dir.File(c.name), c.score);
        const CliRun run = Cli(dir, "stats " + Quoted(dir.File(c.name)));
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_EQ(run.out, c.out) << c.name;
        EXPECT_EQ(run.err, "") << c.name;
    }
}

TEST(CliStats, LoadFailureSaysWhyAndUsage) {
    TempDir dir;
    const CliRun run = Cli(dir, "stats " + Quoted(dir.File("missing.txt")));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // Both lines in the user's language (the tests run under a Japanese locale).
    EXPECT_EQ(run.err, std::string(kLoadErrorText) + "\n" + dir.File("missing.txt") +
                           ": ファイルがありません\n");
    EXPECT_EQ(Cli(dir, "stats").status, 2);
    EXPECT_EQ(Cli(dir, "stats a b").status, 2);
}

// The sets example, worked by hand: five 301 legs won by player 1 (6 darts each, the 121 out
// T20 T11 D14 from 121 left, a dart at a finish), two 301 legs won by player 2 in which
// player 1 threw 100; the Cricket leg 5 (21 marks in 8 darts to 7 in 6, every one of player
// 2's on 20, 19 or 15 after player 1 had closed them: no live mark).
TEST(CliStats, AMatchPrintsTheMatchThenEveryLeg) {
    TempDir dir;
    const CliRun run =
        Cli(dir, "stats " + Quoted(std::string(VORLAT_EXAMPLES_DIR) + "/sets-match.txt"));
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> lines;
    for (size_t at = 0; at < run.out.size();) {
        const size_t end = run.out.find('\n', at);
        lines.push_back(run.out.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), 2u + 8u * 2u);
    EXPECT_EQ(lines[0], "match player=1 legs=0 sets=2 darts=44 points=1705 average=142.08 "
                        "first9=142.08 highest=180 tons=7 ton40s=0 ton80s=5 checkout=121 "
                        "bestleg=6 checkouts=5 finishdarts=5 checkoutpct=100.00 marks=21 "
                        "mpr=7.88 livemarks=21 livempr=7.88");
    EXPECT_EQ(lines[2], "leg=1 player=1 won=1 set=1 darts=6 points=301 average=150.50 "
                        "first9=150.50 highest=180 tons=1 ton40s=0 ton80s=1 checkout=121 "
                        "finishdarts=1 checkoutpct=100.00");
    EXPECT_EQ(lines[10], "leg=5 player=1 won=1 set=1 darts=8 marks=21 mpr=7.88 livemarks=21 "
                         "livempr=7.88 points=0");
    EXPECT_EQ(lines[11], "leg=5 player=2 won=0 set=1 darts=6 marks=7 mpr=3.50 livemarks=0 "
                         "livempr=0.00 points=0");
    EXPECT_EQ(lines[12].substr(0, 31), "leg=6 player=1 won=1 set=2 dart");
}

TEST(CliDump, AMatchAddsItsLegsAndTheScoreOfTheMatch) {
    TempDir dir;
    const CliRun run =
        Cli(dir, "dump " + Quoted(std::string(VORLAT_EXAMPLES_DIR) + "/501-match.txt"));
    EXPECT_EQ(run.status, 0);
    const std::string first = run.out.substr(0, run.out.find('\n'));
    EXPECT_EQ(first, "game=501 kind=1 sepabull=1 compress=1 entries=75 legs=3 out=double "
                     "winner=2");
    // The last entry: player 2's D5 in leg 3 makes the legs 1-2.
    const std::string last = run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1);
    EXPECT_EQ(last.substr(0, last.find('\t')), "352200");
    const std::string tail = last.substr(last.size() - 12);
    EXPECT_EQ(tail, "0\t3\t1\t2\t0\t0\n");
}

// The route, and for a route opening on a treble with a dart after it, where to go when the
// treble lands in its single; the words in the user's language.
TEST(CliCheckout, PrintsARouteOrSaysThereIsNone) {
    TempDir dir;
    const struct {
        const char* args;
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        {"170 --out double", 0, "T20 T20 DB\nafter a single 20: no checkout\n", ""},
        {"119 --out double", 0, "T19 T10 D16\nafter a single 19: T20 D20\n", ""},
        {"80 --out double --darts 2", 0, "T16 D16\nafter a single 16: no checkout\n", ""},
        {"50 --out double", 0, "18 D16\n", ""},
        {"170 --out double --darts 2", 0, "no checkout\n", ""},
        {"60 --darts=1 --out master", 0, "T20\n", ""},
        {"60 --darts=2 --out master", 0, "T20\nafter a single 20: D20\n", ""},
        {"25 --darts 1", 0, "SB\n", ""},
        {"25 --darts 1 --bull 50", 0, "no checkout\n", ""},
        {"1 --out double", 0, "no checkout\n", ""},
        {"40 --out triple", 2, "", ""},
        {"40 --darts 4", 2, "", ""},
        {"40 --bull 30", 2, "", ""},
        {"", 2, "", ""},
        {"forty", 2, "", "SCORE_LEFT needs a whole number from 0 to 999999, not \"forty\""},
        // A negative score is named as the number it is, not as a stray argument.
        {"-5", 2, "", "SCORE_LEFT needs a whole number from 0 to 999999, not \"-5\""},
        {"40 41", 2, "", "unexpected argument 41"},
    };
    for (const auto& c : cases) {
        const CliRun run = Cli(dir, std::string("checkout ") + c.args, "LANGUAGE=en ");
        EXPECT_EQ(run.status, c.status) << c.args;
        EXPECT_EQ(run.out, c.out) << c.args;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << c.args << "\n" << run.err;
    }
    const CliRun ja = Cli(dir, "checkout 119 --out double", "LANGUAGE=ja ");
    EXPECT_EQ(ja.out, "T19 T10 D16\nシングル19に入ったら：T20 D20\n");
    EXPECT_EQ(Cli(dir, "checkout 1 --out double", "LANGUAGE=ja ").out, "アレンジなし\n");
}

} // namespace
