#pragma once

#include "score/ScoreData.h"

#include <string>
#include <vector>

// How a 01 leg may be finished, as a checkout route sees it.
struct CheckoutRules {
    OutRule out = OutRule::Open;
    bool bull50 = false; // the outer bull scores 50 too (SEPABULL=0 in 01)
};

// The suggested route that finishes `left` with `darts` darts in hand (1..3) under the rules,
// as score-file tokens ("T20", "D16", "DB", "SB", "19"); empty when none exists.
//
// A route is given exactly when the score can be finished with the darts in hand: its darts
// sum to `left` and its last dart may finish under the out rule.
//
// Under a double or master out the route is the one a player would throw:
// 1. fewest darts, except that with a dart to spare a route that needs the bull (either bull,
//    anywhere in it) gives way to a route one dart longer without it, where one exists:
//    50 with one dart is DB, with two or three a single and a double; 110 with three darts
//    avoids T20 DB;
// 2. no double (the bull's included) as a setting-up dart where a route of the same length
//    does without one;
// 3. forgiving of a missed first dart: a treble that lands in its single, a double or the
//    outer bull that lands outside it (scoring nothing), the bull that lands in the outer
//    bull, still leaves a finish without the bull with the darts that remain in hand (a
//    single is taken as hit). With one dart in hand no route is forgiving;
// 4. no bull where a route without one does as well;
// 5. the last dart by class: D20, D16 or D8, the doubles players choose; then D10, D18 or
//    D12; the other even doubles (a single in the bed still leaves a double); the odd ones;
//    a master out then finishes on a treble; the bull last;
// 6. set up with the big trebles: T20, then T19 down to T15; then singles from 20 down, the
//    smaller trebles, the doubles, the bulls. The first dart decides first;
// 7. within its class, the last dart in the order D20, D16, D8, D10, D18, D12, D4, D6, D14,
//    D2, then the odd ones from D19 down; trebles from T20 down.
// An open out keeps no finishing double: there the route is the fewest darts, no bull where
// a route of as many darts does without, and every dart, the last one too, ranked as a
// setting-up dart (so 20 is finished on the single 20, 100 by T20 D20).
// Pure and safe from any thread: the same arguments always give the same route. `darts`
// outside 1..3 gives none.
std::vector<std::string> CheckoutRoute(int left, int darts, const CheckoutRules& rules);

// The points a score-file dart token scores under the rules (0 for a token that is no dart),
// and whether it may finish a leg under the out rule.
int CheckoutPoints(const std::string& token, const CheckoutRules& rules);
bool CheckoutMayFinish(const std::string& token, const CheckoutRules& rules);
