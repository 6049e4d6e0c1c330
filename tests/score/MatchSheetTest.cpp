// The match sheet a scorer fills dart by dart: how darts fall into visits and legs, the
// editing actions, and the file it writes (only its own keys, the rest as it was).
#include "ScoreTestUtil.h"

#include "score/Loader.h"
#include "score/MatchSheet.h"
#include "score/ProfileFile.h"

#include <gtest/gtest.h>

namespace {

MatchFormat Format301(int legs = 2) {
    MatchFormat format;
    format.game = "301";
    format.names[0] = "Anna";
    format.names[1] = "Ben";
    format.legsToWin = legs;
    return format;
}

using Refusal = MatchSheet::Refusal;

// Enters tokens with times 1000, 2000, ...; every one must be taken. The sheet is evaluated
// after each, as the document does.
void Enter(MatchSheet& sheet, const std::vector<std::string>& tokens) {
    for (const std::string& token : tokens) {
        const int32_t time = static_cast<int32_t>(sheet.darts().size() + 1) * 1000;
        ASSERT_EQ(sheet.enterDart(token, time), Refusal::None) << token;
        sheet.evaluate();
    }
}

// Leg 1 of 301, player 1 first: 180, nothing, 119 (2 left), nothing, a one-dart bust,
// nothing, and a two-dart finish.
const std::vector<std::string> kLeg1 = {"T20", "T20", "T20", "0", "0", "0", "T20", "T19", "D1",
                                        "0",   "0",   "0",   "5", "0", "0", "0",   "1",   "1"};

// A visit as "player:darts" with "B" for a bust and "W" for a won leg.
std::string Describe(const MatchSheet::Leg& leg) {
    std::string out;
    for (const MatchSheet::Visit& v : leg.visits) {
        out += std::to_string(v.player) + ":" + std::to_string(v.count) + (v.bust ? "B" : "") +
               (v.won ? "W" : "") + " ";
    }
    return out;
}

TEST(MatchSheet, VisitsEndAtThreeDartsABustOrAWonLegAndTheNextLegAlternates) {
    MatchSheet sheet(Format301());
    EXPECT_EQ(sheet.next().player, 1);
    Enter(sheet, {"T20", "T20"});
    EXPECT_EQ(sheet.next().player, 1);
    EXPECT_EQ(sheet.next().dart, 3);
    Enter(sheet, std::vector<std::string>(kLeg1.begin() + 2, kLeg1.begin() + 13));
    // The bust ends player 1's visit after its first dart.
    EXPECT_EQ(sheet.next().player, 2);
    EXPECT_EQ(sheet.next().dart, 1);
    Enter(sheet, std::vector<std::string>(kLeg1.begin() + 13, kLeg1.end()));

    ASSERT_EQ(sheet.legs().size(), 1u);
    EXPECT_EQ(Describe(sheet.legs()[0]), "1:3 2:3 1:3 2:3 1:1B 2:3 1:2W ");
    EXPECT_EQ(sheet.legs()[0].winner, 1);
    // Leg 2 goes to the player who did not start leg 1.
    EXPECT_EQ(sheet.next().leg, 2);
    EXPECT_EQ(sheet.next().player, 2);
    EXPECT_FALSE(sheet.next().matchOver);

    Enter(sheet,
          {"T20", "T20", "T20", "T20", "T20", "T20", "T20", "T19", "D1", "0", "0", "0", "1", "1"});
    ASSERT_EQ(sheet.legs().size(), 2u);
    EXPECT_EQ(sheet.legs()[1].firstThrower, 2);
    EXPECT_EQ(Describe(sheet.legs()[1]), "2:3 1:3 2:3 1:3 2:2W ");
    EXPECT_EQ(sheet.legs()[1].winner, 2);
    EXPECT_FALSE(sheet.next().matchOver); // 1-1 in a first to 2
    EXPECT_EQ(sheet.next().player, 1);
}

TEST(MatchSheet, TheMatchEndsWhenDecidedAndTakesNoMoreDarts) {
    MatchSheet sheet(Format301(1));
    Enter(sheet, kLeg1);
    EXPECT_TRUE(sheet.next().matchOver);
    EXPECT_EQ(sheet.enterDart("T20", 99000), Refusal::MatchOver);
    EXPECT_EQ(sheet.darts().size(), kLeg1.size());
}

TEST(MatchSheet, ALegTakesNoDartPastTheRoundsTheFileHolds) {
    MatchSheet sheet(Format301());
    Enter(sheet, std::vector<std::string>(240, "0")); // 40 rounds of both players
    EXPECT_EQ(sheet.enterDart("0", 1), Refusal::RoundsFull);
    EXPECT_EQ(sheet.insertBefore(0, "0", 1), Refusal::VisitFull);
    EXPECT_EQ(sheet.darts().size(), 240u);
    EXPECT_EQ(sheet.legs()[0].visits.size(), 80u);
    // Taken out, the last visit takes other darts again.
    for (int dart = 239; dart >= 237; --dart) {
        ASSERT_EQ(sheet.removeDart(dart), Refusal::None) << dart;
        sheet.evaluate();
    }
    EXPECT_EQ(sheet.legs()[0].visits.size(), 79u);
    Enter(sheet, {"T20", "T20", "T20"});
    EXPECT_EQ(sheet.darts().size(), 240u);
}

TEST(MatchSheet, OnlyDartsOnTheBoardAreTaken) {
    struct Case {
        const char* typed;
        const char* written; // empty: refused
    };
    const Case cases[] = {{"t20", "T20"}, {" d16 ", "D16"}, {"19", "19"}, {"sb", "SB"},
                          {"DB", "DB"},   {"0", "0"},       {"S1", "S1"}, {"T21", ""},
                          {"D0", ""},     {"25", ""},       {"020", ""},  {"", ""},
                          {"X", ""},      {"@40", ""},      {"T", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(MatchSheet::dartToken(c.typed), c.written) << c.typed;
        MatchSheet sheet(Format301());
        EXPECT_EQ(sheet.enterDart(c.typed, 5) == Refusal::None, *c.written != '\0') << c.typed;
    }
}

// An edit changes the one visit it is made in; the evaluation then says anew where the
// busts and the won leg are. No dart of another visit moves.
TEST(MatchSheet, EditsChangeOneVisitAndReEvaluate) {
    MatchSheet sheet(Format301());
    Enter(sheet, kLeg1);
    ASSERT_EQ(Describe(sheet.legs()[0]), "1:3 2:3 1:3 2:3 1:1B 2:3 1:2W ");
    const std::vector<SheetDart> before = sheet.darts();

    // The busting dart is its visit's only dart, with visits after it: it stays.
    EXPECT_EQ(sheet.removeDart(12), Refusal::OnlyDart);
    // Out of the first visit: 120 scored there, so the 5 no longer busts and the 1, 1 no
    // longer finish; every later visit keeps its darts.
    ASSERT_EQ(sheet.removeDart(0), Refusal::None);
    sheet.evaluate();
    EXPECT_EQ(Describe(sheet.legs()[0]), "1:2 2:3 1:3 2:3 1:1 2:3 1:2 ");
    EXPECT_EQ(sheet.legs()[0].winner, 0);
    EXPECT_EQ(sheet.darts()[12].token, "0");
    EXPECT_EQ(sheet.darts()[11].time, 13000); // times travel with their darts

    // Put back, the leg is as it was.
    ASSERT_EQ(sheet.insertBefore(0, "T20", 1000), Refusal::None);
    sheet.evaluate();
    EXPECT_EQ(Describe(sheet.legs()[0]), "1:3 2:3 1:3 2:3 1:1B 2:3 1:2W ");
    EXPECT_EQ(sheet.darts(), before);

    // An edit that makes the finish a bust; and a retime that changes only the time.
    ASSERT_EQ(sheet.editToken(17, "T1"), Refusal::None);
    sheet.evaluate();
    EXPECT_EQ(Describe(sheet.legs()[0]), "1:3 2:3 1:3 2:3 1:1B 2:3 1:2B ");
    EXPECT_EQ(sheet.legs()[0].winner, 0);
    ASSERT_EQ(sheet.retime(17, 42), Refusal::None);
    EXPECT_EQ(sheet.darts()[17].time, 42);
    EXPECT_EQ(sheet.darts()[17].token, "T1");

    EXPECT_EQ(sheet.removeDart(18), Refusal::NoSuchDart);
    EXPECT_EQ(sheet.editToken(0, "Q"), Refusal::NotADart);
    EXPECT_EQ(sheet.insertBefore(19, "1", 0), Refusal::NoSuchDart);
    EXPECT_EQ(sheet.insertBefore(3, "1", 0), Refusal::VisitFull);
}

// A file written by hand or by another program may hold shorter visits, comments and keys of
// its own: the sheet keeps its visits as they are, and writing an edit changes only the keys
// of the visits that changed.
TEST(MatchSheet, AnEditWritesOnlyTheKeysItChangesAndKeepsTheRestOfTheFile) {
    const std::string text = "; scored at the club\n"
                             "[SETTING]\nGAME=301\nLEGS=1\nOUT=OPEN\nVENUE=Hall 2\n\n"
                             "[DATA]\nR01-1=T20,T20\nR01-2=1\n; a comment among the darts\n"
                             "R02-1=5,5,5\n\n[TIME]\nR01-1=100,200\nR01-2=300\nR02-1=400,500,600\n";
    ProfileFile file(text);
    MatchSheet sheet;
    ASSERT_TRUE(MatchSheet::fromFile(file, sheet));
    ASSERT_EQ(Describe(sheet.legs()[0]), "1:2 2:1 1:3 ");
    EXPECT_EQ(sheet.next().player, 2);
    EXPECT_EQ(sheet.next().dart, 1);

    const MatchSheet before = sheet;
    ASSERT_EQ(sheet.enterDart("T19", 700), Refusal::None);
    ASSERT_TRUE(sheet.storeInto(file, before, sheet.takeChangedLeg()));
    EXPECT_EQ(file.text(), "; scored at the club\n"
                           "[SETTING]\nGAME=301\nLEGS=1\nOUT=OPEN\nVENUE=Hall 2\n\n"
                           "[DATA]\nR01-1=T20,T20\nR01-2=1\n; a comment among the darts\n"
                           "R02-1=5,5,5\nR02-2=T19\n\n[TIME]\nR01-1=100,200\nR01-2=300\n"
                           "R02-1=400,500,600\nR02-2=700\n");

    // A dart taken out of the first visit changes its two keys alone.
    const MatchSheet entered = sheet;
    ASSERT_EQ(sheet.removeDart(1), Refusal::None);
    ASSERT_TRUE(sheet.storeInto(file, entered, sheet.takeChangedLeg()));
    EXPECT_EQ(ScoreValue(file, "DATA", "R01-1"), "T20");
    EXPECT_EQ(ScoreValue(file, "TIME", "R01-1"), "100");
    EXPECT_EQ(ScoreValue(file, "DATA", "R02-1"), "5,5,5");
    EXPECT_NE(file.text().find("; a comment among the darts"), std::string::npos);
}

TEST(MatchSheet, WritesAMatchFileThatTheLoaderReadsAndThatReadsBackAsTheSameSheet) {
    MatchFormat format = Format301();
    format.out = OutRule::Open;
    format.separateBull = false;
    MatchSheet sheet(format);
    Enter(sheet, kLeg1);
    Enter(sheet, {"T20", "SB", "DB"});

    const ProfileFile file(sheet.fileText());
    auto value = [&file](const char* section, const char* key) {
        return ScoreValue(file, section, key);
    };
    EXPECT_EQ(value("SETTING", "GAME"), "301");
    EXPECT_EQ(value("SETTING", "P1-NAME"), "Anna");
    EXPECT_EQ(value("SETTING", "P2-NAME"), "Ben");
    EXPECT_EQ(value("SETTING", "LEGS"), "2");
    EXPECT_EQ(value("SETTING", "FIRST"), "1");
    EXPECT_EQ(value("SETTING", "OUT"), "OPEN");
    EXPECT_EQ(value("SETTING", "SEPABULL"), "0");
    EXPECT_EQ(value("DATA", "R01-1"), "T20,T20,T20");
    EXPECT_EQ(value("TIME", "R01-1"), "1000,2000,3000");
    EXPECT_EQ(value("DATA", "R03-1"), "5");
    EXPECT_EQ(value("TIME", "R03-1"), "13000");
    EXPECT_EQ(value("DATA", "R04-1"), "1,1");
    EXPECT_EQ(value("DATA", "R04-2"), "");
    // Leg 2 is player 2's to start: its first visit is R01-2, and the file says it first.
    EXPECT_EQ(value("DATA2", "R01-2"), "T20,SB,DB");
    EXPECT_EQ(value("TIME2", "R01-2"), "19000,20000,21000");
    EXPECT_EQ(value("DATA2", "R01-1"), "");
    EXPECT_LT(file.keyLine("DATA2", "R01-2"), file.keyLine("TIME2", "R01-2"));

    // The loader reads every dart at its time, in throwing order across both legs.
    Match loaded;
    ASSERT_TRUE(ReadScore(loaded, file));
    int darts = 0;
    for (const Entry& e : loaded.entries) {
        if (e.dart > 0) {
            EXPECT_EQ(e.time, (darts + 1) * 1000) << darts;
            EXPECT_EQ(e.leg, darts < static_cast<int>(kLeg1.size()) ? 0 : 1) << darts;
            ++darts;
        }
    }
    EXPECT_EQ(darts, static_cast<int>(sheet.darts().size()));
    ASSERT_EQ(loaded.legs.size(), 2u);
    EXPECT_EQ(loaded.legs[0].winner, 1);
    EXPECT_EQ(loaded.legs[1].firstThrower, 2);
    // And finds nothing to warn about.
    TempDir dir;
    WriteBytes(dir.File("m.txt"), sheet.fileText());
    const LoadOutcome outcome = LoadScoreFile(loaded, dir.File("m.txt"));
    ASSERT_TRUE(outcome.loaded);
    for (const Diagnostic& d : outcome.diagnostics) {
        ADD_FAILURE() << d.line << ": " << d.message.english();
    }

    MatchSheet back;
    ASSERT_TRUE(MatchSheet::fromFile(file, back));
    EXPECT_EQ(back.darts(), sheet.darts());
    EXPECT_EQ(back.fileText(), sheet.fileText());
    EXPECT_EQ(back.format().names[1], "Ben");
    EXPECT_EQ(back.next().player, sheet.next().player);
    EXPECT_EQ(back.next().dart, 1);
    EXPECT_EQ(back.next().leg, 2);
}

TEST(MatchSheet, SetsGiveTheNewSetToThePlayerWhoDidNotStartTheLastOne) {
    MatchFormat format = Format301(1);
    format.setsToWin = 2;
    MatchSheet sheet(format);
    Enter(sheet, kLeg1); // player 1 starts and wins set 1 (one leg a set)
    EXPECT_EQ(sheet.next().player, 2);
    EXPECT_FALSE(sheet.next().matchOver);
    // Player 2 starts set 2 and loses it to player 1, who then has the match.
    Enter(sheet, {"0", "0", "0"});
    Enter(sheet, std::vector<std::string>(kLeg1.begin(), kLeg1.begin() + 3));
    Enter(sheet, {"0", "0", "0"});
    Enter(sheet, {"T20", "T19", "D1", "0", "0", "0", "1", "1"});
    ASSERT_EQ(sheet.legs().size(), 2u);
    EXPECT_EQ(sheet.legs()[1].set, 2);
    EXPECT_EQ(sheet.legs()[1].firstThrower, 2);
    EXPECT_EQ(sheet.legs()[1].winner, 1);
    EXPECT_TRUE(sheet.next().matchOver);
    // The loader agrees on who started each leg and who won the match.
    Match loaded;
    ASSERT_TRUE(ReadScore(loaded, ProfileFile(sheet.fileText())));
    ASSERT_EQ(loaded.legs.size(), 2u);
    EXPECT_EQ(loaded.legs[1].firstThrower, 2);
    EXPECT_EQ(loaded.winner, 1);
}

TEST(MatchSheetFile, CreateRefusesAnExistingFile) {
    TempDir dir;
    const std::string path = dir.File("match.txt");
    MatchSheet sheet(Format301());
    ASSERT_TRUE(CreateSheetFile(path, sheet).ok());
    EXPECT_EQ(ReadBytes(path), sheet.fileText());
    Enter(sheet, {"T20", "D16"});
    EXPECT_FALSE(CreateSheetFile(path, sheet).ok());
    EXPECT_EQ(ReadBytes(path), MatchSheet(Format301()).fileText());
}

} // namespace
