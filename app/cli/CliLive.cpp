#include "app/cli/Cli.h"

#include "engine/MatchDocument.h"
#include "engine/ScoreWatcher.h"
#include "live/LiveServer.h"
#include "live/QrCode.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>

namespace {

std::atomic<int> g_stop{0};

extern "C" void OnLiveStop(int signal) {
    g_stop = signal;
}

void PrintUsage() {
    std::fputs("usage: vorlat-cli live SCORE.txt [--port N] [--size WxH] [--theme NAME|FILE]\n"
               "         [--layout corner|lower-third|vertical] [--place P] [--lan]\n",
               stderr);
}

// The code in a terminal: two rows of modules a line, in half blocks, dark on light.
void PrintQr(const QString& text) {
    const std::vector<std::vector<bool>> modules = QrModules(text);
    if (modules.empty()) {
        return;
    }
    const int quiet = 2;
    const int side = static_cast<int>(modules.size());
    const auto dark = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < side && y < side && modules[size_t(y)][size_t(x)];
    };
    for (int y = -quiet; y < side + quiet; y += 2) {
        std::string line;
        for (int x = -quiet; x < side + quiet; ++x) {
            const bool top = dark(x, y);
            const bool bottom = dark(x, y + 1);
            line += top && bottom ? " " : top ? "\u2584" : bottom ? "\u2580" : "\u2588";
        }
        std::printf("%s\n", line.c_str());
    }
}

} // namespace

// vorlat-cli live SCORE.txt: serves the match's board to a streaming program and takes darts
// from a paired phone until interrupted. Every dart goes into the score file at once.
int CliLive(int argc, char** argv) {
    CliOptions options;
    BoardArguments board;
    long long port = 0;
    bool lan = false;
    CliOptionTable table{IntegerOption("--port", 0, 65535, port), SwitchOption("--lan", lan)};
    AddFrameOptions(table, options);
    AddBoardOptions(table, board);
    if (!ParseOptions(argc, argv, table, options.positional)) {
        return 2;
    }
    if (options.positional.size() != 1) {
        PrintUsage();
        return 2;
    }
    // A browser source is a whole frame: the broadcast board at full HD unless told otherwise.
    if (board.theme.empty()) {
        board.theme = "broadcast";
    }
    if (!options.size) {
        options.size = QSize(1920, 1080);
    }
    if (!ApplyBoardArguments(board, options)) {
        return 2;
    }
    MatchDocument document;
    const QString path = QString::fromLocal8Bit(options.positional[0].c_str());
    const LoadOutcome opened = document.open(path);
    if (!opened.loaded) {
        Match unused;
        LoadScore(unused, options.positional[0].c_str()); // prints why, as every command does
        return 1;
    }
    // Darts written into the file by another program reach the page too.
    ScoreWatcher watcher;
    watcher.watch(document.path());
    QObject::connect(&watcher, &ScoreWatcher::changed, &document, [&] {
        document.reloadFromDisk();
        watcher.watch(document.path());
    });
    QObject::connect(&document, &MatchDocument::written, &watcher,
                     [&] { watcher.watch(document.path()); });

    LiveServer::Options live;
    live.render = options.render;
    live.render.frameSize = *options.size;
    live.port = static_cast<quint16>(port);
    live.lan = lan;
    LiveServer server(document, live);
    QString error;
    if (!server.start(error)) {
        std::fprintf(stderr, "vorlat-cli live: cannot listen on port %lld: %s\n", port,
                     error.toLocal8Bit().constData());
        return 1;
    }
    std::printf("Board page: %s/board (%dx%d, transparent)\n", server.origin().toUtf8().constData(),
                options.size->width(), options.size->height());
    std::printf("Phone page: %s\nPairing code: %s\n", server.pairingUrl().toUtf8().constData(),
                server.code().toUtf8().constData());
    if (lan) {
        PrintQr(server.pairingUrl());
    } else {
        std::printf("Only this machine can open the pages; --lan opens them to the network.\n");
    }
    std::fflush(stdout);

    struct sigaction action {};
    action.sa_handler = OnLiveStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    QTimer stopCheck;
    QObject::connect(&stopCheck, &QTimer::timeout, [] {
        if (g_stop.load() != 0) {
            QCoreApplication::quit();
        }
    });
    stopCheck.start(100);
    QCoreApplication::exec();
    return 0;
}
