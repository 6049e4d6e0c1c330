#include "score/Checkout.h"

#include "score/Numbers.h"

#include <array>
#include <initializer_list>
#include <optional>

namespace {

// A dart on the board: its token, points, whether it may finish, and how much the rule likes
// it as a setting-up dart and as the last one (lower is better).
struct Dart {
    std::string token;
    int points = 0;
    bool bull = false;
    bool finishes = false;
    int setupRank = 0;
    int lastTier = 0; // the class of a finishing dart: set-up darts decide within one
    int lastRank = 0;
};

// The doubles a player would rather be left with: the ones that halve to another double
// (D20, D16, D8) first, then the other even ones, then the odd ones from the top down.
constexpr std::array<int, 20> kDoubleOrder = {20, 16, 8,  10, 18, 12, 4, 6, 14, 2,
                                              19, 17, 15, 13, 11, 9,  7, 5, 3,  1};

// The classes of doubles: the ones players choose (D20, D16, D8), the next favourites, the
// other even ones (a single in the bed still leaves a double), the odd ones. Set-up darts
// decide between the doubles of one class, so that T20 D8 goes before T12 D20.
int DoubleTier(int number) {
    switch (number) {
    case 20:
    case 16:
    case 8:
        return 0;
    case 10:
    case 18:
    case 12:
        return 1;
    default:
        return number % 2 == 0 ? 2 : 3;
    }
}

int DoubleRank(int number) {
    for (size_t i = 0; i < kDoubleOrder.size(); ++i) {
        if (kDoubleOrder[i] == number) {
            return static_cast<int>(i);
        }
    }
    return static_cast<int>(kDoubleOrder.size());
}

bool MayFinish(char ring, OutRule out) {
    switch (out) {
    case OutRule::Open:
        return true;
    case OutRule::Double:
        return ring == 'D' || ring == 'B';
    case OutRule::Master:
        return ring == 'D' || ring == 'T' || ring == 'B';
    }
    return false;
}

// Ring letters: 'S', 'D', 'T' for the segments, 'b' for the outer bull, 'B' for the bull.
std::vector<Dart> Board(const CheckoutRules& rules) {
    std::vector<Dart> board;
    auto add = [&](char ring, int number) {
        Dart dart;
        // Setting up: the big trebles first, then singles, the small trebles, doubles, bulls.
        // Finishing: the preferred doubles by class, then (master out) trebles from the top
        // down, then the bull. An open out has no finishing double to keep, so every dart of
        // its route, the last one included, is ranked as a setting-up dart.
        switch (ring) {
        case 'T':
            dart.token = "T" + std::to_string(number);
            dart.points = 3 * number;
            // Only the big trebles (T20 down to T15) go before the singles.
            dart.setupRank = number >= 15 ? 20 - number : 40 + 20 - number;
            dart.lastTier = 4;
            dart.lastRank = 40 + 20 - number;
            break;
        case 'S':
            dart.token = std::to_string(number);
            dart.points = number;
            dart.setupRank = 20 - number + 20;
            dart.lastTier = 6;
            dart.lastRank = 60 + 20 - number;
            break;
        case 'D':
            dart.token = "D" + std::to_string(number);
            dart.points = 2 * number;
            dart.setupRank = 60 + 20 - number;
            dart.lastTier = DoubleTier(number);
            dart.lastRank = DoubleRank(number);
            break;
        case 'b':
            dart.token = "SB";
            dart.points = rules.bull50 ? 50 : 25;
            dart.bull = true;
            dart.setupRank = 81;
            dart.lastTier = 6;
            dart.lastRank = 81;
            break;
        default:
            dart.token = "DB";
            dart.points = 50;
            dart.bull = true;
            dart.setupRank = 80;
            dart.lastTier = 5;
            dart.lastRank = 80;
            break;
        }
        dart.finishes = MayFinish(ring == 'b' ? 'S' : ring, rules.out);
        board.push_back(std::move(dart));
    };
    for (int n = 20; n >= 1; --n) {
        add('T', n);
        add('S', n);
        add('D', n);
    }
    add('B', 25);
    add('b', 25);
    return board;
}

// The fewest darts that finish each score from 0 to 180 under the rules; 0 where none do.
using Shortest = std::array<int, 181>;

Shortest MakeShortest(const std::vector<Dart>& board, bool withBull) {
    Shortest shortest{};
    auto note = [&](int sum, int darts) {
        if (sum <= 180 && (shortest[size_t(sum)] == 0 || darts < shortest[size_t(sum)])) {
            shortest[size_t(sum)] = darts;
        }
    };
    auto usable = [&](const Dart& dart) { return withBull || !dart.bull; };
    for (const Dart& last : board) {
        if (!last.finishes || !usable(last)) {
            continue;
        }
        note(last.points, 1);
        for (const Dart& b : board) {
            if (!usable(b)) {
                continue;
            }
            note(b.points + last.points, 2);
            for (const Dart& a : board) {
                if (usable(a)) {
                    note(a.points + b.points + last.points, 3);
                }
            }
        }
    }
    return shortest;
}

// One board and one table for each set of rules, made once: the board asks for a route
// every frame, from any thread.
struct Tables {
    std::vector<Dart> board;
    Shortest shortest;
    Shortest withoutBull; // what a miss must leave: the bull is not much of a fallback
};

const Tables& TablesFor(const CheckoutRules& rules) {
    static const std::array<Tables, 6> all = [] {
        std::array<Tables, 6> made;
        for (int i = 0; i < 6; ++i) {
            const CheckoutRules r{static_cast<OutRule>(i / 2), i % 2 == 1};
            made[size_t(i)].board = Board(r);
            made[size_t(i)].shortest = MakeShortest(made[size_t(i)].board, true);
            made[size_t(i)].withoutBull = MakeShortest(made[size_t(i)].board, false);
        }
        return made;
    }();
    return all[size_t(static_cast<int>(rules.out) * 2 + (rules.bull50 ? 1 : 0))];
}

bool Finishable(const Shortest& shortest, int left, int darts) {
    return left > 0 && left <= 180 && shortest[size_t(left)] != 0 &&
           shortest[size_t(left)] <= darts;
}

// What makes one route better than another, compared in this order (lower is better).
struct RouteKey {
    int doubleSetups = 0;
    int unforgiving = 0;
    int bulls = 0;
    int lastTier = 0;
    std::array<int, 3> setup = {0, 0, 0};
    int last = 0;

    auto operator<=>(const RouteKey&) const = default;
};

struct Candidate {
    RouteKey key;
    std::array<const Dart*, 3> darts = {};
    int count = 0;
};

// What the first dart scores when it misses: a treble its single, the bull the outer bull, a
// double or the outer bull nothing (outside the bed). A single is taken as hit: its bed is
// the one players rely on.
int MissedPoints(const Dart& dart, const CheckoutRules& rules) {
    if (dart.token == "DB") {
        return rules.bull50 ? 50 : 25;
    }
    switch (dart.token[0]) {
    case 'T':
        return dart.points / 3;
    case 'D':
    case 'S':
        return 0;
    default:
        return dart.points;
    }
}

RouteKey KeyOf(const Candidate& c, int left, int inHand, const CheckoutRules& rules,
               const Tables& tables) {
    RouteKey key;
    for (int i = 0; i < c.count; ++i) {
        key.bulls += c.darts[size_t(i)]->bull ? 1 : 0;
    }
    const Dart& last = *c.darts[size_t(c.count - 1)];
    if (rules.out == OutRule::Open) {
        // No finishing double to keep: every dart is ranked as a setting-up dart.
        for (int i = 0; i < c.count; ++i) {
            key.setup[size_t(i)] = c.darts[size_t(i)]->setupRank;
        }
        return key;
    }
    for (int i = 0; i + 1 < c.count; ++i) {
        const Dart& dart = *c.darts[size_t(i)];
        key.doubleSetups += dart.token[0] == 'D' ? 1 : 0;
        key.setup[size_t(i)] = dart.setupRank;
    }
    const int missed = MissedPoints(*c.darts[0], rules);
    key.unforgiving = Finishable(tables.withoutBull, left - missed, inHand - 1) ? 0 : 1;
    key.lastTier = last.lastTier;
    key.last = last.lastRank;
    return key;
}

// The best route of exactly `length` darts (without a bull when `bullFree`), and whether any
// route of that length does without the bull.
struct Search {
    std::optional<Candidate> best;
    bool anyBullFree = false;
};

Search BestOfLength(int left, int length, int inHand, bool bullFree, const CheckoutRules& rules,
                    const Tables& tables) {
    Search search;
    auto offer = [&](std::initializer_list<const Dart*> darts) {
        Candidate c;
        bool bull = false;
        for (const Dart* dart : darts) {
            c.darts[size_t(c.count++)] = dart;
            bull = bull || dart->bull;
        }
        search.anyBullFree = search.anyBullFree || !bull;
        if (bull && bullFree) {
            return;
        }
        c.key = KeyOf(c, left, inHand, rules, tables);
        if (!search.best || c.key < search.best->key) {
            search.best = c;
        }
    };
    for (const Dart& last : tables.board) {
        if (!last.finishes || last.points > left) {
            continue;
        }
        const int before = left - last.points;
        if (length == 1) {
            if (before == 0) {
                offer({&last});
            }
            continue;
        }
        for (const Dart& a : tables.board) {
            if (length == 2) {
                if (a.points == before) {
                    offer({&a, &last});
                }
                continue;
            }
            if (a.points >= before) {
                continue;
            }
            for (const Dart& b : tables.board) {
                if (a.points + b.points == before) {
                    offer({&a, &b, &last});
                }
            }
        }
    }
    return search;
}

} // namespace

std::vector<std::string> CheckoutRoute(int left, int darts, const CheckoutRules& rules) {
    if (darts < 1 || darts > 3 || left < 1 || left > 180) {
        return {};
    }
    const Tables& tables = TablesFor(rules);
    const int fewest = tables.shortest[size_t(left)];
    if (fewest == 0 || fewest > darts) {
        return {};
    }
    Search search = BestOfLength(left, fewest, darts, false, rules, tables);
    // A dart to spare buys a route that needs no bull.
    if (rules.out != OutRule::Open && !search.anyBullFree && fewest < darts) {
        Search longer = BestOfLength(left, fewest + 1, darts, true, rules, tables);
        if (longer.best) {
            search = longer;
        }
    }
    std::vector<std::string> route;
    for (int i = 0; i < search.best->count; ++i) {
        route.push_back(search.best->darts[size_t(i)]->token);
    }
    return route;
}

int CheckoutPoints(const std::string& token, const CheckoutRules& rules) {
    if (token == "DB") {
        return 50;
    }
    if (token == "SB") {
        return rules.bull50 ? 50 : 25;
    }
    if (token.empty()) {
        return 0;
    }
    int factor = 1;
    std::string_view digits = token;
    if (token[0] == 'S' || token[0] == 'D' || token[0] == 'T') {
        factor = token[0] == 'T' ? 3 : token[0] == 'D' ? 2 : 1;
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return 0;
    }
    const int32_t number = ParseInt(digits);
    return number >= 1 && number <= 20 ? factor * number : 0;
}

bool CheckoutMayFinish(const std::string& token, const CheckoutRules& rules) {
    if (CheckoutPoints(token, rules) == 0) {
        return false;
    }
    if (token == "DB") {
        return true;
    }
    const char ring = token == "SB" ? 'S' : (token[0] >= '0' && token[0] <= '9') ? 'S' : token[0];
    return MayFinish(ring, rules.out);
}
