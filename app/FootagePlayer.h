#pragma once

#include "app/FootageClock.h"
#include "app/SeekState.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

class FramePipe;
class QAudioOutput;
class QMediaPlayer;
class QVideoSink;

// The footage's backend: Qt Multimedia's player with its video sink and sound, and what it
// takes to make that backend do as asked on this platform (which backend, a missing audio
// device, seeks at the end of the footage, frames nobody asked for: SeekState). Frames go
// from the sink's thread straight into the pipe; everything else on the GUI thread.
class FootagePlayer : public QObject {
    Q_OBJECT
public:
    // path's footage, paused on its first frame, played at rate when played; clock: its
    // frames. pipe outlives this player.
    FootagePlayer(const QString& path, const FootageClock& clock, FramePipe& pipe, double rate,
                  QObject* parent = nullptr);
    // Stops the backend before it goes.
    ~FootagePlayer() override;

    QMediaPlayer& media() { return *m_media; }
    bool playing() const;
    void play();
    // Play pressed: plays from the frame on screen, whatever was asked for before.
    void playOn();
    void pause();
    double rate() const;
    void setRate(double rate);
    // Puts the footage on frame; onScreen: the frame on screen now. user: a seek of the
    // user's, not a repeat of ours.
    void seekFrame(int64_t frame, int64_t onScreen, bool user = true);
    // frame reached the screen: a stray is asked for again.
    void shown(int64_t frame);
    // The frame a relative move counts from (SeekState::from).
    int64_t stepFrom(int64_t onScreen) const { return m_seek.from(onScreen); }

signals:
    void playingChanged(bool playing);
    // Played to the end of the footage.
    void ended();
    void failed(const QString& text);

private:
    // Puts the backend on ms; atEnd: the frame on screen is the last, where the decoder is at
    // the end whatever the backend says. True when it plays on from there.
    bool seekTo(int64_t ms, bool atEnd);

    FootageClock m_clock;
    SeekState m_seek;
    std::unique_ptr<QMediaPlayer> m_media;
    std::unique_ptr<QVideoSink> m_sink;
    std::unique_ptr<QAudioOutput> m_audio;
};
