#include "app/FootagePlayer.h"

#include "app/FramePipe.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

FootagePlayer::FootagePlayer(const QString& path, const FootageClock& clock, FramePipe& pipe,
                             double rate, QObject* parent)
    : QObject(parent), m_clock(clock) {
    // Qt 6.4 picks GStreamer first on Linux, which needs elements Debian splits into other
    // packages (and crashed without them); the FFmpeg backend reads what our footage reader
    // reads.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) {
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    }
    m_media = std::make_unique<QMediaPlayer>();
    m_sink = std::make_unique<QVideoSink>();
    // Qt 6.4's FFmpeg backend crashes when an audio output is set and the system has no
    // audio device (a headless machine): the footage then plays silently.
    if (!QMediaDevices::audioOutputs().isEmpty()) {
        m_audio = std::make_unique<QAudioOutput>();
        m_media->setAudioOutput(m_audio.get());
    }
    m_media->setVideoSink(m_sink.get());
    // Straight from the sink's thread into the pipe: frames never queue up on this one.
    FramePipe* into = &pipe;
    connect(
        m_sink.get(), &QVideoSink::videoFrameChanged, into,
        [into](const QVideoFrame& frame) { into->offer(frame); }, Qt::DirectConnection);
    connect(m_media.get(), &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) {
                if (state == QMediaPlayer::PlayingState) {
                    m_seek.playing();
                }
                emit playingChanged(state == QMediaPlayer::PlayingState);
            });
    connect(m_media.get(), &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                if (status == QMediaPlayer::EndOfMedia) {
                    emit ended();
                }
            });
    connect(m_media.get(), &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& text) { emit failed(text); });
    m_media->setPlaybackRate(rate);
    m_media->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    // The first frame shows without playing.
    m_media->setPosition(0);
    m_media->pause();
}

FootagePlayer::~FootagePlayer() {
    m_media->stop();
    m_media.reset();
    m_sink.reset();
    m_audio.reset();
}

bool FootagePlayer::playing() const {
    return m_media->playbackState() == QMediaPlayer::PlayingState;
}

void FootagePlayer::play() {
    m_media->play();
}

void FootagePlayer::playOn() {
    m_seek.forgetTarget();
    m_media->play();
}

void FootagePlayer::pause() {
    m_media->pause();
}

double FootagePlayer::rate() const {
    return m_media->playbackRate();
}

void FootagePlayer::setRate(double rate) {
    m_media->setPlaybackRate(rate);
}

bool FootagePlayer::seekTo(int64_t ms, bool atEnd) {
    // Paused at the end it ignores seeks altogether: stopped, it takes them as below.
    if ((m_media->mediaStatus() == QMediaPlayer::EndOfMedia || atEnd) &&
        m_media->playbackState() != QMediaPlayer::StoppedState) {
        m_media->stop();
    }
    m_media->setPosition(ms);
    // At the end of the footage the backend stops and shows no frame for a seek until it is
    // started again; pausing it there goes back to the start, so the seek is repeated.
    if (m_media->playbackState() == QMediaPlayer::StoppedState) {
        m_media->pause();
        m_media->setPosition(ms);
    }
    return playing();
}

void FootagePlayer::seekFrame(int64_t frame, int64_t onScreen, bool user) {
    if (user) {
        m_seek.userSeek();
    }
    m_seek.asked(frame, seekTo(m_clock.startMs(frame), onScreen >= m_clock.lastFrame()));
}

void FootagePlayer::shown(int64_t frame) {
    if (const std::optional<int64_t> again = m_seek.shown(frame, playing())) {
        seekFrame(*again, frame, false);
    }
}
