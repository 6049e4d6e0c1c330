// What one pad dart costs in a long match: the edit, the evaluation of the match and the
// write of the whole file through the safe replacement, as the workspace does it. Enters a
// long 501 match (first to 50 legs, double out; some 70 legs by dart 2,000) dart by dart into a new
// file and prints the time per dart around darts 100, 1,000 and 2,000.
//
// usage: document_bench [FOLDER]   (a temporary folder by default)
#include "engine/MatchDocument.h"
#include "score/MatchSheet.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const QString path = folder + "/bench-match.txt";
    QFile::remove(path);
    MatchFormat format;
    format.game = "501";
    format.names[0] = "Anna";
    format.names[1] = "Ben";
    format.legsToWin = 50;
    format.out = OutRule::Double;
    if (!CreateSheetFile(path.toStdString(), MatchSheet(format))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(path));
        return 1;
    }
    MatchDocument document;
    if (!document.open(path).loaded) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    // Realistic visits: mostly trebles and singles of the 20s and 19s, then a double at
    // the finish; every leg lasts some 15 darts a player.
    std::mt19937 random(1);
    const char* const scoring[] = {"T20", "20", "5", "1", "T19", "19", "T20", "20"};
    const int marks[] = {100, 1000, 2000};
    const int window = 20;
    std::vector<double> times;
    int32_t clock = 0;
    for (int dart = 0; dart < 2000 + window; ++dart) {
        const MatchSheet& sheet = *document.sheet();
        const MatchSheet::Next next = sheet.next();
        if (next.matchOver) {
            std::fprintf(stderr, "the match ended after %d darts\n", dart);
            return 1;
        }
        // A finishing double when the player is on one, else a scoring dart.
        const Match& match = *document.match();
        int left = 501;
        if (match.count() > 0 && static_cast<int>(match.legs.size()) == next.leg) {
            left = match.entries.back().score[next.player - 1];
        }
        QString token = scoring[random() % 8];
        if (left <= 40 && left % 2 == 0) {
            token = QStringLiteral("D%1").arg(left / 2);
        } else if (left <= 60) {
            token = left > 20 ? QStringLiteral("20") : QStringLiteral("1");
        }
        clock += 700;
        const auto start = std::chrono::steady_clock::now();
        if (!document.enterDart(token, clock)) {
            std::fprintf(stderr, "dart %d refused\n", dart);
            return 1;
        }
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::printf("legs: %zu, darts: %zu, file: %zu bytes\n", document.sheet()->legs().size(),
                document.sheet()->darts().size(), document.text().size());
    for (int mark : marks) {
        double sum = 0;
        double worst = 0;
        for (int i = mark - window / 2; i < mark + window / 2; ++i) {
            sum += times[size_t(i)];
            worst = std::max(worst, times[size_t(i)]);
        }
        std::printf("dart %5d: %.2f ms a dart (worst of %d: %.2f ms), save included\n", mark,
                    sum / window, window, worst);
    }
    return 0;
}
