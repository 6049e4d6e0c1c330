#include "live/QrCode.h"

#include <qrencode.h>

#include <memory>

std::vector<std::vector<bool>> QrModules(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code) {
        return {};
    }
    std::vector<std::vector<bool>> modules(size_t(code->width),
                                           std::vector<bool>(size_t(code->width)));
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // The lowest bit of each byte is the module's colour; the others say what it is.
            modules[size_t(y)][size_t(x)] = (code->data[y * code->width + x] & 1) != 0;
        }
    }
    return modules;
}

QImage QrImage(const QString& text, int module) {
    const std::vector<std::vector<bool>> modules = QrModules(text);
    if (modules.empty() || module < 1) {
        return {};
    }
    constexpr int kQuiet = 4;
    const int side = (static_cast<int>(modules.size()) + 2 * kQuiet) * module;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (size_t y = 0; y < modules.size(); ++y) {
        for (size_t x = 0; x < modules.size(); ++x) {
            if (!modules[y][x]) {
                continue;
            }
            for (int dy = 0; dy < module; ++dy) {
                auto* line = reinterpret_cast<QRgb*>(
                    image.scanLine((kQuiet + static_cast<int>(y)) * module + dy));
                for (int dx = 0; dx < module; ++dx) {
                    line[(kQuiet + static_cast<int>(x)) * module + dx] = qRgb(0, 0, 0);
                }
            }
        }
    }
    return image;
}
