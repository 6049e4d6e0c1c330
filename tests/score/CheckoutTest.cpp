#include "score/Checkout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>

#include <string>
#include <vector>

namespace {

// Every dart on the board written independently of the route code: points and whether it
// may finish under an out rule.
struct BoardDart {
    int points;
    char ring; // 'S', 'D', 'T', 'o' outer bull, 'B' bull
    std::string token;
};

std::vector<BoardDart> AllDarts(bool bull50) {
    std::vector<BoardDart> all;
    for (int n = 1; n <= 20; ++n) {
        all.push_back({n, 'S', std::to_string(n)});
        all.push_back({2 * n, 'D', "D" + std::to_string(n)});
        all.push_back({3 * n, 'T', "T" + std::to_string(n)});
    }
    all.push_back({bull50 ? 50 : 25, 'o', "SB"});
    all.push_back({50, 'B', "DB"});
    return all;
}

bool Finishes(char ring, OutRule out) {
    if (out == OutRule::Open) {
        return true;
    }
    if (ring == 'D' || ring == 'B') {
        return true;
    }
    return out == OutRule::Master && ring == 'T';
}

bool IsBull(const BoardDart& dart) {
    return dart.ring == 'o' || dart.ring == 'B';
}

// shortest[s]: the fewest darts (1..3) that finish s by trying every sequence; 0 for none.
std::vector<int> Shortest(const CheckoutRules& rules, bool withBull = true) {
    std::vector<BoardDart> all = AllDarts(rules.bull50);
    if (!withBull) {
        all.erase(std::remove_if(all.begin(), all.end(), IsBull), all.end());
    }
    std::vector<int> shortest(181, 0);
    auto note = [&](int sum, int darts) {
        if (sum <= 180 && (shortest[sum] == 0 || darts < shortest[sum])) {
            shortest[sum] = darts;
        }
    };
    for (const BoardDart& c : all) {
        if (!Finishes(c.ring, rules.out)) {
            continue;
        }
        note(c.points, 1);
        for (const BoardDart& b : all) {
            note(b.points + c.points, 2);
            for (const BoardDart& a : all) {
                note(a.points + b.points + c.points, 3);
            }
        }
    }
    return shortest;
}

std::string Join(const std::vector<std::string>& route) {
    std::string text;
    for (const std::string& token : route) {
        text += (text.empty() ? "" : " ") + token;
    }
    return text;
}

TEST(Checkout, AgreesWithAnExhaustiveSearchForEveryScoreDartCountAndRule) {
    for (OutRule out : {OutRule::Open, OutRule::Double, OutRule::Master}) {
        for (bool bull50 : {false, true}) {
            const CheckoutRules rules{out, bull50};
            const std::vector<int> shortest = Shortest(rules);
            int routes = 0;
            for (int left = 1; left <= 180; ++left) {
                for (int darts = 1; darts <= 3; ++darts) {
                    SCOPED_TRACE("left " + std::to_string(left) + " darts " +
                                 std::to_string(darts) + " out " +
                                 std::to_string(static_cast<int>(out)) + " bull50 " +
                                 std::to_string(bull50));
                    const std::vector<std::string> route = CheckoutRoute(left, darts, rules);
                    const bool possible = shortest[left] != 0 && shortest[left] <= darts;
                    ASSERT_EQ(!route.empty(), possible) << Join(route);
                    if (route.empty()) {
                        continue;
                    }
                    ++routes;
                    // Fewest darts, or (the bull giving way to a dart to spare) one more.
                    const int size = static_cast<int>(route.size());
                    EXPECT_TRUE(
                        size == shortest[left] ||
                        (out != OutRule::Open && size == shortest[left] + 1 && size <= darts))
                        << Join(route);
                    int sum = 0;
                    for (const std::string& token : route) {
                        const int points = CheckoutPoints(token, rules);
                        EXPECT_GT(points, 0) << token;
                        sum += points;
                    }
                    EXPECT_EQ(sum, left) << Join(route);
                    EXPECT_TRUE(CheckoutMayFinish(route.back(), rules)) << Join(route);
                }
            }
            EXPECT_GT(routes, 0);
        }
    }
}

TEST(Checkout, FollowsThePreferenceRule) {
    const CheckoutRules open{OutRule::Open, false};
    const CheckoutRules dbl{OutRule::Double, false};
    const CheckoutRules master{OutRule::Master, false};
    const CheckoutRules dbl50{OutRule::Double, true};
    struct Case {
        int left;
        int darts;
        CheckoutRules rules;
        const char* route;
    } cases[] = {
        {170, 3, dbl, "T20 T20 DB"},  // the bull only where nothing else finishes
        {100, 3, dbl, "T20 D20"},     // fewest darts, big treble, preferred double
        {40, 3, dbl, "D20"},          //
        {32, 2, dbl, "D16"},          //
        {50, 1, dbl, "DB"},           // the bull only without a dart to spare
        {80, 2, dbl, "T16 D16"},      // no double as a set-up dart, D16 before D10
        {103, 3, dbl, "T20 11 D16"},  // set-up darts decide within a class of doubles
        {101, 2, dbl, "T17 DB"},      // two darts only with the bull
        {60, 1, master, "T20"},       // a treble finishes under a master out
        {80, 2, master, "T20 D10"},   // where a single 20 leaves T20 to finish
        {60, 1, dbl, ""},             // but not under a double out
        {159, 3, dbl, ""},            // no three-dart finish
        {1, 3, dbl, ""},              // 1 can never be finished on a double
        {20, 1, open, "20"},          // an open out finishes on the big single
        {100, 2, open, "T20 D20"},    // and sets up with the big treble there too
        {180, 3, open, "T20 T20 T20"} //
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Join(CheckoutRoute(c.left, c.darts, c.rules)), c.route)
            << c.left << " in " << c.darts;
    }
    // The outer bull's worth decides whether 25 is one dart away.
    EXPECT_EQ(Join(CheckoutRoute(25, 1, open)), "SB");
    EXPECT_EQ(Join(CheckoutRoute(25, 1, CheckoutRules{OutRule::Open, true})), "");
    EXPECT_EQ(Join(CheckoutRoute(90, 2, dbl50)), "T18 D18");
}

// The rule as the header states it, computed here on every route the board allows.
struct Judge {
    CheckoutRules rules;
    std::vector<BoardDart> all = AllDarts(rules.bull50);
    std::vector<int> shortest = Shortest(rules);
    std::vector<int> withoutBull = Shortest(rules, false);

    // Every route of exactly `length` darts that finishes `left`.
    std::vector<std::vector<const BoardDart*>> routes(int left, int length) const {
        std::vector<std::vector<const BoardDart*>> found;
        std::vector<const BoardDart*> route;
        auto walk = [&](auto&& self, int rest) -> void {
            if (static_cast<int>(route.size()) == length) {
                if (rest == 0 && Finishes(route.back()->ring, rules.out)) {
                    found.push_back(route);
                }
                return;
            }
            for (const BoardDart& dart : all) {
                if (dart.points <= rest) {
                    route.push_back(&dart);
                    self(self, rest - dart.points);
                    route.pop_back();
                }
            }
        };
        walk(walk, left);
        return found;
    }

    std::vector<const BoardDart*> read(const std::string& text) const {
        std::vector<const BoardDart*> route;
        size_t from = 0;
        while (from < text.size()) {
            const size_t space = std::min(text.find(' ', from), text.size());
            const std::string token = text.substr(from, space - from);
            for (const BoardDart& dart : all) {
                if (dart.token == token) {
                    route.push_back(&dart);
                }
            }
            from = space + 1;
        }
        return route;
    }

    static bool hasBull(const std::vector<const BoardDart*>& route) {
        return std::any_of(route.begin(), route.end(),
                           [](const BoardDart* d) { return IsBull(*d); });
    }

    // double set-ups, unforgiving, bulls, the last dart's class, the set-up darts, the last
    // dart within its class: lower is better, compared in this order.
    std::array<int, 6> key(const std::vector<const BoardDart*>& route, int left, int inHand) const {
        int doubleSetups = 0;
        int bulls = 0;
        int setup = 0;
        for (size_t i = 0; i < route.size(); ++i) {
            const BoardDart& dart = *route[i];
            bulls += IsBull(dart);
            if (i + 1 == route.size()) {
                continue;
            }
            doubleSetups += dart.ring == 'D' || dart.ring == 'B';
            // T20..T15, singles 20..1, the other trebles, doubles, the bull, the outer bull.
            const int n = dart.points / (dart.ring == 'T' ? 3 : dart.ring == 'D' ? 2 : 1);
            const int rank = dart.ring == 'T'   ? (n >= 15 ? 20 - n : 40 + 20 - n)
                             : dart.ring == 'S' ? 40 - n
                             : dart.ring == 'D' ? 80 - n
                             : dart.ring == 'B' ? 80
                                                : 81;
            setup += rank * (i == 0 ? 100 : 1);
        }
        // A missed treble lands in its single, a missed double or outer bull outside, a
        // missed bull in the outer bull; a single is taken as hit.
        const BoardDart& first = *route.front();
        const int missed = first.ring == 'T'   ? first.points / 3
                           : first.ring == 'B' ? (rules.bull50 ? 50 : 25)
                           : first.ring == 'S' ? first.points
                                               : 0;
        const int rest = left - missed;
        const bool forgiving =
            rest > 0 && rest <= 180 && withoutBull[rest] != 0 && withoutBull[rest] <= inHand - 1;
        const BoardDart& last = *route.back();
        int lastClass = last.ring == 'T' ? 4 : 5; // a master out's treble, then the bull
        int within = last.ring == 'T' ? 20 - last.points / 3 : 0;
        if (last.ring == 'D') {
            const int n = last.points / 2;
            lastClass = n == 20 || n == 16 || n == 8    ? 0
                        : n == 10 || n == 18 || n == 12 ? 1
                        : n % 2 == 0                    ? 2
                                                        : 3;
            static const int kOrder[] = {20, 16, 8,  10, 18, 12, 4, 6, 14, 2,
                                         19, 17, 15, 13, 11, 9,  7, 5, 3,  1};
            within = static_cast<int>(std::find(std::begin(kOrder), std::end(kOrder), n) -
                                      std::begin(kOrder));
        }
        return {doubleSetups, forgiving ? 0 : 1, bulls, lastClass, setup, within};
    }

    // The route length the darts in hand call for, and whether the bull is left out: with a
    // dart to spare, a score that needs the bull takes one dart more without it.
    std::pair<int, bool> length(int left, int inHand) const {
        const int fewest = shortest[left];
        if (fewest >= inHand) {
            return {fewest, false};
        }
        for (const auto& route : routes(left, fewest)) {
            if (!hasBull(route)) {
                return {fewest, false};
            }
        }
        for (const auto& route : routes(left, fewest + 1)) {
            if (!hasBull(route)) {
                return {fewest + 1, true};
            }
        }
        return {fewest, false};
    }
};

const char* const kCriteria[] = {"a double set-up", "forgiveness",      "a bull",
                                 "the last double", "the set-up darts", "the double's rank"};

std::array<int, 4> First4(const std::array<int, 6>& key) {
    return {key[0], key[1], key[2], key[3]};
}

// Over every score and every count of darts in hand, for both finishing sets: the route is
// as short as the darts in hand call for, and no route of its length beats it on a double
// set-up, on forgiveness of a missed first dart, on the bull or on the class of its last dart.
TEST(Checkout, NoRouteOfTheSameLengthBeatsTheOneGiven) {
    for (OutRule out : {OutRule::Double, OutRule::Master}) {
        for (bool bull50 : {false, true}) {
            const Judge judge{CheckoutRules{out, bull50}};
            int spared = 0;
            for (int left = 2; left <= 170; ++left) {
                for (int darts = 1; darts <= 3; ++darts) {
                    const std::string ours = Join(CheckoutRoute(left, darts, judge.rules));
                    const std::string where = std::to_string(left) + " with " +
                                              std::to_string(darts) + " out " +
                                              std::to_string(static_cast<int>(out)) + " bull50 " +
                                              std::to_string(bull50) + ": " + ours;
                    if (judge.shortest[left] == 0 || judge.shortest[left] > darts) {
                        EXPECT_EQ(ours, "") << where;
                        continue;
                    }
                    const auto [length, bullFree] = judge.length(left, darts);
                    spared += bullFree;
                    const auto route = judge.read(ours);
                    ASSERT_EQ(static_cast<int>(route.size()), length) << where;
                    ASSERT_EQ(Join(CheckoutRoute(left, darts, judge.rules)), ours) << where;
                    EXPECT_FALSE(bullFree && Judge::hasBull(route)) << where;
                    const auto mine = First4(judge.key(route, left, darts));
                    for (const auto& other : judge.routes(left, length)) {
                        if (bullFree && Judge::hasBull(other)) {
                            continue;
                        }
                        const auto theirs = First4(judge.key(other, left, darts));
                        if (theirs < mine) {
                            std::string text;
                            for (const BoardDart* dart : other) {
                                text += dart->token + " ";
                            }
                            const size_t at = static_cast<size_t>(
                                std::mismatch(mine.begin(), mine.end(), theirs.begin()).first -
                                mine.begin());
                            ADD_FAILURE()
                                << where << " loses to " << text << "on " << kCriteria[at];
                            break;
                        }
                    }
                }
            }
            // 50 and the two-dart bull finishes, at least, take a dart more with one to spare.
            EXPECT_GT(spared, 4);
        }
    }
}

// Routes published in darts apps' checkout charts, and ours: the same, or better on the
// first criterion where they differ, which the case names.
TEST(Checkout, PublishedRoutesReadAsChartedOrBetterByTheRule) {
    const Judge judge{CheckoutRules{OutRule::Double, false}};
    const struct {
        int left;
        int darts;
        const char* chart;
        const char* ours;
        const char* why; // nullptr: the same route
    } cases[] = {
        {140, 3, "T20 T20 D10", "T20 T16 D16", "the last double"},
        {80, 3, "T20 D10", "T16 D16", "the last double"},
        {80, 2, "T20 D10", "T16 D16", "the last double"},
        {72, 3, "T16 D12", "T16 D12", nullptr},
        {61, 3, "T15 D8", "T15 D8", nullptr},
        {61, 3, "SB D18", "T15 D8", "a bull"},
        {50, 3, "18 D16", "18 D16", nullptr},
        {50, 1, "DB", "DB", nullptr},
        {110, 2, "T20 DB", "T20 DB", nullptr},
        {99, 3, "T19 10 D16", "T20 7 D16", "the set-up darts"},
        {119, 3, "T19 T10 D16", "T19 T10 D16", nullptr},
        {170, 3, "T20 T20 DB", "T20 T20 DB", nullptr},
        {100, 2, "T20 D20", "T20 D20", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + " with " + std::to_string(c.darts));
        EXPECT_EQ(Join(CheckoutRoute(c.left, c.darts, judge.rules)), c.ours);
        const auto chart = judge.key(judge.read(c.chart), c.left, c.darts);
        const auto ours = judge.key(judge.read(c.ours), c.left, c.darts);
        if (c.why == nullptr) {
            EXPECT_STREQ(c.chart, c.ours);
            continue;
        }
        ASSERT_LT(ours, chart) << c.chart;
        const size_t at = static_cast<size_t>(
            std::mismatch(ours.begin(), ours.end(), chart.begin()).first - ours.begin());
        EXPECT_STREQ(kCriteria[at], c.why) << c.chart;
    }
    // A treble missed into its single: the charts' 119 leaves 100 (T20 D20), the old T20 19 D20
    // left 99, which two darts cannot finish.
    EXPECT_EQ(judge.key(judge.read("T20 19 D20"), 119, 3)[1], 1);
    EXPECT_EQ(judge.key(judge.read("T19 T10 D16"), 119, 3)[1], 0);
}

// With a dart to spare the bull gives way to a route on a double one dart longer; without
// one, the bull finishes.
TEST(Checkout, TheBullWaitsForTheLastDartInHand) {
    const CheckoutRules dbl{OutRule::Double, false};
    const CheckoutRules master{OutRule::Master, false};
    EXPECT_EQ(Join(CheckoutRoute(50, 1, dbl)), "DB");
    EXPECT_EQ(Join(CheckoutRoute(50, 2, dbl)), "18 D16");
    EXPECT_EQ(Join(CheckoutRoute(50, 3, dbl)), "18 D16");
    EXPECT_EQ(Join(CheckoutRoute(110, 2, dbl)), "T20 DB");
    EXPECT_EQ(Join(CheckoutRoute(110, 3, dbl)), "T20 18 D16");
    EXPECT_EQ(Join(CheckoutRoute(101, 3, dbl)), "T20 9 D16");
    EXPECT_EQ(Join(CheckoutRoute(170, 3, dbl)), "T20 T20 DB"); // no dart to spare
    EXPECT_EQ(Join(CheckoutRoute(50, 3, master)), "18 D16");
    EXPECT_EQ(Join(CheckoutRoute(50, 1, master)), "DB");
}

TEST(Checkout, RejectsDartCountsOutsideAVisit) {
    for (int darts : {0, 4, -1}) {
        EXPECT_TRUE(CheckoutRoute(40, darts, CheckoutRules{}).empty()) << darts;
    }
}

} // namespace
