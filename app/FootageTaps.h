#pragma once

#include "app/TapClock.h"

#include <QPointer>

#include <cstdint>

class Engine;
class PlayerWindow;
class QInputEvent;
class RunState;

// When the keys of the player's window went down, and what that makes of a tap or a dart:
// the frame that was on screen at that moment, not the frame on screen when the key is
// finally handled (a starved window may handle it seconds later) nor a frame still being
// fetched after a burst of frame steps.
//
// Every input event of the window passes through arrived() first, which learns how the
// platform's timestamps relate to ours (TapClock). The taps of a recording on the footage go
// to the engine from here. GUI thread, like the window it serves.
class FootageTaps {
public:
    FootageTaps(PlayerWindow& player, Engine& engine, RunState& run);

    // The moment event arrived (TapClock's milliseconds); a key or a click is remembered as the
    // last press.
    int64_t arrived(const QInputEvent& event);

    // The start of the frame that was on screen at pressedAt, on the footage's clock; the
    // frame on screen when none is remembered that far back.
    int64_t frameMsAt(int64_t pressedAt) const;
    // Where a dart entered in the workspace belongs: the frame on screen at the last press;
    // the board's moment without footage.
    int64_t enteredAtMs() const;

    // Each returns false, doing nothing, when no recording on the footage runs. pressedAt: when
    // the key was pressed; the tap gets the frame on screen then.
    bool tap(int64_t pressedAt = TapClock::now());
    bool undoTap();
    bool redoTap();

private:
    bool recording() const;

    PlayerWindow& m_player;
    QPointer<Engine> m_engine;
    RunState& m_run;
    // The frames the view remembers reach back further than this.
    TapClock m_clock{5000};
    int64_t m_lastPressAt = -1;
};
