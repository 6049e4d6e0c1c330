#pragma once

#include "app/Settings.h"
#include "engine/Engine.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QPushButton;

// The player's board and burn-in: the board's place and size over the footage, its theme
// and layout (the user's one design, which settings keep and the export shares), and the
// button that burns that board into the footage as the engine's job. GUI thread.
class BurnInPanel : public QWidget {
    Q_OBJECT
public:
    BurnInPanel(Engine& engine, Settings& settings, QWidget* parent = nullptr);
    // A burn-in still running stops, its file finished with what was written.
    ~BurnInPanel() override;

    // The design as settings last said.
    const BoardChoice& board() const { return m_board; }
    void setOverlay(const OverlaySettings& overlay);

    // Where the burnt-in footage goes: the chosen path, or empty when cancelled.
    std::function<QString(const QString& initial)> chooseOutput;
    // Burns match's board into the footage at footagePath; while burning: stops.
    void toggle(const Match& match, const QString& scorePath, const QString& footagePath);
    bool burning() const { return m_burning; }

    QComboBox& themeBox() { return *m_theme; }
    QComboBox& layoutBox() { return *m_layout; }
    // Takes its own digits and arrows.
    QDoubleSpinBox& scaleField() { return *m_scale; }

signals:
    void boardChanged();
    void status(const QString& text);
    void burningChanged(bool burning);
    void burnFinished(ExportOutcome outcome);

private:
    void showBoard(const BoardChoice& board);
    void finish(const ExportResult& result);

    QPointer<Engine> m_engine;
    Settings& m_settings;
    BoardChoice m_board;
    bool m_burning = false; // the engine runs our burn-in
    QString m_path;

    QComboBox* m_place = nullptr;
    QDoubleSpinBox* m_scale = nullptr;
    QComboBox* m_theme = nullptr;
    QComboBox* m_layout = nullptr;
    QPushButton* m_burn = nullptr;
};
