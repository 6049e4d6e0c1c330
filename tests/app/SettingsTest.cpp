#include "app/Settings.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>
#include <string>

// The one settings file: what earlier versions kept in two files is carried over once, and
// what the user chooses afterwards is never overwritten by it.

namespace {

using Keys = std::map<QString, QVariant>;

// Earlier versions' files, in the folder that stands for the configuration directory.
class SettingsMigration : public testing::Test {
protected:
    void SetUp() override {
        m_folder = QString::fromStdString(m_dir.Path().string());
        Settings::setFolder(m_folder);
        m_score = QString::fromStdString(m_dir.File("final.txt"));
    }

    void WriteOld(const char* file, const Keys& keys) {
        QDir(m_folder).mkpath(QFileInfo(m_folder + QLatin1Char('/') + file).path());
        QSettings store(m_folder + QLatin1Char('/') + file, QSettings::IniFormat);
        for (const auto& [key, value] : keys) {
            store.setValue(key, value);
        }
    }
    void WriteWindowFile(const Keys& keys) { WriteOld("Vorlat/Vorlat.conf", keys); }
    void WritePlayerFile(const Keys& keys) { WriteOld("vorlat/vorlat.conf", keys); }

    // The old player's group for a score file.
    QString FootageGroup(const QString& score) const {
        return QStringLiteral("footage/") +
               QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(score).absoluteFilePath()));
    }

    TempDir m_dir;
    QString m_folder;
    QString m_score;
};

TEST_F(SettingsMigration, NothingEarlierGivesTheDefaults) {
    Settings settings;
    EXPECT_EQ(settings.board(), BoardChoice());
    EXPECT_EQ(settings.exportSettings(), ExportSettings::presets()[0].settings);
    EXPECT_TRUE(settings.footageFor(m_score).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(Settings::filePath()));
}

// An overlay export's board was one choice: the design takes its place and size, and the
// theme and layout the burn-in showed over the footage.
TEST_F(SettingsMigration, AnOverlayExportAndTheBurnInBecomeOneBoard) {
    WriteWindowFile({{"export/format", "mov"},
                     {"export/size", "1920x1080"},
                     {"export/rate", "25"},
                     {"export/background", "transparent"},
                     {"export/theme", "light"},
                     {"export/layout", "vertical"},
                     {"export/place", "top-right"},
                     {"export/scale", 1.5}});
    WritePlayerFile({{"burn-in/theme", "classic"},
                     {"burn-in/layout", "lower-third"},
                     {FootageGroup(m_score) + "/path", "/films/final.mp4"},
                     {FootageGroup(m_score) + "/place", "bottom-right"},
                     {FootageGroup(m_score) + "/scale", 2.0}});
    const QByteArray oldPlayer = ReadBytes(m_dir.File("vorlat/vorlat.conf")).c_str();

    Settings settings;
    const BoardChoice board{QStringLiteral("classic"), BoardLayout::LowerThird,
                            BoardPlace::TopRight, 1.5};
    EXPECT_EQ(settings.board(), board);
    const ExportSettings exported = settings.exportSettings();
    EXPECT_EQ(exported.codec, VideoCodec::ProRes);
    EXPECT_EQ(exported.size, QSize(1920, 1080));
    EXPECT_EQ(exported.rate, (FrameRate{25, 1}));
    EXPECT_EQ(exported.background.kind, Background::Kind::Transparent);
    EXPECT_EQ(exported.theme, board.theme);
    EXPECT_EQ(exported.place, board.place);
    EXPECT_EQ(settings.footageFor(m_score), QStringLiteral("/films/final.mp4"));
    // The earlier files stay as they were, for an earlier version started again.
    EXPECT_EQ(ReadBytes(m_dir.File("vorlat/vorlat.conf")).c_str(), oldPlayer);
}

// With the classic AVI as the last export the player's place and size were the user's only
// ones; the export stays the classic AVI.
TEST_F(SettingsMigration, BesideAClassicExportThePlayersPlaceIsKept) {
    WriteWindowFile({{"export/format", "avi"}, {"export/theme", "classic"}, {"export/scale", 1}});
    WritePlayerFile({{FootageGroup(m_score) + "/path", "/films/final.mp4"},
                     {FootageGroup(m_score) + "/place", "top-left"},
                     {FootageGroup(m_score) + "/scale", 0.75}});
    Settings settings;
    EXPECT_EQ(settings.exportSettings(), ExportSettings::presets()[0].settings);
    BoardChoice board;
    board.place = BoardPlace::TopLeft;
    board.scale = 0.75;
    EXPECT_EQ(settings.board(), board);
}

TEST_F(SettingsMigration, HappensOnceAndNeverOverwritesWhatTheUserChoseSince) {
    WritePlayerFile({{"burn-in/theme", "light"}});
    BoardChoice chosen;
    {
        Settings settings;
        chosen = settings.board();
        ASSERT_EQ(chosen.theme, QStringLiteral("light"));
        chosen.theme = QStringLiteral("broadcast");
        chosen.layout = BoardLayout::Vertical;
        settings.setBoard(chosen);
        settings.setFootageFor(m_score, QStringLiteral("/films/other.mp4"));
    }
    WritePlayerFile(
        {{"burn-in/theme", "classic"}, {FootageGroup(m_score) + "/path", "/films/final.mp4"}});
    Settings again;
    EXPECT_EQ(again.board(), chosen);
    EXPECT_EQ(again.footageFor(m_score), QStringLiteral("/films/other.mp4"));
}

// The board is one choice: a change from anywhere reaches every holder of the settings,
// and is said once, not for a choice that changes nothing.
TEST_F(SettingsMigration, AChangedBoardIsAnnouncedOnce) {
    Settings settings;
    int announced = 0;
    QObject::connect(&settings, &Settings::boardChanged, [&] { ++announced; });
    BoardChoice board = settings.board();
    settings.setBoard(board);
    EXPECT_EQ(announced, 0);
    board.place = BoardPlace::Center;
    settings.setBoard(board);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(Settings().board().place, BoardPlace::Center);
}

} // namespace
