#pragma once

// The clips of a match and the chapters file as jobs of the export's shape: a request filled
// in by the window or the command line, one call that runs on the caller's thread with the
// export's progress and stop, and an ExportResult whose error is the libraries' one error.
// The engine runs them as it runs the export and the burn-in (engine/Engine.h).

#include "score/Chapters.h"
#include "score/Events.h"
#include "score/ScoreData.h"
#include "video/Export.h"

#include <cstdint>
#include <string>

struct ClipsRequest {
    // The clips read this copy for the whole job.
    Match match;
    // Refused as outputs, besides the footage; may be empty.
    std::string scorePath;
    std::string footagePath;
    // Made when missing, only once a clip is to be written.
    std::string folder;
    EventKinds kinds = kAllEvents;
    int64_t beforeMs = 2000;
    int64_t afterMs = 3000;
    // Footage time = match time + offsetMs.
    int64_t offsetMs = 0;
    // Each clip with the board burnt in (the burn-in's default board and place).
    bool burn = false;
    // Empty: no reel. Otherwise the clips joined here, crossfading over fadeMs.
    std::string reelPath;
    int64_t fadeMs = 500;
    int crf = -1; // -1: the burn-in's default
};

// Cuts a clip for each event of the chosen kinds (events of one visit share one clip) named
// "NN-KIND-1m23s.mp4" in request.folder, then the reel. Events whose clip lies outside the
// footage get none: when some do, a finished result's notices count them
// (EventsOutsideFootage); when every one does, the job fails (NoEventInFootage) and no folder
// is made. A stop ends the clip being written without a trace and keeps the clips finished
// before it (result.written); a failure names its file and the reason. progress counts the
// clips (the reel as one more); shouldStop is asked before every frame.
ExportResult MakeClips(const ClipsRequest& request, const ExportProgressFn& progress,
                       const ExportStopFn& shouldStop);

struct ChaptersRequest {
    Match match;
    ChapterFormat format = ChapterFormat::YouTube;
    // The events the marker formats mark; the chapter formats (YouTube, ffmetadata) divide
    // by every leg whatever this says.
    EventKinds kinds = kAllEvents;
    // Offset, rate, title and labels; the footage's picture, rate and length are taken from
    // footagePath when it is given (a rate set in rateFromCaller wins over the footage's).
    ChapterSettings settings;
    bool rateFromCaller = false;
    std::string footagePath;
    // Refused as the output, as the footage is; may be empty.
    std::string scorePath;
    std::string outputPath;
};

// The chapters file's text; fails when footage does not open or a chapter format has no leg
// to divide (NoLegForChapters, the score file as its path).
Result<std::string> ChaptersText(const ChaptersRequest& request);

// Writes ChaptersText to request.outputPath through an ExportTarget: never over the score
// file, the footage, a device or a FIFO, and a failure leaves the target as it was.
ExportResult WriteChapters(const ChaptersRequest& request, const ExportProgressFn& progress,
                           const ExportStopFn& shouldStop);
