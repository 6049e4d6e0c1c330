#include "app/FootageTaps.h"

#include "app/PlayerView.h"
#include "app/PlayerWindow.h"
#include "app/RunState.h"
#include "engine/Engine.h"

#include <QInputEvent>

#include <algorithm>

FootageTaps::FootageTaps(PlayerWindow& player, Engine& engine, RunState& run)
    : m_player(player), m_engine(&engine), m_run(run) {}

int64_t FootageTaps::arrived(const QInputEvent& event) {
    const int64_t at = m_clock.arrival(event.timestamp(), TapClock::now());
    if (event.type() == QEvent::KeyPress || event.type() == QEvent::MouseButtonPress) {
        m_lastPressAt = at;
    }
    return at;
}

int64_t FootageTaps::frameMsAt(int64_t pressedAt) const {
    int64_t frame = pressedAt >= 0 ? m_player.view().frameOnScreenAt(pressedAt) : -1;
    if (frame < 0) {
        frame = std::max<int64_t>(m_player.frameIndex(), 0);
    }
    return m_player.clock().startMs(frame);
}

int64_t FootageTaps::enteredAtMs() const {
    if (!m_player.hasFootage()) {
        return std::max<int64_t>(m_player.scrubMs(), 0);
    }
    return frameMsAt(m_lastPressAt);
}

bool FootageTaps::recording() const {
    return m_run.recordsOnFootage() && m_engine != nullptr;
}

bool FootageTaps::tap(int64_t pressedAt) {
    if (!recording()) {
        return false;
    }
    m_engine->tap(frameMsAt(pressedAt));
    return true;
}

bool FootageTaps::undoTap() {
    if (!recording()) {
        return false;
    }
    m_engine->undoTap();
    return true;
}

bool FootageTaps::redoTap() {
    if (!recording()) {
        return false;
    }
    m_engine->redoTap();
    return true;
}
