#include "app/PlayerWindow.h"

#include "engine/MatchDocument.h"

#include "app/BurnInPanel.h"
#include "app/FootagePlayer.h"
#include "app/FramePipe.h"
#include "app/PlayerKeys.h"
#include "app/PlayerView.h"
#include "app/TimesPanel.h"
#include "engine/ErrorText.h"
#include "video/Footage.h"
#include "video/MomentBoard.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>

#include <algorithm>

PlayerWindow::PlayerWindow(Engine& engine, RunState& run, MatchDocument& document,
                           Settings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window), m_engine(&engine), m_run(run), m_document(document),
      m_settings(settings), m_taps(*this, engine, run) {
    chooseFootage = [this](const QString& initial) {
        return QFileDialog::getOpenFileName(
            this, tr("Open footage"), initial,
            tr("Videos (*.mp4 *.mkv *.mov *.avi *.webm *.m4v *.mts *.ts);;All files (*)"));
    };
    chooseBurnOutput = [this](const QString& initial) {
        return QFileDialog::getSaveFileName(this, tr("Burn the board into the footage"), initial,
                                            tr("MP4 video (*.mp4);;Matroska video (*.mkv)"));
    };
    setWindowTitle(tr("Vorlat player"));
    buildLayout();
    m_pipe = new FramePipe(this);
    connect(m_pipe, &FramePipe::ready, this, &PlayerWindow::takeFrame);
    connectEngine(engine);

    m_showAction = new QAction(tr("Player..."), this);
    connect(m_showAction, &QAction::triggered, this, [this] {
        show();
        raise();
        activateWindow();
    });
    m_openAction = new QAction(tr("Open footage..."), this);
    connect(m_openAction, &QAction::triggered, this, [this] {
        const QString path = chooseFootage(m_footagePath);
        if (!path.isEmpty() && openFootage(path)) {
            show();
        }
    });
    m_burnAction = new QAction(tr("Burn board into footage..."), this);
    connect(m_burnAction, &QAction::triggered, this, &PlayerWindow::toggleBurn);

    // The player's keys work wherever the focus is in this window, as the main window's Enter
    // does there.
    QCoreApplication::instance()->installEventFilter(this);
    redrawBoard();
}

PlayerWindow::~PlayerWindow() {
    QCoreApplication::instance()->removeEventFilter(this);
    // The player and its sink go before the frame pipe they feed from the sink's thread,
    // telling this half-gone window nothing more (the run state it reads is gone already).
    if (m_media) {
        m_media->disconnect(this);
    }
    closeFootage();
}

QList<QAction*> PlayerWindow::windowActions() const {
    return {m_showAction, m_openAction, m_burnAction};
}

void PlayerWindow::addWorkspacePart(QWidget& part, const QList<QAction*>& actions) {
    m_workspace->addWidget(&part);
    m_workspace->setStretchFactor(m_workspace->indexOf(&part), 2);
    addActions(actions);
    for (QAction* action : actions) {
        auto* button = new QToolButton(this);
        button->setDefaultAction(action);
        m_partActions->addWidget(button);
    }
    if (height() < 800) {
        resize(width(), 800);
    }
}

void PlayerWindow::buildLayout() {
    m_view = new PlayerView(this);
    m_transport = new TransportBar(this);
    auto* open = new QPushButton(tr("Open footage..."), this);

    m_times = new TimesPanel(m_document, m_run, this);
    m_times->footageClock = [this] { return hasFootage() ? &m_clock : nullptr; };
    m_times->frameOnScreenMs = [this] { return hasFootage() ? m_frameMs : int64_t(-1); };
    m_burn = new BurnInPanel(*m_engine, m_settings, this);
    m_burn->chooseOutput = [this](const QString& initial) { return chooseBurnOutput(initial); };
    m_status = new QLabel(this);
    m_status->setTextFormat(Qt::PlainText);

    auto* side = new QVBoxLayout;
    m_partActions = new QHBoxLayout;
    side->addLayout(m_partActions);
    side->addWidget(open);
    side->addWidget(m_times, 1);
    side->addWidget(m_burn);

    auto* main = new QVBoxLayout;
    main->addWidget(m_view, 1);
    main->addWidget(m_transport);
    auto* columns = new QHBoxLayout;
    columns->addLayout(main, 1);
    columns->addLayout(side);
    // The footage and its controls on top; the scoring parts join below them in the same
    // window, so that the eye never leaves the footage while entering darts.
    auto* footage = new QWidget(this);
    footage->setLayout(columns);
    columns->setContentsMargins(0, 0, 0, 0);
    m_workspace = new QSplitter(Qt::Vertical, this);
    m_workspace->setChildrenCollapsible(false);
    m_workspace->addWidget(footage);
    m_workspace->setStretchFactor(0, 3);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(m_workspace, 1);
    outer->addWidget(m_status);
    resize(960, 540);

    connect(open, &QPushButton::clicked, this, [this] {
        const QString path = chooseFootage(m_footagePath);
        if (!path.isEmpty()) {
            openFootage(path);
        }
    });
    connect(m_transport, &TransportBar::playPauseClicked, this, &PlayerWindow::togglePlay);
    connect(m_transport, &TransportBar::speedChosen, this, &PlayerWindow::setSpeed);
    connect(m_transport, &TransportBar::seekRequested, this, &PlayerWindow::seek);
    connect(m_times, &TimesPanel::entryPicked, this, &PlayerWindow::pickEntry);
    connect(m_times, &TimesPanel::status, this, &PlayerWindow::setStatus);
    connect(m_burn, &BurnInPanel::boardChanged, this, [this] {
        m_board.redrawNext();
        redrawBoard();
    });
    connect(m_burn, &BurnInPanel::status, this, &PlayerWindow::setStatus);
    connect(m_burn, &BurnInPanel::burnFinished, this, &PlayerWindow::burnFinished);
    connect(m_burn, &BurnInPanel::burningChanged, this, [this](bool burning) {
        m_burnAction->setText(burning ? tr("Stop burning") : tr("Burn board into footage..."));
    });
}

void PlayerWindow::connectEngine(Engine& engine) {
    connect(&engine, &Engine::entryShown, this, [this](const ShownEntry& entry) {
        m_shownIndex = entry.position - 1;
        if (entry.recording) {
            redrawBoard();
        }
    });
    // The list shows each tap as it is made.
    connect(&engine, &Engine::timesRecorded, this, [this](std::shared_ptr<const Match> match) {
        m_match = std::move(match);
        m_times->showRecorded(*m_match, m_shownIndex);
    });
    connect(&engine, &Engine::tapRefused, this, &PlayerWindow::showRefusal);
    // The board of a recording is the entry the recording shows, whatever the frame; the
    // frame's own again once it ends.
    connect(&m_run, &RunState::changed, this, [this] {
        updateLayout();
        redrawBoard();
    });
}

void PlayerWindow::setMatch(std::shared_ptr<const Match> match) {
    if (!match) {
        match = std::make_shared<const Match>();
    }
    const QString path = QString::fromStdString(match->path);
    m_match = std::move(match);
    m_board.redrawNext();
    if (path != m_scorePath) {
        m_scorePath = path;
        const QString remembered = m_settings.footageFor(path);
        // A match scored on the footage open now keeps it where it is: reopening would put
        // it back on its first frame between two darts of a visit.
        const bool keep = hasFootage() && remembered == m_footagePath;
        if (!keep) {
            closeFootage();
        }
        m_footagePath = remembered;
        if (!keep && !m_footagePath.isEmpty() && QFileInfo::exists(m_footagePath)) {
            openFootage(m_footagePath);
        }
    }
    m_times->showMatch(*m_match);
    updateTimeline();
    redrawBoard();
}

bool PlayerWindow::openFootage(const QString& path) {
    const auto opened = Footage::open(path.toStdString());
    if (!opened) {
        setStatus(ErrorText(opened.error()));
        return false;
    }
    const std::unique_ptr<Footage>& footage = opened.value();
    const FootageInfo& info = footage->info();
    closeFootage();
    m_clock =
        FootageClock(info.rateNum > 0 ? FrameRate{info.rateNum, info.rateDen} : FrameRate{30, 1},
                     info.durationMs);
    m_footageSize = QSize(info.width, info.height);

    m_media = std::make_unique<FootagePlayer>(path, m_clock, *m_pipe, m_transport->speed());
    connect(m_media.get(), &FootagePlayer::playingChanged, this, [this](bool playing) {
        m_transport->setPlaying(playing);
        updateLayout();
    });
    // Played to its end, the footage stays paused on its last frame, where every key and
    // the timeline go on working.
    connect(m_media.get(), &FootagePlayer::ended, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { seekFrame(m_clock.lastFrame()); }, Qt::QueuedConnection);
    });
    connect(m_media.get(), &FootagePlayer::failed, this, &PlayerWindow::setStatus);

    // The board goes over each frame here: a picture of the engine's would be drawn only to
    // be dropped.
    if (m_engine) {
        m_engine->drawPictures(false);
    }
    m_footagePath = QFileInfo(path).absoluteFilePath();
    m_settings.setFootageFor(m_scorePath, m_footagePath);
    m_board.redrawNext();
    updateTimeline();
    redrawBoard();
    setStatus(tr("Footage: %1 (%2 x %3, %4 fps)")
                  .arg(QFileInfo(path).fileName())
                  .arg(info.width)
                  .arg(info.height)
                  .arg(double(m_clock.rate().num) / double(m_clock.rate().den), 0, 'g', 4));
    return true;
}

void PlayerWindow::closeFootage() {
    if (m_media) {
        m_media->media().stop();
        // Without footage the main window's preview is the engine's picture again.
        if (m_engine) {
            m_engine->drawPictures(true);
        }
    }
    m_media.reset();
    m_pipe->clear();
    m_frameMs = -1;
    m_frameIndex = -1;
    m_footageSize = {};
    m_view->clearFrame();
}

void PlayerWindow::takeFrame() {
    ComposedFrame frame;
    if (!hasFootage() || !m_pipe->take(frame)) {
        return;
    }
    m_frameMs = frame.ms;
    m_frameIndex = frame.index;
    m_media->shown(m_frameIndex);
    const int entry = frame.boardEntry;
    QImage preview = std::move(frame.preview);
    m_view->setFootageFrame(std::move(frame));
    updateTimeline();
    if (!preview.isNull()) {
        emit previewPicture(preview);
    }
    if (!m_run.recordsOnFootage() && entry != m_lastBoardEntry) {
        m_lastBoardEntry = entry;
        emit boardEntryShown(entry);
    }
    emit frameShown(m_frameMs);
}

void PlayerWindow::updateLayout() {
    if (!hasFootage()) {
        return;
    }
    FrameLayout layout;
    layout.match = m_match; // shared, not copied: frames are composed from the snapshot
    layout.clock = m_clock;
    layout.footageSize = m_footageSize;
    layout.overlay = m_burn->board().overlay();
    layout.board = m_burn->board().render();
    layout.fixedEntry = m_run.recordsOnFootage() ? std::max(m_shownIndex, 0) : -1;
    layout.viewSize = m_view->pixelSize();
    layout.previewEveryFrame = !m_media->playing();
    m_pipe->setLayout(layout);
}

void PlayerWindow::redrawBoard() {
    if (hasFootage()) {
        // The board goes with each frame, drawn where the frame is composed.
        updateLayout();
        return;
    }
    m_board.draw(*m_view, *m_match, m_run.recordsOnFootage(), m_shownIndex);
}

void PlayerWindow::updateTimeline() {
    if (hasFootage()) {
        m_transport->showFrame(std::max<int64_t>(m_frameMs, 0), std::max<int64_t>(m_frameIndex, 0),
                               m_clock);
    } else {
        m_transport->showMoment(m_board.moment(), durationMs());
    }
}

int64_t PlayerWindow::durationMs() const {
    if (hasFootage()) {
        return m_clock.durationMs();
    }
    return BoardAlone::durationMs(*m_match);
}

void PlayerWindow::seekFrame(int64_t index) {
    if (!hasFootage()) {
        seek(m_clock.startMs(index));
        return;
    }
    m_media->pause();
    m_media->seekFrame(m_clock.clampFrame(index), m_frameIndex);
}

void PlayerWindow::seek(int64_t ms) {
    ms = std::clamp<int64_t>(ms, 0, durationMs());
    if (hasFootage()) {
        m_media->seekFrame(m_clock.frameForSeek(ms), m_frameIndex);
        return;
    }
    m_board.setMoment(ms);
    redrawBoard();
    updateTimeline();
    emit frameShown(ms);
}

bool PlayerWindow::playing() const {
    return hasFootage() && m_media->playing();
}

void PlayerWindow::play() {
    if (hasFootage()) {
        m_media->play();
    }
}

void PlayerWindow::pause() {
    if (hasFootage()) {
        m_media->pause();
    }
}

double PlayerWindow::speed() const {
    return hasFootage() ? m_media->rate() : m_transport->speed();
}

int64_t PlayerWindow::stepFrom() const {
    return m_media ? m_media->stepFrom(m_frameIndex) : std::max<int64_t>(m_frameIndex, 0);
}

void PlayerWindow::togglePlay() {
    if (hasFootage()) {
        m_media->playing() ? m_media->pause() : m_media->playOn();
    }
}

void PlayerWindow::setSpeed(double rate) {
    rate = TransportBar::clampSpeed(rate);
    m_transport->showSpeed(rate);
    if (m_media) {
        m_media->setRate(rate);
    }
}

bool PlayerWindow::startRecording() {
    if (!hasFootage() || m_engine == nullptr || m_run.mode() != EngineMode::Idle) {
        return false;
    }
    // Before the run begins: the board it lays over the frames is this entry's.
    m_shownIndex = 0;
    return m_run.startMediaRecording();
}

void PlayerWindow::showRefusal(const TapRefusal& refusal) {
    QApplication::beep();
    setStatus(TimesPanel::refusalText(refusal));
}

void PlayerWindow::pickEntry(int index) {
    // A dart picked in the list puts the footage on its frame.
    if (index >= 0 && index < m_match->count() && !recordsOnFootage()) {
        seekFrame(m_clock.frameAt(m_match->entries[size_t(index)].time));
    }
}

void PlayerWindow::setOverlay(const OverlaySettings& overlay) {
    m_burn->setOverlay(overlay);
}

void PlayerWindow::setStatus(const QString& text) {
    m_status->setText(text);
}

void PlayerWindow::toggleBurn() {
    m_burn->toggle(*m_match, m_scorePath, hasFootage() ? m_footagePath : QString());
}

bool PlayerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        // Frames are composed at the view's size.
        updateLayout();
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!event->isInputEvent() || widget == nullptr || widget->window() != this) {
        return QWidget::eventFilter(watched, event);
    }
    // The key's own moment is what a tap is about.
    const int64_t pressedAt = m_taps.arrived(*static_cast<QInputEvent*>(event));
    const auto* key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
    QList<QWidget*> parts;
    for (int i = 1; i < m_workspace->count(); ++i) {
        parts.append(m_workspace->widget(i));
    }
    if (key != nullptr &&
        KeyReachesPlayer(*key, *widget,
                         QList<QWidget*>{&m_times->offsetField(), &m_burn->scaleField()}, parts) &&
        PerformPlayerKey(*this, *key, pressedAt)) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
