#include "score/Text.h"

size_t Utf8Length(std::string_view bytes) {
    if (bytes.empty()) {
        return 0;
    }
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    size_t length = 0;
    char32_t point = 0;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07;
    } else {
        return 0;
    }
    if (bytes.size() < length) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        point = (point << 6) | (byte(i) & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < least[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
        return 0;
    }
    return length;
}

namespace {

// Whether the valid sequence seq is a character XML 1.0 forbids.
bool XmlForbids(std::string_view seq) {
    if (seq.size() == 1) {
        const auto c = static_cast<unsigned char>(seq[0]);
        return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
    }
    // U+FFFE and U+FFFF: EF BF BE and EF BF BF.
    return seq == "\xEF\xBF\xBE" || seq == "\xEF\xBF\xBF";
}

} // namespace

std::string ValidText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const size_t length = Utf8Length(bytes);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            bytes.remove_prefix(1);
            continue;
        }
        const std::string_view seq = bytes.substr(0, length);
        if (!XmlForbids(seq)) {
            out += seq;
        }
        bytes.remove_prefix(length);
    }
    return out;
}

bool IsValidText(std::string_view bytes) {
    return ValidText(bytes) == bytes;
}
