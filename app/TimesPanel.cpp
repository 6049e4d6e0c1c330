#include "app/TimesPanel.h"

#include "app/FootageClock.h"
#include "app/RunState.h"
#include "app/TransportBar.h"
#include "engine/MatchDocument.h"
#include "score/LineUp.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QUndoStack>

namespace {

constexpr int kFineNudgeMs = 10;

// The panel's words were the player window's, and are translated as its.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(PlayerWindow)
};

} // namespace

TimesPanel::TimesPanel(MatchDocument& document, RunState& run, QWidget* parent)
    : QWidget(parent), m_document(document), m_run(run) {
    confirmShift = [this](int deltaMs) {
        return QMessageBox::question(
                   this, Words::tr("Shift all times"),
                   Words::tr("Move every time in the score file by %1 ms and save it?")
                       .arg(deltaMs)) == QMessageBox::Yes;
    };
    m_list = new EntryTimesList(this);
    m_offset = new QSpinBox(this);
    m_offset->setRange(-600000, 600000);
    m_offset->setSuffix(QStringLiteral(" ms"));
    m_shift = new QPushButton(Words::tr("Shift all times"), this);
    m_lineUp = new QPushButton(Words::tr("Line up here"), this);
    m_lineUp->setToolTip(Words::tr("Times scored live: put the footage on the frame where the "
                                   "selected dart (or the first dart) lands, and line every time "
                                   "up with the footage. A second dart later in the match "
                                   "corrects a camera clock that runs fast or slow."));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(Words::tr("Times (Alt+Left/Right nudges)"), this));
    column->addWidget(m_list, 1);
    auto* shiftRow = new QHBoxLayout;
    shiftRow->addWidget(m_offset, 1);
    shiftRow->addWidget(m_shift);
    column->addLayout(shiftRow);
    column->addWidget(m_lineUp);

    connect(m_shift, &QPushButton::clicked, this, [this] { shiftAll(m_offset->value()); });
    connect(m_lineUp, &QPushButton::clicked, this, &TimesPanel::lineUpHere);
    connect(m_list, &EntryTimesList::entryPicked, this, &TimesPanel::entryPicked);
    connect(&m_document, &MatchDocument::written, this, [this](bool ok, const QString& reason) {
        if (!ok) {
            emit status(Words::tr("The times were not saved: %1").arg(reason));
        }
    });
}

void TimesPanel::showMatch(const Match& match) {
    m_list->showMatch(match);
}

void TimesPanel::showRecorded(const Match& match, int shownIndex) {
    m_list->showRecorded(match, shownIndex);
}

void TimesPanel::nudgeSelected(int direction, bool fine) {
    const int row = m_list->currentRow();
    const std::shared_ptr<const Match> match = m_document.match();
    if (m_run.recordsOnFootage() || !match || row < 0 || row >= match->count()) {
        return;
    }
    const int64_t time = match->entries[size_t(row)].time;
    int64_t delta = direction * kFineNudgeMs;
    if (const FootageClock* clock = footageClock(); !fine && clock != nullptr) {
        delta = clock->nudgedMs(time, direction) - time;
    }
    if (m_document.nudgeEntry(row, int(delta))) {
        emit status(Words::tr("Times saved."));
    }
}

void TimesPanel::shiftAll(int deltaMs) {
    if (m_run.recordsOnFootage() || deltaMs == 0 || !confirmShift(deltaMs)) {
        return;
    }
    m_offset->setValue(0);
    if (m_document.shiftTimes(deltaMs)) {
        emit status(Words::tr("Times saved."));
    }
}

void TimesPanel::selectEntry(int index) {
    m_list->setCurrentRow(index);
}

void TimesPanel::lineUpHere() {
    const std::shared_ptr<const Match> match = m_document.match();
    const int64_t frame = frameOnScreenMs();
    if (m_run.recordsOnFootage() || frame < 0) {
        emit status(Words::tr("Open the footage and put it on the frame where the dart lands."));
        return;
    }
    int entry = m_list->currentRow();
    if (const Entry* chosen = match->at(entry); chosen == nullptr || chosen->dart <= 0) {
        entry = -1;
        for (int i = 0; i < match->count() && entry < 0; ++i) {
            entry = match->entries[size_t(i)].dart > 0 ? i : -1;
        }
    }
    if (entry < 0) {
        emit status(Words::tr("The match has no dart to line up."));
        return;
    }
    std::vector<LineUpAnchor> anchors;
    const std::vector<int> before = LineUpEntries(*match);
    if (!before.empty() && before.front() != entry) {
        anchors.push_back({before.front(), match->entries[size_t(before.front())].time});
    }
    anchors.push_back({entry, frame});
    const std::optional<Match> lined = LinedUp(*match, anchors);
    if (!lined) {
        emit status(Words::tr("The times cannot be lined up there: check that the footage shows "
                              "the dart landing, and that a second dart lies well apart from the "
                              "first."));
        return;
    }
    std::string names;
    for (const LineUpAnchor& anchor : anchors) {
        names += (names.empty() ? "" : " ") + LineUpName(*match, anchor.entry);
    }
    if (m_document.takeTimes(*lined, Words::tr("Line up with footage"), {{"LINE-UP", names}})) {
        emit status(anchors.size() == 1
                        ? Words::tr("Times lined up with the footage by one dart.")
                        : Words::tr("Times lined up with the footage by two darts."));
    }
}

void TimesPanel::undo() {
    if (!m_run.recordsOnFootage()) {
        m_document.undoStack().undo();
    }
}

void TimesPanel::redo() {
    if (!m_run.recordsOnFootage()) {
        m_document.undoStack().redo();
    }
}

QString TimesPanel::refusalText(const TapRefusal& refusal) {
    const auto name = [](const ShownEntry& e) {
        return Words::tr("R%1 P%2 dart %3").arg(e.round).arg(e.player).arg(e.dart);
    };
    return Words::tr("Tap refused: %1 at %2 would come before %3 at %4. Seek forward and tap "
                     "again.")
        .arg(name(refusal.dart), TransportBar::clockText(refusal.tapMs), name(refusal.previous),
             TransportBar::clockText(refusal.previousMs));
}
