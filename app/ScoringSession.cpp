#include "app/ScoringSession.h"

#include "app/TransportBar.h"
#include "engine/ErrorText.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QUndoStack>

ScoringSession::ScoringSession(MatchDocument& document, QObject* parent)
    : QObject(parent), m_document(document) {
    m_undo = m_document.undoStack().createUndoAction(this, tr("Undo"));
    m_undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redo = m_document.undoStack().createRedoAction(this, tr("Redo"));
    m_redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    connect(&m_document, &MatchDocument::changed, this, [this] {
        if (m_document.saved()) {
            m_error.clear();
        }
        emit changed();
    });
    connect(&m_document, &MatchDocument::written, this, [this](bool ok, const QString& reason) {
        m_error = ok ? QString() : reason;
        emit changed();
    });
}

const MatchSheet& ScoringSession::sheet() const {
    static const MatchSheet none;
    const MatchSheet* open = m_document.sheet();
    return open != nullptr ? *open : none;
}

bool ScoringSession::create(const QString& path, const MatchFormat& format) {
    const WriteOutcome made = CreateSheetFile(path.toStdString(), MatchSheet(format));
    if (!made) {
        m_error = ReasonText(made.error().reason);
        return false;
    }
    if (beforeOpen) {
        beforeOpen(path);
    }
    return open(path);
}

bool ScoringSession::open(const QString& path) {
    const LoadOutcome opened = m_document.open(path);
    if (!opened.loaded || !active()) {
        m_error = tr("%1 is no match file the pad can go on with.").arg(path);
        return false;
    }
    m_error.clear();
    return true;
}

bool ScoringSession::enter(const QString& token) {
    const size_t legs = countedLegs();
    return applied(m_document.enterDart(token, static_cast<int32_t>(frameMs())), legs);
}

bool ScoringSession::insertBefore(int dart, const QString& token) {
    const size_t legs = countedLegs();
    return applied(m_document.insertDart(dart, token, static_cast<int32_t>(frameMs())), legs);
}

bool ScoringSession::removeDart(int dart) {
    const size_t legs = countedLegs();
    return applied(m_document.removeDart(dart), legs);
}

bool ScoringSession::removeLastDart() {
    const int count = static_cast<int>(sheet().darts().size());
    return count > 0 && removeDart(count - 1);
}

bool ScoringSession::editToken(int dart, const QString& token) {
    const size_t legs = countedLegs();
    return applied(m_document.editToken(dart, token), legs);
}

bool ScoringSession::retimeToFrame(int dart) {
    const size_t legs = countedLegs();
    return applied(m_document.retimeDart(dart, static_cast<int32_t>(frameMs())), legs);
}

QString ScoringSession::playerName(int player) const {
    const std::string& name = sheet().format().names[player - 1];
    return name.empty() ? tr("Player %1").arg(player) : QString::fromStdString(name);
}

QString ScoringSession::dartName(int dart) const {
    int leg = -1;
    int visit = -1;
    sheet().locate(dart, leg, visit);
    if (leg < 0) {
        return tr("dart %1").arg(dart + 1);
    }
    const MatchSheet::Visit& v = sheet().legs()[size_t(leg)].visits[size_t(visit)];
    const QString who = playerName(v.player);
    return tr("leg %1 R%2 %3 dart %4")
        .arg(leg + 1)
        .arg(v.round, 2, 10, QChar('0'))
        .arg(who)
        .arg(dart - v.first + 1);
}

size_t ScoringSession::countedLegs() const {
    const std::shared_ptr<const Match> match = m_document.match();
    return match ? match->legs.size() : 0;
}

bool ScoringSession::applied(const EditRefusal& refusal, size_t legsBefore) {
    m_notice.clear();
    if (refusal) {
        // A leg no longer won leaves the legs after it unread; they are still in the file,
        // and one Ctrl+Z counts them again, but the board would lose them without a word.
        const size_t legsAfter = countedLegs();
        if (legsAfter < legsBefore) {
            m_notice = tr("After this change %n leg(s) of the file are not counted: a leg "
                          "before them is not won any more. Ctrl+Z brings them back.",
                          nullptr, static_cast<int>(legsBefore - legsAfter));
            emit changed();
        }
        return true;
    }
    switch (refusal.why) {
    case EditRefusal::Why::None:
        break;
    case EditRefusal::Why::NoMatch:
        m_error = tr("No match is open for scoring.");
        break;
    case EditRefusal::Why::BeforePrevious:
        m_error = tr("Refused: the dart at %1 would come before %2 at %3. Seek forward and "
                     "enter it again.")
                      .arg(TransportBar::clockText(refusal.timeMs), dartName(refusal.neighbour),
                           TransportBar::clockText(refusal.neighbourMs));
        break;
    case EditRefusal::Why::AfterNext:
        m_error = tr("Refused: the dart at %1 would come after %2 at %3.")
                      .arg(TransportBar::clockText(refusal.timeMs), dartName(refusal.neighbour),
                           TransportBar::clockText(refusal.neighbourMs));
        break;
    case EditRefusal::Why::Sheet:
        switch (refusal.sheet) {
        case MatchSheet::Refusal::NotADart:
            m_error = tr("That is no dart on the board.");
            break;
        case MatchSheet::Refusal::MatchOver:
            m_error = tr("The match is decided: no dart is expected.");
            break;
        case MatchSheet::Refusal::RoundsFull:
            m_error = tr("The leg holds as many rounds as a score file can.");
            break;
        case MatchSheet::Refusal::VisitFull:
            m_error = tr("That visit holds three darts already.");
            break;
        case MatchSheet::Refusal::OnlyDart:
            m_error = tr("That is the only dart of a visit that others follow: change it "
                         "instead.");
            break;
        case MatchSheet::Refusal::LegsFull:
            m_error = tr("The match holds as many legs as a score file can.");
            break;
        case MatchSheet::Refusal::NoSuchDart:
        case MatchSheet::Refusal::None:
            m_error = tr("There is no such dart.");
            break;
        }
        break;
    }
    QApplication::beep();
    emit changed();
    return false;
}

QString ScoringSession::prompt() const {
    const MatchSheet::Next next = sheet().next();
    if (next.matchOver) {
        return tr("The match is decided.");
    }
    return tr("%1, dart %2 (leg %3)").arg(playerName(next.player)).arg(next.dart).arg(next.leg);
}
