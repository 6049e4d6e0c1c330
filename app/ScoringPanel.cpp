#include "app/ScoringPanel.h"

#include "app/DartTimeline.h"
#include "app/MainWindow.h"
#include "app/NewMatchDialog.h"
#include "app/PlayerWindow.h"
#include "app/ScoreSheetView.h"
#include "app/ScoringPad.h"
#include "app/ScoringSession.h"
#include "app/Settings.h"

#include "app/LivePanel.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

ScoringPanel::ScoringPanel(MainWindow& window, QWidget* parent)
    : QWidget(parent), m_window(window) {
    m_session = new ScoringSession(window.document(), this);
    // A new match scored on the footage open now keeps it: the footage is remembered for
    // the new file before the window opens it, as a file opened later would bring it back.
    m_session->beforeOpen = [this](const QString& path) {
        PlayerWindow& player = m_window.player();
        if (player.hasFootage()) {
            m_window.settings().setFootageFor(path, player.footagePath());
        }
    };
    m_session->frameMs = [this] { return m_window.player().taps().enteredAtMs(); };
    m_pad = new ScoringPad(this);
    m_sheet = new ScoreSheetView(*m_session, this);
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    m_timeline = new DartTimeline(this);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_pad);
    split->addWidget(m_sheet);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split, 1);
    layout->addWidget(m_timeline);
    layout->addWidget(m_status);

    m_newMatch = new QAction(tr("New match..."), this);
    connect(m_newMatch, &QAction::triggered, this, [this] { newMatch(); });
    m_live = new LivePanel(window.document(), window.settings(), this);
    m_liveAction = new QAction(tr("Live board..."), this);
    connect(m_liveAction, &QAction::triggered, this, [this] {
        m_live->show();
        m_live->raise();
        m_live->activateWindow();
    });
    addAction(&m_session->undoAction());
    addAction(&m_session->redoAction());
    m_session->undoAction().setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_session->redoAction().setShortcutContext(Qt::WidgetWithChildrenShortcut);

    runNewMatch = [](NewMatchDialog& dialog) { return dialog.exec() == QDialog::Accepted; };

    connect(m_pad, &ScoringPad::dartEntered, m_session, &ScoringSession::enter);
    connect(m_sheet, &ScoreSheetView::seekRequested, this,
            [this](int64_t ms) { m_window.player().seek(ms); });
    connect(m_session, &ScoringSession::changed, this, &ScoringPanel::follow);
    connect(m_pad, &ScoringPad::lastDartTakenBack, m_session, &ScoringSession::removeLastDart);
    connect(m_timeline, &DartTimeline::seekRequested, this,
            [this](int64_t ms) { m_window.player().seek(ms); });
    connect(&m_window.player(), &PlayerWindow::frameShown, m_timeline, &DartTimeline::setPosition);
    follow();
}

QList<QAction*> ScoringPanel::panelActions() const {
    return {m_newMatch, m_liveAction, &m_session->undoAction(), &m_session->redoAction()};
}

bool ScoringPanel::newMatch(const QString& path) {
    if (m_formOpen) {
        m_status->setText(tr("A new match is being set up already; not opened: %1")
                              .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    NewMatchDialog dialog(*m_session, path, this);
    m_formOpen = true;
    const bool accepted = runNewMatch(dialog);
    m_formOpen = false;
    if (!accepted) {
        return false;
    }
    // The panel is seen wherever it lives: in the player, or a window of its own.
    window()->show();
    window()->raise();
    m_pad->tokenField().setFocus();
    return true;
}

bool ScoringPanel::continueMatch(const QString& path) {
    if (!m_session->open(path)) {
        m_status->setText(m_session->lastError());
        return false;
    }
    return true;
}

void ScoringPanel::follow() {
    m_pad->setPrompt(m_session->prompt());
    const MatchSheet& sheet = m_session->sheet();
    std::vector<int32_t> darts;
    std::vector<int32_t> legStarts;
    int32_t last = 0;
    for (const SheetDart& dart : sheet.darts()) {
        darts.push_back(dart.time);
        last = std::max(last, dart.time);
    }
    for (size_t leg = 1; leg < sheet.legs().size(); ++leg) {
        const std::vector<MatchSheet::Visit>& visits = sheet.legs()[leg].visits;
        if (!visits.empty()) {
            legStarts.push_back(sheet.darts()[static_cast<size_t>(visits.front().first)].time);
        }
    }
    QMediaPlayer* media = m_window.player().mediaPlayer();
    m_timeline->setDuration(std::max<int64_t>(last, media != nullptr ? media->duration() : 0));
    m_timeline->setMarks(std::move(darts), std::move(legStarts));
    m_status->setText(!m_session->lastError().isEmpty()    ? m_session->lastError()
                      : !m_session->lastNotice().isEmpty() ? m_session->lastNotice()
                      : m_session->saved()                 ? tr("Saved: %1").arg(m_session->path())
                                                           : QString());
    // The pad and the sheet work on any match file the pad can go on with: a new one, or
    // one opened from the window, the command line or after a crash.
    setEnabled(m_session->active());
}

ScoringPanel& ScoringOf(MainWindow& window) {
    if (auto* panel = window.findChild<ScoringPanel*>()) {
        return *panel;
    }
    // One workspace: the pad, the sheet and the timeline live in the player, under the footage.
    auto* panel = new ScoringPanel(window, &window.player());
    window.player().addWorkspacePart(*panel, panel->panelActions());
    window.addAction(&panel->newMatchAction());
    window.addAction(&panel->liveAction());
    return *panel;
}
