#include "app/PlayerKeys.h"

#include "app/PlayerWindow.h"
#include "app/TimesPanel.h"

#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

std::optional<PlayerKey> PlayerKeyOf(const QKeyEvent& key) {
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    const bool shift = (mods & Qt::ShiftModifier) != 0;
    if ((mods & Qt::ControlModifier) && key.key() == Qt::Key_Z) {
        return shift ? PlayerKey::Redo : PlayerKey::Undo;
    }
    if (mods & Qt::AltModifier) {
        if (key.key() == Qt::Key_Left) {
            return shift ? PlayerKey::FineNudgeBack : PlayerKey::NudgeBack;
        }
        if (key.key() == Qt::Key_Right) {
            return shift ? PlayerKey::FineNudgeOn : PlayerKey::NudgeOn;
        }
        return std::nullopt;
    }
    switch (key.key()) {
    case Qt::Key_Space:
        return PlayerKey::PlayPause;
    case Qt::Key_K:
        return PlayerKey::Pause;
    case Qt::Key_L:
        return PlayerKey::Faster;
    case Qt::Key_J:
        return PlayerKey::Slower;
    case Qt::Key_Left:
        return PlayerKey::SecondBack;
    case Qt::Key_Right:
        return PlayerKey::SecondOn;
    case Qt::Key_Comma:
        return PlayerKey::FrameBack;
    case Qt::Key_Period:
        return PlayerKey::FrameOn;
    case Qt::Key_Home:
        return PlayerKey::Start;
    case Qt::Key_End:
        return PlayerKey::End;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return PlayerKey::Tap;
    case Qt::Key_Backspace:
        return PlayerKey::UndoTap;
    default:
        return std::nullopt;
    }
}

bool IsFrameStep(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Comma || key.key() == Qt::Key_Period) &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool KeyReachesPlayer(const QKeyEvent& key, const QWidget& target, const QList<QWidget*>& fields,
                      const QList<QWidget*>& parts) {
    const auto inside = [&target](const QWidget* w) {
        return w == &target || w->isAncestorOf(&target);
    };
    // Comma and period are in no dart's name: they step the footage a frame from the pad too,
    // so that a scorer finds the frame a dart lands on without leaving the keyboard.
    return std::none_of(fields.begin(), fields.end(), inside) &&
           (IsFrameStep(key) || std::none_of(parts.begin(), parts.end(), inside));
}

bool PerformPlayerKey(PlayerWindow& player, const QKeyEvent& key, int64_t pressedAt) {
    const std::optional<PlayerKey> asked = PlayerKeyOf(key);
    if (!asked) {
        return false;
    }
    const bool footage = player.hasFootage();
    const bool playing = player.playing();
    const int64_t at = footage ? player.clock().startMs(player.stepFrom()) : player.scrubMs();
    const int64_t frameStep = footage ? 1 : TransportBar::kBoardStepMs;
    switch (*asked) {
    case PlayerKey::Undo:
    case PlayerKey::Redo:
        if (player.recordsOnFootage()) {
            *asked == PlayerKey::Redo ? player.taps().redoTap() : player.taps().undoTap();
        } else {
            *asked == PlayerKey::Redo ? player.times().redo() : player.times().undo();
        }
        return true;
    case PlayerKey::NudgeBack:
    case PlayerKey::NudgeOn:
    case PlayerKey::FineNudgeBack:
    case PlayerKey::FineNudgeOn:
        player.times().nudgeSelected(
            *asked == PlayerKey::NudgeBack || *asked == PlayerKey::FineNudgeBack ? -1 : 1,
            *asked == PlayerKey::FineNudgeBack || *asked == PlayerKey::FineNudgeOn);
        return true;
    case PlayerKey::PlayPause:
        player.togglePlay();
        return true;
    case PlayerKey::Pause:
        if (footage) {
            player.pause();
        }
        return true;
    case PlayerKey::Faster:
        // Again while playing: faster, as far as 2x.
        if (playing) {
            player.setSpeed(player.speed() * 2);
        } else if (footage) {
            player.play();
        }
        return true;
    case PlayerKey::Slower:
        // The backend cannot play backwards: J slows down while playing and steps back a
        // second when paused.
        playing ? player.setSpeed(player.speed() / 2) : player.seek(at - TransportBar::kSkipMs);
        return true;
    case PlayerKey::SecondBack:
    case PlayerKey::SecondOn:
        player.seek(at + (*asked == PlayerKey::SecondBack ? -TransportBar::kSkipMs
                                                          : TransportBar::kSkipMs));
        return true;
    case PlayerKey::FrameBack:
    case PlayerKey::FrameOn: {
        const int64_t step = *asked == PlayerKey::FrameBack ? -frameStep : frameStep;
        footage ? player.seekFrame(player.stepFrom() + step) : player.seek(at + step);
        return true;
    }
    case PlayerKey::Start:
        player.seek(0);
        return true;
    case PlayerKey::End:
        footage ? player.seekFrame(player.clock().lastFrame()) : player.seek(player.durationMs());
        return true;
    case PlayerKey::Tap:
        // A held Enter is one tap, never one a repeat.
        return key.isAutoRepeat() || player.taps().tap(pressedAt);
    case PlayerKey::UndoTap:
        return player.taps().undoTap();
    }
    return false;
}
