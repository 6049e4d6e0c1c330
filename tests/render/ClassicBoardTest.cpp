#include "RenderTestUtil.h"

#include "render/Renderer.h"
#include "score/Loader.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace rendertest;

namespace {

Match Example(const char* name) {
    Match match;
    EXPECT_TRUE(OpenScoreFile(match, std::string(VORLAT_EXAMPLES_DIR) + "/" + name)) << name;
    return match;
}

// FNV-1a over the pixels, row by row: the same pictures give the same number on any run.
uint64_t Fingerprint(const QImage& image, uint64_t hash) {
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const uchar*>(pixels.constScanLine(y));
        for (int i = 0; i < pixels.width() * 4; ++i) {
            hash = (hash ^ row[i]) * 1099511628211ull;
        }
    }
    return hash;
}

// The board over footage: the transparent picture composited as the burn-in lays it.
QImage Over(const QImage& board, QRgb footage) {
    QImage out(board.size(), QImage::Format_RGB32);
    out.fill(footage);
    QPainter painter(&out);
    painter.drawImage(0, 0, board);
    return out;
}

} // namespace

// The classic video is the board over its picture or over a flat key colour: those pixels
// are the ones every version made, whatever the board learns for footage. The number was
// taken from the boards drawn before the outline over footage existed (every entry of two
// example matches, 01 and Cricket, at two scales, over the picture and over a green key), so
// that any change to those pictures, however small, shows here. It holds for the fonts
// scripts/setup.sh installs; after a deliberate change of the classic pictures it is taken
// anew from the new pictures.
TEST(ClassicBoard, KeyColourAndPicturePixelsAreTheRecordedOnes) {
    uint64_t hash = 14695981039346656037ull;
    for (const char* name : {"501-match.txt", "cricket.txt"}) {
        const Match match = Example(name);
        for (const double scale : {1.0, 2.0}) {
            for (const Background& background :
                 {Background{}, Background{Background::Kind::Colour, QColor(0x00, 0xB1, 0x40)}}) {
                RenderOptions options;
                options.scale = scale;
                options.background = background;
                for (int i = 0; i < match.count(); ++i) {
                    QImage picture;
                    if (RenderEntry(match, i, picture, options)) {
                        hash = Fingerprint(picture, hash);
                    }
                }
            }
        }
    }
    EXPECT_EQ(hash, 0x9e78d1e4e03f93dbull) << "0x" << std::hex << hash;
}

// Over white footage the classic board's light labels, darts and scores keep an edge dark
// enough to read; over a key colour nothing is added to them.
TEST(ClassicBoard, LabelsStandOutOverWhiteFootage) {
    const Match match = Example("501-match.txt");
    const int shown = 3; // the third dart of the first visit: every label and dart is up
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        RenderOptions options;
        options.scale = scale;
        options.background = Background{Background::Kind::Transparent, QColor()};
        QImage board;
        ASSERT_TRUE(RenderEntry(match, shown, board, options));
        const QImage white = Over(board, 0xFFFFFFFF);
        // "Round", "Score" and the darts, in the classic layout's pixels.
        const struct {
            const char* what;
            QRect box;
        } parts[] = {{"Round", QRect(15, 10, 60, 20)},
                     {"Score", QRect(10, 92, 40, 16)},
                     {"darts", QRect(60, 140, 200, 30)}};
        for (const auto& part : parts) {
            const QRect box(QPoint(part.box.left() * scale, part.box.top() * scale),
                            part.box.size() * scale);
            int dark = 0;
            for (int y = box.top(); y <= box.bottom(); ++y) {
                for (int x = box.left(); x <= box.right(); ++x) {
                    dark += qGray(white.pixel(x, y)) < 96;
                }
            }
            EXPECT_GT(dark, 20 * scale) << part.what;
        }
        // The light text is still there, inside its dark edge.
        const QImage black = Over(board, 0xFF000000);
        const QRect round(QPoint(15 * scale, 10 * scale), QSize(60, 20) * scale);
        int light = 0;
        for (int y = round.top(); y <= round.bottom(); ++y) {
            for (int x = round.left(); x <= round.right(); ++x) {
                light += qGray(black.pixel(x, y)) > 200;
            }
        }
        EXPECT_GT(light, 20 * scale);
    }
}
