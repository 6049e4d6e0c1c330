#include "app/BurnInPanel.h"

#include "engine/ErrorText.h"
#include "render/BroadcastBoard.h"
#include "render/Theme.h"
#include "video/MomentBoard.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace {

// The panel's words were the player window's, and are translated as its.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(PlayerWindow)
};

} // namespace

BurnInPanel::BurnInPanel(Engine& engine, Settings& settings, QWidget* parent)
    : QWidget(parent), m_engine(&engine), m_settings(settings), m_board(settings.board()) {
    m_place = new QComboBox(this);
    const char* placeNames[] = {QT_TRANSLATE_NOOP("PlayerWindow", "Top left"),
                                QT_TRANSLATE_NOOP("PlayerWindow", "Top right"),
                                QT_TRANSLATE_NOOP("PlayerWindow", "Bottom left"),
                                QT_TRANSLATE_NOOP("PlayerWindow", "Bottom right"),
                                QT_TRANSLATE_NOOP("PlayerWindow", "Centre")};
    for (const BoardPlace place : kBoardPlaces) {
        m_place->addItem(Words::tr(placeNames[int(place)]), int(place));
    }
    m_scale = new QDoubleSpinBox(this);
    m_scale->setRange(0, kMaxScale);
    m_scale->setSingleStep(0.25);
    m_scale->setSpecialValueText(Words::tr("Auto"));
    m_theme = new QComboBox(this);
    for (const std::string& theme : BuiltInThemeNames()) {
        m_theme->addItem(QString::fromStdString(theme));
    }
    m_layout = new QComboBox(this);
    for (const BoardLayout layout :
         {BoardLayout::Corner, BoardLayout::LowerThird, BoardLayout::Vertical}) {
        m_layout->addItem(QString::fromLatin1(BoardLayoutName(layout)), int(layout));
    }
    m_burn = new QPushButton(Words::tr("Burn in..."), this);

    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* placeRow = new QHBoxLayout;
    placeRow->addWidget(new QLabel(Words::tr("Board"), this));
    placeRow->addWidget(m_place, 1);
    placeRow->addWidget(m_scale);
    rows->addLayout(placeRow);
    auto* designRow = new QHBoxLayout;
    designRow->addWidget(new QLabel(Words::tr("Theme"), this));
    designRow->addWidget(m_theme, 1);
    designRow->addWidget(new QLabel(Words::tr("Layout"), this));
    designRow->addWidget(m_layout, 1);
    rows->addLayout(designRow);
    rows->addWidget(m_burn);
    showBoard(m_board);

    connect(m_place, &QComboBox::currentIndexChanged, this, [this] {
        setOverlay({m_board.scale, BoardPlace(m_place->currentData().toInt())});
    });
    connect(m_scale, &QDoubleSpinBox::valueChanged, this, [this](double scale) {
        setOverlay({scale, m_board.place});
    });
    // The footage shows the board the burn-in would burn into it.
    const auto design = [this] {
        BoardChoice board = m_board;
        board.theme = m_theme->currentText();
        board.layout = BoardLayout(m_layout->currentData().toInt());
        m_settings.setBoard(board);
    };
    connect(m_theme, &QComboBox::currentIndexChanged, this, design);
    connect(m_layout, &QComboBox::currentIndexChanged, this, design);
    connect(&m_settings, &Settings::boardChanged, this, [this](const BoardChoice& board) {
        showBoard(board);
        emit boardChanged();
    });

    // The burn-in is the engine's job like the export; the main window reports its own.
    connect(&engine, &Engine::jobProgress, this, [this](EngineJob job, int percent) {
        if (job == EngineJob::BurnIn && m_burning) {
            emit status(Words::tr("Burning in... %1%").arg(percent));
        }
    });
    connect(&engine, &Engine::jobFinished, this, [this](EngineJob job, const ExportResult& result) {
        if (job == EngineJob::BurnIn && m_burning) {
            finish(result);
        }
    });
}

BurnInPanel::~BurnInPanel() {
    if (m_burning && m_engine) {
        // The file is finished with what was written, as a cancel does.
        m_engine->cancelJob(EngineJob::BurnIn);
    }
}

void BurnInPanel::setOverlay(const OverlaySettings& overlay) {
    BoardChoice board = m_board;
    board.place = overlay.place;
    board.scale = overlay.scale;
    m_settings.setBoard(board);
}

void BurnInPanel::showBoard(const BoardChoice& board) {
    m_board = board;
    const QSignalBlocker blockers[] = {QSignalBlocker(m_place), QSignalBlocker(m_scale),
                                       QSignalBlocker(m_theme), QSignalBlocker(m_layout)};
    m_place->setCurrentIndex(m_place->findData(int(board.place)));
    m_scale->setValue(board.scale);
    m_theme->setCurrentText(board.theme);
    m_layout->setCurrentIndex(m_layout->findData(int(board.layout)));
}

void BurnInPanel::toggle(const Match& match, const QString& scorePath, const QString& footagePath) {
    if (m_burning) {
        m_engine->cancelJob(EngineJob::BurnIn);
        return;
    }
    if (footagePath.isEmpty() || match.count() == 0) {
        emit status(Words::tr("Open a score file and its footage first."));
        return;
    }
    const QFileInfo footage(footagePath);
    const QString path = chooseOutput(footage.dir().filePath(
        footage.completeBaseName() + Words::tr("-board") + QStringLiteral(".mp4")));
    if (path.isEmpty()) {
        return;
    }
    BurnRequest request;
    request.match = match;
    request.scorePath = scorePath.toStdString();
    request.footagePath = footagePath.toStdString();
    request.outputPath = path.toStdString();
    request.overlay = m_board.overlay();
    request.board = m_board.render();
    m_burning = true;
    m_path = path;
    m_burn->setText(Words::tr("Stop burning"));
    emit burningChanged(true);
    m_engine->burnIn(request);
}

void BurnInPanel::finish(const ExportResult& result) {
    m_burning = false;
    m_burn->setText(Words::tr("Burn in..."));
    emit burningChanged(false);
    switch (result.outcome) {
    case ExportOutcome::Finished:
        emit status(Words::tr("Burn-in finished: %1").arg(m_path));
        break;
    case ExportOutcome::Cancelled:
        emit status(result.partialPath.empty()
                        ? Words::tr("Burn-in stopped: %1 is as it was").arg(m_path)
                        : Words::tr("Burn-in stopped: %1 holds the frames so far, %2 is as it was")
                              .arg(QString::fromStdString(result.partialPath), m_path));
        break;
    case ExportOutcome::Failed:
        emit status(Words::tr("Burn-in failed: %1").arg(ErrorText(result.error)));
        break;
    }
    emit burnFinished(result.outcome);
}
