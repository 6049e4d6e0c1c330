// How soon a dart is on the live board page: from the dart entered through the document (as
// the phone page and the pad enter it), and from a dart written into the file by another
// program, to the new picture arriving on a board page's socket; and what the server costs
// while nothing happens. The board is the broadcast board at 1920 x 1080, as a streaming
// program shows it.
//
// usage: live_bench [DARTS]   (40 of each kind by default)
#include "engine/MatchDocument.h"
#include "engine/ScoreWatcher.h"
#include "live/LiveServer.h"
#include "score/MatchSheet.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QtCore/qtestsupport_core.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void Print(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) {
        return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))];
    };
    std::printf("%-36s p50 %6.1f ms   p95 %6.1f ms   worst %6.1f ms   (%zu darts)\n", what, at(0.5),
                at(0.95), ms.back(), ms.size());
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const int darts = argc > 1 ? std::max(5, std::atoi(argv[1])) : 40;
    QTemporaryDir folder;
    const QString path = folder.path() + "/live-match.txt";
    MatchFormat format;
    format.game = "501";
    format.names[0] = "Anna";
    format.names[1] = "Ben";
    format.legsToWin = 20;
    format.out = OutRule::Double;
    if (!CreateSheetFile(path.toStdString(), MatchSheet(format))) {
        return 1;
    }
    MatchDocument document;
    if (!document.open(path).loaded) {
        return 1;
    }
    ScoreWatcher watcher;
    watcher.watch(path);
    QObject::connect(&watcher, &ScoreWatcher::changed, &document, [&] {
        document.reloadFromDisk();
        watcher.watch(path);
    });
    QObject::connect(&document, &MatchDocument::written, &watcher, [&] { watcher.watch(path); });

    LiveServer::Options options;
    options.render.design = BoardDesign::Broadcast;
    options.render.frameSize = QSize(1920, 1080);
    LiveServer server(document, options);
    QString error;
    if (!server.start(error)) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(error));
        return 1;
    }
    QWebSocket page;
    QElapsedTimer clock;
    clock.start();
    int64_t arrived = -1;
    int pictures = 0;
    QObject::connect(&page, &QWebSocket::binaryMessageReceived, [&](const QByteArray&) {
        arrived = clock.nsecsElapsed();
        ++pictures;
    });
    QObject::connect(&page, &QWebSocket::connected, [&] { page.sendTextMessage("board"); });
    page.open(QUrl(server.origin().replace("http", "ws") + "/live"));
    if (!QTest::qWaitFor([&] { return pictures > 0; }, 10000)) {
        std::fprintf(stderr, "the page got no picture\n");
        return 1;
    }
    // Mostly 20s and 19s: pictures change with every dart, events now and then.
    const char* tokens[] = {"T20", "20", "5", "T19", "19", "1", "T20", "T20", "20"};
    int next = 0;
    const auto measure = [&](const std::function<void()>& enter) {
        // Whatever an earlier dart's graphic still pushes is over before the next dart.
        QTest::qWait(400);
        arrived = -1;
        const int64_t start = clock.nsecsElapsed();
        enter();
        if (!QTest::qWaitFor([&] { return arrived >= 0; }, 5000)) {
            return 5000.0; // never came: counted as the longest wait
        }
        return double(arrived - start) / 1e6;
    };

    std::vector<double> entered;
    for (int i = 0; i < darts; ++i) {
        entered.push_back(measure([&] {
            document.enterDart(QString::fromLatin1(tokens[next++ % 9]), int32_t(clock.elapsed()));
        }));
    }
    // Another program: a second document on the same file, writing as any program would.
    MatchDocument other;
    other.open(path);
    std::vector<double> written;
    for (int i = 0; i < darts; ++i) {
        written.push_back(measure([&] {
            other.enterDart(QString::fromLatin1(tokens[next++ % 9]), int32_t(clock.elapsed()));
        }));
    }
    Print("dart entered -> page's picture", entered);
    Print("dart written to the file -> picture", written);

    QTest::qWait(9000); // every graphic played out
    const double before = CpuSeconds();
    QElapsedTimer idle;
    idle.start();
    QTest::qWait(5000);
    std::printf("idle with a page listening: %.2f %% of one core\n",
                100.0 * (CpuSeconds() - before) / (double(idle.elapsed()) / 1000.0));
    return 0;
}
