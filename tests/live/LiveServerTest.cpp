#include "live/LiveServer.h"

#include "EngineLog.h"
#include "RawHttp.h"
#include "ShortMatch.h"
#include "TestSupport.h"
#include "engine/MatchDocument.h"
#include "live/QrCode.h"

#include <QPainter>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The live server as browsers and phones meet it: what it serves, what it refuses at the
// door and after, and darts from a paired phone going into the file.

namespace {

// A 301 match with two darts, as the pad would have written it.
constexpr const char* kLiveMatch = "[SETTING]\nGAME=301\nP1-NAME=Anna\nP2-NAME=Ben\n\n"
                                   "[DATA]\nR01-1=20,20\n\n[TIME]\nR01-1=1000,2000\n";

// The frame a board page makes of a message: the visible part put in its place over a clear
// frame of the size the message gives.
QImage PageFrame(const QByteArray& message) {
    const auto number = [&message](int at) {
        return (uchar(message[at]) << 8) | uchar(message[at + 1]);
    };
    QImage frame(number(0), number(2), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    const QImage part = QImage::fromData(message.mid(8), "PNG");
    EXPECT_FALSE(part.isNull());
    EXPECT_LE(part.width() * part.height(), frame.width() * frame.height());
    QPainter(&frame).drawImage(number(4), number(6), part);
    return frame.convertToFormat(QImage::Format_ARGB32);
}

class LiveServerTest : public testing::Test {
protected:
    void SetUp() override {
        m_path = m_dir.File("live-match.txt");
        WriteBytes(m_path, kLiveMatch);
        ASSERT_TRUE(m_document.open(QString::fromStdString(m_path)).loaded);
        // Enough connections a second for a table of requests in a row.
        Start(100);
    }

    void Start(int connectionsPerSecond) {
        m_server.reset();
        LiveServer::Options options;
        options.render.design = BoardDesign::Broadcast;
        options.render.frameSize = QSize(640, 360);
        options.connectionsPerSecond = connectionsPerSecond;
        m_server = std::make_unique<LiveServer>(m_document, options);
        QString error;
        ASSERT_TRUE(m_server->start(error)) << error.toStdString();
    }

    HttpAnswer Send(const QByteArray& request) { return SendRaw(m_server->port(), request); }

    static QByteArray Post(const QByteArray& body) { return PostScore(body); }

    QByteArray Dart(const char* token) const {
        return Post("{\"code\":\"" + m_server->code().toLatin1() + "\",\"dart\":\"" + token +
                    "\"}");
    }

    TempDir m_dir;
    std::string m_path;
    MatchDocument m_document;
    std::unique_ptr<LiveServer> m_server;
};

TEST_F(LiveServerTest, ListensOnTheLoopbackAndServesOnlyItsPages) {
    EXPECT_TRUE(m_server->origin().startsWith(QStringLiteral("http://127.0.0.1:")));
    EXPECT_EQ(m_server->pairingUrl(),
              m_server->origin() + QStringLiteral("/score#") + m_server->code());
    for (const char* page : {"/board", "/score"}) {
        const HttpAnswer answer = Send(QByteArray("GET ") + page + " HTTP/1.1\r\nHost: x\r\n\r\n");
        EXPECT_EQ(answer.status, 200) << page;
        EXPECT_NE(answer.body.find("<html>"), std::string::npos) << page;
        // Nothing of the machine: not the file, not its folder.
        EXPECT_EQ(answer.body.find(m_dir.File("")), std::string::npos) << page;
        EXPECT_EQ(answer.body.find("live-match"), std::string::npos) << page;
    }
}

// Every refusal leaves the file as it was.
TEST_F(LiveServerTest, RefusesWhatIsNotItsOwnWithTheRightStatus) {
    const std::string before = ReadBytes(m_path);
    struct Case {
        const char* what;
        QByteArray request;
        int status;
    };
    const QByteArray big(100000, 'x');
    const std::vector<Case> cases = {
        {"a file of the disk", "GET /etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n", 404},
        {"a dot segment", "GET /board/../score HTTP/1.1\r\nHost: x\r\n\r\n", 404},
        {"an escaped dot segment", "GET /%2e%2e/board HTTP/1.1\r\nHost: x\r\n\r\n", 404},
        {"a query", "GET /board?file=/etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n", 404},
        {"another spelling", "GET /Board HTTP/1.1\r\nHost: x\r\n\r\n", 404},
        {"another method", "DELETE /board HTTP/1.1\r\nHost: x\r\n\r\n", 405},
        {"a post to the board", "POST /board HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}", 405},
        {"a big body", "POST /score HTTP/1.1\r\nContent-Length: 100000\r\n\r\n" + big, 413},
        {"a body without a length",
         "POST /score HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 411},
        {"a huge head", "GET /board HTTP/1.1\r\nX-Pad: " + big + "\r\n\r\n", 431},
        {"not HTTP", "HELLO\r\n\r\n", 400},
        {"a dart without the code", Post("{\"dart\":\"T20\"}"), 403},
        {"a dart with a wrong code", Post("{\"code\":\"000000x\",\"dart\":\"T20\"}"), 403},
        {"no dart at all", Dart("X99"), 409},
        {"not JSON", Post("dart=T20"), 400},
        {"the socket without an upgrade", "GET /live HTTP/1.1\r\nHost: x\r\n\r\n", 426},
        {"an upgrade to a page", "GET /board HTTP/1.1\r\nUpgrade: websocket\r\n\r\n", 404},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Send(c.request).status, c.status) << c.what;
        EXPECT_EQ(ReadBytes(m_path), before) << c.what;
    }
}

TEST_F(LiveServerTest, AFloodFromOneAddressIsRefusedAndWrongCodesAreNotGuessedOneByOne) {
    const std::string before = ReadBytes(m_path);
    Start(10);
    std::vector<int> statuses;
    for (int i = 0; i < 20; ++i) {
        statuses.push_back(Send("GET /board HTTP/1.1\r\nHost: x\r\n\r\n").status);
    }
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 10);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 429), 10);

    // A phone guessing codes is stopped, even with the right one, until a minute has passed.
    Start(100);
    std::vector<int> guesses;
    for (int i = 0; i < 6; ++i) {
        guesses.push_back(
            Send(Post("{\"code\":\"12345" + QByteArray::number(i) + "x\",\"dart\":\"5\"}")).status);
    }
    EXPECT_EQ(guesses, (std::vector<int>{403, 403, 403, 403, 403, 429}));
    EXPECT_EQ(Send(Dart("T20")).status, 429);
    EXPECT_EQ(ReadBytes(m_path), before);
}

// A paired phone's dart goes through the document into the file, the board page gets the
// new picture, and the phone's undo takes it back to the very bytes.
TEST_F(LiveServerTest, APairedPhonesDartReachesTheFileAndTheBoardPage) {
    const std::string before = ReadBytes(m_path);
    QWebSocket board;
    std::vector<QByteArray> pictures;
    QObject::connect(&board, &QWebSocket::binaryMessageReceived,
                     [&](const QByteArray& png) { pictures.push_back(png); });
    QObject::connect(&board, &QWebSocket::connected, [&] { board.sendTextMessage("board"); });
    board.open(QUrl(m_server->origin().replace("http", "ws") + "/live"));
    ASSERT_TRUE(WaitUntil([&] { return !pictures.empty(); }, 5000))
        << board.errorString().toStdString() << " state " << board.state();
    ASSERT_EQ(m_server->boardListeners(), 1);

    const HttpAnswer answer = Send(Dart("T20"));
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_NE(ReadBytes(m_path).find("R01-1=20,20,T20"), std::string::npos) << ReadBytes(m_path);
    ASSERT_TRUE(WaitUntil([&] { return pictures.size() >= 2; }, 2000));
    // What the page got is what the renderer drew for the match now.
    const QImage shown = PageFrame(pictures.back());
    EXPECT_EQ(shown.size(), QSize(640, 360));
    EXPECT_EQ(shown, m_server->picture().convertToFormat(QImage::Format_ARGB32));
    EXPECT_NE(shown, PageFrame(pictures.front()));
    // Its time is the wall clock's since the match's first dart, after the darts before it.
    EXPECT_GE(m_document.match()->entries.back().time, 2000);

    EXPECT_EQ(Send(Post("{\"code\":\"" + m_server->code().toLatin1() + "\",\"undo\":true}")).status,
              200);
    EXPECT_EQ(ReadBytes(m_path), before);
}

TEST(QrCodeTest, CarriesTheAddressInACodeWithItsFinderPatterns) {
    const QString url = QStringLiteral("http://192.168.1.20:8080/score#123456");
    const std::vector<std::vector<bool>> modules = QrModules(url);
    ASSERT_GE(modules.size(), 25u); // version 2 or more for 37 bytes at level M
    // The three finder patterns: a dark 7x7 ring around a light ring around a dark 3x3.
    const size_t n = modules.size();
    for (const auto& [x0, y0] : {std::pair<size_t, size_t>{0, 0}, {n - 7, 0}, {0, n - 7}}) {
        for (size_t y = 0; y < 7; ++y) {
            for (size_t x = 0; x < 7; ++x) {
                const size_t ring = std::max(x > 3 ? x - 3 : 3 - x, y > 3 ? y - 3 : 3 - y);
                EXPECT_EQ(modules[y0 + y][x0 + x], ring != 2) << x0 << "," << y0;
            }
        }
    }
    const QImage image = QrImage(url, 4);
    EXPECT_EQ(image.width(), static_cast<int>(n + 8) * 4);
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255)); // the quiet zone
    EXPECT_EQ(image.pixel(16, 16), qRgb(0, 0, 0));     // the first finder's corner
}

} // namespace
