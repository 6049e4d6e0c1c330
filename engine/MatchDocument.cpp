#include "engine/MatchDocument.h"

#include "engine/ErrorText.h"
#include "score/FileReplace.h"
#include "score/ProfileFile.h"
#include "score/Timeline.h"
#include "score/TimingWriter.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QUndoCommand>

#include <algorithm>
#include <climits>

namespace {

bool SetSettings(ProfileFile& file, const SettingChanges& settings) {
    for (const auto& [key, value] : settings) {
        if (!file.set("SETTING", key, value)) {
            return false;
        }
    }
    return true;
}

// Nudges of one dart in a row merge into one step; every other step stands alone.
constexpr int kNudgeId = 1;

} // namespace

// One version of the file, packed: the history keeps every version a step leads to, and a
// match file packs to a fraction of its size.
struct MatchDocument::State {
    explicit State(const std::string& text)
        : packed(qCompress(reinterpret_cast<const uchar*>(text.data()),
                           static_cast<qsizetype>(text.size()), 1)) {}
    std::string text() const {
        const QByteArray bytes = qUncompress(packed);
        return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    QByteArray packed;
};

// A step of the history: from one version of the file to another.
class MatchDocument::Change : public QUndoCommand {
public:
    Change(MatchDocument& document, const QString& label, std::shared_ptr<const State> before,
           std::shared_ptr<const State> after, int mergeKey, std::unique_ptr<ProfileFile> file,
           std::optional<MatchSheet> sheet)
        : QUndoCommand(label), m_document(document), m_before(std::move(before)),
          m_after(std::move(after)), m_mergeKey(mergeKey), m_file(std::move(file)),
          m_sheet(std::move(sheet)) {}

    void redo() override {
        // The first time, the file and sheet the step was made with are at hand.
        m_document.adopt(m_after, std::move(m_file), std::move(m_sheet));
        m_file.reset();
        m_sheet.reset();
    }
    void undo() override { m_document.adopt(m_before, nullptr, std::nullopt); }
    int id() const override { return m_mergeKey > 0 ? kNudgeId : -1; }
    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = static_cast<const Change*>(other);
        if (next->m_mergeKey != m_mergeKey) {
            return false;
        }
        m_after = next->m_after;
        return true;
    }

private:
    MatchDocument& m_document;
    std::shared_ptr<const State> m_before;
    std::shared_ptr<const State> m_after;
    int m_mergeKey = 0;
    std::unique_ptr<ProfileFile> m_file;
    std::optional<MatchSheet> m_sheet;
};

MatchDocument::MatchDocument(QObject* parent)
    : QObject(parent), m_file(std::make_unique<ProfileFile>()),
      m_match(std::make_shared<const Match>()) {}

MatchDocument::~MatchDocument() {
    // The stack's steps refer to the document; they go first.
    m_undo.clear();
}

const std::string& MatchDocument::text() const {
    return m_file->text();
}

LoadOutcome MatchDocument::open(const QString& path) {
    const std::string where = path.toStdString();
    auto file = std::make_unique<ProfileFile>();
    if (file->load(where).result != ProfileFile::ReadResult::Ok) {
        Match unused;
        return LoadScoreFile(unused, where); // the reason, as a load gives it
    }
    Match match;
    LoadOutcome outcome = LoadScoreText(match, *file, where);
    MatchSheet sheet;
    // A match file without a dart yet opens too: the pad goes on with it.
    if (!outcome.loaded && !MatchSheet::fromFile(*file, sheet)) {
        return outcome;
    }
    m_undo.clear();
    m_path = path;
    m_diskText = file->text();
    m_saved = true;
    m_saveError.clear();
    auto state = std::make_shared<const State>(file->text());
    adopt(state, std::move(file), std::nullopt);
    outcome.loaded = true;
    outcome.diagnostics = m_diagnostics;
    return outcome;
}

void MatchDocument::close() {
    m_undo.clear();
    m_path.clear();
    m_file = std::make_unique<ProfileFile>();
    m_match = std::make_shared<const Match>();
    m_sheet.reset();
    m_diagnostics.clear();
    m_diskText.clear();
    m_state.reset();
    m_saved = true;
    m_saveError.clear();
    ++m_version;
    emit changed();
}

void MatchDocument::adopt(const std::shared_ptr<const State>& state,
                          std::unique_ptr<ProfileFile> file, std::optional<MatchSheet> sheet) {
    m_file = file ? std::move(file) : std::make_unique<ProfileFile>(state->text());
    const std::string where = m_path.toStdString();
    Match match;
    LoadOutcome outcome = LoadScoreText(match, *m_file, where);
    if (!outcome.loaded) {
        match = Match{};
        match.path = where;
    }
    m_diagnostics = std::move(outcome.diagnostics);
    if (sheet) {
        // The sheet that made this version: only what the evaluation says is new to it.
        sheet->evaluate(match);
        const int moved = sheet->takeChangedLeg();
        if (moved < static_cast<int>(sheet->legs().size())) {
            // A set decided otherwise changed who opens a later leg: its keys follow.
            sheet->storeInto(*m_file, *sheet, moved);
            LoadScoreText(match, *m_file, where);
            sheet->evaluate(match);
            sheet->takeChangedLeg();
        }
        m_sheet = std::move(sheet);
    } else {
        MatchSheet read;
        if (MatchSheet::fromFile(*m_file, match, read)) {
            m_sheet = std::move(read);
        } else {
            m_sheet.reset();
        }
    }
    m_match = std::make_shared<const Match>(std::move(match));
    m_state = state;
    ++m_version;
    write();
    emit changed();
}

void MatchDocument::push(const QString& label, std::unique_ptr<ProfileFile> file,
                         std::optional<MatchSheet> sheet, int mergeKey) {
    auto after = std::make_shared<const State>(file->text());
    auto* change = new Change(*this, label, m_state, std::move(after), mergeKey, std::move(file),
                              std::move(sheet));
    m_undo.push(change);
}

EditRefusal MatchDocument::timeOrder(int previous, int next, int32_t timeMs) const {
    EditRefusal refusal;
    refusal.timeMs = timeMs;
    const std::vector<SheetDart>& darts = m_sheet->darts();
    if (previous >= 0 && previous < static_cast<int>(darts.size()) &&
        timeMs < darts[size_t(previous)].time) {
        refusal.why = EditRefusal::Why::BeforePrevious;
        refusal.neighbour = previous;
        refusal.neighbourMs = darts[size_t(previous)].time;
    } else if (next >= 0 && next < static_cast<int>(darts.size()) && darts[size_t(next)].time > 0 &&
               timeMs > darts[size_t(next)].time) {
        // A dart without a time (0) holds no later dart back.
        refusal.why = EditRefusal::Why::AfterNext;
        refusal.neighbour = next;
        refusal.neighbourMs = darts[size_t(next)].time;
    }
    return refusal;
}

EditRefusal MatchDocument::editSheet(const QString& label, MatchSheet sheet,
                                     MatchSheet::Refusal refused, const SettingChanges& settings) {
    if (refused != MatchSheet::Refusal::None) {
        EditRefusal refusal;
        refusal.why = EditRefusal::Why::Sheet;
        refusal.sheet = refused;
        return refusal;
    }
    auto file = std::make_unique<ProfileFile>(*m_file);
    if (!sheet.storeInto(*file, *m_sheet, sheet.takeChangedLeg()) ||
        !SetSettings(*file, settings)) {
        EditRefusal refusal;
        refusal.why = EditRefusal::Why::Sheet;
        refusal.sheet = MatchSheet::Refusal::NotADart;
        return refusal;
    }
    push(label, std::move(file), std::move(sheet));
    return {};
}

EditRefusal MatchDocument::enterDart(const QString& token, int32_t timeMs,
                                     const SettingChanges& settings) {
    if (!m_sheet) {
        return EditRefusal{EditRefusal::Why::NoMatch};
    }
    const int count = static_cast<int>(m_sheet->darts().size());
    if (EditRefusal order = timeOrder(count - 1, -1, timeMs); !order) {
        return order;
    }
    MatchSheet sheet = *m_sheet;
    const MatchSheet::Refusal refused = sheet.enterDart(token.toStdString(), timeMs);
    return editSheet(
        tr("Enter %1").arg(QString::fromStdString(MatchSheet::dartToken(token.toStdString()))),
        std::move(sheet), refused, settings);
}

EditRefusal MatchDocument::insertDart(int dart, const QString& token, int32_t timeMs) {
    if (!m_sheet) {
        return EditRefusal{EditRefusal::Why::NoMatch};
    }
    if (EditRefusal order = timeOrder(dart - 1, dart, timeMs); !order) {
        return order;
    }
    MatchSheet sheet = *m_sheet;
    const MatchSheet::Refusal refused = sheet.insertBefore(dart, token.toStdString(), timeMs);
    return editSheet(
        tr("Insert %1").arg(QString::fromStdString(MatchSheet::dartToken(token.toStdString()))),
        std::move(sheet), refused);
}

EditRefusal MatchDocument::removeDart(int dart) {
    if (!m_sheet) {
        return EditRefusal{EditRefusal::Why::NoMatch};
    }
    MatchSheet sheet = *m_sheet;
    const MatchSheet::Refusal refused = sheet.removeDart(dart);
    return editSheet(tr("Delete dart"), std::move(sheet), refused);
}

EditRefusal MatchDocument::editToken(int dart, const QString& token) {
    if (!m_sheet) {
        return EditRefusal{EditRefusal::Why::NoMatch};
    }
    MatchSheet sheet = *m_sheet;
    const MatchSheet::Refusal refused = sheet.editToken(dart, token.toStdString());
    return editSheet(tr("Change dart to %1")
                         .arg(QString::fromStdString(MatchSheet::dartToken(token.toStdString()))),
                     std::move(sheet), refused);
}

EditRefusal MatchDocument::retimeDart(int dart, int32_t timeMs) {
    if (!m_sheet) {
        return EditRefusal{EditRefusal::Why::NoMatch};
    }
    if (EditRefusal order = timeOrder(dart - 1, dart + 1, timeMs); !order) {
        return order;
    }
    MatchSheet sheet = *m_sheet;
    const MatchSheet::Refusal refused = sheet.retime(dart, timeMs);
    return editSheet(tr("Re-time dart"), std::move(sheet), refused);
}

bool MatchDocument::pushTimes(const QString& label, Match timed, int mergeKey,
                              const SettingChanges& settings) {
    // The turn starts follow their darts, as the file gives them when it is read again.
    SetTurnStarts(timed);
    if (!isOpen() || !TimesRunForward(timed)) {
        return false;
    }
    auto file = std::make_unique<ProfileFile>(*m_file);
    bool changed = false;
    if (!StoreTimes(*file, timed, &changed) || !SetSettings(*file, settings) ||
        (!changed && settings.empty())) {
        return false;
    }
    push(label, std::move(file), std::nullopt, mergeKey);
    return true;
}

bool MatchDocument::nudgeEntry(int entry, int deltaMs) {
    const Match& match = *m_match;
    const Entry* mark = match.at(entry);
    // Only darts carry a time of their own in the file; a turn's start follows them.
    if (mark == nullptr || mark->dart <= 0) {
        return false;
    }
    // Past a neighbouring dart the times would run backwards, which the file cannot keep.
    int64_t low = 0;
    int64_t high = INT32_MAX;
    for (int i = entry - 1; i >= 0; --i) {
        if (match.entries[size_t(i)].dart > 0) {
            low = match.entries[size_t(i)].time;
            break;
        }
    }
    for (int i = entry + 1; i < match.count(); ++i) {
        if (match.entries[size_t(i)].dart > 0) {
            high = match.entries[size_t(i)].time;
            break;
        }
    }
    const auto moved = static_cast<int32_t>(std::clamp(int64_t(mark->time) + deltaMs, low, high));
    if (moved == mark->time) {
        return false;
    }
    Match timed = match;
    timed.entries[size_t(entry)].time = moved;
    return pushTimes(tr("Nudge dart"), timed, entry + 1);
}

bool MatchDocument::shiftTimes(int deltaMs) {
    Match timed = *m_match;
    int64_t lowest = INT32_MAX;
    for (const Entry& mark : timed.entries) {
        if (mark.dart > 0) {
            lowest = std::min<int64_t>(lowest, mark.time);
        }
    }
    if (lowest == INT32_MAX) {
        return false;
    }
    const int64_t delta = std::max<int64_t>(deltaMs, -lowest);
    if (delta == 0) {
        return false;
    }
    for (Entry& mark : timed.entries) {
        if (mark.dart > 0) {
            mark.time = static_cast<int32_t>(std::min<int64_t>(mark.time + delta, INT32_MAX));
        }
    }
    return pushTimes(tr("Shift all times"), timed, 0);
}

bool MatchDocument::takeTimes(const Match& timed, const QString& text,
                              const SettingChanges& settings) {
    return pushTimes(text, timed, 0, settings);
}

LoadOutcome MatchDocument::reloadFromDisk() {
    const std::string where = m_path.toStdString();
    auto disk = std::make_unique<ProfileFile>();
    if (!isOpen() || disk->load(where).result != ProfileFile::ReadResult::Ok) {
        Match unused;
        return LoadScoreFile(unused, where);
    }
    LoadOutcome outcome;
    if (disk->text() == m_diskText || disk->text() == text()) {
        m_diskText = disk->text();
        outcome.loaded = true;
        outcome.diagnostics = m_diagnostics;
        return outcome;
    }
    Match match;
    outcome = LoadScoreText(match, *disk, where);
    MatchSheet sheet;
    // A match without a dart yet is a file the pad can go on with, but not what an edit of a
    // match with darts should come to: that is a broken edit, and the darts stay.
    const bool taken =
        outcome.loaded || (m_match->count() == 0 && MatchSheet::fromFile(*disk, sheet));
    if (!taken) {
        // Not taken, and not taken as seen: the next write keeps it as a conflict copy.
        return outcome;
    }
    outcome.loaded = true;
    m_diskText = disk->text();
    push(tr("Changed on disk"), std::move(disk), std::nullopt);
    return outcome;
}

namespace {

// NAME.conflict.txt beside path, or NAME.conflict-2.txt ... when that is taken.
std::string ConflictPath(const QString& path) {
    const QFileInfo info(path);
    const QString base = info.dir().filePath(info.completeBaseName() + QStringLiteral(".conflict"));
    const QString suffix = info.suffix().isEmpty() ? QString() : "." + info.suffix();
    QString candidate = base + suffix;
    for (int n = 2; QFileInfo::exists(candidate) && n < 1000; ++n) {
        candidate = base + QStringLiteral("-%1").arg(n) + suffix;
    }
    return candidate.toStdString();
}

} // namespace

void MatchDocument::write() {
    if (!isOpen()) {
        return;
    }
    const std::string& text = m_file->text();
    if (text == m_diskText) {
        m_saved = true;
        m_saveError.clear();
        return;
    }
    const std::string where = m_path.toStdString();
    WriteOutcome outcome = WriteMethod::None;
    if (text.size() > ProfileFile::kMaxBytes) {
        outcome = Failure(where, MessageId::SaveTooLarge,
                          {std::to_string(text.size()), std::to_string(ProfileFile::kMaxBytes)});
    } else {
        // Another program wrote the file since we last saw it, and we did not take its
        // version yet: it is kept beside ours rather than lost.
        ProfileFile disk;
        if (disk.load(where).result == ProfileFile::ReadResult::Ok && disk.text() != m_diskText) {
            const std::string kept = ConflictPath(m_path);
            if (CreateNewFile(kept, disk.text())) {
                emit conflictKept(QString::fromStdString(kept));
            }
        }
        outcome = ReplaceFileContents(where, text);
    }
    if (outcome) {
        m_diskText = text;
        m_saved = true;
        m_saveError.clear();
        emit written(true, {});
        return;
    }
    m_saved = false;
    m_saveError = ErrorText(outcome.error());
    emit written(false, m_saveError);
    // Tried again until the disk takes it; the document stays the version to write.
    if (!m_retryQueued) {
        m_retryQueued = true;
        QTimer::singleShot(500, this, [this] {
            m_retryQueued = false;
            if (!m_saved) {
                write();
            }
        });
    }
}
