#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// Where the footage was last asked to go, until it is there: the one record of pending
// seeks. Relative moves count from it, not from the frame on screen, so that fast presses
// each count before the frames catch up.
//
// Paused, the backend now and then shows a frame nobody asked for: one step past a seek
// made at the end, or an earlier seek's frame after the last one's. The state holds the
// frame the paused player is to show and says when to seek to it again, a few times at
// most, so that a backend that never settles is not asked forever.
//
// A plain value; GUI thread, like the player it serves.
class SeekState {
public:
    // The backend was asked for frame; playing: it plays on from there, nothing to hold.
    void asked(int64_t frame, bool playing);
    // A seek of the user's (not a repeat of ours): the repeats count again from none.
    void userSeek() { m_reseeks = 0; }
    // Play was pressed: the frame asked for last no longer matters.
    void forgetTarget() { m_target = -1; }
    // The backend plays: no frame to hold any more.
    void playing();
    // Footage closed.
    void clear() { *this = SeekState(); }

    // frame reached the screen. The frame to seek to again, when it is a stray.
    std::optional<int64_t> shown(int64_t frame, bool playing);

    // The frame a relative move counts from: the last one asked for until it is on screen,
    // else onScreen (0 before any).
    int64_t from(int64_t onScreen) const;
    // The frame asked for last while it is not yet on screen; -1: none pending.
    int64_t pending() const { return m_target; }

private:
    int64_t m_target = -1;
    int64_t m_held = -1;
    std::vector<int64_t> m_askedFrames; // on the way to m_target
    int m_reseeks = 0;
};
