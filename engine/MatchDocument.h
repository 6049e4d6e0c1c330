#pragma once

// The open match: its file, the match evaluated from it, the sheet the pad scores into, and
// the one history of every change. The main window, the player, the pad, the sheet and the
// recording all change the match through this document and show what it holds; nothing
// else writes the file.
//
// Every change is one command on one undo stack (a dart entered, inserted, deleted or
// re-tokened, a re-time, a nudge, a shift, a recording's times, the file changed by another
// program), and after each one, undo and redo included, the file is written whole through
// the identity keeping replacement (score/FileReplace.h). Only the match's own keys change:
// comments, unknown keys and the order of sections stay as the file had them.
//
// A change of the file by another program is taken as a command of its own (reload), so
// that undo takes it back too. When the file on disk is found changed by someone else just
// as a command is written, that other version is kept beside it as NAME.conflict.txt before
// the command's file replaces it, and conflictKept says so.
//
// The match handed out is an immutable snapshot: a new one is made for each change, so a
// holder (the engine, a renderer, a job) keeps a consistent match as long as it likes.
//
// GUI thread only.

#include "score/Loader.h"
#include "score/MatchSheet.h"
#include "score/ScoreData.h"

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ProfileFile;

// Why the document did not take an edit.
struct EditRefusal {
    enum class Why {
        None,
        NoMatch,        // no match file is open, or it holds no match the pad can go on with
        Sheet,          // the sheet refused it: see sheet
        BeforePrevious, // the time lies before the dart before (dart, neighbour)
        AfterNext,      // the time lies after the dart after (dart, neighbour)
    };
    Why why = Why::None;
    MatchSheet::Refusal sheet = MatchSheet::Refusal::None;
    int32_t timeMs = 0; // the time the dart would have had
    int neighbour = -1; // the dart (flat index) the time would have crossed
    int32_t neighbourMs = 0;

    explicit operator bool() const { return why == Why::None; }
};

// [SETTING] keys set in the same step as an edit (LIVE-START with a live match's first dart,
// LINE-UP with lined-up times), as key and value.
using SettingChanges = std::vector<std::pair<std::string, std::string>>;

class MatchDocument : public QObject {
    Q_OBJECT
public:
    explicit MatchDocument(QObject* parent = nullptr);
    ~MatchDocument() override;

    // Opens the score file at path: the history starts anew. On failure the document is as
    // it was and the outcome says why.
    LoadOutcome open(const QString& path);
    // Closes the file: no match, no history.
    void close();

    bool isOpen() const { return !m_path.isEmpty(); }
    const QString& path() const { return m_path; }
    // The match as evaluated from the file now (empty, with count() 0, when the file holds
    // no entry yet). Never null.
    std::shared_ptr<const Match> match() const { return m_match; }
    // The sheet, when the file holds a match the pad can go on with (a GAME setting); null
    // otherwise.
    const MatchSheet* sheet() const { return m_sheet ? &*m_sheet : nullptr; }
    // What was read leniently in the file now, by line.
    const std::vector<Diagnostic>& diagnostics() const { return m_diagnostics; }
    // The file's bytes as the document holds them.
    const std::string& text() const;
    // Counts every change: a view that drew version n is up to date while it is n.
    uint64_t version() const { return m_version; }
    // Whether the file on disk holds what the document holds; false while a write is being
    // tried again.
    bool saved() const { return m_saved; }
    const QString& saveError() const { return m_saveError; }

    QUndoStack& undoStack() { return m_undo; }

    // The edits of the sheet (darts as MatchSheet::darts() counts them). A time must not lie
    // before the dart before it, nor (insert, re-time) after the dart after it.
    EditRefusal enterDart(const QString& token, int32_t timeMs,
                          const SettingChanges& settings = {});
    EditRefusal insertDart(int dart, const QString& token, int32_t timeMs);
    EditRefusal removeDart(int dart);
    EditRefusal editToken(int dart, const QString& token);
    EditRefusal retimeDart(int dart, int32_t timeMs);

    // The edits of times, for any score file (entries as Match::entries counts them).
    // Moves the dart at entry by deltaMs, kept between its neighbours' times; the nudges of
    // one dart in a row are one step of the history. False when nothing moved.
    bool nudgeEntry(int entry, int deltaMs);
    // Moves every dart's time by deltaMs (none below 0). False when nothing moved.
    bool shiftTimes(int deltaMs);
    // Takes the times of timed (the match as a recording stamped it) as one step named
    // text. False when they run backwards, or nothing changed.
    bool takeTimes(const Match& timed, const QString& text, const SettingChanges& settings = {});

    // The file on disk changed: takes it as a step of the history when it differs from what
    // the document holds and still loads; otherwise the outcome says why it was not taken
    // (its diagnostics when it was).
    LoadOutcome reloadFromDisk();

signals:
    // After every change of the match: a command, an undo or redo, an open, a reload.
    void changed();
    // A write of the file ended: ok, or the reason (it is tried again until it succeeds).
    void written(bool ok, const QString& reason);
    // Another program's version of the file was kept at path before ours replaced it.
    void conflictKept(const QString& path);

private:
    class Change;
    friend class Change;
    struct State;

    // Becomes the version state (file and sheet: as they were made, when at hand), evaluates
    // it, writes it and says so.
    void adopt(const std::shared_ptr<const State>& state, std::unique_ptr<ProfileFile> file,
               std::optional<MatchSheet> sheet);
    // A new step to file, named label; mergeKey > 0 merges with the step before of the same
    // key.
    void push(const QString& label, std::unique_ptr<ProfileFile> file,
              std::optional<MatchSheet> sheet, int mergeKey = 0);
    EditRefusal editSheet(const QString& label, MatchSheet sheet, MatchSheet::Refusal refused,
                          const SettingChanges& settings = {});
    // Whether timeMs fits after the dart previous and before the dart next (-1: none).
    EditRefusal timeOrder(int previous, int next, int32_t timeMs) const;
    bool pushTimes(const QString& label, Match timed, int mergeKey,
                   const SettingChanges& settings = {});
    void write();

    QUndoStack m_undo;
    QString m_path;
    std::shared_ptr<const State> m_state;
    std::unique_ptr<ProfileFile> m_file;
    std::shared_ptr<const Match> m_match;
    std::optional<MatchSheet> m_sheet;
    std::vector<Diagnostic> m_diagnostics;
    std::string m_diskText; // what the file held when last read or written by us
    uint64_t m_version = 0;
    bool m_saved = true;
    QString m_saveError;
    bool m_retryQueued = false;
};
