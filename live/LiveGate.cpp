#include "live/LiveGate.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// The one character set a path of ours is spelt in: anything else (an escape, a dot segment,
// a backslash) names no page of ours.
bool PlainPath(const QByteArray& path) {
    for (const char c : path) {
        if (!((c >= 'a' && c <= 'z') || c == '/')) {
            return false;
        }
    }
    return true;
}

} // namespace

QByteArray StatusPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    case 429:
        return "Too Many Requests";
    case 426:
        return "Upgrade Required";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Error";
    }
}

LiveGate::LiveGate(Rules rules, QObject* parent) : QTcpServer(parent), m_rules(std::move(rules)) {
    m_clock.start();
}

void LiveGate::incomingConnection(qintptr handle) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    // A head and a body at most, whatever the client sends: nothing more is read from the
    // system until the server has taken what is buffered.
    socket->setReadBufferSize(m_rules.headLimit + m_rules.bodyLimit);

    const qint64 now = m_clock.elapsed();
    std::deque<qint64>& recent = m_recent[socket->peerAddress()];
    while (!recent.empty() && now - recent.front() >= 1000) {
        recent.pop_front();
    }
    recent.push_back(now);
    if (recent.size() > static_cast<size_t>(m_rules.connectionsPerSecond)) {
        refuse(socket, 429);
        return;
    }
    // Addresses that went quiet are forgotten, so the table stays as small as the traffic.
    if (m_recent.size() > 256) {
        for (auto it = m_recent.begin(); it != m_recent.end();) {
            it = it->empty() || now - it->back() >= 1000 ? m_recent.erase(it) : std::next(it);
        }
    }

    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { inspect(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QPointer<QTcpSocket> watched(socket);
    QTimer::singleShot(m_rules.headTimeoutMs, this, [this, watched] {
        // Still at the door: the head never came.
        if (watched && watched->parent() == this && watched->property("vorlat.passed").isNull()) {
            refuse(watched, 408);
        }
    });
}

void LiveGate::inspect(QTcpSocket* socket) {
    const QByteArray seen = socket->peek(m_rules.headLimit + 1);
    const qsizetype end = seen.indexOf("\r\n\r\n");
    if (end < 0) {
        if (seen.size() > m_rules.headLimit) {
            refuse(socket, 431);
        }
        return;
    }
    if (const int status = judge(seen.left(end + 2)); status != 0) {
        refuse(socket, status);
        return;
    }
    // Through: the server reads the request from the start, as if the gate were not there.
    socket->disconnect(this);
    socket->setProperty("vorlat.passed", true);
    addPendingConnection(socket);
    QMetaObject::invokeMethod(
        socket, [socket] { emit socket->readyRead(); }, Qt::QueuedConnection);
}

int LiveGate::judge(const QByteArray& head) const {
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
    if (request.size() != 3 || !request[2].startsWith("HTTP/1.")) {
        return 400;
    }
    const QByteArray& method = request[0];
    const QByteArray& target = request[1];
    const QString path = QString::fromLatin1(target);
    if (!PlainPath(target) || !m_rules.paths.contains(path)) {
        return 404;
    }
    const bool post = method == "POST";
    if (method != "GET" && !(post && m_rules.postPaths.contains(path))) {
        return 405;
    }
    bool lengthGiven = false;
    bool upgrade = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            continue;
        }
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            bool ok = false;
            const qlonglong length = value.toLongLong(&ok);
            if (!ok || length < 0) {
                return 400;
            }
            if (length > m_rules.bodyLimit) {
                return 413;
            }
            lengthGiven = true;
        } else if (name == "upgrade") {
            upgrade = value.toLower() == "websocket";
        } else if (name == "transfer-encoding") {
            // A body of unknown length could be of any length.
            return 411;
        }
    }
    if (m_rules.upgradePaths.contains(path) != upgrade) {
        return upgrade ? 404 : 426;
    }
    return post && !lengthGiven ? 411 : 0;
}

void LiveGate::refuse(QTcpSocket* socket, int status) {
    emit refused(status);
    socket->disconnect(this);
    const QByteArray phrase = StatusPhrase(status);
    socket->write(
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + phrase +
        "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(phrase.size() + 1) +
        "\r\nConnection: close\r\n\r\n" + phrase + '\n');
    socket->disconnectFromHost();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
    }
}
