#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>

#include <deque>

// The live server's front door. Every connection's request head is read here before the HTTP
// server sees a byte of it, and refused with its status unless it
//  - comes from an address that opened at most connectionsPerSecond connections in the last
//    second (429),
//  - sends its head within headLimit bytes (431) and headTimeoutMs (408),
//  - asks for one of paths exactly, no query tricks, no dot segments, no other spelling (404),
//    with GET, or POST where postPaths allows it (405), as a WebSocket upgrade where
//    upgradePaths says so (426),
//  - announces a body of at most bodyLimit bytes, with a length (413, 411).
// A connection that passes is handed to the HTTP server bound to this gate as it is, unread.
// Its socket's buffer is bounded, so a later request on the same connection cannot make the
// server hold more than a head and a body's worth either; the handlers check those again.
//
// GUI thread (the thread the server lives on).
class LiveGate : public QTcpServer {
    Q_OBJECT
public:
    struct Rules {
        QStringList paths;
        QStringList postPaths;
        QStringList upgradePaths; // only WebSocket upgrades (426 for anything else)
        qint64 bodyLimit = 4096;
        int headLimit = 8192;
        int headTimeoutMs = 5000;
        int connectionsPerSecond = 10;
    };

    explicit LiveGate(Rules rules, QObject* parent = nullptr);

    const Rules& rules() const { return m_rules; }

signals:
    // A connection was refused with status before reaching the server.
    void refused(int status);

protected:
    void incomingConnection(qintptr handle) override;

private:
    void inspect(QTcpSocket* socket);
    void refuse(QTcpSocket* socket, int status);
    // The status a request head gets at the door; 0 lets it through.
    int judge(const QByteArray& head) const;

    Rules m_rules;
    QElapsedTimer m_clock;
    QHash<QHostAddress, std::deque<qint64>> m_recent; // when each address last connected
};

// The reason phrase of an HTTP status the live server answers with.
QByteArray StatusPhrase(int status);
