#include "score/MatchSheet.h"

#include "score/Loader.h"
#include "score/Numbers.h"
#include "score/ProfileFile.h"

#include <algorithm>
#include <utility>

namespace {

const char* OutName(OutRule out) {
    switch (out) {
    case OutRule::Double:
        return "DOUBLE";
    case OutRule::Master:
        return "MASTER";
    case OutRule::Open:
        break;
    }
    return "OPEN";
}

bool IsNumber1To20(std::string_view digits) {
    if (digits.empty() || digits.size() > 2 || digits[0] == '0') {
        return false;
    }
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    const int n = ParseInt(digits);
    return n >= 1 && n <= 20;
}

void WriteFormat(ProfileFile& file, const MatchFormat& format) {
    file.set("SETTING", "GAME", format.game);
    for (int p = 0; p < 2; ++p) {
        if (!format.names[p].empty()) {
            file.set("SETTING", p == 0 ? "P1-NAME" : "P2-NAME", format.names[p]);
        }
    }
    file.set("SETTING", "LEGS", std::to_string(format.legsToWin));
    if (format.setsToWin > 0) {
        file.set("SETTING", "SETS", std::to_string(format.setsToWin));
    }
    file.set("SETTING", "FIRST", std::to_string(format.firstThrower));
    file.set("SETTING", "OUT", OutName(format.out));
    file.set("SETTING", "SEPABULL", format.separateBull ? "1" : "0");
}

std::string Joined(const std::vector<SheetDart>& darts, const MatchSheet::Visit& visit,
                   bool times) {
    std::string value;
    for (int i = visit.first; i < visit.first + visit.count; ++i) {
        if (i > visit.first) {
            value += ',';
        }
        const SheetDart& dart = darts[static_cast<size_t>(i)];
        value += times ? std::to_string(dart.time) : dart.token;
    }
    return value;
}

// Sets key when its value differs; false when the value cannot be written.
bool Store(ProfileFile& file, const std::string& section, const std::string& key,
           const std::string& value) {
    std::string old;
    if (file.lookup(section, key, old) && old == value) {
        return true;
    }
    return file.set(section, key, value);
}

} // namespace

MatchSheet::MatchSheet(MatchFormat format) : m_format(std::move(format)) {
    m_next.player = m_format.firstThrower == 2 ? 2 : 1;
}

std::string MatchSheet::dartToken(const std::string& raw) {
    const std::string token = TrimUpper(raw);
    if (token == "0" || token == "SB" || token == "DB" || IsNumber1To20(token)) {
        return token;
    }
    if (token.size() >= 2 && (token[0] == 'S' || token[0] == 'D' || token[0] == 'T') &&
        IsNumber1To20(std::string_view(token).substr(1))) {
        return token;
    }
    return {};
}

void MatchSheet::locate(int dart, int& leg, int& visit) const {
    leg = -1;
    visit = -1;
    if (dart < 0 || dart >= static_cast<int>(m_darts.size())) {
        return;
    }
    // Legs and visits lie in dart order: the last one starting at or before the dart.
    for (size_t l = m_legs.size(); l-- > 0;) {
        const std::vector<Visit>& visits = m_legs[l].visits;
        if (visits.empty() || visits.front().first > dart) {
            continue;
        }
        const auto after = std::upper_bound(visits.begin(), visits.end(), dart,
                                            [](int d, const Visit& v) { return d < v.first; });
        leg = static_cast<int>(l);
        visit = static_cast<int>(after - visits.begin()) - 1;
        return;
    }
}

void MatchSheet::touched(int leg) {
    m_changedLeg = std::min(m_changedLeg, leg);
}

int MatchSheet::takeChangedLeg() {
    const int changed = m_changedLeg;
    m_changedLeg = static_cast<int>(m_legs.size());
    return changed;
}

void MatchSheet::moveFirsts(int fromDart, int by) {
    for (Leg& leg : m_legs) {
        for (Visit& visit : leg.visits) {
            if (visit.first >= fromDart) {
                visit.first += by;
            }
        }
    }
}

MatchSheet::Refusal MatchSheet::enterDart(const std::string& token, int32_t time) {
    const std::string written = dartToken(token);
    if (written.empty()) {
        return Refusal::NotADart;
    }
    if (m_next.matchOver) {
        return Refusal::MatchOver;
    }
    if (m_legs.empty() || m_next.leg > m_legs.back().number) {
        if (static_cast<int>(m_legs.size()) >= kMaxLegs) {
            return Refusal::LegsFull;
        }
        Leg leg;
        leg.number = static_cast<int32_t>(m_legs.size()) + 1;
        leg.firstThrower = m_next.player;
        if (!m_legs.empty()) {
            leg.set = m_legs.back().set;
        }
        m_legs.push_back(std::move(leg));
        m_next.dart = 1;
    }
    Leg& leg = m_legs.back();
    if (m_next.dart <= 1 || leg.visits.empty()) {
        const size_t v = leg.visits.size();
        if (v / 2 + 1 > size_t{kMaxRounds}) {
            if (leg.visits.empty()) {
                m_legs.pop_back();
            }
            return Refusal::RoundsFull;
        }
        Visit visit;
        visit.player = v % 2 == 0 ? leg.firstThrower : 3 - leg.firstThrower;
        visit.round = static_cast<int32_t>(v / 2) + 1;
        visit.first = static_cast<int>(m_darts.size());
        leg.visits.push_back(visit);
    }
    Visit& visit = leg.visits.back();
    m_darts.push_back({written, time});
    ++visit.count;
    // Until the evaluation says more (a bust, a won leg), the visit goes on to three darts.
    m_next.leg = leg.number;
    m_next.player = visit.count >= kMaxDarts ? 3 - visit.player : visit.player;
    m_next.dart = visit.count >= kMaxDarts ? 1 : visit.count + 1;
    touched(static_cast<int>(m_legs.size()) - 1);
    return Refusal::None;
}

MatchSheet::Refusal MatchSheet::insertBefore(int index, const std::string& token, int32_t time) {
    if (index == static_cast<int>(m_darts.size())) {
        return enterDart(token, time);
    }
    const std::string written = dartToken(token);
    if (written.empty()) {
        return Refusal::NotADart;
    }
    int l = -1;
    int v = -1;
    locate(index, l, v);
    if (l < 0) {
        return Refusal::NoSuchDart;
    }
    Visit& visit = m_legs[size_t(l)].visits[size_t(v)];
    if (visit.count >= kMaxDarts) {
        return Refusal::VisitFull;
    }
    m_darts.insert(m_darts.begin() + index, SheetDart{written, time});
    // Later visits move by a dart; the visit itself starts where it did.
    moveFirsts(index + 1, 1);
    ++visit.count;
    touched(l);
    return Refusal::None;
}

MatchSheet::Refusal MatchSheet::removeDart(int index) {
    int l = -1;
    int v = -1;
    locate(index, l, v);
    if (l < 0) {
        return Refusal::NoSuchDart;
    }
    Leg& leg = m_legs[size_t(l)];
    Visit& visit = leg.visits[size_t(v)];
    if (visit.count == 1) {
        // A visit that goes, goes from the end of its leg; otherwise every later visit of
        // the leg would pass to the other player.
        const bool lastVisit = size_t(v) + 1 == leg.visits.size();
        const bool lastLeg = size_t(l) + 1 == m_legs.size();
        if (!lastVisit || (leg.visits.size() == 1 && !lastLeg)) {
            return Refusal::OnlyDart;
        }
        leg.visits.pop_back();
        if (leg.visits.empty()) {
            m_legs.pop_back();
        }
    } else {
        --visit.count;
    }
    m_darts.erase(m_darts.begin() + index);
    moveFirsts(index + 1, -1);
    touched(std::min(l, static_cast<int>(m_legs.size())));
    return Refusal::None;
}

MatchSheet::Refusal MatchSheet::editToken(int index, const std::string& token) {
    const std::string written = dartToken(token);
    if (written.empty()) {
        return Refusal::NotADart;
    }
    return changeDart(index, [&written](SheetDart& dart) { dart.token = written; });
}

MatchSheet::Refusal MatchSheet::retime(int index, int32_t time) {
    return changeDart(index, [time](SheetDart& dart) { dart.time = time; });
}

template <class Change> MatchSheet::Refusal MatchSheet::changeDart(int index, Change change) {
    int l = -1;
    int v = -1;
    locate(index, l, v);
    if (l < 0) {
        return Refusal::NoSuchDart;
    }
    change(m_darts[size_t(index)]);
    touched(l);
    return Refusal::None;
}

bool MatchSheet::storeInto(ProfileFile& file, const MatchSheet& before, int fromLeg) const {
    fromLeg = std::max(fromLeg, 0);
    for (size_t l = size_t(fromLeg); l < m_legs.size(); ++l) {
        const Leg& leg = m_legs[l];
        const std::string data = LegSection("DATA", leg.number);
        const std::string time = LegSection("TIME", leg.number);
        for (const Visit& visit : leg.visits) {
            const std::string key = TurnKey(visit.round, visit.player);
            if (!Store(file, data, key, Joined(m_darts, visit, false)) ||
                !Store(file, time, key, Joined(m_darts, visit, true))) {
                return false;
            }
        }
        if (l >= before.m_legs.size()) {
            continue;
        }
        // Keys of visits the leg had and has no more (or that passed to the other player).
        for (const Visit& gone : before.m_legs[l].visits) {
            const bool kept =
                std::any_of(leg.visits.begin(), leg.visits.end(), [&gone](const Visit& v) {
                    return v.round == gone.round && v.player == gone.player;
                });
            if (!kept) {
                const std::string key = TurnKey(gone.round, gone.player);
                file.remove(data, key);
                file.remove(time, key);
            }
        }
    }
    for (size_t l = std::max(size_t(fromLeg), m_legs.size()); l < before.m_legs.size(); ++l) {
        const Leg& gone = before.m_legs[l];
        if (gone.number == 1) {
            // Leg 1's sections stay, as a new file has them.
            for (const Visit& visit : gone.visits) {
                file.remove("DATA", TurnKey(visit.round, visit.player));
                file.remove("TIME", TurnKey(visit.round, visit.player));
            }
        } else {
            file.removeSection(LegSection("DATA", gone.number));
            file.removeSection(LegSection("TIME", gone.number));
        }
    }
    return true;
}

std::string MatchSheet::fileText() const {
    ProfileFile file{std::string()};
    WriteFormat(file, m_format);
    storeInto(file, MatchSheet(m_format), 0);
    std::string text = file.text();
    if (m_darts.empty()) {
        text += "\n[DATA]\n";
    }
    return text;
}

void MatchSheet::evaluate() {
    Match evaluated;
    ReadScore(evaluated, ProfileFile(fileText()));
    evaluate(evaluated);
}

void MatchSheet::evaluate(const Match& evaluated) {
    for (Leg& leg : m_legs) {
        leg.winner = 0;
        leg.afterMatch = evaluated.winner != 0;
        for (Visit& visit : leg.visits) {
            visit.bust = visit.won = visit.afterWin = false;
        }
    }
    for (const ::Leg& played : evaluated.legs) {
        const size_t l = static_cast<size_t>(played.number) - 1;
        if (played.number < 1 || l >= m_legs.size()) {
            continue;
        }
        Leg& leg = m_legs[l];
        leg.afterMatch = false;
        leg.set = played.set;
        leg.winner = played.winner;
        if (leg.firstThrower != played.firstThrower) {
            // The legs before changed who opens this one: its visits pass to the other
            // player, and the file has to be written again from here.
            leg.firstThrower = played.firstThrower;
            for (size_t v = 0; v < leg.visits.size(); ++v) {
                leg.visits[v].player = v % 2 == 0 ? leg.firstThrower : 3 - leg.firstThrower;
            }
            touched(static_cast<int>(l));
        }
        const auto visitOf = [&leg](const Entry& entry) -> Visit* {
            const size_t v = size_t(std::max(entry.round - 1, 0)) * 2 +
                             (entry.player == leg.firstThrower ? 0 : 1);
            return v < leg.visits.size() ? &leg.visits[v] : nullptr;
        };
        const size_t begin = static_cast<size_t>(std::max(played.firstEntry, 0));
        const size_t end =
            std::min(evaluated.entries.size(), begin + static_cast<size_t>(played.entryCount));
        const Entry* lastDart = nullptr;
        for (size_t i = begin; i < end; ++i) {
            const Entry& entry = evaluated.entries[i];
            if (entry.dart < 1) {
                continue;
            }
            lastDart = &entry;
            if (entry.value < 0) {
                if (Visit* visit = visitOf(entry)) {
                    visit->bust = true;
                }
            }
        }
        if (leg.winner != 0 && lastDart != nullptr) {
            if (Visit* won = visitOf(*lastDart)) {
                won->won = true;
                for (Visit* later = won + 1; later != leg.visits.data() + leg.visits.size();
                     ++later) {
                    later->afterWin = true;
                }
            }
        }
    }

    // Who throws next.
    m_next = Next{};
    if (evaluated.winner != 0) {
        m_next.matchOver = true;
        m_next.leg = m_legs.empty() ? 1 : m_legs.back().number;
        m_next.player = 0;
        m_next.dart = 0;
        return;
    }
    if (m_legs.empty()) {
        m_next.player = m_format.firstThrower == 2 ? 2 : 1;
        return;
    }
    const Leg& last = m_legs.back();
    m_next.leg = last.number;
    if (last.winner != 0) {
        m_next.leg = last.number + 1;
        m_next.player = evaluated.nextThrower == 2 ? 2 : 1;
    } else if (last.visits.empty()) {
        m_next.player = last.firstThrower;
    } else {
        const Visit& visit = last.visits.back();
        const bool closed = visit.count >= kMaxDarts || visit.bust;
        m_next.player = closed ? 3 - visit.player : visit.player;
        m_next.dart = closed ? 1 : visit.count + 1;
    }
}

bool MatchSheet::fromFile(const ProfileFile& file, MatchSheet& sheet) {
    Match evaluated;
    ReadScore(evaluated, file);
    return fromFile(file, evaluated, sheet);
}

bool MatchSheet::fromFile(const ProfileFile& file, const Match& evaluated, MatchSheet& sheet) {
    auto setting = [&file](const char* key) { return ScoreValue(file, "SETTING", key); };
    MatchFormat format;
    format.game = TrimUpper(setting("GAME"));
    if (format.game.empty()) {
        return false;
    }
    format.names[0] = setting("P1-NAME");
    format.names[1] = setting("P2-NAME");
    std::string value = setting("LEGS");
    format.legsToWin = value.empty() ? 1 : std::max(1, ParseInt(value));
    format.setsToWin = std::max(0, ParseInt(setting("SETS")));
    format.firstThrower = ParseInt(setting("FIRST")) == 2 ? 2 : 1;
    format.out = ReadOutRule(setting("OUT"));
    format.separateBull = ParseInt(setting("SEPABULL")) > 0;

    MatchSheet read(format);
    int32_t thrower = format.firstThrower;
    for (int number = 1; number <= kMaxLegs; ++number) {
        const std::string data = LegSection("DATA", number);
        if (file.sectionLine(data) == 0) {
            break;
        }
        // Who opens the leg is the loader's to say; legs it did not read (after the match
        // was decided) alternate.
        for (const ::Leg& played : evaluated.legs) {
            if (played.number == number) {
                thrower = played.firstThrower;
            }
        }
        Leg leg;
        leg.number = number;
        leg.firstThrower = thrower;
        const std::string time = LegSection("TIME", number);
        bool ended = false;
        for (int round = 1; round <= kMaxRounds && !ended; ++round) {
            for (int32_t player : {thrower, 3 - thrower}) {
                const std::string key = TurnKey(round, player);
                std::string tokens[4];
                std::string times[4];
                const int n = std::min(kMaxDarts, SplitComma(ScoreValue(file, data, key), tokens));
                if (n == 0) {
                    ended = true;
                    break;
                }
                SplitComma(ScoreValue(file, time, key), times);
                Visit visit;
                visit.player = player;
                visit.round = round;
                visit.first = static_cast<int>(read.m_darts.size());
                visit.count = n;
                for (int d = 0; d < n; ++d) {
                    read.m_darts.push_back({TrimUpper(tokens[d]), ParseInt(times[d])});
                }
                leg.visits.push_back(visit);
            }
        }
        read.m_legs.push_back(std::move(leg));
        thrower = 3 - thrower;
    }
    // Sections left empty at the end (a new file's [DATA]) hold no leg yet.
    while (!read.m_legs.empty() && read.m_legs.back().visits.empty()) {
        read.m_legs.pop_back();
    }
    read.evaluate(evaluated);
    read.takeChangedLeg();
    sheet = std::move(read);
    return true;
}

WriteOutcome CreateSheetFile(const std::string& path, const MatchSheet& sheet) {
    return CreateNewFile(path, sheet.fileText());
}
