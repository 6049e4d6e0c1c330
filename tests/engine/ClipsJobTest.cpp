#include "engine/Engine.h"

#include "EngineLog.h"
#include "FootageMaker.h"
#include "ShortMatch.h"
#include "TestSupport.h"
#include "score/Loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The clips and the chapters file run on the engine as the burn-in does: each reports its
// progress and one result under its own kind, a cancel of one kind stops that kind only, and
// a refusal is the libraries' error with its message id.
TEST(ClipsAndChaptersJobs, RunOnTheEngineAsTheBurnInDoes) {
    TempDir dir;
    const std::string scorePath = dir.File("match.txt");
    WriteBytes(scorePath, kShortMatch);
    Match match;
    ASSERT_TRUE(OpenScoreFile(match, scorePath));
    const std::string footage = dir.File("take.mp4");
    std::string errors;
    ASSERT_TRUE(videotest::MakeMedia(footage,
                                     "-f lavfi -i testsrc=size=160x96:rate=25:duration=4 "
                                     "-c:v libx264 -preset ultrafast -pix_fmt yuv420p",
                                     &errors))
        << errors;

    Engine engine;
    EngineLog log{engine};
    std::vector<EngineJob> progressed;
    std::vector<std::pair<EngineJob, ExportResult>> finished;
    QObject::connect(&engine, &Engine::jobProgress,
                     [&](EngineJob job, int) { progressed.push_back(job); });
    QObject::connect(&engine, &Engine::jobFinished,
                     [&](EngineJob job, const ExportResult& r) { finished.emplace_back(job, r); });

    ClipsRequest clips;
    clips.match = match;
    clips.scorePath = scorePath;
    clips.footagePath = footage;
    clips.folder = dir.File("clips");
    clips.kinds = kAllEvents;
    clips.beforeMs = 200;
    clips.afterMs = 200;
    ChaptersRequest chapters;
    chapters.match = match;
    chapters.format = ChapterFormat::Csv;
    chapters.scorePath = scorePath;
    chapters.footagePath = footage;
    chapters.outputPath = dir.File("markers.csv");

    const struct {
        const char* name;
        EngineJob job;
        std::function<void()> start;
        ExportOutcome outcome;
        MessageId refusal;
    } cases[] = {
        {"chapters", EngineJob::Chapters, [&] { engine.writeChapters(chapters); },
         ExportOutcome::Finished, MessageId::None},
        {"chapters_over_the_score_file", EngineJob::Chapters,
         [&] {
             ChaptersRequest over = chapters;
             over.outputPath = scorePath;
             engine.writeChapters(over);
         },
         ExportOutcome::Failed, MessageId::IsTheScoreFile},
        // A cancel of the chapters leaves the clips running.
        {"clips", EngineJob::Clips,
         [&] {
             engine.makeClips(clips);
             engine.cancelJob(EngineJob::Chapters);
         },
         ExportOutcome::Finished, MessageId::None},
        {"clips_cancelled", EngineJob::Clips,
         [&] {
             ClipsRequest again = clips;
             again.folder = dir.File("cancelled");
             engine.makeClips(again);
             engine.cancelJob(EngineJob::Clips);
         },
         ExportOutcome::Cancelled, MessageId::None},
        {"clips_into_a_file", EngineJob::Clips,
         [&] {
             ClipsRequest file = clips;
             file.folder = scorePath;
             engine.makeClips(file);
         },
         ExportOutcome::Failed, MessageId::NotAFolder},
    };
    for (const auto& c : cases) {
        progressed.clear();
        finished.clear();
        c.start();
        ASSERT_TRUE(WaitUntil([&] { return !finished.empty(); }, 240000)) << c.name;
        ASSERT_TRUE(log.Settle(engine)) << c.name;
        ASSERT_EQ(finished.size(), 1u) << c.name;
        EXPECT_EQ(finished[0].first, c.job) << c.name;
        const ExportResult& result = finished[0].second;
        EXPECT_EQ(result.outcome, c.outcome) << c.name << ": " << result.error;
        EXPECT_EQ(result.error.reason.id, c.refusal) << c.name << ": " << result.error;
        for (const EngineJob job : progressed) {
            EXPECT_EQ(job, c.job) << c.name;
        }
        EXPECT_EQ(log.modes.back(), EngineMode::Idle) << c.name;
    }

    EXPECT_EQ(ReadBytes(chapters.outputPath).rfind("time_ms,timecode,kind,player,label\n", 0), 0u);
    EXPECT_EQ(ReadBytes(scorePath), kShortMatch);
    ASSERT_TRUE(std::filesystem::is_directory(clips.folder));
    size_t made = 0;
    for (const auto& entry : std::filesystem::directory_iterator(clips.folder)) {
        EXPECT_EQ(videotest::ProbeFields(entry.path().string(), "v:0")["codec_name"], "h264")
            << entry.path();
        ++made;
    }
    EXPECT_GT(made, 0u);
    // The cancelled run wrote no clip.
    const std::filesystem::path cancelled = dir.File("cancelled");
    EXPECT_TRUE(!std::filesystem::exists(cancelled) || std::filesystem::is_empty(cancelled));
}

} // namespace
