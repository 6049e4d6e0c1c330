#include "live/LiveServer.h"

#include "engine/MatchDocument.h"
#include "live/LivePages.h"

#include <QBuffer>
#include <QDateTime>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QWebSocket>

#include <algorithm>

namespace {

constexpr int kMaxListeners = 32;
// An event graphic slides in, holds and fades within this after the dart that made it.
constexpr int64_t kAnimateMs = 8000;
constexpr int kFrameMs = 40;
constexpr int kWrongCodesPerMinute = 5;

QHttpServerResponse Respond(const QByteArray& type, const QByteArray& body,
                            QHttpServerResponse::StatusCode status) {
    QHttpServerResponse response(type, body, status);
    response.addHeader("Cache-Control", "no-store");
    response.addHeader("X-Content-Type-Options", "nosniff");
    response.addHeader("Referrer-Policy", "no-referrer");
    return response;
}

QHttpServerResponse Json(const QJsonObject& object, QHttpServerResponse::StatusCode status) {
    return Respond("application/json", QJsonDocument(object).toJson(QJsonDocument::Compact),
                   status);
}

QString StateText(const QJsonObject& state) {
    return QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Compact));
}

QHttpServerResponse Refusal(const char* why, QHttpServerResponse::StatusCode status) {
    return Json(QJsonObject{{"error", QString::fromLatin1(why)}}, status);
}

// The picture as the board page takes it: the frame's size and where the visible part lies
// (four 16-bit numbers, big-endian), then that part alone as PNG. The board covers a corner
// or a band of the frame; leaving out the clear rest makes a picture a few milliseconds to
// encode instead of a hundred.
QByteArray BoardMessage(const QImage& picture) {
    int top = picture.height();
    int bottom = -1;
    int left = picture.width();
    int right = -1;
    const QImage argb = picture.format() == QImage::Format_ARGB32_Premultiplied ||
                                picture.format() == QImage::Format_ARGB32
                            ? picture
                            : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        int first = -1;
        int last = -1;
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 0) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        if (first >= 0) {
            top = std::min(top, y);
            bottom = y;
            left = std::min(left, first);
            right = std::max(right, last);
        }
    }
    const QRect part =
        bottom < 0 ? QRect(0, 0, 1, 1) : QRect(QPoint(left, top), QPoint(right, bottom));
    QByteArray message;
    for (const int number : {argb.width(), argb.height(), part.x(), part.y()}) {
        message.append(char((number >> 8) & 0xFF));
        message.append(char(number & 0xFF));
    }
    QBuffer buffer(&message);
    buffer.open(QIODevice::WriteOnly | QIODevice::Append);
    QImageWriter writer(&buffer, "png");
    // Little compression: the page is mostly on this machine, and a dart must show at once.
    writer.setQuality(80);
    writer.write(argb.copy(part));
    return message;
}

// An address of this machine that other devices on its network reach it by.
QHostAddress LanAddress() {
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback() &&
            !address.isLinkLocal()) {
            return address;
        }
    }
    return QHostAddress(QHostAddress::LocalHost);
}

} // namespace

LiveServer::LiveServer(MatchDocument& document, Options options, QObject* parent)
    : QObject(parent), m_document(document), m_options(std::move(options)) {
    m_options.render.background = Background{Background::Kind::Transparent, {}};
    m_code = QString::number(QRandomGenerator::system()->bounded(1000000)).rightJustified(6, '0');
    m_clock.start();
    // The match as it stands when the server starts shows settled: an event graphic plays
    // for a dart that comes in, not again for the last one scored before.
    m_changedAt = -kAnimateMs;
    m_animate.setInterval(kFrameMs);
    connect(&m_animate, &QTimer::timeout, this, [this] {
        if (m_clock.elapsed() - m_changedAt > kAnimateMs) {
            m_animate.stop();
        }
        redraw();
    });
    connect(&m_document, &MatchDocument::changed, this, [this] {
        m_changedAt = m_clock.elapsed();
        redraw();
        pushState();
        m_animate.start();
    });
    redraw(true);
}

LiveServer::~LiveServer() {
    for (Listener& listener : m_listeners) {
        listener.socket->disconnect(this);
    }
}

bool LiveServer::start(QString& error) {
    LiveGate::Rules rules;
    rules.paths = {QStringLiteral("/board"), QStringLiteral("/score"), QStringLiteral("/live")};
    rules.postPaths = {QStringLiteral("/score")};
    rules.upgradePaths = {QStringLiteral("/live")};
    rules.connectionsPerSecond = m_options.connectionsPerSecond;
    m_gate = new LiveGate(rules, this);
    connect(m_gate, &LiveGate::refused, this, &LiveServer::refused);
    const QHostAddress address =
        m_options.lan ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(QHostAddress::LocalHost);
    if (!m_gate->listen(address, m_options.port)) {
        error = m_gate->errorString();
        return false;
    }
    m_http = std::make_unique<QHttpServer>();
    m_http->route("/board", QHttpServerRequest::Method::Get, [] {
        return Respond("text/html; charset=utf-8", BoardPage(),
                       QHttpServerResponse::StatusCode::Ok);
    });
    m_http->route("/score", QHttpServerRequest::Method::Get, [] {
        return Respond("text/html; charset=utf-8", ScorePage(),
                       QHttpServerResponse::StatusCode::Ok);
    });
    m_http->route("/score", QHttpServerRequest::Method::Post,
                  [this](const QHttpServerRequest& request) { return enter(request); });
    // The socket's upgrade must be routed to be taken; the gate lets only upgrades reach it,
    // and the handler leaves the answer to the WebSocket server.
    m_http->route("/live", QHttpServerRequest::Method::Get,
                  [](const QHttpServerRequest&, QHttpServerResponder&&) {});
    connect(m_http.get(), &QHttpServer::newWebSocketConnection, this, &LiveServer::acceptSocket);
    m_http->bind(m_gate);
    return true;
}

quint16 LiveServer::port() const {
    return m_gate ? m_gate->serverPort() : 0;
}

QString LiveServer::origin() const {
    const QHostAddress host = m_options.lan ? LanAddress() : QHostAddress(QHostAddress::LocalHost);
    return QStringLiteral("http://%1:%2").arg(host.toString()).arg(port());
}

QString LiveServer::pairingUrl() const {
    return origin() + QStringLiteral("/score#") + m_code;
}

int LiveServer::boardListeners() const {
    return static_cast<int>(std::count_if(m_listeners.begin(), m_listeners.end(),
                                          [](const Listener& l) { return l.board; }));
}

QHttpServerResponse LiveServer::enter(const QHttpServerRequest& request) {
    using Status = QHttpServerResponse::StatusCode;
    if (request.body().size() > m_gate->rules().bodyLimit) {
        return Refusal("too large", Status::PayloadTooLarge);
    }
    const QHostAddress from = request.remoteAddress();
    const int64_t now = m_clock.elapsed();
    std::erase_if(m_wrongCodes, [now](const auto& wrong) { return now - wrong.second > 60000; });
    const auto wrongFrom =
        std::count_if(m_wrongCodes.begin(), m_wrongCodes.end(),
                      [&from](const auto& wrong) { return wrong.first == from; });
    if (wrongFrom >= kWrongCodesPerMinute) {
        return Refusal("too many wrong codes: wait a minute", Status::TooManyRequests);
    }
    QJsonParseError parsed;
    const QJsonDocument json = QJsonDocument::fromJson(request.body(), &parsed);
    if (parsed.error != QJsonParseError::NoError || !json.isObject()) {
        return Refusal("not a dart", Status::BadRequest);
    }
    const QJsonObject body = json.object();
    if (body.value("code").toString() != m_code) {
        m_wrongCodes.emplace_back(from, now);
        emit refused(403);
        return Refusal("pair this device with the code the program shows", Status::Forbidden);
    }
    if (body.value("undo").toBool()) {
        if (!m_document.undoStack().canUndo()) {
            return Refusal("nothing to undo", Status::Conflict);
        }
        m_document.undoStack().undo();
        return Json(QJsonObject{{"state", state()}}, Status::Ok);
    }
    const QString token = body.value("dart").toString();
    if (token.isEmpty() || token.size() > 4) {
        return Refusal("not a dart", Status::BadRequest);
    }
    // The match's first live dart records when the match started, in the same step.
    SettingChanges start;
    const Match& before = *m_document.match();
    const bool anyDart = std::any_of(before.entries.begin(), before.entries.end(),
                                     [](const Entry& e) { return e.dart > 0; });
    if (!anyDart && before.liveStart.empty()) {
        const QDateTime local = QDateTime::currentDateTime();
        start.emplace_back(
            "LIVE-START",
            local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs).toStdString());
    }
    const EditRefusal refusal = m_document.enterDart(token, liveTime(), start);
    if (!refusal) {
        return Refusal(refusal.why == EditRefusal::Why::Sheet &&
                               refusal.sheet == MatchSheet::Refusal::NotADart
                           ? "not a dart"
                           : "the match takes no such dart now",
                       Status::Conflict);
    }
    return Json(QJsonObject{{"state", state()}}, Status::Ok);
}

int32_t LiveServer::liveTime() const {
    // Wall-clock milliseconds since the match's first dart: since LIVE-START when the file
    // has it; otherwise a match scored before goes on from its last time.
    const Match& match = *m_document.match();
    const QDateTime started =
        QDateTime::fromString(QString::fromStdString(match.liveStart), Qt::ISODateWithMs);
    int32_t last = 0;
    bool darts = false;
    for (const Entry& entry : match.entries) {
        if (entry.dart > 0) {
            darts = true;
            last = std::max(last, entry.time);
        }
    }
    const int64_t now = m_clock.elapsed();
    if (darts && started.isValid()) {
        m_liveStart = now - started.msecsTo(QDateTime::currentDateTime());
    } else if (!darts || !m_liveStart) {
        m_liveStart = now - last;
    }
    return static_cast<int32_t>(std::max<int64_t>(now - *m_liveStart, last));
}

void LiveServer::acceptSocket() {
    while (m_http->hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = m_http->nextPendingWebSocketConnection();
        if (!socket) {
            continue;
        }
        if (socket->requestUrl().path() != QLatin1String("/live") ||
            static_cast<int>(m_listeners.size()) >= kMaxListeners) {
            QWebSocket* closing = socket.release();
            connect(closing, &QWebSocket::disconnected, closing, &QObject::deleteLater);
            closing->close(QWebSocketProtocol::CloseCodePolicyViolated);
            continue;
        }
        QWebSocket* raw = socket.get();
        socket->setMaxAllowedIncomingMessageSize(64);
        connect(raw, &QWebSocket::textMessageReceived, this, [this, raw](const QString& text) {
            for (Listener& listener : m_listeners) {
                if (listener.socket.get() != raw) {
                    continue;
                }
                if (text == QLatin1String("board")) {
                    listener.board = true;
                    if (!m_png.isEmpty()) {
                        raw->sendBinaryMessage(m_png);
                    }
                } else if (text == QLatin1String("score")) {
                    raw->sendTextMessage(StateText(state()));
                }
            }
        });
        connect(raw, &QWebSocket::disconnected, this, [this, raw] {
            const auto gone =
                std::find_if(m_listeners.begin(), m_listeners.end(),
                             [raw](const Listener& l) { return l.socket.get() == raw; });
            if (gone != m_listeners.end()) {
                gone->socket.release()->deleteLater();
                m_listeners.erase(gone);
            }
        });
        m_listeners.push_back({std::move(socket), false});
    }
}

void LiveServer::redraw(bool force) {
    const Match& match = *m_document.match();
    int64_t t = 0;
    for (const Entry& entry : match.entries) {
        t = std::max<int64_t>(t, entry.time);
    }
    // The moment after the last dart, as far on as the time since it came in: an event
    // graphic plays as it does in the video.
    t += std::clamp<int64_t>(m_clock.elapsed() - m_changedAt, 0, kAnimateMs);
    const int64_t key[3] = {static_cast<int64_t>(m_document.version()), EntryAtMoment(match, t),
                            MomentVariant(match, t, m_options.render)};
    if (!force && std::equal(key, key + 3, m_shownKey)) {
        return;
    }
    std::copy(key, key + 3, m_shownKey);
    QImage picture = MakeBoardImage(m_options.render);
    if (!RenderMoment(match, t, picture, m_options.render)) {
        RenderTitle(picture, m_options.render);
    }
    QByteArray png = BoardMessage(picture);
    m_picture = std::move(picture);
    if (png == m_png) {
        return;
    }
    m_png = std::move(png);
    for (Listener& listener : m_listeners) {
        if (listener.board) {
            listener.socket->sendBinaryMessage(m_png);
        }
    }
    emit picturePushed();
}

void LiveServer::pushState() {
    const QString text = StateText(state());
    for (Listener& listener : m_listeners) {
        if (!listener.board) {
            listener.socket->sendTextMessage(text);
        }
    }
}

QJsonObject LiveServer::state() const {
    const Match& match = *m_document.match();
    QJsonObject json;
    json["type"] = QStringLiteral("state");
    json["names"] =
        QJsonArray{QString::fromStdString(match.names[0]), QString::fromStdString(match.names[1])};
    const Entry* last = match.count() > 0 ? &match.entries.back() : nullptr;
    json["scores"] = last ? QJsonArray{last->score[0], last->score[1]} : QJsonArray{};
    json["legs"] = last ? QJsonArray{last->legsWon[0], last->legsWon[1]} : QJsonArray{0, 0};
    if (const MatchSheet* sheet = m_document.sheet(); sheet != nullptr) {
        const MatchSheet::Next next = sheet->next();
        json["next"] = QJsonObject{{"leg", next.leg},
                                   {"player", next.player},
                                   {"dart", next.dart},
                                   {"over", next.matchOver}};
    }
    return json;
}
