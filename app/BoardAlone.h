#pragma once

#include "score/ScoreData.h"

#include <cstdint>

class PlayerView;

// The player without footage: the board alone at the moment the timeline scrubs to, or the
// entry a recording shows, drawn into the view only when it changes. GUI thread.
class BoardAlone {
public:
    int64_t moment() const { return m_moment; }
    void setMoment(int64_t ms) { m_moment = ms; }
    // Past the last entry's time the board runs on for a moment.
    static int64_t durationMs(const Match& match);
    // The next draw draws, whatever was drawn before (the match or its design changed).
    void redrawNext() { m_entry = -2; }
    // recording: the board of entry shownIndex, whatever the moment.
    void draw(PlayerView& view, const Match& match, bool recording, int shownIndex);

private:
    int64_t m_moment = 0;
    int m_entry = -2; // the entry drawn last
    bool m_recording = false;
};
