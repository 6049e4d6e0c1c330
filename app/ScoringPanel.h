#pragma once

#include <QWidget>

#include <functional>

class DartTimeline;
class LivePanel;
class MainWindow;
class NewMatchDialog;
class QAction;
class QLabel;
class ScoreSheetView;
class ScoringPad;
class ScoringSession;

// Scoring as you watch, beside the footage: the pad, the score sheet and the timeline, over
// the window's open match (its document). Darts are stamped with the start of the player's
// frame on screen; a double click in the sheet puts the player on that dart. Whatever opens a
// match file the pad can go on with (the window, the command line, the new-match form) puts
// the pad on its next dart. GUI thread only.
class ScoringPanel : public QWidget {
    Q_OBJECT
public:
    explicit ScoringPanel(MainWindow& window, QWidget* parent = nullptr);

    // Runs the dialog; replaceable so that tests answer the form. True when accepted.
    std::function<bool(NewMatchDialog& dialog)> runNewMatch;

    // Opens the new-match form (with the path filled in when given) and starts scoring the
    // file it creates. False when cancelled, or when a form is open already: the form waits
    // in an event loop of its own, where later starts may hand over more new files, and
    // those are named on the status line instead of piling up forms.
    bool newMatch(const QString& path = QString());
    // Goes on scoring a match file, from where the work stopped (the window's open match).
    bool continueMatch(const QString& path);

    ScoringSession& session() { return *m_session; }
    ScoringPad& pad() { return *m_pad; }
    ScoreSheetView& sheet() { return *m_sheet; }
    QLabel& statusLine() { return *m_status; }
    DartTimeline& timeline() { return *m_timeline; }
    // "New match...", "Live board...", undo and redo: for the window's menus.
    QList<QAction*> panelActions() const;
    QAction& newMatchAction() { return *m_newMatch; }
    QAction& liveAction() { return *m_liveAction; }
    // The live board's switch and addresses (a window of its own, shown by liveAction).
    LivePanel& live() { return *m_live; }

private:
    void follow();

    MainWindow& m_window;
    ScoringSession* m_session = nullptr;
    ScoringPad* m_pad = nullptr;
    ScoreSheetView* m_sheet = nullptr;
    QLabel* m_status = nullptr;
    DartTimeline* m_timeline = nullptr;
    QAction* m_newMatch = nullptr;
    QAction* m_liveAction = nullptr;
    LivePanel* m_live = nullptr;
    bool m_formOpen = false;
};

// The window's scoring workspace, made (in the player) the first time it is asked for.
ScoringPanel& ScoringOf(MainWindow& window);
