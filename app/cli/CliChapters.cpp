#include "app/cli/Cli.h"
#include "app/cli/CliText.h"

#include "score/Chapters.h"
#include "score/ScoreData.h"
#include "video/ClipsJob.h"
#include "video/FrameClock.h"

#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

namespace {

void PrintUsage() {
    std::fputs("usage: vorlat-cli chapters SCORE.txt [--format youtube|csv|edl|fcpxml|ffmetadata]\n"
               "            [--events KINDS] [--offset MS] [--fps R] [--footage FILE] "
               "[--output FILE]\n"
               "  KINDS: a comma list of leg, set, match, 180, 140, 100, checkout100, bust, "
               "marks6 (default: all)\n",
               stderr);
}

struct ChaptersArguments {
    std::vector<std::string> positional;
    ChapterFormat format = ChapterFormat::YouTube;
    EventKinds kinds = kAllEvents;
    long long offsetMs = 0;
    std::optional<FrameRate> rate;
    std::string footage;
    std::string output;
};

int ParseArguments(int argc, char** argv, ChaptersArguments& out) {
    const CliOptionTable table{
        {"--format", "youtube, csv, edl, fcpxml or ffmetadata",
         [&out](const std::string& text) {
             const std::optional<ChapterFormat> format = ParseChapterFormat(text);
             out.format = format.value_or(out.format);
             return format.has_value();
         }},
        EventsOption(out.kinds),
        MillisecondsOption("--offset", out.offsetMs),
        {"--fps", "a frame rate such as 25 or 30000/1001",
         [&out](const std::string& text) {
             const std::optional<FrameRate> rate = FrameRate::parse(text);
             if (!rate || rate->num > 1'000'000 || rate->den > 1'000'000) {
                 return false;
             }
             out.rate = rate;
             return true;
         }},
        PathOption("--footage", out.footage),
        PathOption("--output", out.output),
    };
    if (!ParseOptions(argc, argv, table, out.positional)) {
        return 2;
    }
    if (out.positional.size() != 1) {
        PrintUsage();
        return 2;
    }
    return 0;
}

} // namespace

int CliChapters(int argc, char** argv) {
    ChaptersArguments args;
    if (const int status = ParseArguments(argc, argv, args); status != 0) {
        return status;
    }
    ChaptersRequest request;
    request.scorePath = args.positional[0];
    if (!LoadScore(request.match, request.scorePath.c_str())) {
        return 1;
    }
    request.format = args.format;
    request.kinds = args.kinds;
    request.footagePath = args.footage;
    request.outputPath = args.output;
    request.settings.offsetMs = args.offsetMs;
    request.settings.title =
        QFileInfo(QString::fromStdString(request.scorePath)).completeBaseName().toStdString();
    request.settings.labeler = CliEventLabels();
    if (args.rate) {
        request.settings.rateNum = static_cast<int>(args.rate->num);
        request.settings.rateDen = static_cast<int>(args.rate->den);
        request.rateFromCaller = true;
    }

    // A size limit is a write error with its reason, as for the export, wherever the text goes.
    std::signal(SIGXFSZ, SIG_IGN);
    if (args.output.empty()) {
        const Result<std::string> text = ChaptersText(request);
        if (!text) {
            CliPrintError(text.error());
            return 1;
        }
        // A full disk or a closed pipe behind standard output is a failure the user hears of.
        errno = 0;
        const bool wrote = std::fwrite(text.value().data(), 1, text.value().size(), stdout) ==
                               text.value().size() &&
                           std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
        if (!wrote) {
            CliPrintError(
                Failure({}, MessageId::OutputNotWritten, {SystemReason(errno != 0 ? errno : EIO)}));
            return 1;
        }
        return 0;
    }
    const ExportResult result = WriteChapters(request, {}, {});
    if (result.outcome != ExportOutcome::Finished) {
        CliPrintError(result.error);
        return 1;
    }
    return 0;
}
