#pragma once

#include "engine/MatchDocument.h"
#include "score/MatchSheet.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class QAction;

// The pad's and the sheet's way into the open match: stamps each dart with the frame on
// screen, words the document's refusals for the status line, and words whose dart is next.
// The match, its file and its one history are the document's (engine/MatchDocument.h); this
// keeps no copy. GUI thread only.
class ScoringSession : public QObject {
    Q_OBJECT
public:
    explicit ScoringSession(MatchDocument& document, QObject* parent = nullptr);

    // The start of the frame on screen (ms on the footage's clock); the workspace sets it.
    std::function<int64_t()> frameMs = [] { return int64_t{0}; };
    // Called with a new match's file once it exists and before it opens.
    std::function<void(const QString& path)> beforeOpen;

    // Creates the file for a new match and opens it; false (with the reason in lastError)
    // when it exists or cannot be made.
    bool create(const QString& path, const MatchFormat& format);
    // Opens a match file to go on where the work stopped.
    bool open(const QString& path);

    // Whether the open file holds a match the pad can go on with.
    bool active() const { return m_document.sheet() != nullptr; }
    // The sheet (an empty one when none is open).
    const MatchSheet& sheet() const;
    QString path() const { return m_document.path(); }
    // Why the last action was refused or the file not written; empty when all is well.
    const QString& lastError() const { return m_error; }
    // What the last accepted edit did beyond its dart that the user must know of (legs of
    // the file no longer counted); empty otherwise.
    const QString& lastNotice() const { return m_notice; }
    bool saved() const { return m_document.saved(); }
    MatchDocument& document() { return m_document; }

    // The editing actions, each stamped (where it takes a time) with frameMs(). False, with
    // the reason in lastError and a beep, when refused.
    bool enter(const QString& token);
    bool insertBefore(int dart, const QString& token);
    bool removeDart(int dart);
    bool removeLastDart();
    bool editToken(int dart, const QString& token);
    bool retimeToFrame(int dart);

    // The document's Ctrl+Z and Ctrl+Shift+Z, named after what they take back or redo.
    QAction& undoAction() { return *m_undo; }
    QAction& redoAction() { return *m_redo; }

    // Whose dart is next, for the pad: "Anna, dart 2 (leg 1)".
    QString prompt() const;
    // A dart as the sheet shows it: "R03 Anna dart 2".
    QString dartName(int dart) const;

signals:
    // The match changed (and its file was written, or is being retried).
    void changed();

private:
    bool applied(const EditRefusal& refusal, size_t legsBefore);
    size_t countedLegs() const;
    // The player's name in the file, or "Player 2" when it has none.
    QString playerName(int player) const;

    MatchDocument& m_document;
    QString m_error;
    QString m_notice;
    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
};
