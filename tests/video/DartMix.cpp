#include "DartMix.h"

#include "FootageMaker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace videotest {

namespace {

constexpr int kRate = 48000;

struct Synth {
    std::vector<float> out;
    std::mt19937 random;

    double uniform(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    }
    double noise() { return uniform(-1.0, 1.0); }
    size_t at(int64_t ms) const { return static_cast<size_t>(ms * kRate / 1000); }
};

double Rms(const std::vector<float>& sound) {
    double sum = 0;
    for (const float v : sound) {
        sum += double(v) * v;
    }
    return std::sqrt(sum / double(std::max<size_t>(sound.size(), 1)));
}

// A hall's noise, low-passed at about 5 kHz, at unit level.
std::vector<float> HallNoise(Synth& s, size_t length) {
    std::vector<float> noise(length);
    const double a = std::exp(-2.0 * M_PI * 5000.0 / kRate);
    double y = 0;
    for (float& v : noise) {
        y = a * y + (1 - a) * s.noise();
        v = static_cast<float>(y);
    }
    const double level = Rms(noise);
    for (float& v : noise) {
        v = static_cast<float>(v / level);
    }
    return noise;
}

// A voiced syllable: harmonics of f0 around a formant under a raised-cosine envelope,
// optionally opened by a plosive's short burst of noise. One period is drawn once and
// repeated.
void Syllable(Synth& s, std::vector<float>& into, size_t start, double seconds, double f0,
              double level, bool plosive) {
    const size_t length = static_cast<size_t>(seconds * kRate);
    const double formant = s.uniform(500.0, 1800.0);
    constexpr int kTable = 512;
    std::vector<double> period(kTable);
    for (int h = 1; h <= 24 && h * f0 < 6000.0; ++h) {
        const double distance = (h * f0 - formant) / 700.0;
        const double amplitude = std::exp(-distance * distance) / h;
        for (int i = 0; i < kTable; ++i) {
            period[size_t(i)] += amplitude * std::sin(2.0 * M_PI * h * i / kTable);
        }
    }
    const double step = f0 * kTable / kRate;
    double phase = 0;
    for (size_t i = 0; i < length && start + i < into.size(); ++i) {
        const double env = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(length));
        into[start + i] += static_cast<float>(level * env * period[size_t(phase)]);
        phase = std::fmod(phase + step, double(kTable));
    }
    if (plosive) {
        for (size_t i = 0; i < size_t(kRate / 100) && start + i < into.size(); ++i) {
            const double t = double(i) / kRate;
            into[start + i] += static_cast<float>(level * 1.2 * std::exp(-t / 0.005) * s.noise());
        }
    }
}

// A dart landing: a crack of noise that rises in half a millisecond and dies within tens,
// and the ring of the board. Scaled so that its first 20 ms have the rms level.
void Impact(Synth& s, std::vector<float>& into, size_t start, double rms) {
    std::vector<double> sound(size_t(kRate / 10));
    const double ring = s.uniform(900.0, 2200.0);
    for (size_t i = 0; i < sound.size(); ++i) {
        const double t = double(i) / kRate;
        sound[i] = (1.0 - std::exp(-t / 0.0005)) * std::exp(-t / 0.010) * s.noise() +
                   0.4 * std::exp(-t / 0.025) * std::sin(2.0 * M_PI * ring * t) +
                   0.4 * std::exp(-t / 0.015) * std::sin(2.0 * M_PI * 300.0 * t);
    }
    double sum = 0;
    const size_t head = size_t(kRate / 50);
    for (size_t i = 0; i < head; ++i) {
        sum += sound[i] * sound[i];
    }
    const double scale = rms / std::sqrt(sum / double(head));
    for (size_t i = 0; i < sound.size() && start + i < into.size(); ++i) {
        into[start + i] += static_cast<float>(scale * sound[i]);
    }
}

bool WriteWav(const std::string& path, const std::vector<float>& sound) {
    std::ofstream out(path, std::ios::binary);
    const auto u32 = [&out](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&out](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = static_cast<uint32_t>(sound.size() * 2);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (const float v : sound) {
        u16(static_cast<uint16_t>(
            static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f))));
    }
    return static_cast<bool>(out);
}

} // namespace

std::vector<int> TwelveVisits() {
    return std::vector<int>(12, 3);
}

bool MakeDartFootage(const std::string& path, const DartMix& mix, MadeDartMix& made,
                     std::string* errors) {
    Synth s;
    s.random.seed(mix.seed);
    made.impactsMs.clear();
    // The match's timing: darts of a visit 1 to 2.8 s apart, 9 to 14 s from a visit's last
    // dart to the next one's first.
    std::vector<int64_t> visitEnds;
    int64_t t = mix.firstDartMs;
    for (size_t v = 0; v < mix.visits.size(); ++v) {
        for (int d = 0; d < mix.visits[v]; ++d) {
            if (d > 0) {
                t += static_cast<int64_t>(s.uniform(1000, 2800));
            }
            made.impactsMs.push_back(t);
        }
        visitEnds.push_back(t);
        t += static_cast<int64_t>(s.uniform(9000, 14000));
    }
    made.lengthMs = (made.impactsMs.empty() ? mix.firstDartMs : made.impactsMs.back()) + 4000;
    const size_t length = s.at(made.lengthMs);

    // The background: the hall and six murmuring voices, then brought to one level.
    std::vector<float> background = HallNoise(s, length);
    for (int voice = 0; voice < 6; ++voice) {
        size_t at = s.at(static_cast<int64_t>(s.uniform(0, 800)));
        while (at < length) {
            const double seconds = s.uniform(0.12, 0.3);
            Syllable(s, background, at, seconds, s.uniform(100, 260), 0.4, false);
            at += static_cast<size_t>((seconds + s.uniform(0.02, 0.5)) * kRate);
        }
    }
    const double backgroundRms = 0.02;
    const double gain = backgroundRms / Rms(background);
    std::vector<float> sound(length);
    for (size_t i = 0; i < length; ++i) {
        sound[i] = static_cast<float>(background[i] * gain);
    }

    // The caller after each visit (louder than the crowd, through the hall's speakers), and a
    // cheer, slowly swelling, after every third visit.
    for (size_t v = 0; v < visitEnds.size(); ++v) {
        size_t at = s.at(visitEnds[v] + static_cast<int64_t>(s.uniform(900, 1600)));
        const int syllables = static_cast<int>(s.uniform(4, 9));
        for (int i = 0; i < syllables; ++i) {
            const double seconds = s.uniform(0.12, 0.32);
            Syllable(s, sound, at, seconds, s.uniform(105, 140), backgroundRms * 4.0,
                     s.uniform(0, 1) < 0.5);
            at += static_cast<size_t>((seconds + s.uniform(0.03, 0.15)) * kRate);
        }
        if (v % 3 == 2) {
            const size_t from = s.at(visitEnds[v] + 500);
            const std::vector<float> roar = HallNoise(s, size_t(4 * kRate));
            for (size_t i = 0; i < roar.size() && from + i < length; ++i) {
                const double sec = double(i) / kRate;
                const double env = sec < 0.6 ? sec / 0.6 : sec < 3.0 ? 1.0 : (4.0 - sec);
                sound[from + i] += static_cast<float>(env * roar[i] * backgroundRms * 3.0);
            }
        }
    }
    // The darts, each within 1.5 dB of the mix's level, as real throws vary.
    for (const int64_t ms : made.impactsMs) {
        const double db = mix.snrDb + s.uniform(-1.5, 1.5);
        Impact(s, sound, s.at(ms), backgroundRms * std::pow(10.0, db / 20.0));
    }

    const std::string wav = path + ".wav";
    if (!WriteWav(wav, sound)) {
        return false;
    }
    const bool ok = MakeMedia(path,
                              "-f lavfi -i color=c=gray:s=64x36:r=30 -i '" + wav +
                                  "' -shortest -c:v libx264 -preset ultrafast -pix_fmt yuv420p "
                                  "-c:a aac -b:a 128k",
                              errors);
    std::filesystem::remove(wav);
    return ok;
}

} // namespace videotest
