#include "app/LivePanel.h"

#include "EngineLog.h"
#include "RawHttp.h"
#include "TestSupport.h"
#include "app/Settings.h"
#include "engine/MatchDocument.h"
#include "live/LiveServer.h"

#include <QCheckBox>
#include <QLabel>

#include <gtest/gtest.h>

// The window's switch for the live board: off until asked, on the loopback unless opened to
// the network, and a paired phone's darts reaching the open match.

namespace {

constexpr const char* kMatch = "[SETTING]\nGAME=501\n\n[DATA]\nR01-1=20\n\n[TIME]\nR01-1=1000\n";

TEST(LivePanelTest, TheSwitchServesTheOpenMatchAndAPairedPhoneScoresIntoIt) {
    TempDir dir;
    Settings::setFolder(QString::fromStdString(dir.File("settings")));
    Settings settings;
    MatchDocument document;
    LivePanel panel(document, settings);
    EXPECT_EQ(panel.server(), nullptr); // off until asked

    // Nothing to serve without a match: the switch says so and stays off.
    panel.serveBox().setChecked(true);
    EXPECT_EQ(panel.server(), nullptr);
    EXPECT_FALSE(panel.serveBox().isChecked());
    EXPECT_FALSE(panel.statusLine().text().isEmpty());

    const std::string path = dir.File("match.txt");
    WriteBytes(path, kMatch);
    ASSERT_TRUE(document.open(QString::fromStdString(path)).loaded);
    panel.serveBox().setChecked(true);
    ASSERT_NE(panel.server(), nullptr);
    LiveServer& server = *panel.server();
    EXPECT_TRUE(server.origin().startsWith(QStringLiteral("http://127.0.0.1:")));
    const quint16 port = server.port();
    const QByteArray dart = "{\"code\":\"" + server.code().toLatin1() + "\",\"dart\":\"T19\"}";
    EXPECT_EQ(SendRaw(port, PostScore(dart)).status, 200);
    EXPECT_NE(ReadBytes(path).find("R01-1=20,T19"), std::string::npos) << ReadBytes(path);
    // Its undo is the document's.
    EXPECT_TRUE(document.undoStack().canUndo());
    document.undoStack().undo();
    EXPECT_EQ(ReadBytes(path), kMatch);

    // Opened to the network it starts again, with a new code and a QR code of the phone's
    // address; switched off, nothing listens.
    const QString code = server.code();
    panel.networkBox().setChecked(true);
    ASSERT_NE(panel.server(), nullptr);
    EXPECT_NE(panel.server()->code(), code);
    panel.serveBox().setChecked(false);
    EXPECT_EQ(panel.server(), nullptr);
    EXPECT_EQ(SendRaw(port, "GET /board HTTP/1.1\r\n\r\n").status, 0);
}

} // namespace
