// The player's parts on their own: the footage clock's sums at the far end of long footage,
// the transport controls, which report the player's state without asking it to move, and
// the times list's lining up of live times.

#include "app/FootageClock.h"
#include "app/PlayerKeys.h"
#include "app/RunState.h"
#include "app/SeekState.h"
#include "app/TimesPanel.h"
#include "app/TransportBar.h"
#include "engine/MatchDocument.h"

#include "RunProgram.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QSlider>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Three hours and more of footage, at the rates cameras and editors use, with lengths that
// end inside a frame and exactly at a frame's start (where that frame is not the footage's).
TEST(FootageClockTest, FramesAndMomentsAgreeAtTheEndOfLongFootage) {
    struct Case {
        FrameRate rate;
        int64_t durationMs;
    };
    const Case cases[] = {
        {{25, 1}, 10'800'000},                                    // ends on a frame's start
        {{25, 1}, 10'800'017},       {{30000, 1001}, 10'810'800}, // frame 324,000 starts here
        {{30000, 1001}, 10'799'999}, {{24000, 1001}, 12'345'678}, {{60000, 1001}, 10'800'033},
    };
    for (const Case& c : cases) {
        const FootageClock clock(c.rate, c.durationMs);
        const std::string where = c.rate.toString() + " " + std::to_string(c.durationMs);
        const int64_t last = clock.lastFrame();
        // The last frame starts before the end; the one after it does not.
        EXPECT_LT(clock.startMs(last), c.durationMs) << where;
        EXPECT_GE(clock.startMs(last + 1), c.durationMs) << where;
        // Exact, not rounded by floating point: n * 1000 * den / num.
        const __int128 exact = static_cast<__int128>(last) * 1000 * c.rate.den / c.rate.num;
        EXPECT_EQ(clock.startMs(last), static_cast<int64_t>(exact)) << where;
        for (int64_t n = last - 3; n <= last; ++n) {
            EXPECT_EQ(clock.frameAt(clock.startMs(n)), n) << where << " frame " << n;
            EXPECT_EQ(clock.frameAt(clock.startMs(n) - 1), n - 1) << where << " frame " << n;
            // A decoder's start time in microseconds, rounded either way.
            const double startUs = double(n) * 1e6 * double(c.rate.den) / double(c.rate.num);
            EXPECT_EQ(clock.frameOfStart(std::llround(std::floor(startUs))), n) << where;
            EXPECT_EQ(clock.frameOfStart(std::llround(std::ceil(startUs))), n) << where;
        }
        // Moves past the end stop on the last frame; nudges step a frame either way.
        EXPECT_EQ(clock.frameForSeek(c.durationMs), last) << where;
        EXPECT_EQ(clock.frameForSeek(c.durationMs + 60'000), last) << where;
        EXPECT_EQ(clock.clampFrame(last + 5), last) << where;
        EXPECT_EQ(clock.clampFrame(-5), 0) << where;
        EXPECT_EQ(clock.nudgedMs(clock.startMs(last - 1), 1), clock.startMs(last)) << where;
        EXPECT_EQ(clock.nudgedMs(clock.startMs(last), -1), clock.startMs(last - 1)) << where;
        EXPECT_EQ(clock.nudgedMs(clock.startMs(last) + 1, -1), clock.startMs(last)) << where;
    }
}

TEST(TransportBarTest, ReportsAskForNothingAndTheUsersStepReachesTheNextFrame) {
    TransportBar bar;
    std::vector<int64_t> seeks;
    std::vector<double> speeds;
    QObject::connect(&bar, &TransportBar::seekRequested, [&](int64_t ms) { seeks.push_back(ms); });
    QObject::connect(&bar, &TransportBar::speedChosen,
                     [&](double rate) { speeds.push_back(rate); });

    // Frame 100 at 29.97 fps starts at 3336 ms and frame 101 at 3370: a step of one frame's
    // length rounded down would stay on frame 100.
    const FootageClock clock({30000, 1001}, 60'000);
    bar.showMoment(2500, 5000);
    bar.showSpeed(0.5);
    bar.showFrame(clock.startMs(100), 100, clock);
    EXPECT_TRUE(seeks.empty());
    EXPECT_TRUE(speeds.empty());
    EXPECT_EQ(bar.speed(), 0.5);
    EXPECT_EQ(bar.timeDisplay().text().toStdString(), "0:03.336  #100  00:00:03:10 / 1:00.000");

    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(&bar.timeline(), &right);
    ASSERT_EQ(seeks.size(), 1u);
    EXPECT_EQ(clock.frameAt(seeks[0]), 101);

    bar.findChild<QComboBox*>()->setCurrentIndex(5); // the user picks 2x
    EXPECT_EQ(speeds, std::vector<double>{2.0});
    EXPECT_EQ(TransportBar::clampSpeed(8.0), 2.0);
    EXPECT_EQ(TransportBar::clampSpeed(0.1), 0.25);
}

// The pending seeks, fed as the backend feeds the player: what it was asked for, then the
// frames it shows, in whatever order they come.
TEST(SeekStateTest, ABurstOfSeeksEndsOnTheLastFrameAskedFor) {
    SeekState seek;
    for (const int64_t frame : {11, 12, 13, 14}) {
        seek.userSeek();
        seek.asked(frame, false);
    }
    // Relative moves count from the last frame asked for, not the one on screen.
    EXPECT_EQ(seek.from(10), 14);
    // The frames asked for on the way are no strays.
    for (const int64_t frame : {11, 12, 13}) {
        EXPECT_EQ(seek.shown(frame, false), std::nullopt) << frame;
        EXPECT_EQ(seek.from(frame), 14);
    }
    EXPECT_EQ(seek.shown(14, false), std::nullopt);
    EXPECT_EQ(seek.pending(), -1);
    EXPECT_EQ(seek.from(14), 14);
    // An earlier seek's frame arriving after the last one's is a stray: the held frame is
    // asked for again.
    EXPECT_EQ(seek.shown(12, false), std::optional<int64_t>(14));
}

TEST(SeekStateTest, ASeekAskedWhileOneIsPendingReplacesIt) {
    SeekState seek;
    seek.userSeek();
    seek.asked(30, false);
    seek.userSeek();
    seek.asked(90, false);
    // The first seek's frame arrives: still on the way to 90.
    EXPECT_EQ(seek.shown(30, false), std::nullopt);
    EXPECT_EQ(seek.pending(), 90);
    EXPECT_EQ(seek.from(30), 90);
    // A frame nobody asked for, one step past: sought again, up to three times.
    std::vector<std::optional<int64_t>> again;
    for (int i = 0; i < 4; ++i) {
        again.push_back(seek.shown(91, false));
        if (again.back()) {
            seek.asked(*again.back(), false);
        }
    }
    EXPECT_EQ(again, (std::vector<std::optional<int64_t>>{90, 90, 90, std::nullopt}));
    // A seek of the user's may repeat again.
    seek.userSeek();
    seek.asked(90, false);
    EXPECT_EQ(seek.shown(91, false), std::optional<int64_t>(90));
}

TEST(SeekStateTest, PlayingHoldsNoFrame) {
    SeekState seek;
    seek.userSeek();
    seek.asked(50, false);
    seek.playing();
    // While playing, any frame past the one asked for ends the seek; none is sought again.
    EXPECT_EQ(seek.shown(49, true), std::nullopt);
    EXPECT_EQ(seek.pending(), 50);
    EXPECT_EQ(seek.shown(52, true), std::nullopt);
    EXPECT_EQ(seek.pending(), -1);
    EXPECT_EQ(seek.from(52), 52);
    // Play pressed while a seek is on its way: moves count from the screen again.
    seek.asked(70, false);
    seek.forgetTarget();
    EXPECT_EQ(seek.from(66), 66);
    seek.clear();
    EXPECT_EQ(seek.from(-1), 0);
    EXPECT_EQ(seek.shown(5, false), std::nullopt);
}

// The key map as video editors have it; Alt with any other key is no key of the player's.
TEST(PlayerKeysTest, KeysAndModifiersNameTheirMoves) {
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        std::optional<PlayerKey> expected;
    } cases[] = {
        {Qt::Key_Z, Qt::ControlModifier, PlayerKey::Undo},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, PlayerKey::Redo},
        {Qt::Key_Left, Qt::AltModifier, PlayerKey::NudgeBack},
        {Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier, PlayerKey::FineNudgeOn},
        {Qt::Key_J, Qt::AltModifier, std::nullopt},
        {Qt::Key_Comma, Qt::KeypadModifier, PlayerKey::FrameBack},
        {Qt::Key_Period, Qt::NoModifier, PlayerKey::FrameOn},
        {Qt::Key_Enter, Qt::KeypadModifier, PlayerKey::Tap},
        {Qt::Key_K, Qt::NoModifier, PlayerKey::Pause},
        {Qt::Key_Q, Qt::NoModifier, std::nullopt},
    };
    for (const auto& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.mods);
        EXPECT_EQ(PlayerKeyOf(event), c.expected) << c.key;
    }
    EXPECT_TRUE(IsFrameStep(QKeyEvent(QEvent::KeyPress, Qt::Key_Comma, Qt::KeypadModifier)));
    EXPECT_FALSE(IsFrameStep(QKeyEvent(QEvent::KeyPress, Qt::Key_Period, Qt::ShiftModifier)));
}

} // namespace

// Live-scored times lined up from the times list: one dart shifts them all, a second fits a
// camera clock, each a step of the history named in the file, and check says by which darts.
TEST(TimesPanelTest, LiningUpByOneDartThenTwoIsUndoneStepByStep) {
    TempDir dir;
    const std::string path = dir.File("live.txt");
    const std::string original = "[SETTING]\nGAME=301\nLIVE-START=2026-12-13T20:15:00+01:00\n\n"
                                 "[DATA]\nR01-1=20,20,20\nR01-2=5,5,5\n\n"
                                 "[TIME]\nR01-1=0,2000,4000\nR01-2=30000,32000,34000\n";
    WriteBytes(path, original);
    MatchDocument document;
    ASSERT_TRUE(document.open(QString::fromStdString(path)).loaded);
    Engine engine;
    RunState run(engine);
    TimesPanel panel(document, run);
    panel.showMatch(*document.match());
    int64_t frame = -1;
    panel.frameOnScreenMs = [&frame] { return frame; };
    std::vector<QString> said;
    QObject::connect(&panel, &TimesPanel::status,
                     [&](const QString& text) { said.push_back(text); });

    // Without footage nothing moves.
    panel.lineUpHere();
    EXPECT_EQ(ReadBytes(path), original);

    // No dart selected: the first dart lands on the frame on screen.
    frame = 10000;
    panel.lineUpHere();
    EXPECT_NE(ReadBytes(path).find("R01-1=10000,12000,14000"), std::string::npos)
        << ReadBytes(path);
    EXPECT_NE(ReadBytes(path).find("LINE-UP=1/R01-1/1\n"), std::string::npos);
    const std::string once = ReadBytes(path);

    // The last dart 0.1 % later than the shift puts it: the line through both darts.
    const int last = document.match()->count() - 1;
    panel.selectEntry(last);
    frame = 10000 + 34034;
    panel.lineUpHere();
    const std::string twice = ReadBytes(path);
    EXPECT_NE(twice.find("R01-2=40030,42032,44034"), std::string::npos) << twice;
    EXPECT_NE(twice.find("LINE-UP=1/R01-1/1 1/R01-2/3\n"), std::string::npos) << twice;
    EXPECT_NE(RunProgram(VORLAT_CLI_PATH, {"check", path})
                  .out.find("by two darts (1/R01-1/1, 1/R01-2/3)"),
              std::string::npos);

    document.undoStack().undo();
    EXPECT_EQ(ReadBytes(path), once);
    document.undoStack().undo();
    EXPECT_EQ(ReadBytes(path), original);
}
