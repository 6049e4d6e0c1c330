#pragma once

#include "score/ScoreData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Lining live-scored times up with footage. A dart entered live carries the wall clock's
// milliseconds since the match's first dart; the footage runs on the camera's clock, which
// started at another moment and may run a little fast or slow. One dart put on its frame
// gives the offset: every time moves by the same amount. A second dart, well apart from the
// first, gives the rate as well: every time is mapped through the straight line the two make.
//
// The darts a file was lined up by are kept in its LINE-UP setting, one "LEG/R<round>-<player>/
// DART" a dart ("1/R01-1/1 3/R05-2/3"), so that a second dart fits the line through the first
// and check can say how the times were made.

struct LineUpAnchor {
    int entry = -1; // index into Match::entries of a dart
    int64_t ms = 0; // where the footage shows it land
};

// The match with every dart's time mapped through the line the anchors give (one: a shift;
// two: a shift and a rate), rounded to the millisecond, none below 0; the turn starts follow.
// nullopt when an anchor is no dart, two anchors are one dart or lie on one time, or the
// times would run backwards.
std::optional<Match> LinedUp(const Match& match, const std::vector<LineUpAnchor>& anchors);

// A dart's name in LINE-UP, and the entry a name stands for (-1: none in match).
std::string LineUpName(const Match& match, int entry);
int LineUpEntry(const Match& match, const std::string& name);
// The darts LINE-UP names, in order (unknown names left out).
std::vector<int> LineUpEntries(const Match& match);
