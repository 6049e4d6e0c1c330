// Speed and memory of finding the impacts in a footage's sound, against real time and against
// the ffmpeg program decoding the same sound.
//
// Makes, with the ffmpeg program, a footage of a grey 64x36 picture at 1 fps and a 48 kHz
// stereo AAC sound (a hall's noise with an impact every 2.7 s), MINUTES long, and a short one
// of 10 minutes; then, in the same run:
//   ffmpeg   ffmpeg -i footage.mp4 -map 0:a -f null -: the sound decoded and thrown away
//   ours     FindDartSounds() on the short footage, then on the long one
// and prints wall-clock and CPU times, the ratio of the sound's length to our wall-clock time
// ("x real time"), our time against ffmpeg's, and the process's peak memory after each
// analysis. Our own state is the same for any length; what grows is FFmpeg's MP4 reader's
// index of the file's packets (tens of bytes a packet, about 8 MB an hour of AAC sound).
//
// usage: dart_sounds_bench [--minutes N] [--keep DIR] [--footage FILE]
//   --minutes N     length of the long footage (default 120)
//   --keep DIR      make the footages in DIR and keep them (else a temporary folder)
//   --footage FILE  measure this file instead of a generated long one

#include "video/DartSounds.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double Since(std::chrono::steady_clock::time_point begin) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

double CpuSeconds(const rusage& usage) {
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double SelfCpu() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return CpuSeconds(usage);
}

double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

struct Timing {
    int status = -1;
    double seconds = 0;
    double cpuSeconds = 0;
};

Timing RunChild(const std::vector<std::string>& args, bool quiet = true) {
    Timing run;
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    // What is printed so far goes out once, not again from the child.
    std::fflush(stdout);
    const auto begin = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (quiet) {
            std::freopen("/dev/null", "w", stdout);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.cpuSeconds = CpuSeconds(usage);
    }
    run.seconds = Since(begin);
    return run;
}

bool MakeFootage(const std::string& path, int minutes) {
    const std::string seconds = std::to_string(minutes * 60);
    const Timing made = RunChild(
        {"ffmpeg",
         "-nostdin",
         "-v",
         "error",
         "-y",
         "-f",
         "lavfi",
         "-i",
         "color=c=gray:s=64x36:r=1:d=" + seconds,
         "-f",
         "lavfi",
         "-i",
         "aevalsrc=0.03*(random(0)*2-1)+0.5*exp(-mod(t\\,2.7)*120)*(random(1)*2-1):s=48000:d=" +
             seconds,
         "-ac",
         "2",
         "-c:v",
         "libx264",
         "-preset",
         "ultrafast",
         "-c:a",
         "aac",
         "-b:a",
         "128k",
         "-shortest",
         path});
    std::printf("made %s (%d min) in %.1f s\n", path.c_str(), minutes, made.seconds);
    return made.status == 0;
}

struct Measured {
    bool ok = false;
    double seconds = 0;
    double cpuSeconds = 0;
    int64_t soundMs = 0;
    size_t onsets = 0;
};

Measured Analyse(const std::string& path) {
    Measured m;
    const double cpu = SelfCpu();
    const auto begin = std::chrono::steady_clock::now();
    const DartSoundsResult result = FindDartSounds(path, {}, {});
    m.seconds = Since(begin);
    m.cpuSeconds = SelfCpu() - cpu;
    m.ok = result.outcome == ExportOutcome::Finished;
    m.soundMs = result.soundMs;
    m.onsets = result.onsets.size();
    if (!m.ok) {
        std::fprintf(stderr, "analysis failed: %s\n", result.error.text().c_str());
    }
    return m;
}

} // namespace

int main(int argc, char** argv) {
    int minutes = 120;
    std::string keep, footage;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--minutes") == 0) {
            minutes = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--keep") == 0) {
            keep = argv[i + 1];
        } else if (std::strcmp(argv[i], "--footage") == 0) {
            footage = argv[i + 1];
        }
    }
    std::string folder = keep;
    if (folder.empty()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vorlat-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            return 1;
        }
        folder = pattern;
    }
    const std::string shortFootage = folder + "/short.mp4";
    if (footage.empty()) {
        footage = folder + "/long.mp4";
        if (!MakeFootage(footage, minutes)) {
            return 1;
        }
    }
    if (!MakeFootage(shortFootage, 10)) {
        return 1;
    }

    const Timing anchor = RunChild(
        {"ffmpeg", "-nostdin", "-v", "error", "-i", footage, "-map", "0:a:0", "-f", "null", "-"});
    const Measured first = Analyse(shortFootage);
    const double shortPeak = PeakMiB();
    const Measured ours = Analyse(footage);
    const double longPeak = PeakMiB();
    if (!first.ok || !ours.ok || anchor.status != 0) {
        return 1;
    }
    const double soundSeconds = ours.soundMs / 1000.0;
    std::printf("sound: %.0f s (%.1f min), %zu onsets\n", soundSeconds, soundSeconds / 60,
                ours.onsets);
    std::printf("ffmpeg decode to null: %.1f s wall, %.1f s CPU\n", anchor.seconds,
                anchor.cpuSeconds);
    std::printf("ours:                  %.1f s wall, %.1f s CPU: %.0fx real time, %.2fx "
                "ffmpeg's wall time\n",
                ours.seconds, ours.cpuSeconds, soundSeconds / ours.seconds,
                ours.seconds / anchor.seconds);
    std::printf("peak memory: %.1f MiB after 10 min of sound, %.1f MiB after %.0f min\n", shortPeak,
                longPeak, soundSeconds / 60);
    if (keep.empty()) {
        std::filesystem::remove_all(folder);
    }
    return 0;
}
