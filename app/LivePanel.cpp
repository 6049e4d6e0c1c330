#include "app/LivePanel.h"

#include "app/Settings.h"
#include "engine/MatchDocument.h"
#include "live/LiveServer.h"
#include "live/QrCode.h"
#include "video/ExportPlan.h"

#include <QCheckBox>
#include <QLabel>
#include <QPixmap>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The board a browser source shows: the settings' design over a full-HD frame.
RenderOptions LiveRender(const BoardChoice& board) {
    RenderOptions render = board.render();
    if (render.design == BoardDesign::Broadcast) {
        render.frameSize = QSize(1920, 1080);
        if (const std::optional<BoardCorner> corner = BroadcastCorner(board.place)) {
            render.broadcast.corner = *corner;
        }
    }
    return render;
}

QLabel* SelectableLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

} // namespace

LivePanel::LivePanel(MatchDocument& document, Settings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window), m_document(document), m_settings(settings) {
    setWindowTitle(tr("Live board"));
    m_serve = new QCheckBox(tr("Serve the live board"), this);
    m_network = new QCheckBox(tr("Let phones on this network connect"), this);
    m_board = SelectableLabel(this);
    m_phone = SelectableLabel(this);
    m_qr = new QLabel(this);
    m_qr->setAlignment(Qt::AlignCenter);
    m_status = SelectableLabel(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_serve);
    layout->addWidget(m_network);
    layout->addWidget(m_board);
    layout->addWidget(m_phone);
    layout->addWidget(m_qr, 1);
    layout->addWidget(m_status);

    connect(m_serve, &QCheckBox::toggled, this, &LivePanel::restart);
    connect(m_network, &QCheckBox::toggled, this, [this] {
        if (m_serve->isChecked()) {
            restart();
        }
    });
    connect(&m_settings, &Settings::boardChanged, this, [this] {
        if (m_serve->isChecked()) {
            restart();
        }
    });
    restart();
}

LivePanel::~LivePanel() = default;

void LivePanel::restart() {
    m_server.reset();
    m_board->clear();
    m_phone->clear();
    m_qr->clear();
    if (!m_serve->isChecked()) {
        return;
    }
    m_status->clear();
    // A refusal turns the switch off again without starting over.
    const auto refuse = [this](const QString& why) {
        m_status->setText(why);
        const QSignalBlocker quiet(m_serve);
        m_serve->setChecked(false);
    };
    if (!m_document.isOpen()) {
        refuse(tr("Open a match file first: the live board shows the open match."));
        return;
    }
    LiveServer::Options options;
    options.render = LiveRender(m_settings.board());
    options.lan = m_network->isChecked();
    auto server = std::make_unique<LiveServer>(m_document, options);
    QString error;
    if (!server->start(error)) {
        refuse(tr("The live board cannot listen: %1").arg(error));
        return;
    }
    m_server = std::move(server);
    const QSize size = options.render.design == BoardDesign::Broadcast
                           ? options.render.frameSize
                           : BoardSize(options.render.scale);
    m_board->setText(tr("Browser source: %1/board (%2 x %3, transparent)")
                         .arg(m_server->origin())
                         .arg(size.width())
                         .arg(size.height()));
    m_phone->setText(tr("Phone: %1  Code: %2").arg(m_server->pairingUrl(), m_server->code()));
    if (options.lan) {
        m_qr->setPixmap(QPixmap::fromImage(QrImage(m_server->pairingUrl(), 5)));
    } else {
        m_status->setText(tr("Only this computer can open the pages; let phones on this network "
                             "connect to score from a phone."));
    }
}
