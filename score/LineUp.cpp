#include "score/LineUp.h"

#include "score/Timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

std::optional<Match> LinedUp(const Match& match, const std::vector<LineUpAnchor>& anchors) {
    if (anchors.empty() || anchors.size() > 2) {
        return std::nullopt;
    }
    for (const LineUpAnchor& anchor : anchors) {
        const Entry* entry = match.at(anchor.entry);
        if (entry == nullptr || entry->dart <= 0) {
            return std::nullopt;
        }
    }
    // f(t) = at + rate * (t - from): through the first anchor, with the second's slope.
    const double from = match.entries[size_t(anchors[0].entry)].time;
    const double at = double(anchors[0].ms);
    double rate = 1.0;
    if (anchors.size() == 2) {
        const double to = match.entries[size_t(anchors[1].entry)].time;
        if (anchors[1].entry == anchors[0].entry || to == from) {
            return std::nullopt;
        }
        rate = (double(anchors[1].ms) - at) / (to - from);
        if (!(rate > 0.5 && rate < 2.0)) {
            // No camera's clock is that far off: a dart put on the wrong frame.
            return std::nullopt;
        }
    }
    Match lined = match;
    for (Entry& entry : lined.entries) {
        if (entry.dart > 0) {
            const double mapped = std::llround(at + rate * (double(entry.time) - from));
            entry.time = static_cast<int32_t>(std::clamp(mapped, 0.0, double(INT32_MAX)));
        }
    }
    SetTurnStarts(lined);
    if (!TimesRunForward(lined)) {
        return std::nullopt;
    }
    return lined;
}

std::string LineUpName(const Match& match, int entry) {
    const Entry* mark = match.at(entry);
    if (mark == nullptr || mark->dart <= 0) {
        return {};
    }
    const Leg* leg = mark->leg >= 0 && size_t(mark->leg) < match.legs.size()
                         ? &match.legs[size_t(mark->leg)]
                         : nullptr;
    char name[48];
    std::snprintf(name, sizeof name, "%d/R%02d-%d/%d", leg ? leg->number : 1, mark->round,
                  mark->player, mark->dart);
    return name;
}

int LineUpEntry(const Match& match, const std::string& name) {
    for (int i = 0; i < match.count(); ++i) {
        if (match.entries[size_t(i)].dart > 0 && LineUpName(match, i) == name) {
            return i;
        }
    }
    return -1;
}

std::vector<int> LineUpEntries(const Match& match) {
    std::vector<int> entries;
    std::istringstream names(match.lineUp);
    for (std::string name; names >> name;) {
        if (const int entry = LineUpEntry(match, name); entry >= 0) {
            entries.push_back(entry);
        }
    }
    return entries;
}
