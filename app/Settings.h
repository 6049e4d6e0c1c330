#pragma once

// What the program remembers between runs, in one file of the user's (settings.conf in the
// vorlat folder of the desktop's configuration directory): the board design, the export's
// format, and the footage that goes with each score file. Every default lives here; a value
// that is missing or that no field accepts reads as its default. Earlier versions kept these
// in two files; the first run of this one carries their values over once (the old files stay
// as they were).
//
// One Settings object, owned by the main window, is the only reader and writer of the file.
// GUI thread only.

#include "app/ExportDialog.h"
#include "video/MomentBoard.h"

#include <QObject>
#include <QString>

class QSettings;

// The board as the user designed it: one choice that the player shows over the footage, the
// burn-in burns in and an overlay export draws.
struct BoardChoice {
    QString theme = QStringLiteral("broadcast"); // a built-in theme's name
    BoardLayout layout = BoardLayout::Corner;
    BoardPlace place = BoardPlace::BottomLeft;
    double scale = 0; // 0: the default for the picture's size

    OverlaySettings overlay() const { return {scale, place}; }
    // The design's render options: theme and layout (the place and scale go by overlay()).
    RenderOptions render() const;
    bool operator==(const BoardChoice&) const = default;
};

class Settings : public QObject {
    Q_OBJECT
public:
    explicit Settings(QObject* parent = nullptr);

    // Where every Settings object made from now on keeps its file, for tests: the folder
    // stands for the desktop's configuration directory (the earlier versions' files are
    // looked for there too).
    static void setFolder(const QString& folder);
    // The file, for the README's reader and for tests that spoil it on purpose.
    static QString filePath();

    BoardChoice board() const;
    void setBoard(const BoardChoice& board);

    // The export as last chosen. The classic AVI is the board alone and keeps its own classic
    // board; every other export draws the shared board, and choosing one changes that board.
    ExportSettings exportSettings() const;
    void setExportSettings(const ExportSettings& settings);

    // The footage last opened with the score file at scorePath (absolute or relative to the
    // working folder); empty when none or scorePath is empty.
    QString footageFor(const QString& scorePath) const;
    void setFootageFor(const QString& scorePath, const QString& footagePath);

signals:
    void boardChanged(const BoardChoice& board);

private:
    // Copies the earlier versions' values into the file, once.
    void migrate(QSettings& store);
};
