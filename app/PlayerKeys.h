#pragma once

#include <QList>

#include <cstdint>
#include <optional>

class PlayerWindow;
class QKeyEvent;
class QWidget;

// The player's keys, as video editors have them: which key presses reach the player at all,
// what each asks the player to do, and doing it through the player's own calls. GUI thread.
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
// Whether key, typed into target, is the player's: not when target is (inside) one of fields,
// which take their own digits, signs and arrows, nor inside one of parts (the workspace's: the
// pad's letters, Space and Enter are darts), but for a frame step.
bool KeyReachesPlayer(const QKeyEvent& key, const QWidget& target, const QList<QWidget*>& fields,
                      const QList<QWidget*>& parts);
// Does what key asks of player; false when it is not a key of the player's. pressedAt: when
// it was pressed (TapClock's milliseconds), for a tap.
bool PerformPlayerKey(PlayerWindow& player, const QKeyEvent& key, int64_t pressedAt);
