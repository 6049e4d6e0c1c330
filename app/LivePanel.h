#pragma once

#include <QWidget>

#include <memory>

class LiveServer;
class MatchDocument;
class QCheckBox;
class QLabel;
class Settings;

// The window's switch for the live board (live/LiveServer.h): on, the open match's board is
// served to a streaming program's browser source, in the board design of the settings, and
// a phone paired by the code (or the QR code of its address) enters darts into the document.
// Off by default and only for this machine; a second switch opens it to the network, and then
// the panel names the address phones reach. A change of the board design or of the open file
// starts the server again, with a new code. GUI thread.
class LivePanel : public QWidget {
    Q_OBJECT
public:
    LivePanel(MatchDocument& document, Settings& settings, QWidget* parent = nullptr);
    ~LivePanel() override;

    QCheckBox& serveBox() { return *m_serve; }
    QCheckBox& networkBox() { return *m_network; }
    // The server while the switch is on and it listens; null otherwise.
    LiveServer* server() { return m_server.get(); }
    QLabel& statusLine() { return *m_status; }

private:
    void restart();

    MatchDocument& m_document;
    Settings& m_settings;
    std::unique_ptr<LiveServer> m_server;
    QCheckBox* m_serve = nullptr;
    QCheckBox* m_network = nullptr;
    QLabel* m_board = nullptr;
    QLabel* m_phone = nullptr;
    QLabel* m_qr = nullptr;
    QLabel* m_status = nullptr;
};
