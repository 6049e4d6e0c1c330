#pragma once

#include "score/FileReplace.h"
#include "score/ScoreData.h"

#include <cstdint>
#include <string>
#include <vector>

class ProfileFile;

// What a new match is played as: the settings a scorer chooses before the first dart.
struct MatchFormat {
    std::string game = "501"; // 301 ... 1501 or CRICKET
    std::string names[2];     // UTF-8; empty: not written
    int32_t legsToWin = 1;
    int32_t setsToWin = 0; // 0: no sets
    int32_t firstThrower = 1;
    OutRule out = OutRule::Open;
    bool separateBull = true; // SEPABULL=1: the outer bull scores 25 in 01 games
};

// One dart as the scorer entered it: the token as written and the start of the frame on
// screen when it was entered (ms, the footage's clock).
struct SheetDart {
    std::string token;
    int32_t time = 0;
    bool operator==(const SheetDart&) const = default;
};

// The match as it is being scored: its legs, their visits and the darts of each, exactly as
// the file holds them ([DATA]/[TIME] for leg 1, [DATAk]/[TIMEk] for leg k, a key a visit).
// Where a visit or a leg ends is stored, not guessed: an edit changes the one visit it is
// made in, and never moves a dart of another visit or leg. Busts, won legs and who throws
// next are read from the darts through the loader's evaluation, so the rules live in one
// place; after an edit only the legs from the edited one on are evaluated again.
//
// Darts are also counted flat, in throwing order over the whole match (darts()), which is
// how the views address them. No history: the document that owns the sheet keeps it. Not
// thread-safe.
class MatchSheet {
public:
    // A visit: up to three consecutive darts of one player. `first` indexes darts().
    struct Visit {
        int32_t player = 1;
        int32_t round = 1; // the player's round in the leg, as in the key R<round>-<player>
        int first = 0;
        int count = 0;
        bool bust = false;
        bool won = false;      // one of its darts won the leg
        bool afterWin = false; // thrown after the leg was won: the evaluation ignores it
    };
    struct Leg {
        int32_t number = 1; // 1-based; leg k is written to [DATAk]/[TIMEk]
        int32_t firstThrower = 1;
        int32_t set = 1;
        int32_t winner = 0; // 0 while unfinished
        std::vector<Visit> visits;
        bool afterMatch = false; // written after the match was decided: never read
    };
    // Who throws next, and where that dart goes.
    struct Next {
        int32_t leg = 1;
        int32_t player = 1;
        int32_t dart = 1;       // 1..3 within the visit
        bool matchOver = false; // no dart is expected any more
    };
    // Why an edit was refused.
    enum class Refusal {
        None,
        NotADart,   // the token is no dart on the board
        NoSuchDart, // the index is out of range
        MatchOver,  // the match is decided: no dart is expected
        RoundsFull, // the leg holds as many rounds as the file can
        VisitFull,  // the visit holds three darts already
        OnlyDart,   // the only dart of a visit that other visits follow
        LegsFull,   // as many legs as a file can hold
    };

    explicit MatchSheet(MatchFormat format = {});

    // Reads a score file's match back into a sheet: the settings, and every leg's visits in
    // throwing order up to the first turn without a dart, as the loader reads them. False
    // when the text holds no match format this sheet can write (no GAME).
    static bool fromFile(const ProfileFile& file, MatchSheet& sheet);
    // The same with the file's evaluation (ReadScore) at hand.
    static bool fromFile(const ProfileFile& file, const Match& evaluated, MatchSheet& sheet);

    const MatchFormat& format() const { return m_format; }
    const std::vector<SheetDart>& darts() const { return m_darts; }
    const std::vector<Leg>& legs() const { return m_legs; }
    Next next() const { return m_next; }
    // Which leg and visit (indexes into legs() and its visits) a dart belongs to; -1 when
    // there is no such dart.
    void locate(int dart, int& leg, int& visit) const;

    // The editing actions. Each returns Refusal::None when done; anything else changes
    // nothing. A new dart goes where next() says: into the open visit, or a new visit or
    // leg. Insert adds a dart to the visit of the dart at index (a visit holds three);
    // remove takes a dart out of its visit, and a visit's only dart only when no visit of
    // its leg follows it. An edit leaves busts, won legs and next() as they were until the
    // sheet is evaluated again: the document that owns the sheet writes it into its file
    // and evaluates that (evaluate(const Match&)); a sheet on its own evaluates itself.
    Refusal enterDart(const std::string& token, int32_t time);
    Refusal insertBefore(int index, const std::string& token, int32_t time);
    Refusal removeDart(int index);
    Refusal editToken(int index, const std::string& token);
    Refusal retime(int index, int32_t time);

    // Reads busts, won legs, who opens each leg and who throws next from the loader's
    // evaluation of the file that holds this sheet's darts. A leg whose opener changed
    // (a set decided otherwise) passes its visits to the other player and counts as changed.
    void evaluate(const Match& evaluated);
    // Evaluates the sheet's own file text: for a sheet without a file of its own.
    void evaluate();

    // The first leg an edit may have changed since the last call: legs before it are
    // written as before. Returns legs().size() when nothing changed.
    int takeChangedLeg();

    // Writes the darts and times of the legs from fromLeg on into file, which held the
    // sheet `before`: the visit keys of [DATAk]/[TIMEk] are set where they differ, removed
    // where before had a visit that is gone, and the sections of legs that are gone are
    // removed. Everything else in file stays as it was. False when a value cannot be
    // written (see ProfileFile::set).
    bool storeInto(ProfileFile& file, const MatchSheet& before, int fromLeg) const;

    // The match as a new score file: [SETTING] with the format, then the legs' sections.
    std::string fileText() const;

    // The token as the file writes it (trimmed, upper case), or empty when it is no dart on
    // the board: 0, 1..20, S/D/T with 1..20, SB, DB.
    static std::string dartToken(const std::string& token);

private:
    // Changes the dart at index in place, within its visit.
    template <class Change> Refusal changeDart(int index, Change change);
    void moveFirsts(int fromDart, int by);
    void touched(int leg);

    MatchFormat m_format;
    std::vector<SheetDart> m_darts;
    std::vector<Leg> m_legs;
    Next m_next;
    int m_changedLeg = 0;
};

// Makes the file of a new match (refused when one exists at path), written whole and synced.
WriteOutcome CreateSheetFile(const std::string& path, const MatchSheet& sheet);
