#pragma once

#include "live/LiveGate.h"
#include "render/Renderer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class MatchDocument;
class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponse;
class QWebSocket;

// The live board: the open match's board for a streaming program's browser source, and darts
// from a paired phone, over HTTP and WebSockets on one port.
//
// Paths: /board (the page a browser source shows), /score (the phone page) and /live (the
// WebSocket both pages listen on); nothing else, and never a file of the disk. The board page
// shows the picture this program's renderer draws, pushed over the socket whenever it changes
// as the frame's size, the visible part's place and that part as PNG (one renderer: the page
// draws no board of its own, it puts our pixels where they go); the phone page gets the
// match's state as JSON. Neither carries anything of the machine beyond the match.
//
// Darts come as POST /score with the pairing code ({"code":"…","dart":"T20"}, or "undo":true)
// and go through the document as commands, as the pad's do; without the code they are refused
// (403) and the file is not touched. The front door (LiveGate) refuses other paths, big bodies
// and floods before the server reads a byte.
//
// Listens on the loopback unless lan says otherwise. GUI thread: the document's.
class LiveServer : public QObject {
    Q_OBJECT
public:
    struct Options {
        RenderOptions render; // its frameSize is the page's size; the background is cleared
        quint16 port = 0;     // 0: any free port
        bool lan = false;     // listen on every address, not only the loopback
        int connectionsPerSecond = 10; // from one address; more are refused (LiveGate)
    };

    LiveServer(MatchDocument& document, Options options, QObject* parent = nullptr);
    ~LiveServer() override;

    // Listens; false, with the system's reason in error, when the port cannot be had.
    bool start(QString& error);
    quint16 port() const;
    // Where the pages are: http://ADDRESS:PORT, the loopback's or, with lan, this machine's
    // address on its network.
    QString origin() const;
    // The code a phone needs to enter darts: six digits, new for every server.
    const QString& code() const { return m_code; }
    // The phone page's address with the code (in the fragment, which no request carries).
    QString pairingUrl() const;

    // The picture the board page shows now: the moment of the match's last entry, as far on
    // as the time since it came in, up to the end of its event graphic (the end at once for
    // the match as it stood when the server started). And how many board pages listen.
    const QImage& picture() const { return m_picture; }
    int boardListeners() const;

signals:
    // The board page was sent a new picture.
    void picturePushed();
    void refused(int status);

private:
    QHttpServerResponse enter(const QHttpServerRequest& request);
    void acceptSocket();
    void redraw(bool force = false);
    void pushState();
    QJsonObject state() const;
    int32_t liveTime() const;

    MatchDocument& m_document;
    Options m_options;
    QString m_code;
    std::unique_ptr<QHttpServer> m_http;
    LiveGate* m_gate = nullptr;
    struct Listener {
        std::unique_ptr<QWebSocket> socket;
        bool board = false;
    };
    std::vector<Listener> m_listeners;

    QImage m_picture;
    QByteArray m_png;
    int64_t m_shownKey[3] = {-2, -2, -2}; // version, entry, variant of the picture sent
    QElapsedTimer m_clock;
    int64_t m_changedAt = 0; // m_clock's reading at the last change of the match
    QTimer m_animate;        // redraws while an event graphic may be moving
    // Wrong codes per address in the last minute: six digits are not guessed a try at a time.
    std::vector<std::pair<QHostAddress, int64_t>> m_wrongCodes;
    mutable std::optional<int64_t> m_liveStart; // m_clock's reading at match time 0
};
