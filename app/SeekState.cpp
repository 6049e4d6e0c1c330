#include "app/SeekState.h"

#include <algorithm>

void SeekState::asked(int64_t frame, bool playing) {
    m_target = frame;
    // Enough to recognise the frames of a burst of key presses as they come in.
    constexpr size_t kAskedKept = 32;
    if (m_askedFrames.size() >= kAskedKept) {
        m_askedFrames.erase(m_askedFrames.begin());
    }
    m_askedFrames.push_back(frame);
    m_held = playing ? -1 : frame;
}

void SeekState::playing() {
    m_held = -1;
    m_askedFrames.clear();
}

std::optional<int64_t> SeekState::shown(int64_t frame, bool playing) {
    if (frame == m_target || (playing && m_target >= 0 && frame > m_target)) {
        m_target = -1;
        m_askedFrames.clear();
    }
    constexpr int kMaxReseeks = 3;
    if (m_held < 0 || frame == m_held || playing || m_reseeks >= kMaxReseeks) {
        return std::nullopt;
    }
    // A frame asked for on the way arrives before the last one asked for: no need to ask
    // again. Once the held frame was on screen, any other frame is a stray.
    if (m_target >= 0 &&
        std::find(m_askedFrames.begin(), m_askedFrames.end(), frame) != m_askedFrames.end()) {
        return std::nullopt;
    }
    ++m_reseeks;
    return m_held;
}

int64_t SeekState::from(int64_t onScreen) const {
    return m_target >= 0 ? m_target : std::max<int64_t>(onScreen, 0);
}
