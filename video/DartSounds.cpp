#include "video/DartSounds.h"

#include "video/AvHandles.h"
#include "video/AvSupport.h"
#include "video/DartSoundCache.h"
#include "video/Footage.h"

extern "C" {
#include <aubio/aubio.h>
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <utility>

namespace {

// Samples a hop: aubio is fed this many at a time, and the strength measure works on hops.
constexpr int kHop = 128;
constexpr int kWindow = 512;
constexpr double kHopMs = 1000.0 * kHop / kDartSoundRate;

// The measure's windows, in hops around the hop an onset lies in: the sound before it (from
// 0.4 s to 30 ms before), its rise (the loudest 17 ms from 20 ms before to 35 ms after) and
// what of it is left later (80 to 200 ms after).
constexpr int kBeforeFrom = -70;
constexpr int kBeforeTo = -5;
constexpr int kRiseFrom = -4;
constexpr int kRiseTo = 6;
constexpr int kRiseSpan = 3;
constexpr int kLateFrom = 14;
constexpr int kLateTo = 34;
// Hops of the measure kept: from the earliest window to the onset's report, which comes
// aubio's delay and its peak picking after the onset, and on to the latest window.
constexpr int kRing = 256;
// An onset this close to the start has no sound before it to stand out of.
constexpr int kFirstHop = -kBeforeFrom / 2;

struct DeleteOnset {
    void operator()(aubio_onset_t* onset) const { del_aubio_onset(onset); }
};
struct DeleteVector {
    void operator()(fvec_t* vector) const { del_fvec(vector); }
};

// A second-order high-pass at 1.5 kHz (the cookbook biquad, Q 0.707): what a dart's crack
// has and a voice or the hall's rumble mostly has not.
class HighPass {
public:
    HighPass() {
        const double w = 2.0 * M_PI * 1500.0 / kDartSoundRate;
        const double alpha = std::sin(w) / (2.0 * 0.7071);
        const double cosw = std::cos(w);
        const double a0 = 1.0 + alpha;
        m_b0 = (1.0 + cosw) / 2.0 / a0;
        m_b1 = -(1.0 + cosw) / a0;
        m_b2 = m_b0;
        m_a1 = -2.0 * cosw / a0;
        m_a2 = (1.0 - alpha) / a0;
    }
    double step(double x) {
        const double y = m_b0 * x + m_b1 * m_x1 + m_b2 * m_x2 - m_a1 * m_y1 - m_a2 * m_y2;
        m_x2 = m_x1;
        m_x1 = x;
        m_y2 = m_y1;
        m_y1 = y;
        return y;
    }

private:
    double m_b0, m_b1, m_b2, m_a1, m_a2;
    double m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
};

// Takes the mono sound a sample at a time and gives the onsets, measured, in time order.
class OnsetFinder {
public:
    explicit OnsetFinder(const OnsetTuning& tuning)
        : m_onset(new_aubio_onset(tuning.method.c_str(), kWindow, kHop, kDartSoundRate)),
          m_in(new_fvec(kHop)), m_out(new_fvec(1)), m_energy(kRing, 0.0f) {
        if (m_onset) {
            aubio_onset_set_threshold(m_onset.get(), tuning.threshold);
            aubio_onset_set_silence(m_onset.get(), tuning.silenceDb);
            aubio_onset_set_minioi_ms(m_onset.get(), static_cast<smpl_t>(tuning.minGapMs));
        }
    }
    bool ok() const { return m_onset != nullptr; }

    void put(const float* samples, int count) {
        for (int i = 0; i < count; ++i) {
            m_in->data[m_filled] = samples[i];
            const double high = m_highPass.step(samples[i]);
            m_sum += high * high;
            if (++m_filled == kHop) {
                hop();
            }
        }
    }
    // The onsets measured so far; taken away.
    std::vector<SoundOnset> take() { return std::exchange(m_found, {}); }
    // Lets every onset still waiting for its later windows be measured.
    void finish() {
        const std::vector<float> quiet(kHop * (kLateTo + kRiseTo + 8), 0.0f);
        if (m_filled > 0) {
            put(quiet.data(), kHop - m_filled);
        }
        put(quiet.data(), static_cast<int>(quiet.size()));
        if (m_held) {
            m_found.push_back(*m_held);
            m_held.reset();
        }
    }
    int64_t samples() const { return m_hops * kHop + m_filled; }
    // The footage time of the first sample.
    void setOriginMs(int64_t ms) { m_originMs = ms; }
    int64_t originMs() const { return m_originMs; }

private:
    void hop() {
        m_energy[static_cast<size_t>(m_hops % kRing)] = static_cast<float>(m_sum / kHop);
        m_sum = 0;
        m_filled = 0;
        aubio_onset_do(m_onset.get(), m_in.get(), m_out.get());
        if (m_out->data[0] > 0) {
            const int64_t at = aubio_onset_get_last(m_onset.get()) / kHop;
            if (at >= kFirstHop) {
                m_waiting.push_back(at);
            }
        }
        ++m_hops;
        while (!m_waiting.empty() && m_waiting.front() + kLateTo < m_hops) {
            measure(m_waiting.front());
            m_waiting.pop_front();
        }
    }

    float energy(int64_t hop) const {
        // Hops before the start are taken as the first one.
        return m_energy[static_cast<size_t>(std::max<int64_t>(hop, 0) % kRing)];
    }
    double mean(int64_t from, int64_t to) const {
        double sum = 0;
        for (int64_t h = from; h <= to; ++h) {
            sum += energy(h);
        }
        return sum / double(to - from + 1);
    }

    void measure(int64_t at) {
        // Far enough below any real sound that silence before an impact gives a finite rise.
        constexpr double kFloor = 1e-12;
        const double before = mean(at + kBeforeFrom, at + kBeforeTo) + kFloor;
        double peak = 0;
        int64_t peakAt = at;
        for (int64_t h = at + kRiseFrom; h <= at + kRiseTo; ++h) {
            const double e = mean(h, h + kRiseSpan - 1);
            if (e > peak) {
                peak = e;
                peakAt = h;
            }
        }
        const double late = mean(at + kLateFrom, at + kLateTo) + kFloor;
        const double rise = 10.0 * std::log10((peak + kFloor) / before);
        const double stays = 10.0 * std::log10(late / before);
        const float strength = static_cast<float>(rise - std::max(stays, 0.0));
        if (strength < kWeakestOnsetDb) {
            return;
        }
        // The moment: the first hop halfway up the rise in dB.
        const double half = std::sqrt(before * (peak + kFloor));
        int64_t start = peakAt + kRiseSpan - 1;
        for (int64_t h = at + kRiseFrom - 1; h < peakAt + kRiseSpan; ++h) {
            if (energy(h) >= half) {
                start = h;
                break;
            }
        }
        const SoundOnset onset{m_originMs + std::llround((double(start) + 0.5) * kHopMs), strength};
        // aubio may report one impact twice (its crack and its ring): one onset an impact.
        if (m_held && onset.ms - m_held->ms < 40) {
            if (onset.strength > m_held->strength) {
                m_held = onset;
            }
            return;
        }
        if (m_held) {
            m_found.push_back(*m_held);
        }
        m_held = onset;
    }

    std::unique_ptr<aubio_onset_t, DeleteOnset> m_onset;
    std::unique_ptr<fvec_t, DeleteVector> m_in;
    std::unique_ptr<fvec_t, DeleteVector> m_out;
    HighPass m_highPass;
    std::vector<float> m_energy; // mean square above 1.5 kHz of the last kRing hops
    double m_sum = 0;
    int m_filled = 0;
    int64_t m_hops = 0;
    std::deque<int64_t> m_waiting; // onsets' hops, waiting for their late window
    std::vector<SoundOnset> m_found;
    int64_t m_originMs = 0;
    std::optional<SoundOnset> m_held; // the latest, until the next is surely another
};

} // namespace

std::string OnsetTuning::signature() const {
    char text[128];
    std::snprintf(text, sizeof text, "%s/%g/%g/%d/%d/1", method.c_str(), double(threshold),
                  double(silenceDb), minGapMs, kDartSoundRate);
    return text;
}

DartSoundsResult FindDartSounds(const std::string& path, const ExportProgressFn& progress,
                                const ExportStopFn& shouldStop, const OnsetTuning& tuning) {
    DartSoundsResult result;
    QuietFfmpegLog();
    Result<std::unique_ptr<Footage>> opened = Footage::open(path);
    if (!opened) {
        result.error = opened.error();
        return result;
    }
    Footage& footage = *opened.value();
    AVStream* stream = footage.audioStream();
    if (stream == nullptr) {
        result.error = Failure(path, MessageId::FootageNoSound);
        return result;
    }
    AVFormatContext* format = footage.format();
    // Only the sound is read: the demuxer skips the pictures' bytes.
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        format->streams[i]->discard =
            format->streams[i] == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AvCodecContextPtr decoder(codec != nullptr ? avcodec_alloc_context3(codec) : nullptr);
    if (decoder == nullptr) {
        result.error = Failure(path, MessageId::SoundNoDecoder,
                               {avcodec_get_name(stream->codecpar->codec_id)});
        return result;
    }
    avcodec_parameters_to_context(decoder.get(), stream->codecpar);
    decoder->pkt_timebase = stream->time_base;
    int code = avcodec_open2(decoder.get(), codec, nullptr);
    if (code < 0) {
        result.error = Failure(path, MessageId::SoundCannotDecode, {AvErrorText(code)});
        return result;
    }

    OnsetFinder finder(tuning);
    if (!finder.ok()) {
        result.error = Failure(path, MessageId::SoundCannotDecode, {tuning.method});
        return result;
    }
    const int64_t start = footage.startIn(stream);
    const int64_t lengthMs = std::max<int64_t>(footage.info().durationMs, 1);
    SwrContextPtr resampler;
    std::vector<float> mono;
    bool started = false;
    int lastPercent = -1;

    // Mixes a decoded frame down, resamples it and hands it on, keeping the sound on the
    // footage's clock across a gap in the stream.
    const auto place = [&](const AVFrame* frame) -> bool {
        if (resampler == nullptr) {
            AVChannelLayout in{};
            if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
                av_channel_layout_default(&in, frame->ch_layout.nb_channels);
            } else {
                av_channel_layout_copy(&in, &frame->ch_layout);
            }
            AVChannelLayout out{};
            av_channel_layout_default(&out, 1);
            SwrContext* made = nullptr;
            swr_alloc_set_opts2(&made, &out, AV_SAMPLE_FMT_FLT, kDartSoundRate, &in,
                                static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0,
                                nullptr);
            av_channel_layout_uninit(&in);
            resampler.reset(made);
            if (resampler == nullptr || (code = swr_init(resampler.get())) < 0) {
                result.error = Failure(path, MessageId::SoundCannotDecode, {AvErrorText(code)});
                return false;
            }
        }
        const int64_t pts = frame->best_effort_timestamp;
        if (pts != AV_NOPTS_VALUE) {
            const int64_t at = av_rescale_q(pts - start, stream->time_base, AVRational{1, 1000});
            if (!started) {
                finder.setOriginMs(at);
            } else {
                // A gap of more than a tenth of a second is filled with silence.
                const int64_t missing =
                    av_rescale(at - finder.originMs(), kDartSoundRate, 1000) - finder.samples();
                if (missing > kDartSoundRate / 10 && missing < 3600LL * kDartSoundRate) {
                    const std::vector<float> quiet(static_cast<size_t>(missing), 0.0f);
                    finder.put(quiet.data(), static_cast<int>(missing));
                }
            }
        }
        started = true;
        const int room = swr_get_out_samples(resampler.get(), frame->nb_samples);
        mono.resize(static_cast<size_t>(std::max(room, 0)) + 64);
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(mono.data())};
        const int got =
            swr_convert(resampler.get(), out, static_cast<int>(mono.size()),
                        const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        if (got > 0) {
            finder.put(mono.data(), got);
        }
        return true;
    };

    AvPacketPtr packet(av_packet_alloc());
    AvFramePtr frame(av_frame_alloc());
    const auto drain = [&]() -> bool {
        while ((code = avcodec_receive_frame(decoder.get(), frame.get())) == 0) {
            const bool placed = place(frame.get());
            av_frame_unref(frame.get());
            if (!placed) {
                return false;
            }
        }
        return true;
    };
    for (;;) {
        if (shouldStop && shouldStop()) {
            result.outcome = ExportOutcome::Cancelled;
            result.onsets.clear();
            return result;
        }
        code = av_read_frame(format, packet.get());
        if (code == AVERROR_EOF) {
            break;
        }
        if (code < 0) {
            result.error = Failure(path, MessageId::FootageUnreadable, {AvErrorText(code)});
            return result;
        }
        if (packet->stream_index == stream->index) {
            // A damaged packet costs its few ms of sound, as in any player.
            code = avcodec_send_packet(decoder.get(), packet.get());
            if (code < 0 && code != AVERROR_INVALIDDATA) {
                av_packet_unref(packet.get());
                result.error = Failure(path, MessageId::SoundCannotDecode, {AvErrorText(code)});
                return result;
            }
            if (!drain()) {
                av_packet_unref(packet.get());
                return result;
            }
        }
        av_packet_unref(packet.get());
        if (progress) {
            const int64_t doneMs = finder.originMs() + finder.samples() * 1000 / kDartSoundRate;
            const int percent =
                static_cast<int>(std::clamp<int64_t>(doneMs * 100 / lengthMs, 0, 99));
            if (percent != lastPercent) {
                lastPercent = percent;
                progress(ExportProgress{doneMs, lengthMs, percent});
            }
        }
        std::vector<SoundOnset> found = finder.take();
        result.onsets.insert(result.onsets.end(), found.begin(), found.end());
    }
    avcodec_send_packet(decoder.get(), nullptr);
    if (!drain()) {
        return result;
    }
    if (resampler != nullptr) {
        // What the resampler still holds.
        mono.resize(4096);
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(mono.data())};
        const int got =
            swr_convert(resampler.get(), out, static_cast<int>(mono.size()), nullptr, 0);
        if (got > 0) {
            finder.put(mono.data(), got);
        }
    }
    result.soundMs = finder.samples() * 1000 / kDartSoundRate;
    finder.finish();
    std::vector<SoundOnset> found = finder.take();
    result.onsets.insert(result.onsets.end(), found.begin(), found.end());
    result.outcome = ExportOutcome::Finished;
    return result;
}

DartSoundsResult DartSoundsOf(const std::string& path, const std::string& cacheFolder,
                              const ExportProgressFn& progress, const ExportStopFn& shouldStop) {
    const OnsetTuning tuning;
    if (!cacheFolder.empty()) {
        if (std::optional<CachedSounds> cached =
                ReadDartSoundCache(cacheFolder, path, tuning.signature())) {
            DartSoundsResult result;
            result.outcome = ExportOutcome::Finished;
            result.onsets = std::move(cached->onsets);
            result.soundMs = cached->soundMs;
            return result;
        }
    }
    DartSoundsResult result = FindDartSounds(path, progress, shouldStop, tuning);
    if (result.outcome == ExportOutcome::Finished && !cacheFolder.empty()) {
        // A cache that cannot be written is only a slower next time.
        (void)WriteDartSoundCache(cacheFolder, path, tuning.signature(),
                                  CachedSounds{result.onsets, result.soundMs});
    }
    return result;
}
