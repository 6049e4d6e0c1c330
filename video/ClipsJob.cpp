#include "video/ClipsJob.h"

#include "video/BurnIn.h"
#include "video/Clips.h"
#include "video/ExportTarget.h"
#include "video/Footage.h"
#include "video/MomentBoard.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <system_error>

namespace {

// "1m23s" or "1h02m03s": the clip's start, readable in a file list and sorted with it by
// the number in front.
std::string ClipTime(int64_t ms) {
    const int64_t s = ms / 1000;
    char text[32];
    if (s >= 3600) {
        std::snprintf(text, sizeof text, "%" PRId64 "h%02" PRId64 "m%02" PRId64 "s", s / 3600,
                      s / 60 % 60, s % 60);
    } else {
        std::snprintf(text, sizeof text, "%" PRId64 "m%02" PRId64 "s", s / 60, s % 60);
    }
    return text;
}

// A length as messages give it: "m:ss" (with hours in front from an hour on).
std::string LengthText(int64_t ms) {
    const int64_t s = ms / 1000;
    char text[32];
    if (s >= 3600) {
        std::snprintf(text, sizeof text, "%" PRId64 ":%02" PRId64 ":%02" PRId64, s / 3600,
                      s / 60 % 60, s % 60);
    } else {
        std::snprintf(text, sizeof text, "%" PRId64 ":%02" PRId64, s / 60, s % 60);
    }
    return text;
}

struct PlannedClip {
    ClipSpan span;
    std::string path;
};

ExportResult Failed(ScoreError error, std::vector<std::string> written = {}) {
    ExportResult result;
    result.outcome = ExportOutcome::Failed;
    result.error = std::move(error);
    result.written = std::move(written);
    return result;
}

ExportResult Cancelled() {
    ExportResult result;
    result.outcome = ExportOutcome::Cancelled;
    return result;
}

// Readies out to be written at path: never over the score file or the footage it is made from.
Status PrepareBesideSources(ExportTarget& out, const std::string& path,
                            const std::string& scorePath, const std::string& footagePath) {
    return out.prepare(
        path, {{scorePath, MessageId::IsTheScoreFile}, {footagePath, MessageId::IsTheFootage}},
        false, 0);
}

// Cuts span into a hidden file beside path, burns the board into it and puts the result at
// path; the cut is removed whatever happens.
ExportResult CutAndBurn(const ClipsRequest& request, const ClipSettings& settings,
                        const PlannedClip& clip, QSize frame, const ExportStopFn& shouldStop) {
    const std::filesystem::path target(clip.path);
    const std::string cut =
        (target.parent_path() / ("." + target.stem().string() + ".cut.mp4")).string();
    struct RemoveCut {
        std::string path;
        ~RemoveCut() { std::remove(path.c_str()); }
    } removeCut{cut};
    const ClipResult cutResult = CutClip(settings, clip.span, cut, shouldStop);
    if (cutResult.stopped) {
        return Cancelled();
    }
    if (!cutResult.ok) {
        return Failed(cutResult.error);
    }
    ExportTarget out;
    if (Status prepared =
            PrepareBesideSources(out, clip.path, request.scorePath, request.footagePath);
        !prepared) {
        return Failed(prepared.error());
    }
    OverlaySettings overlay;
    MomentBoard board(request.match, EffectiveScale(overlay, frame));
    BurnSettings burn;
    burn.footagePath = cut;
    burn.outputPath = out.writePath();
    burn.crf = settings.crf;
    // Clip time t is footage time t + the clip's first frame.
    burn.offsetMs = request.offsetMs - cutResult.firstFrameMs;
    burn.boardPos = BoardPosition(frame, board.size(), overlay.place);
    ExportResult burned = BurnIn(
        burn, board.size(), std::ref(board), [](const ExportProgress&) {}, shouldStop);
    if (burned.outcome != ExportOutcome::Finished) {
        // What the burn-in kept of our temporary file is no clip of the user's.
        if (!burned.partialPath.empty()) {
            std::remove(burned.partialPath.c_str());
            burned.partialPath.clear();
            burned.error.notes.clear();
        }
        return burned;
    }
    if (Status committed = out.commit(); !committed) {
        return Failed(committed.error());
    }
    return burned;
}

} // namespace

ExportResult MakeClips(const ClipsRequest& request, const ExportProgressFn& progress,
                       const ExportStopFn& shouldStop) {
    const auto opened = Footage::open(request.footagePath);
    if (!opened) {
        return Failed(opened.error());
    }
    const FootageInfo info = opened.value()->info();
    const std::filesystem::path folder(request.folder);
    std::error_code code;
    if (std::filesystem::exists(folder, code) && !std::filesystem::is_directory(folder, code)) {
        return Failed(Failure(request.folder, MessageId::NotAFolder));
    }

    // Events of the same visit (a checkout that wins the leg and the match) share one clip.
    const std::vector<MatchEvent> events = MatchEvents(request.match, request.kinds);
    std::vector<PlannedClip> plan;
    size_t outside = 0;
    for (const MatchEvent& event : events) {
        const ClipSpan span = EventClipSpan(event, request.offsetMs, request.beforeMs,
                                            request.afterMs, info.durationMs);
        if (span.endMs <= span.startMs) {
            ++outside;
            continue;
        }
        if (!plan.empty() && plan.back().span.startMs == span.startMs &&
            plan.back().span.endMs == span.endMs) {
            continue;
        }
        char number[16];
        std::snprintf(number, sizeof number, "%02zu-", plan.size() + 1);
        const std::string name =
            number + std::string(EventKindSlug(event.kind)) + "-" + ClipTime(span.startMs) + ".mp4";
        plan.push_back({span, (folder / name).string()});
    }
    const std::string length = LengthText(info.durationMs);
    if (plan.empty()) {
        return Failed(Failure(request.footagePath, MessageId::NoEventInFootage,
                              {std::to_string(events.size()), length}));
    }
    if (shouldStop && shouldStop()) {
        return Cancelled();
    }
    if (!std::filesystem::create_directories(folder, code) && code) {
        return Failed(Failure(request.folder, MessageId::FolderNotMade, {code.message()}));
    }

    ClipSettings settings;
    settings.footagePath = request.footagePath;
    settings.scorePath = request.scorePath;
    settings.crf = request.crf;
    const QSize frame(info.width, info.height);
    const int64_t steps = static_cast<int64_t>(plan.size()) + (request.reelPath.empty() ? 0 : 1);
    ExportResult result;
    const auto step = [&](int64_t done) {
        if (progress) {
            progress({done, steps, static_cast<int>(done * 100 / steps)});
        }
    };
    const auto stopped = [&result] {
        result.outcome = ExportOutcome::Cancelled;
        return result;
    };
    for (const PlannedClip& clip : plan) {
        step(static_cast<int64_t>(result.written.size()));
        if (shouldStop && shouldStop()) {
            return stopped();
        }
        if (!request.burn) {
            const ClipResult cut = CutClip(settings, clip.span, clip.path, shouldStop);
            if (cut.stopped) {
                return stopped();
            }
            if (!cut.ok) {
                return Failed(cut.error, result.written);
            }
        } else {
            const ExportResult burned = CutAndBurn(request, settings, clip, frame, shouldStop);
            if (burned.outcome == ExportOutcome::Cancelled) {
                return stopped();
            }
            if (burned.outcome != ExportOutcome::Finished) {
                return Failed(burned.error, result.written);
            }
        }
        result.written.push_back(clip.path);
    }
    if (!request.reelPath.empty()) {
        step(static_cast<int64_t>(result.written.size()));
        const std::vector<std::string> clips = result.written;
        const ClipResult reel =
            JoinClips(clips, request.reelPath, request.fadeMs, settings, shouldStop);
        if (reel.stopped) {
            return stopped();
        }
        if (!reel.ok) {
            return Failed(reel.error, result.written);
        }
        result.written.push_back(request.reelPath);
    }
    if (outside > 0) {
        result.notices.push_back(
            {MessageId::EventsOutsideFootage,
             {std::to_string(outside), std::to_string(events.size()), length}});
    }
    result.outcome = ExportOutcome::Finished;
    return result;
}

Result<std::string> ChaptersText(const ChaptersRequest& request) {
    ChapterSettings settings = request.settings;
    if (!request.footagePath.empty()) {
        const auto footage = Footage::open(request.footagePath);
        if (!footage) {
            return footage.error();
        }
        const int rateNum = settings.rateNum;
        const int rateDen = settings.rateDen;
        TakeFootageTiming(settings, footage.value()->info());
        if (request.rateFromCaller) {
            settings.rateNum = rateNum;
            settings.rateDen = rateDen;
        }
    }
    // The chapter formats divide the footage by legs whatever the kinds chose; the marker
    // formats mark the chosen events.
    const bool chapters =
        request.format == ChapterFormat::YouTube || request.format == ChapterFormat::FfMetadata;
    const std::vector<MatchEvent> events =
        MatchEvents(request.match, chapters ? kAllEvents : request.kinds);
    std::string text = FormatChapters(request.format, events, settings);
    if (chapters && text.empty()) {
        return Failure(request.scorePath, MessageId::NoLegForChapters);
    }
    return text;
}

ExportResult WriteChapters(const ChaptersRequest& request, const ExportProgressFn& progress,
                           const ExportStopFn& shouldStop) {
    if (progress) {
        progress({0, 1, 0});
    }
    if (shouldStop && shouldStop()) {
        return Cancelled();
    }
    const Result<std::string> text = ChaptersText(request);
    if (!text) {
        return Failed(text.error());
    }
    ExportTarget target;
    if (Status prepared = PrepareBesideSources(target, request.outputPath, request.scorePath,
                                               request.footagePath);
        !prepared) {
        return Failed(prepared.error());
    }
    std::FILE* file = std::fopen(target.writePath().c_str(), "wb");
    if (file == nullptr) {
        return Failed(Failure(request.outputPath, MessageId::CannotWrite, {SystemReason(errno)}));
    }
    const std::string& bytes = text.value();
    const bool wrote =
        std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
    const int error = errno;
    const bool closed = std::fclose(file) == 0;
    if (!wrote || !closed) {
        return Failed(Failure(request.outputPath, MessageId::CannotWrite,
                              {SystemReason(wrote ? errno : error)}));
    }
    if (Status committed = target.commit(); !committed) {
        return Failed(committed.error());
    }
    ExportResult result;
    result.outcome = ExportOutcome::Finished;
    result.written.push_back(request.outputPath);
    return result;
}
