#include "render/Flags.h"

#include <QFileInfo>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <map>
#include <mutex>
#include <utility>

namespace {

struct FlagCache {
    std::mutex mutex;
    std::map<std::string, bool> known; // code: whether its file is a picture
    std::map<std::pair<std::string, std::pair<int, int>>, QImage> drawn;
};

FlagCache& Cache() {
    static FlagCache cache;
    return cache;
}

QString FlagPath(const std::string& code) {
    return QString::fromLatin1(kFlagFolder) + QLatin1Char('/') + QString::fromStdString(code) +
           QStringLiteral(".svg");
}

// Codes are two lower-case letters; nothing else may become part of a path.
bool IsCode(const std::string& code) {
    return code.size() == 2 && code[0] >= 'a' && code[0] <= 'z' && code[1] >= 'a' && code[1] <= 'z';
}

// Called with the cache's lock held.
bool Known(FlagCache& cache, const std::string& code) {
    const auto it = cache.known.find(code);
    if (it != cache.known.end()) {
        return it->second;
    }
    bool valid = false;
    if (IsCode(code) && QFileInfo(FlagPath(code)).isFile()) {
        valid = QSvgRenderer(FlagPath(code)).isValid();
    }
    cache.known.emplace(code, valid);
    return valid;
}

} // namespace

bool HasFlag(const std::string& code) {
    FlagCache& cache = Cache();
    const std::lock_guard<std::mutex> lock(cache.mutex);
    return Known(cache, code);
}

QImage FlagImage(const std::string& code, QSize size) {
    if (size.isEmpty()) {
        return {};
    }
    FlagCache& cache = Cache();
    const std::lock_guard<std::mutex> lock(cache.mutex);
    if (!Known(cache, code)) {
        return {};
    }
    const auto key = std::make_pair(code, std::make_pair(size.width(), size.height()));
    const auto it = cache.drawn.find(key);
    if (it != cache.drawn.end()) {
        return it->second;
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer svg(FlagPath(code));
    // The pictures are 4:3; a box of another shape gets the whole flag, stretched.
    svg.setAspectRatioMode(Qt::IgnoreAspectRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    cache.drawn.emplace(key, image);
    return image;
}
