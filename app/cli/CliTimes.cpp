#include "app/FootageClock.h"
#include "app/cli/Cli.h"
#include "app/cli/CliText.h"

#include "score/DartTimesFromSound.h"
#include "score/Loader.h"
#include "score/ProfileFile.h"
#include "score/ScoreData.h"
#include "score/TimingWriter.h"
#include "video/DartSounds.h"
#include "video/Footage.h"

#include <QStandardPaths>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

namespace {

void PrintUsage() {
    std::fputs("usage: vorlat-cli times SCORE.txt FOOTAGE [--offset MS] [--write]\n", stderr);
}

// Where the program keeps its settings, as the window's settings file lies: the onsets of
// footage analysed before are kept there.
std::string CacheFolder() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config.isEmpty() ? std::string() : (config + QStringLiteral("/vorlat")).toStdString();
}

// The TIME sections as the file would hold them, each turn's line after comment lines that
// give its darts' confidence.
std::string TimeSections(const Match& timed, const std::vector<DartTimeGuess>& guesses) {
    ProfileFile file;
    StoreTimes(file, timed);
    std::map<std::pair<std::string, std::string>, std::string> notes; // (section, key)
    for (const DartTimeGuess& guess : guesses) {
        const Entry& dart = timed.entries[static_cast<size_t>(guess.entry)];
        const int legNumber =
            timed.legs.empty() ? 1 : timed.legs[static_cast<size_t>(dart.leg)].number;
        const std::string key = TurnKey(dart.round, dart.player);
        char line[96];
        std::snprintf(line, sizeof line, "; %s dart %d: %.2f\n", key.c_str(), dart.dart,
                      guess.confidence);
        notes[{LegSection("TIME", legNumber), key}] += line;
    }
    std::istringstream lines(file.text());
    std::string out, line, section;
    while (std::getline(lines, line)) {
        if (line.empty() && out.empty()) {
            continue;
        }
        if (!line.empty() && line.front() == '[') {
            section = line.substr(1, line.find(']') - 1);
        } else if (const size_t eq = line.find('='); eq != std::string::npos) {
            out += notes[{section, line.substr(0, eq)}];
        }
        out += line + '\n';
    }
    return out;
}

} // namespace

// vorlat-cli times SCORE.txt FOOTAGE: finds every dart's time from the impacts in the
// footage's sound and prints the TIME sections; --write saves them into the score file.
int CliTimes(int argc, char** argv) {
    long long offsetMs = 0;
    bool write = false;
    const CliOptionTable table{
        MillisecondsOption("--offset", offsetMs),
        SwitchOption("--write", write),
    };
    std::vector<std::string> positional;
    if (!ParseOptions(argc, argv, table, positional)) {
        return 2;
    }
    if (positional.size() != 2) {
        PrintUsage();
        return 2;
    }
    Match match;
    if (!LoadScore(match, positional[0].c_str())) {
        return 1;
    }
    const std::string& footagePath = positional[1];
    if (write) {
        // Times found from the sound never replace times someone recorded.
        int darts = 0, timed = 0;
        for (const Entry& e : match.entries) {
            darts += e.dart >= 1 ? 1 : 0;
            timed += e.dart >= 1 && e.time != 0 ? 1 : 0;
        }
        if (timed > 0) {
            CliPrintError(Failure(match.path, MessageId::DartsHaveTimes,
                                  {std::to_string(timed), std::to_string(darts)}));
            return 1;
        }
    }
    const Result<std::unique_ptr<Footage>> footage = Footage::open(footagePath);
    if (!footage) {
        CliPrintError(footage.error());
        return 1;
    }
    const FootageInfo& info = footage.value()->info();
    if (!info.hasAudio) {
        CliPrintError(Failure(footagePath, MessageId::FootageNoSound));
        return 1;
    }
    // Each time goes on the start of the frame its impact is heard in, as a tap on that
    // frame would store it (footage without a rate is taken at 30 fps).
    const FootageClock clock(FrameRate{info.rateNum, info.rateDen}, info.durationMs);
    const DartSoundsResult sounds = DartSoundsOf(footagePath, CacheFolder(), {}, {});
    if (sounds.outcome != ExportOutcome::Finished) {
        CliPrintError(sounds.error);
        return 1;
    }
    const Result<std::vector<DartTimeGuess>> guesses =
        GuessDartTimes(match, sounds.onsets, offsetMs,
                       [&clock](int64_t ms) { return clock.startMs(clock.frameAt(ms)); });
    if (!guesses) {
        ScoreError error = guesses.error();
        // What was not heard is the footage's; a file without darts is the score file's.
        if (error.reason.id == MessageId::ImpactsNotHeard) {
            error.path = footagePath;
        }
        CliPrintError(error);
        return 1;
    }
    Match timed = match;
    for (const DartTimeGuess& guess : guesses.value()) {
        timed.entries[static_cast<size_t>(guess.entry)].time = guess.ms;
    }
    const std::string text = TimeSections(timed, guesses.value());
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        CliPrintError(
            Failure({}, MessageId::OutputNotWritten, {SystemReason(errno != 0 ? errno : EIO)}));
        return 1;
    }
    if (write) {
        const WriteOutcome saved = SaveTimingFile(timed);
        if (!saved) {
            CliPrintError(saved.error());
            return 1;
        }
    }
    return 0;
}
