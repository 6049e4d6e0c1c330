#include "render/Renderer.h"

#include "render/BackgroundPicture.h"
#include "render/Boards.h"
#include "render/Canvas.h"
#include "render/SummaryCard.h"
#include "score/Timeline.h"

#include <QPainter>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <vector>

std::optional<Background> Background::parse(std::string_view text) {
    if (text == "picture") {
        return Background{};
    }
    if (text == "transparent" || text == "none") {
        return Background{Kind::Transparent, QColor()};
    }
    if (text.size() == 7 && text[0] == '#') {
        for (char c : text.substr(1)) {
            if (!std::isxdigit(static_cast<unsigned char>(c))) {
                return std::nullopt;
            }
        }
        const QColor colour(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
        if (colour.isValid()) {
            return Background{Kind::Colour, colour};
        }
    }
    return std::nullopt;
}

bool IsValidScale(double scale) {
    return std::isfinite(scale) && scale >= kMinScale && scale <= kMaxScale;
}

QSize BoardSize(double scale) {
    return QSize(static_cast<int>(std::lround(kBoardWidth * scale)),
                 static_cast<int>(std::lround(kBoardHeight * scale)));
}

namespace {

QImage::Format FormatFor(const Background& background) {
    return background.kind == Background::Kind::Transparent ? QImage::Format_ARGB32_Premultiplied
                                                            : QImage::Format_RGB32;
}

void Prepare(QImage& into, const RenderOptions& options) {
    if (into.size() != PictureSize(options) || into.format() != FormatFor(options.background)) {
        into = MakeBoardImage(options);
    }
}

// Lays what lies behind the picture: black under the background picture (which covers it all
// unless the resources lack it), nothing at all, or one colour.
void LayBackground(QImage& into, const Background& background) {
    switch (background.kind) {
    case Background::Kind::Transparent:
        into.fill(Qt::transparent);
        return;
    case Background::Kind::Colour:
        into.fill(background.colour.rgb());
        return;
    case Background::Kind::Picture:
        break;
    }
    into.fill(Qt::black);
    const QImage picture = BackgroundPicture(into.size());
    if (!picture.isNull()) {
        QPainter painter(&into);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), picture);
    }
}

// The largest value of each run of 2 * radius + 1 values, step apart, starting at first
// (van Herk and Gil-Werman: three passes whatever the radius).
void SpreadMax(uint8_t* first, int count, int step, int radius, std::vector<uint8_t>& ahead,
               std::vector<uint8_t>& behind) {
    const int window = 2 * radius + 1;
    ahead.resize(static_cast<size_t>(count));
    behind.resize(static_cast<size_t>(count));
    auto at = [&](int i) -> uint8_t& { return first[static_cast<ptrdiff_t>(i) * step]; };
    for (int start = 0; start < count; start += window) {
        const int end = std::min(start + window, count);
        ahead[start] = at(start);
        for (int i = start + 1; i < end; ++i) {
            ahead[i] = std::max(ahead[i - 1], at(i));
        }
        behind[end - 1] = at(end - 1);
        for (int i = end - 2; i >= start; --i) {
            behind[i] = std::max(behind[i + 1], at(i));
        }
    }
    for (int i = 0; i < count; ++i) {
        const int low = std::max(i - radius, 0);
        const int high = std::min(i + radius, count - 1);
        at(i) = std::max(behind[low], ahead[high]);
    }
}

// Over footage the classic board's light texts and lines vanish where the footage is bright:
// everything drawn gets a black edge under it, about a board pixel wide, so that the board
// reads over any footage. Only for a transparent picture: over its picture or a key colour
// the board stays exactly as every version drew it.
void AddDarkEdge(QImage& picture, double scale) {
    const int radius = std::max(1, static_cast<int>(std::lround(scale)));
    const int width = picture.width();
    const int height = picture.height();
    QImage edge(picture.size(), QImage::Format_Alpha8);
    for (int y = 0; y < height; ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        uint8_t* to = edge.scanLine(y);
        for (int x = 0; x < width; ++x) {
            to[x] = static_cast<uint8_t>(qAlpha(from[x]));
        }
    }
    std::vector<uint8_t> ahead;
    std::vector<uint8_t> behind;
    for (int y = 0; y < height; ++y) {
        SpreadMax(edge.scanLine(y), width, 1, radius, ahead, behind);
    }
    const int stride = static_cast<int>(edge.bytesPerLine());
    for (int x = 0; x < width; ++x) {
        SpreadMax(edge.bits() + x, height, stride, radius, ahead, behind);
    }
    // Alpha8 paints as black with that alpha; under the board, it shows only where the
    // board is not opaque.
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    painter.drawImage(0, 0, edge);
}

// The classic pictures drawn, then their edge when they go over footage.
void FinishClassic(QImage& into, const RenderOptions& options) {
    if (options.background.kind == Background::Kind::Transparent) {
        AddDarkEdge(into, options.scale);
    }
}

bool Broadcast(const RenderOptions& options) {
    return options.design == BoardDesign::Broadcast;
}

// The broadcast board after the entry at index (-1: the match's start) at moment t.
void DrawBroadcast(const Match& match, int index, std::optional<int64_t> t, QImage& into,
                   const RenderOptions& options) {
    Prepare(into, options);
    LayBackground(into, options.background);
    const BoardState state = BroadcastStateAt(match, index, t, options.broadcast);
    PaintBroadcast(into, LayoutBroadcast(state, into.size(), options.broadcast));
}

bool HasGame(const Match& match) {
    return match.gameKind == GameKind::X01 || match.gameKind == GameKind::Cricket;
}

// 0 ms of a match without times, where every entry sits: the start of the match is shown
// there, its end from then on.
bool UntimedStart(const Match& match, int64_t t) {
    return t == 0 && !match.entries.empty() && !HasTimes(match);
}

// Moment t for the broadcast board's timed graphics. The start of a match without times is
// no moment of its own: every event of the match sits at 0 ms, and none has happened yet.
std::optional<int64_t> TimedMoment(const Match& match, int64_t t) {
    return UntimedStart(match, t) ? std::nullopt : std::optional<int64_t>(t);
}

} // namespace

void ApplyTheme(RenderOptions& options, const Theme& theme) {
    options.design =
        theme.design == Theme::Design::Classic ? BoardDesign::Classic : BoardDesign::Broadcast;
    options.broadcast.theme = theme;
}

QSize PictureSize(const RenderOptions& options) {
    if (Broadcast(options)) {
        return options.frameSize.isEmpty() ? QSize(1920, 1080) : options.frameSize;
    }
    return BoardSize(options.scale);
}

QImage MakeBoardImage(const RenderOptions& options) {
    QImage image(PictureSize(options), FormatFor(options.background));
    image.fill(options.background.kind == Background::Kind::Transparent ? Qt::transparent
                                                                        : Qt::black);
    return image;
}

void RenderTitle(QImage& into, const RenderOptions& options) {
    if (Broadcast(options)) {
        // Over footage a title screen would hide the match: the board shows the names and the
        // starting scores instead, once there is a match to show.
        Prepare(into, options);
        LayBackground(into, options.background);
        return;
    }
    Prepare(into, options);
    LayBackground(into, options.background);
    Canvas canvas(into, options.scale);
    PaintTitle(canvas);
    FinishClassic(into, options);
}

bool HasEntryBoard(const Match& match, int index) {
    const Entry* shown = DrawableEntry(match, index);
    const int32_t kind = shown != nullptr ? GameKindOf(match, *shown) : GameKind::None;
    return kind == GameKind::X01 || kind == GameKind::Cricket;
}

bool RenderEntry(const Match& match, int index, QImage& into, const RenderOptions& options) {
    if (!HasEntryBoard(match, index)) {
        return false;
    }
    const Entry* shown = DrawableEntry(match, index);
    const int32_t kind = GameKindOf(match, *shown);
    if (Broadcast(options)) {
        DrawBroadcast(match, index, std::nullopt, into, options);
        return true;
    }
    Prepare(into, options);
    LayBackground(into, options.background);
    Canvas canvas(into, options.scale);
    if (kind == GameKind::X01) {
        Paint01Board(canvas, match, *shown);
    } else {
        PaintCricketBoard(canvas, match, *shown);
    }
    FinishClassic(into, options);
    return true;
}

bool RenderMoment(const Match& match, int64_t t, QImage& into, const RenderOptions& options) {
    const int index = EntryAtMoment(match, t);
    if (Broadcast(options)) {
        if (!HasGame(match) || (index >= 0 && DrawableEntry(match, index) == nullptr)) {
            return false;
        }
        DrawBroadcast(match, index, TimedMoment(match, t), into, options);
        return true;
    }
    if (index < 0) {
        RenderTitle(into, options);
        return true;
    }
    return RenderEntry(match, index, into, options);
}

int64_t MomentVariant(const Match& match, int64_t t, const RenderOptions& options) {
    if (!Broadcast(options) || !HasGame(match)) {
        return 0;
    }
    // Only the timed parts matter here: the route and the statistics follow the entry.
    BroadcastOptions timed = options.broadcast;
    timed.theme.showCheckout = false;
    timed.theme.showStats = false;
    const BoardState state =
        BroadcastStateAt(match, EntryAtMoment(match, t), TimedMoment(match, t), timed);
    int64_t variant = state.popPlayer != 0 ? 1 : 0;
    if (state.event) {
        const int64_t step = std::lround(state.event->presence * 1000);
        variant += 2 * ((state.event->mark.entry + 1) * int64_t{1001} + step);
    }
    return variant;
}

bool RenderEndCard(const Match& match, QImage& into, const RenderOptions& options) {
    if (match.count() == 0 ||
        (match.gameKind != GameKind::X01 && match.gameKind != GameKind::Cricket)) {
        return false;
    }
    if (Broadcast(options)) {
        // The card at the classic layout, as large as a third of the frame's height allows
        // within the title-safe area, centred over the footage.
        Prepare(into, options);
        LayBackground(into, options.background);
        RenderOptions card = options;
        card.design = BoardDesign::Classic;
        card.background = Background{Background::Kind::Colour, QColor(Qt::black)};
        card.scale = std::clamp(
            std::min(into.height() * 0.6 / kBoardHeight, into.width() * 0.9 / kBoardWidth),
            kMinScale, kMaxScale);
        QImage picture = MakeBoardImage(card);
        Canvas canvas(picture, card.scale);
        PaintSummaryCard(canvas, match);
        // The result heads the card in the theme's accent: the board's own words for it.
        const std::string result =
            BroadcastStateAt(match, match.count() - 1, std::nullopt, options.broadcast).status;
        const int banner = result.empty() ? 0 : picture.height() / 7;
        const QPoint corner((into.width() - picture.width()) / 2,
                            (into.height() - picture.height() + banner) / 2);
        QPainter painter(&into);
        painter.setOpacity(options.broadcast.theme.opacity);
        painter.drawImage(corner, picture);
        if (banner > 0) {
            const Theme& theme = options.broadcast.theme;
            const QRect box(corner.x(), corner.y() - banner, picture.width(), banner);
            painter.fillRect(box, QColor::fromRgb(theme.accent));
            painter.setOpacity(1.0);
            QFont font(theme.font);
            font.setBold(true);
            font.setPixelSize(std::max(1, banner * 11 / 20));
            painter.setFont(font);
            painter.setPen(QColor::fromRgb(theme.accentText));
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.drawText(box, Qt::AlignCenter, QString::fromStdString(result));
        }
        return true;
    }
    Prepare(into, options);
    LayBackground(into, options.background);
    Canvas canvas(into, options.scale);
    PaintSummaryCard(canvas, match);
    FinishClassic(into, options);
    return true;
}

int EntryAtMoment(const Match& match, int64_t t) {
    if (UntimedStart(match, t)) {
        return 0;
    }
    int reached = 0;
    for (const Entry& entry : match.entries) {
        if (entry.time > t) {
            break;
        }
        ++reached;
    }
    return reached - 1;
}
