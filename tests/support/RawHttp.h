#pragma once

// HTTP as a browser or a phone speaks it to the live server, byte for byte: a request on a
// new connection, the status and body of the answer. Needs Qt Network.

#include "EngineLog.h"

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>

#include <string>

struct HttpAnswer {
    int status = 0; // 0: no answer
    std::string body;
};

// Sends request as it is and reads until the answer's body is complete or the server closes.
inline HttpAnswer SendRaw(quint16 port, const QByteArray& request) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    WaitUntil(
        [&] {
            return socket.state() == QAbstractSocket::ConnectedState ||
                   socket.state() == QAbstractSocket::UnconnectedState;
        },
        5000);
    if (socket.state() != QAbstractSocket::ConnectedState) {
        return {}; // nothing listens there
    }
    socket.write(request);
    QByteArray got;
    const auto complete = [&] {
        got += socket.readAll();
        const qsizetype head = got.indexOf("\r\n\r\n");
        const bool closed = socket.state() == QAbstractSocket::UnconnectedState;
        if (head < 0) {
            return closed;
        }
        const QByteArray lower = got.left(head).toLower();
        const qsizetype at = lower.indexOf("content-length:");
        if (at < 0) {
            return closed;
        }
        const qsizetype end = lower.indexOf("\r\n", at);
        const qsizetype length =
            lower.mid(at + 15, (end < 0 ? head : end) - at - 15).trimmed().toLongLong();
        return got.size() >= head + 4 + length;
    };
    if (!WaitUntil(complete, 5000)) {
        return {};
    }
    HttpAnswer answer;
    const QList<QByteArray> status = got.left(got.indexOf("\r\n")).split(' ');
    answer.status = status.size() > 1 ? status[1].toInt() : 0;
    answer.body = got.mid(got.indexOf("\r\n\r\n") + 4).toStdString();
    return answer;
}

// A JSON body posted to the phone page's path.
inline QByteArray PostScore(const QByteArray& json) {
    return "POST /score HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
           "Content-Length: " +
           QByteArray::number(json.size()) + "\r\n\r\n" + json;
}
