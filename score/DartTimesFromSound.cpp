#include "score/DartTimesFromSound.h"

#include "score/ScoreData.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The shape of a match, in ms. Darts of a visit follow each other after a second or three;
// much quicker is a bounce-out's echo, much slower a dart that was not heard. Between visits
// the caller speaks and the next player walks up: a few seconds at least, any length at most
// (a break between legs).
constexpr int64_t kQuickestDart = 250;
constexpr int64_t kBriskDart = 700;
constexpr int64_t kSlowDart = 4000;
constexpr int64_t kSlowestDart = 10000;
constexpr int64_t kQuickestVisit = 2500;
constexpr int64_t kUsualVisit = 5000;

// What a placement loses, in dB of strength a second, for darts outside the usual pace.
constexpr double kTooBriskPerS = 20.0;
constexpr double kTooSlowPerS = 6.0;
constexpr double kVisitTooSoonPerS = 4.0;

// One dart that stands out 30 dB does not outweigh the shape of several visits.
constexpr float kLoudestCounted = 30.0f;

// Placements that put a dart on another onset within this of the chosen one are the same
// placement to the user: both lie on the frame or next to it.
constexpr int64_t kSameImpact = 34;

// Above this many (dart, onset) pairs the weakest onsets are left out.
constexpr size_t kMostPairs = 30'000'000;

constexpr double kNone = -std::numeric_limits<double>::infinity();

// How well a step of gap ms from one dart to the next fits, 0 at best; kNone when it cannot be.
double StepFit(int64_t gap, bool newVisit) {
    if (newVisit) {
        if (gap < kQuickestVisit) {
            return kNone;
        }
        return gap < kUsualVisit ? -kVisitTooSoonPerS * double(kUsualVisit - gap) / 1000.0 : 0.0;
    }
    if (gap < kQuickestDart || gap > kSlowestDart) {
        return kNone;
    }
    if (gap < kBriskDart) {
        return -kTooBriskPerS * double(kBriskDart - gap) / 1000.0;
    }
    return gap > kSlowDart ? -kTooSlowPerS * double(gap - kSlowDart) / 1000.0 : 0.0;
}

// The longest step StepFit scores without looking at each onset: every longer one between
// visits fits as well as any other.
constexpr int64_t kFlatVisitStep = kUsualVisit;

// How sure a dart is: its impact's strength (half at 6 dB, nearly sure from 10 dB), and the
// margin in dB by which the best placement beats every placement that moves this dart.
double Confidence(float strength, double margin) {
    const double loud = 1.0 / (1.0 + std::exp(-(double(strength) - 6.0) / 1.2));
    const double alone = 1.0 - std::exp(-std::max(margin, 0.0) / 3.0);
    return loud * alone;
}

} // namespace

Result<std::vector<DartTimeGuess>> GuessDartTimes(const Match& match,
                                                  const std::vector<SoundOnset>& onsets,
                                                  int64_t offsetMs,
                                                  const std::function<int64_t(int64_t)>& onFrame) {
    // The darts, and which of them open a visit.
    std::vector<int> darts;
    std::vector<bool> opens;
    for (int i = 0; i < match.count(); ++i) {
        const Entry& e = match.entries[static_cast<size_t>(i)];
        if (e.dart < 1) {
            continue;
        }
        const Entry* before = darts.empty() ? nullptr : match.at(darts.back());
        opens.push_back(before == nullptr || before->leg != e.leg || before->round != e.round ||
                        before->player != e.player);
        darts.push_back(i);
    }
    const size_t count = darts.size();
    if (count == 0) {
        return Failure(match.path, MessageId::NoDartToTime);
    }

    // The onsets that can be darts: after the match's start, strong enough, and few enough.
    float floor = kWeakestOnsetDb;
    std::vector<SoundOnset> heard;
    for (;;) {
        heard.clear();
        for (const SoundOnset& onset : onsets) {
            if (onset.ms >= offsetMs && onset.strength >= floor) {
                heard.push_back(onset);
            }
        }
        if (heard.size() * count <= kMostPairs) {
            break;
        }
        floor += 1.0f;
    }
    std::sort(heard.begin(), heard.end(),
              [](const SoundOnset& a, const SoundOnset& b) { return a.ms < b.ms; });
    const size_t n = heard.size();
    if (n < count) {
        return Failure(match.path, MessageId::ImpactsNotHeard,
                       {std::to_string(count - n), std::to_string(count)});
    }
    std::vector<double> gain(n);
    // passed[j]: what the onsets before j would lose as darts passed over. No one else
    // throws during a visit, so a dart-like impact between two darts of one visit speaks
    // against their being its darts.
    std::vector<double> passed(n + 1, 0.0);
    for (size_t j = 0; j < n; ++j) {
        gain[j] = std::min(heard[j].strength, kLoudestCounted);
        passed[j + 1] = passed[j] + std::max(0.0, gain[j] - double(kSnapStrengthDb));
    }
    // Onsets strictly between i and j (i < j) passed over within a visit.
    const auto between = [&passed](size_t i, size_t j) { return passed[j] - passed[i + 1]; };

    // Forward: best[k][j] is the best score of darts 0..k with dart k on onset j; from[k][j]
    // the onset of dart k-1 it came from. Backward: rest[k][j] the best score of the darts
    // after k, with dart k on onset j. Both walk only the onsets a step can reach, and take
    // the long steps between visits from a running best.
    std::vector<double> best(count * n, kNone), rest(count * n, kNone);
    std::vector<int32_t> from(count * n, -1);
    auto at = [n](size_t k, size_t j) { return k * n + j; };
    for (size_t j = 0; j < n; ++j) {
        best[at(0, j)] = gain[j];
    }
    for (size_t k = 1; k < count; ++k) {
        const bool newVisit = opens[k];
        // The running best of dart k-1 over the onsets far enough behind.
        double runningBest = kNone;
        int32_t runningFrom = -1;
        size_t far = 0;
        for (size_t j = k; j < n; ++j) {
            double top = kNone;
            int32_t topFrom = -1;
            if (newVisit) {
                while (far < j && heard[j].ms - heard[far].ms >= kFlatVisitStep) {
                    if (best[at(k - 1, far)] > runningBest) {
                        runningBest = best[at(k - 1, far)];
                        runningFrom = static_cast<int32_t>(far);
                    }
                    ++far;
                }
                top = runningBest;
                topFrom = runningFrom;
            }
            for (size_t i = j; i-- > far;) {
                const int64_t gap = heard[j].ms - heard[i].ms;
                if (!newVisit && gap > kSlowestDart) {
                    break;
                }
                double fit = StepFit(gap, newVisit);
                if (fit == kNone || best[at(k - 1, i)] == kNone) {
                    continue;
                }
                fit -= newVisit ? 0.0 : between(i, j);
                if (best[at(k - 1, i)] + fit > top) {
                    top = best[at(k - 1, i)] + fit;
                    topFrom = static_cast<int32_t>(i);
                }
            }
            if (top != kNone) {
                best[at(k, j)] = top + gain[j];
                from[at(k, j)] = topFrom;
            }
        }
    }
    for (size_t j = 0; j < n; ++j) {
        rest[at(count - 1, j)] = 0;
    }
    for (size_t k = count - 1; k-- > 0;) {
        const bool newVisit = opens[k + 1];
        double runningBest = kNone;
        size_t far = n;
        for (size_t j = n; j-- > 0;) {
            double top = kNone;
            if (newVisit) {
                while (far > j + 1 && heard[far - 1].ms - heard[j].ms >= kFlatVisitStep) {
                    --far;
                    if (rest[at(k + 1, far)] != kNone) {
                        runningBest = std::max(runningBest, rest[at(k + 1, far)] + gain[far]);
                    }
                }
                top = runningBest;
            }
            for (size_t i = j + 1; i < far; ++i) {
                const int64_t gap = heard[i].ms - heard[j].ms;
                if (!newVisit && gap > kSlowestDart) {
                    break;
                }
                double fit = StepFit(gap, newVisit);
                if (fit == kNone || rest[at(k + 1, i)] == kNone) {
                    continue;
                }
                fit -= newVisit ? 0.0 : between(j, i);
                top = std::max(top, rest[at(k + 1, i)] + gain[i] + fit);
            }
            rest[at(k, j)] = top;
        }
    }

    // The best placement, back from its last dart.
    size_t last = n;
    for (size_t j = 0; j < n; ++j) {
        if (best[at(count - 1, j)] != kNone &&
            (last == n || best[at(count - 1, j)] > best[at(count - 1, last)])) {
            last = j;
        }
    }
    if (last == n) {
        // No placement keeps the shape of a match: the onsets are not its darts.
        return Failure(match.path, MessageId::ImpactsNotHeard,
                       {std::to_string(count), std::to_string(count)});
    }
    std::vector<size_t> chosen(count);
    chosen[count - 1] = last;
    for (size_t k = count - 1; k > 0; --k) {
        chosen[k - 1] = static_cast<size_t>(from[at(k, chosen[k])]);
    }

    std::vector<DartTimeGuess> guesses;
    guesses.reserve(count);
    int doubtful = 0;
    for (size_t k = 0; k < count; ++k) {
        const size_t j = chosen[k];
        const double total = best[at(k, j)] + rest[at(k, j)];
        double rival = kNone;
        for (size_t i = 0; i < n; ++i) {
            if (std::llabs(heard[i].ms - heard[j].ms) > kSameImpact && best[at(k, i)] != kNone &&
                rest[at(k, i)] != kNone) {
                rival = std::max(rival, best[at(k, i)] + rest[at(k, i)]);
            }
        }
        const double margin = rival == kNone ? kLoudestCounted : total - rival;
        DartTimeGuess guess;
        guess.entry = darts[k];
        guess.footageMs = onFrame ? onFrame(heard[j].ms) : heard[j].ms;
        guess.ms = static_cast<int32_t>(std::max<int64_t>(guess.footageMs - offsetMs, 0));
        guess.confidence = Confidence(heard[j].strength, margin);
        doubtful += guess.confidence < kDoubtfulGuess ? 1 : 0;
        guesses.push_back(guess);
    }
    if (doubtful * 4 > static_cast<int>(count)) {
        return Failure(match.path, MessageId::ImpactsNotHeard,
                       {std::to_string(doubtful), std::to_string(count)});
    }
    return guesses;
}

SnappedTime SnapToSound(const std::vector<SoundOnset>& onsets, int64_t keyMs,
                        const std::function<int64_t(int64_t)>& onFrame) {
    SnappedTime result{keyMs, false, 0};
    const auto first =
        std::lower_bound(onsets.begin(), onsets.end(), keyMs - kSnapReachMs,
                         [](const SoundOnset& onset, int64_t ms) { return onset.ms < ms; });
    int64_t nearest = -1;
    for (auto it = first; it != onsets.end() && it->ms <= keyMs + kSnapReachMs; ++it) {
        if (it->strength >= kSnapStrengthDb &&
            (nearest < 0 || std::llabs(it->ms - keyMs) < std::llabs(nearest - keyMs))) {
            nearest = it->ms;
        }
    }
    if (nearest >= 0) {
        result.ms = onFrame ? onFrame(nearest) : nearest;
        result.snapped = true;
        result.shiftMs = result.ms - keyMs;
    }
    return result;
}
