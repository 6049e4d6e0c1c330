#pragma once

#include "app/BoardAlone.h"
#include "app/BurnInPanel.h"
#include "app/FootageClock.h"
#include "app/FootagePlayer.h"
#include "app/FootageTaps.h"
#include "app/RunState.h"
#include "app/Settings.h"
#include "app/TapClock.h"
#include "app/TransportBar.h"
#include "engine/Engine.h"
#include "score/ScoreData.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class FramePipe;
class MatchDocument;
class PlayerView;
class QAction;
class QComboBox;
class QLabel;
class QMediaPlayer;
class QPushButton;
class QHBoxLayout;
class QSlider;
class QSplitter;
class QSpinBox;
class TimesPanel;

// The player beside the main window: the match footage with the board over it (or the board
// alone), the keys video editors use to move through it, taps stamped with the footage's
// clock, and the times adjusted and burned into the footage afterwards.
//
// The footage plays through Qt Multimedia's FFmpeg backend into a video sink, whose frames
// carry their own start times; they are converted and composed with the board off this
// window's thread (FramePipe), late ones dropped. A tap takes the frame that was on screen
// when its key was pressed (the key event's own time against the times the frames were
// shown), stored under the one frame rule (FootageClock).
//
// The window composes its parts: the footage's backend with the seeks on their way to the
// screen (FootagePlayer, SeekState), the moments keys went down and the taps (FootageTaps), the
// key map (PlayerKeys), the transport controls
// (TransportBar), the times with their nudges and shift (TimesPanel), the board's design and the
// burn-in (BurnInPanel), the board without footage (BoardAlone), the view (PlayerView) and
// the frame pipe; every frame sum is the footage clock's (FootageClock). Whether a recording runs,
// and on which clock, is run's (RunState), shared with the main window: the window keeps no copy of
// its own.
//
// With footage open the board is drawn here alone, over each frame, and the main window's
// preview is this window's picture: the engine is told to draw none (Engine::drawPictures)
// until the footage is closed.
class PlayerWindow : public QWidget {
    Q_OBJECT
public:
    // The board's design is settings' one choice: changed here or in the export, the footage
    // shows it.
    PlayerWindow(Engine& engine, RunState& run, MatchDocument& document, Settings& settings,
                 QWidget* parent = nullptr);
    ~PlayerWindow() override;

    // Replaceable so that tests answer them: the chosen path, or empty when cancelled.
    std::function<QString(const QString& initial)> chooseFootage;
    std::function<QString(const QString& initial)> chooseBurnOutput;

    // The main window's actions for the player: show it, open footage, burn in.
    QList<QAction*> windowActions() const;

    // Makes part (the scoring pad, sheet and timeline) a part of this window, below the
    // footage, and takes its actions (new match, undo, redo) as the window's own, so their
    // shortcuts work wherever the focus is in the window. Keys typed into part are its own,
    // not the player's. The window takes part over.
    void addWorkspacePart(QWidget& part, const QList<QAction*>& actions);

    // The match to show: the document's snapshot, shared and never changed, or a recording's
    // times so far. A new score file brings back its footage.
    void setMatch(std::shared_ptr<const Match> match);
    // False, with the reason in the status line, if the file has no readable video.
    bool openFootage(const QString& path);
    bool hasFootage() const { return m_media != nullptr; }
    const QString& footagePath() const { return m_footagePath; }

    // Start of the frame on screen under the frame rule, ms on the footage's clock (-1
    // before the first frame), and its index.
    int64_t frameMs() const { return m_frameMs; }
    int64_t frameIndex() const { return m_frameIndex; }
    const FootageClock& clock() const { return m_clock; }
    // The moment the board shows when scrubbing without footage.
    int64_t scrubMs() const { return m_board.moment(); }
    // Puts the footage on frame index (paused), or the board alone at that moment.
    void seekFrame(int64_t index);
    void seek(int64_t ms);
    void togglePlay();
    // With footage; without, they do nothing.
    void play();
    void pause();
    bool playing() const;
    double speed() const;
    // The frame a relative move counts from: the one the last move asked for until it is on
    // screen, so that fast presses each count before the frames catch up.
    int64_t stepFrom() const;
    // The footage's length, or the board's alone.
    int64_t durationMs() const;
    void setSpeed(double rate);

    // Recording on the footage, started anywhere (through run, so that a key pressed right
    // after the start is a tap already); false, doing nothing, when there is no footage or a
    // run is going. Its taps, and the moments darts entered in the workspace belong to, are
    // taps'.
    bool startRecording();
    bool recordsOnFootage() const { return m_run.recordsOnFootage(); }
    FootageTaps& taps() { return m_taps; }

    // The times beside the footage: their list, nudges and shift (TimesPanel).
    TimesPanel& times() { return *m_times; }

    // Writes the footage with the board burnt in, as the engine's job; again: stops it.
    void toggleBurn();
    bool burning() const { return m_burn->burning(); }

    void setOverlay(const OverlaySettings& overlay);
    OverlaySettings overlay() const { return m_burn->board().overlay(); }

    PlayerView& view() { return *m_view; }
    TransportBar& transport() { return *m_transport; }
    QSlider& timeline() { return m_transport->timeline(); }
    QLabel& statusLine() { return *m_status; }
    QLabel& timeDisplay() { return m_transport->timeDisplay(); }
    // A message for the user where the player shows them, without a box.
    void setStatus(const QString& text);
    QMediaPlayer* mediaPlayer() { return m_media ? &m_media->media() : nullptr; }
    // The burn-in's board, which the footage shows too.
    QComboBox& burnTheme() { return m_burn->themeBox(); }
    QComboBox& burnLayout() { return m_burn->layoutBox(); }

signals:
    // A footage frame reached the screen, or the board alone moved to a moment.
    void frameShown(int64_t ms);
    void burnFinished(ExportOutcome outcome);
    // With footage open: the footage and board as the main window's preview shows them.
    void previewPicture(const QImage& picture);
    // With footage open: the entry whose board the frame on screen shows changed (-1: the
    // title); not while recording.
    void boardEntryShown(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void connectEngine(Engine& engine);

    void closeFootage();
    void takeFrame();
    void updateLayout();
    void showRefusal(const TapRefusal& refusal);
    void pickEntry(int index);
    void redrawBoard();
    void updateTimeline();

    QPointer<Engine> m_engine;
    RunState& m_run;
    MatchDocument& m_document; // the open match: every change of times goes through it
    Settings& m_settings;
    std::shared_ptr<const Match> m_match = std::make_shared<const Match>();
    QString m_scorePath;
    QString m_footagePath;

    std::unique_ptr<FootagePlayer> m_media;
    FramePipe* m_pipe = nullptr;
    FootageClock m_clock; // the footage's, with its length
    QSize m_footageSize;
    int64_t m_frameMs = -1;
    int64_t m_frameIndex = -1;
    BoardAlone m_board;
    int m_lastBoardEntry = -3;
    FootageTaps m_taps;
    int m_shownIndex = -1;

    PlayerView* m_view = nullptr;
    TransportBar* m_transport = nullptr;
    TimesPanel* m_times = nullptr;
    BurnInPanel* m_burn = nullptr;
    QLabel* m_status = nullptr;
    QSplitter* m_workspace = nullptr;
    QHBoxLayout* m_partActions = nullptr;
    QAction* m_showAction = nullptr;
    QAction* m_openAction = nullptr;
    QAction* m_burnAction = nullptr;
};
