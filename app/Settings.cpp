#include "app/Settings.h"

#include "render/Theme.h"

#include <QFileInfo>
#include <QSettings>
#include <QUrl>

namespace {

// Raised when the file's layout changes; a file without it was never migrated.
constexpr int kVersion = 1;

const QString kOrganisation = QStringLiteral("vorlat");
const QString kFileName = QStringLiteral("settings");

QString ChildKey(const QString& group, const char* name) {
    return group + QLatin1Char('/') + QLatin1String(name);
}

std::optional<QString> ThemeAt(const QSettings& store, const QString& key) {
    const QString theme = store.value(key).toString();
    return BuiltInTheme(theme.toStdString()) ? std::optional(theme) : std::nullopt;
}

std::optional<BoardLayout> LayoutAt(const QSettings& store, const QString& key) {
    return ParseBoardLayout(store.value(key).toString().toStdString());
}

std::optional<BoardPlace> PlaceAt(const QSettings& store, const QString& key) {
    return ParseBoardPlace(store.value(key).toString().toStdString());
}

std::optional<double> ScaleAt(const QSettings& store, const QString& key) {
    bool number = false;
    const double scale = store.value(key).toDouble(&number);
    return number && (scale == 0 || IsValidScale(scale)) ? std::optional(scale) : std::nullopt;
}

// The board under group, each field its default where the file has nothing it accepts.
BoardChoice BoardAt(const QSettings& store, const QString& group) {
    BoardChoice board;
    board.theme = ThemeAt(store, ChildKey(group, "theme")).value_or(board.theme);
    board.layout = LayoutAt(store, ChildKey(group, "layout")).value_or(board.layout);
    board.place = PlaceAt(store, ChildKey(group, "place")).value_or(board.place);
    board.scale = ScaleAt(store, ChildKey(group, "scale")).value_or(board.scale);
    return board;
}

void WriteBoard(QSettings& store, const BoardChoice& board) {
    store.setValue(QStringLiteral("board/theme"), board.theme);
    store.setValue(QStringLiteral("board/layout"),
                   QString::fromLatin1(BoardLayoutName(board.layout)));
    store.setValue(QStringLiteral("board/place"), QString::fromLatin1(BoardPlaceName(board.place)));
    store.setValue(QStringLiteral("board/scale"), board.scale);
}

BoardChoice BoardOf(const ExportSettings& settings) {
    return {settings.theme, settings.layout, settings.place, settings.scale};
}

// The export's format fields under "export", over the classic AVI's.
ExportSettings FormatAt(QSettings& store) {
    ExportSettings settings = ExportSettings::presets()[0].settings;
    store.beginGroup(QStringLiteral("export"));
    QVariantMap fields;
    for (const QString& key : store.childKeys()) {
        fields.insert(key, store.value(key));
    }
    store.endGroup();
    settings.takeFormatFields(fields);
    return settings;
}

// The export's own fields; its board goes with the design (WriteBoard).
void WriteExport(QSettings& store, const ExportSettings& settings) {
    store.setValue(QStringLiteral("export/classic"), settings.isClassic());
    const QVariantMap fields = settings.formatFields();
    for (auto field = fields.begin(); field != fields.end(); ++field) {
        store.setValue(QStringLiteral("export/") + field.key(), field.value());
    }
}

// Slashes would split the key into nested groups, one per folder.
QString FootageKey(const QString& scorePath) {
    return QStringLiteral("footage/") +
           QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(scorePath).absoluteFilePath())) +
           QStringLiteral("/path");
}

QSettings OpenStore() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kFileName);
}

} // namespace

RenderOptions BoardChoice::render() const {
    RenderOptions options;
    ApplyTheme(options, BuiltInTheme(theme.toStdString()).value_or(*BuiltInTheme("broadcast")));
    options.broadcast.layout = layout;
    return options;
}

Settings::Settings(QObject* parent) : QObject(parent) {
    QSettings store = OpenStore();
    if (store.value(QStringLiteral("version")).toInt() < kVersion) {
        migrate(store);
    }
}

void Settings::setFolder(const QString& folder) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
}

QString Settings::filePath() {
    return OpenStore().fileName();
}

BoardChoice Settings::board() const {
    return BoardAt(OpenStore(), QStringLiteral("board"));
}

void Settings::setBoard(const BoardChoice& board) {
    if (board == this->board()) {
        return;
    }
    QSettings store = OpenStore();
    WriteBoard(store, board);
    emit boardChanged(board);
}

ExportSettings Settings::exportSettings() const {
    QSettings store = OpenStore();
    if (store.value(QStringLiteral("export/classic"), true).toBool()) {
        return ExportSettings::presets()[0].settings;
    }
    ExportSettings settings = FormatAt(store);
    const BoardChoice board = BoardAt(store, QStringLiteral("board"));
    settings.theme = board.theme;
    settings.layout = board.layout;
    settings.place = board.place;
    settings.scale = board.scale;
    return settings;
}

void Settings::setExportSettings(const ExportSettings& settings) {
    {
        QSettings store = OpenStore();
        WriteExport(store, settings);
    }
    // The classic AVI's board is its own: choosing it leaves the user's design alone.
    if (!settings.isClassic()) {
        setBoard(BoardOf(settings));
    }
}

QString Settings::footageFor(const QString& scorePath) const {
    if (scorePath.isEmpty()) {
        return {};
    }
    return OpenStore().value(FootageKey(scorePath)).toString();
}

void Settings::setFootageFor(const QString& scorePath, const QString& footagePath) {
    if (!scorePath.isEmpty()) {
        OpenStore().setValue(FootageKey(scorePath), footagePath);
    }
}

void Settings::migrate(QSettings& store) {
    // The window's file held the export; the player's the burn-in's theme and layout and,
    // for each score file, its footage and the board's place and size over it.
    QSettings window(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vorlat"),
                     QStringLiteral("Vorlat"));
    QSettings player(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("vorlat"),
                     QStringLiteral("vorlat"));

    const QString oldExport = QStringLiteral("export");
    ExportSettings exported = FormatAt(window);
    const BoardChoice exportBoard = BoardAt(window, oldExport);
    exported.theme = ThemeAt(window, ChildKey(oldExport, "theme")).value_or(exported.theme);
    exported.layout = LayoutAt(window, ChildKey(oldExport, "layout")).value_or(exported.layout);
    exported.place = exportBoard.place;
    exported.scale = ScaleAt(window, ChildKey(oldExport, "scale")).value_or(exported.scale);
    const bool overlay = !exported.isClassic();

    // The board the user last saw over footage was the burn-in's design; the place and size
    // of an overlay export are one choice, where the player's were one per score file.
    BoardChoice board;
    if (overlay) {
        board = BoardOf(exported);
    }
    const QString burnIn = QStringLiteral("burn-in");
    board.theme = ThemeAt(player, ChildKey(burnIn, "theme")).value_or(board.theme);
    board.layout = LayoutAt(player, ChildKey(burnIn, "layout")).value_or(board.layout);

    player.beginGroup(QStringLiteral("footage"));
    const QStringList scores = player.childGroups();
    bool placed = overlay;
    for (const QString& score : scores) {
        player.beginGroup(score);
        const QString footage = player.value(QStringLiteral("path")).toString();
        if (!footage.isEmpty()) {
            store.setValue(QStringLiteral("footage/") + score + QStringLiteral("/path"), footage);
        }
        if (!placed && player.contains(QStringLiteral("place"))) {
            board.place = PlaceAt(player, QStringLiteral("place")).value_or(board.place);
            board.scale = ScaleAt(player, QStringLiteral("scale")).value_or(board.scale);
            placed = true;
        }
        player.endGroup();
    }
    player.endGroup();

    WriteExport(store, exported);
    WriteBoard(store, board);
    store.setValue(QStringLiteral("version"), kVersion);
    store.sync();
}
