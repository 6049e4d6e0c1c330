#include "app/BoardAlone.h"

#include "app/PlayerView.h"
#include "render/Renderer.h"
#include "video/MomentBoard.h"

#include <QImage>

#include <algorithm>

int64_t BoardAlone::durationMs(const Match& match) {
    constexpr int64_t kTailMs = 2000;
    int64_t last = 0;
    for (const Entry& mark : match.entries) {
        last = std::max<int64_t>(last, mark.time);
    }
    return last + kTailMs;
}

void BoardAlone::draw(PlayerView& view, const Match& match, bool recording, int shownIndex) {
    RenderOptions options;
    QImage board = view.board();
    const int entry = recording ? shownIndex : EntryAtMoment(match, m_moment);
    if (entry == m_entry && recording == m_recording && !board.isNull() &&
        board.size() == BoardSize(options.scale) && !board.hasAlphaChannel()) {
        return;
    }
    bool drawn = false;
    if (match.count() == 0) {
        RenderTitle(board, options);
        drawn = true;
    } else if (recording) {
        drawn = RenderEntry(match, entry, board, options);
    } else {
        drawn = RenderMoment(match, m_moment, board, options);
    }
    if (!drawn) {
        return;
    }
    m_entry = entry;
    m_recording = recording;
    view.setBoard(board);
}
