#pragma once

#include <optional>

#include <cstdint>

class PlayerWindow;
class QKeyEvent;

// The player's keys, as video editors have them: what each key press asks the player to do,
// and doing it through the player's own calls. Which keys reach the player at all (not those
// typed into a field) is the window's rule. GUI thread.
enum class PlayerKey {
    Undo,
    Redo,
    NudgeBack, // the selected dart a frame earlier
    NudgeOn,
    FineNudgeBack, // ... 10 ms earlier
    FineNudgeOn,
    PlayPause,
    Pause,
    Faster, // playing; paused: play
    Slower, // playing; paused: a second back
    SecondBack,
    SecondOn,
    FrameBack,
    FrameOn,
    Start,
    End,
    Tap,
    UndoTap,
};

// nullopt: not a key of the player's.
std::optional<PlayerKey> PlayerKeyOf(const QKeyEvent& key);
// Comma or period alone: they step the footage from the workspace's parts as well, being
// in no dart's name.
bool IsFrameStep(const QKeyEvent& key);
// Does what key asks of player; false when it is not a key of the player's. pressedAt: when
// it was pressed (TapClock's milliseconds), for a tap.
bool PerformPlayerKey(PlayerWindow& player, const QKeyEvent& key, int64_t pressedAt);
