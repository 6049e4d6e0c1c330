#include "EngineLog.h"
#include "RunProgram.h"
#include "TestSupport.h"
#include "score/Loader.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

// The board page in a real browser, as a streaming program's browser source shows it: Debian's
// Chromium, headless, with a transparent background, against the companion's own frame of the
// same moment.

namespace {

// The largest difference of any channel between two pictures of one size, colours compared
// where either is more than faintly visible (a browser may round what is nearly clear).
int LargestDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            largest = std::max(largest, std::abs(qAlpha(p) - qAlpha(q)));
            if (std::max(qAlpha(p), qAlpha(q)) > 24) {
                largest =
                    std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
            }
        }
    }
    return largest;
}

TEST(LiveBrowserTest, ChromiumShowsTheBoardPageAsTheFrameCommandDrawsIt) {
    TempDir dir;
    const std::string score = dir.File("match.txt");
    WriteBytes(score, "[SETTING]\nGAME=301\nP1-NAME=Anna\nP2-NAME=Ben\n\n"
                      "[DATA]\nR01-1=T20,T20,T20\nR01-2=20,1\n\n"
                      "[TIME]\nR01-1=1000,2000,3000\nR01-2=5000,6000\n");
    Match match;
    ASSERT_TRUE(OpenScoreFile(match, score));
    int64_t last = 0;
    for (const Entry& entry : match.entries) {
        last = std::max<int64_t>(last, entry.time);
    }

    QProcess live;
    live.start(QStringLiteral(VORLAT_CLI_PATH),
               {QStringLiteral("live"), QString::fromStdString(score), QStringLiteral("--size"),
                QStringLiteral("640x360"), QStringLiteral("--layout"),
                QStringLiteral("lower-third")});
    QString board;
    ASSERT_TRUE(WaitUntil(
        [&] {
            const QString said = QString::fromUtf8(live.readAllStandardOutput());
            const QRegularExpressionMatch found =
                QRegularExpression(QStringLiteral("Board page: (\\S+)")).match(said);
            if (found.hasMatch()) {
                board = found.captured(1);
            }
            return !board.isEmpty() || live.state() == QProcess::NotRunning;
        },
        20000));
    ASSERT_FALSE(board.isEmpty()) << live.readAllStandardError().toStdString();

    const std::string shot = dir.File("page.png");
    RunOptions patient;
    patient.limitMs = 120000;
    const RunResult browser =
        RunProgram("chromium",
                   {"--headless=new", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                    "--no-first-run", "--user-data-dir=" + dir.File("browser"),
                    "--default-background-color=00000000", "--window-size=640,360",
                    "--virtual-time-budget=3000", "--screenshot=" + shot, board.toStdString()},
                   patient);
    live.terminate();
    ASSERT_TRUE(live.waitForFinished(10000));
    EXPECT_EQ(live.exitCode(), 0);
    ASSERT_EQ(browser.status, 0) << browser.err;

    // The page shows the moment after the last dart with its event graphic played out.
    const std::string frame = dir.File("frame.png");
    const RunResult drawn = RunProgram(
        VORLAT_CLI_PATH, {"frame", score, std::to_string(last + 8000), frame, "--size", "640x360",
                          "--layout", "lower-third", "--background", "transparent"});
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    const QImage page(QString::fromStdString(shot));
    const QImage expected(QString::fromStdString(frame));
    ASSERT_EQ(page.size(), expected.size());
    EXPECT_LE(LargestDifference(page, expected), 3);
    // Not an empty page that happens to match an empty frame.
    EXPECT_GT(std::count_if(expected.constBits(), expected.constBits() + expected.sizeInBytes(),
                            [](uchar byte) { return byte != 0; }),
              1000);
}

} // namespace
