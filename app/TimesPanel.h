#pragma once

#include "app/EntryTimesList.h"
#include "engine/Engine.h"

#include <QString>
#include <QWidget>

#include <functional>

class FootageClock;
class MatchDocument;
class QPushButton;
class QSpinBox;
class RunState;

// The times beside the footage: every entry's time in a list, the selected dart nudged a
// frame (or 10 ms) at a time, and every time shifted by an offset. Each change is a step of
// the document's one history (a burst of nudges of one dart is one step); the panel keeps
// no match of its own, reading the times from the document's snapshot. While a recording on
// the footage runs, the times are the recorder's and the panel changes none. GUI thread.
class TimesPanel : public QWidget {
    Q_OBJECT
public:
    TimesPanel(MatchDocument& document, RunState& run, QWidget* parent = nullptr);

    // Asked before every time moves by deltaMs; true: go ahead. Replaceable for tests.
    std::function<bool(int deltaMs)> confirmShift;
    // The footage's clock, whose frames a nudge steps by; null without footage.
    std::function<const FootageClock*()> footageClock = [] { return nullptr; };
    // The start of the footage's frame on screen; -1 without footage.
    std::function<int64_t()> frameOnScreenMs = [] { return int64_t(-1); };

    void showMatch(const Match& match);
    // While recording: the times so far, the entry being recorded selected.
    void showRecorded(const Match& match, int shownIndex);

    // Moves the selected entry's time by a frame of the footage (10 ms without footage) or,
    // fine, by 10 ms; direction is -1 or 1.
    void nudgeSelected(int direction, bool fine);
    // Asks (confirmShift), then moves every time by deltaMs; the offset field goes back to 0,
    // so that a second click does not shift again.
    void shiftAll(int deltaMs);
    void selectEntry(int index);
    // Lines the times up with the footage (score/LineUp.h): the selected dart (the first dart
    // when none is) lands on the frame on screen. The first dart lined up stays where it was
    // put, so a second one, later in the match, corrects a camera clock that runs fast or
    // slow; each is one step of the history, named in the file's LINE-UP.
    void lineUpHere();
    // The document's last step taken back, or put again; not during a recording.
    void undo();
    void redo();

    // A tap the recorder refused, worded for the status line.
    static QString refusalText(const TapRefusal& refusal);

    EntryTimesList& list() { return *m_list; }
    QSpinBox& offsetField() { return *m_offset; }
    QPushButton& shiftButton() { return *m_shift; }
    QPushButton& lineUpButton() { return *m_lineUp; }

signals:
    void status(const QString& text);
    // A row clicked: put the footage on that entry.
    void entryPicked(int index);

private:
    MatchDocument& m_document;
    RunState& m_run;
    EntryTimesList* m_list = nullptr;
    QSpinBox* m_offset = nullptr;
    QPushButton* m_shift = nullptr;
    QPushButton* m_lineUp = nullptr;
};
