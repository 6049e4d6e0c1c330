#include "app/cli/Cli.h"
#include "app/cli/CliText.h"

#include "score/ScoreData.h"
#include "video/ClipsJob.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>

namespace {

std::atomic<int> g_signal{0};

extern "C" void OnClipsStopSignal(int signal) {
    g_signal = signal;
}

void PrintUsage() {
    std::fputs("usage: vorlat-cli clips SCORE.txt FOOTAGE OUTDIR [--events KINDS] [--before S] "
               "[--after S]\n"
               "            [--offset MS] [--burn] [--reel REEL.mp4] [--fade S] [--crf N]\n"
               "  KINDS: a comma list of leg, set, match, 180, 140, 100, checkout100, bust, "
               "marks6 (default: all)\n",
               stderr);
}

struct ClipsArguments {
    std::vector<std::string> positional;
    EventKinds kinds = kAllEvents;
    int64_t beforeMs = 2000;
    int64_t afterMs = 3000;
    long long offsetMs = 0;
    bool burn = false;
    std::string reel;
    int64_t fadeMs = 500;
    long long crf = -1;
};

int ParseArguments(int argc, char** argv, ClipsArguments& out) {
    const CliOptionTable table{
        EventsOption(out.kinds),
        SecondsOption("--before", out.beforeMs),
        SecondsOption("--after", out.afterMs),
        SecondsOption("--fade", out.fadeMs),
        MillisecondsOption("--offset", out.offsetMs),
        IntegerOption("--crf", 0, 51, out.crf),
        SwitchOption("--burn", out.burn),
        PathOption("--reel", out.reel),
    };
    if (!ParseOptions(argc, argv, table, out.positional)) {
        return 2;
    }
    if (out.positional.size() != 3) {
        PrintUsage();
        return 2;
    }
    return 0;
}

} // namespace

int CliClips(int argc, char** argv) {
    ClipsArguments args;
    if (const int status = ParseArguments(argc, argv, args); status != 0) {
        return status;
    }
    ClipsRequest request;
    request.scorePath = args.positional[0];
    request.footagePath = args.positional[1];
    request.folder = args.positional[2];
    if (!LoadScore(request.match, request.scorePath.c_str())) {
        return 1;
    }
    request.kinds = args.kinds;
    request.beforeMs = args.beforeMs;
    request.afterMs = args.afterMs;
    request.offsetMs = args.offsetMs;
    request.burn = args.burn;
    request.reelPath = args.reel;
    request.fadeMs = args.fadeMs;
    request.crf = static_cast<int>(args.crf);

    // A stop finishes the clip being written without a trace and keeps the ones before it; a
    // size limit becomes a write error with its reason instead of killing the process
    // mid-file, as for the export.
    struct sigaction action {};
    action.sa_handler = OnClipsStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGXFSZ, SIG_IGN);

    const ExportResult result = MakeClips(
        request,
        [&request](const ExportProgress& progress) {
            // A step starts a clip or, last, the reel.
            const int64_t clips = progress.frames - (request.reelPath.empty() ? 0 : 1);
            if (progress.frame < clips) {
                std::fprintf(stderr, "clip %lld of %lld\n",
                             static_cast<long long>(progress.frame + 1),
                             static_cast<long long>(clips));
            } else {
                std::fprintf(stderr, "joining %lld clips into %s\n", static_cast<long long>(clips),
                             request.reelPath.c_str());
            }
        },
        [] { return g_signal.load() != 0; });
    for (const std::string& path : result.written) {
        std::fprintf(stderr, "wrote %s\n", path.c_str());
    }
    switch (result.outcome) {
    case ExportOutcome::Finished:
        for (const Message& notice : result.notices) {
            CliPrintError({request.footagePath, notice, {}});
        }
        return 0;
    case ExportOutcome::Cancelled: {
        const int signal = g_signal.load() != 0 ? g_signal.load() : SIGINT;
        std::fprintf(stderr, "vorlat-cli: stopped by %s; %zu files written\n",
                     signal == SIGINT ? "SIGINT" : "SIGTERM", result.written.size());
        return 128 + signal;
    }
    case ExportOutcome::Failed:
        break;
    }
    CliPrintError(result.error);
    return 1;
}
