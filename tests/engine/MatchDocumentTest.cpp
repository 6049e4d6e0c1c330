// The open match as one document: every way of editing it goes through one history and one
// writer, so no edit undoes another, the file always equals the document, and undo walks
// back to the file as it was opened, byte for byte.
#include "engine/MatchDocument.h"

#include "TestSupport.h"
#include "score/Loader.h"
#include "score/ProfileFile.h"
#include "score/Timeline.h"

#include <gtest/gtest.h>

#include <QString>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A 301 match file as a person might keep it: a comment, a key of their own, two visits.
const char* const kMatch = "; league night\n"
                           "[SETTING]\nGAME=301\nP1-NAME=Anna\nP2-NAME=Ben\nLEGS=2\nOUT=DOUBLE\n"
                           "VENUE=Hall 2\n\n"
                           "[DATA]\nR01-1=T20,T20,T20\nR01-2=20,1,5\n\n"
                           "[TIME]\nR01-1=1000,2000,3000\nR01-2=4000,5000,6000\n";

class MatchDocumentTest : public testing::Test {
protected:
    void SetUp() override {
        WriteBytes(m_path, kMatch);
        ASSERT_TRUE(m_document.open(Path()).loaded);
        ASSERT_NE(m_document.sheet(), nullptr);
    }
    QString Path() const { return QString::fromStdString(m_path); }
    std::string OnDisk() const { return ReadBytes(m_path); }
    std::string Value(const char* section, const char* key) const {
        return ScoreValue(ProfileFile(OnDisk()), section, key);
    }

    TempDir m_dir;
    std::string m_path = m_dir.File("match.txt");
    MatchDocument m_document;
};

// The ways a user lost work when the pad and the player each wrote the file from a copy of
// their own: a nudge, a shift and an edit made in a text editor, each followed by a pad dart.
TEST_F(MatchDocumentTest, NoEditIsUndoneByTheNextDart) {
    // The dart at entry 2 (R01-1 dart 2) nudged by 50 ms.
    ASSERT_TRUE(m_document.nudgeEntry(2, 50));
    ASSERT_TRUE(m_document.enterDart("T20", 7000));
    EXPECT_EQ(Value("TIME", "R01-1"), "1000,2050,3000");
    EXPECT_EQ(Value("DATA", "R02-1"), "T20");

    ASSERT_TRUE(m_document.shiftTimes(500));
    ASSERT_TRUE(m_document.enterDart("T19", 8000));
    EXPECT_EQ(Value("TIME", "R01-1"), "1500,2550,3500");
    EXPECT_EQ(Value("TIME", "R02-1"), "7500,8000");

    // Another program renames a player and changes a dart; the document takes it as a step.
    std::string outside = OnDisk();
    outside.replace(outside.find("P1-NAME=Anna"), 12, "P1-NAME=Anne");
    outside.replace(outside.find("R01-2=20,1,5"), 12, "R01-2=20,1,1");
    WriteBytes(m_path, outside);
    ASSERT_TRUE(m_document.reloadFromDisk().loaded);
    EXPECT_EQ(m_document.match()->names[0], "Anne");
    ASSERT_TRUE(m_document.enterDart("5", 9000));
    EXPECT_EQ(Value("SETTING", "P1-NAME"), "Anne");
    EXPECT_EQ(Value("DATA", "R01-2"), "20,1,1");
    EXPECT_EQ(Value("DATA", "R02-1"), "T20,T19,5");
    // What the file holds beyond the match stays.
    EXPECT_NE(OnDisk().find("; league night\n"), std::string::npos);
    EXPECT_EQ(Value("SETTING", "VENUE"), "Hall 2");

    // Undo takes back the dart, then the outside edit, as steps of the one history.
    m_document.undoStack().undo();
    m_document.undoStack().undo();
    EXPECT_EQ(Value("SETTING", "P1-NAME"), "Anna");
    EXPECT_EQ(m_document.undoStack().undoText(), "Enter T19");
}

TEST_F(MatchDocumentTest, TimesNeverRunBackwardsFromAnyEntryPoint) {
    const std::string before = OnDisk();
    struct Case {
        const char* what;
        EditRefusal refusal;
        EditRefusal::Why why;
        int neighbour;
    };
    const Case cases[] = {
        {"a pad dart before the last", m_document.enterDart("T20", 5999),
         EditRefusal::Why::BeforePrevious, 5},
        {"an insert before the dart before", m_document.insertDart(1, "1", 999),
         EditRefusal::Why::BeforePrevious, 0},
        {"an insert after the dart after", m_document.insertDart(3, "1", 4001),
         EditRefusal::Why::AfterNext, 3},
        {"a re-time past the next dart", m_document.retimeDart(1, 3500),
         EditRefusal::Why::AfterNext, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.refusal.why, c.why) << c.what;
        EXPECT_EQ(c.refusal.neighbour, c.neighbour) << c.what;
    }
    EXPECT_EQ(OnDisk(), before);
    EXPECT_EQ(m_document.undoStack().count(), 0);
    // The time of the dart before itself is fine: two darts may share a frame.
    EXPECT_TRUE(m_document.enterDart("T20", 6000));
}

// Two writers at once: another program writes the file just before the document writes a
// step it has not seen. Neither version is lost.
TEST_F(MatchDocumentTest, AnOutsideWriteMeetingAStepIsKeptBesideIt) {
    QString kept;
    QObject::connect(&m_document, &MatchDocument::conflictKept,
                     [&kept](const QString& path) { kept = path; });
    const std::string outside = std::string(kMatch) + "; added elsewhere\n";
    WriteBytes(m_path, outside);
    ASSERT_TRUE(m_document.enterDart("T20", 7000));
    ASSERT_EQ(kept, QString::fromStdString(m_dir.File("match.conflict.txt")));
    EXPECT_EQ(ReadBytes(kept.toStdString()), outside);
    EXPECT_EQ(Value("DATA", "R02-1"), "T20");
}

TEST_F(MatchDocumentTest, NudgesOfOneDartInARowAreOneStep) {
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(m_document.nudgeEntry(2, 10));
    }
    ASSERT_TRUE(m_document.nudgeEntry(3, -10));
    EXPECT_EQ(m_document.undoStack().count(), 2);
    EXPECT_EQ(Value("TIME", "R01-1"), "1000,2050,2990");
    m_document.undoStack().undo();
    m_document.undoStack().undo();
    EXPECT_EQ(OnDisk(), kMatch);
}

// Random edits of every kind through the document's entry points, with another program
// rewriting the file now and then: after each, the file on disk is the document, its times
// never run backwards, and undoing everything gives the file as it was, byte for byte.
TEST_F(MatchDocumentTest, RandomEditsKeepTheFileEqualToTheDocumentAndUndoToTheStart) {
    std::mt19937 random(20261213);
    const char* const tokens[] = {"T20", "20", "1", "5", "0", "D16", "SB", "DB", "T19", "19"};
    auto pick = [&random](int n) { return static_cast<int>(random() % unsigned(std::max(n, 1))); };
    int32_t clock = 7000;
    int steps = 0;
    for (int i = 0; i < 2500; ++i) {
        const int darts = static_cast<int>(m_document.sheet()->darts().size());
        const QString token = tokens[pick(10)];
        switch (pick(11)) {
        case 0:
        case 1:
        case 2:
            clock += pick(900);
            m_document.enterDart(token, clock);
            break;
        case 3: {
            // Between its neighbours' times, or refused.
            const int at = pick(darts);
            m_document.insertDart(at, token, m_document.sheet()->darts()[size_t(at)].time);
            break;
        }
        case 4:
            m_document.removeDart(pick(darts));
            break;
        case 5:
            m_document.editToken(pick(darts), token);
            break;
        case 6: {
            const int at = pick(darts);
            m_document.retimeDart(at, m_document.sheet()->darts()[size_t(at)].time + pick(40));
            break;
        }
        case 7:
            m_document.nudgeEntry(pick(m_document.match()->count()), pick(200) - 100);
            break;
        case 8:
            m_document.shiftTimes(pick(200) - 100);
            break;
        case 9:
            pick(2) == 0 ? m_document.undoStack().undo() : m_document.undoStack().redo();
            break;
        case 10: {
            // Another program adds a comment line and the document reads it back.
            WriteBytes(m_path, m_document.text() + "; seen " + std::to_string(i) + "\n");
            m_document.reloadFromDisk();
            break;
        }
        }
        ++steps;
        ASSERT_EQ(OnDisk(), m_document.text()) << "step " << i;
        Match loaded;
        ASSERT_TRUE(ReadScore(loaded, ProfileFile(OnDisk()))) << "step " << i;
        ASSERT_TRUE(TimesRunForward(loaded)) << "step " << i;
        const std::vector<SheetDart>& sheet = m_document.sheet()->darts();
        for (size_t d = 1; d < sheet.size(); ++d) {
            ASSERT_LE(sheet[d - 1].time, sheet[d].time) << "step " << i << " dart " << d;
        }
    }
    EXPECT_EQ(steps, 2500);
    EXPECT_GT(m_document.undoStack().count(), 500);
    while (m_document.undoStack().canUndo()) {
        m_document.undoStack().undo();
    }
    EXPECT_EQ(OnDisk(), kMatch);
}

// A scorer killed with SIGKILL at a random moment: the file always loads, and holds every
// dart whose step had returned.
TEST(MatchDocumentKill, AKillAtAnyMomentKeepsEveryFinishedStep) {
    std::mt19937 random(7);
    for (int round = 0; round < 6; ++round) {
        TempDir dir;
        const std::string path = dir.File("match.txt");
        WriteBytes(path, kMatch);
        int acks[2];
        ASSERT_EQ(::pipe(acks), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(acks[0]);
            MatchDocument document;
            if (!document.open(QString::fromStdString(path)).loaded) {
                ::_exit(2);
            }
            for (int i = 0;; ++i) {
                // Every third step a nudge; a step is done once it returns.
                const bool done = i % 3 == 2 ? document.nudgeEntry(1, 1)
                                             : bool(document.enterDart("1", 7000 + i * 10));
                const char ack = done ? 'd' : 'n';
                if (!document.saved() || ::write(acks[1], &ack, 1) != 1) {
                    ::_exit(3);
                }
            }
        }
        ::close(acks[1]);
        const int wanted = 5 + static_cast<int>(random() % 60);
        int entered = 0;
        char ack = 0;
        for (int i = 0; i < wanted && ::read(acks[0], &ack, 1) == 1; ++i) {
            entered += i % 3 != 2 && ack == 'd' ? 1 : 0;
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(acks[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own: " << status;

        Match loaded;
        ASSERT_TRUE(LoadScoreFile(loaded, path).loaded) << round;
        int darts = 0;
        for (const Entry& e : loaded.entries) {
            darts += e.dart > 0 ? 1 : 0;
        }
        // The six darts of the file, and every dart entered (the match may have ended, in
        // which case the darts past its end are in the file but not read).
        MatchDocument reopened;
        ASSERT_TRUE(reopened.open(QString::fromStdString(path)).loaded);
        EXPECT_GE(static_cast<int>(reopened.sheet()->darts().size()), 6 + entered) << round;
        EXPECT_GE(darts, 6) << round;
    }
}

} // namespace
