#pragma once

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
// device, seeks at the end of the footage). Frames go from the sink's thread straight into
// the pipe; everything else on the GUI thread.
class FootagePlayer : public QObject {
    Q_OBJECT
public:
    // path's footage, paused on its first frame, played at rate when played. pipe outlives
    // this player.
    FootagePlayer(const QString& path, FramePipe& pipe, double rate, QObject* parent = nullptr);
    // Stops the backend before it goes.
    ~FootagePlayer() override;

    QMediaPlayer& media() { return *m_media; }
    bool playing() const;
    void play();
    void pause();
    double rate() const;
    void setRate(double rate);
    // Puts the backend on ms; atEnd: the frame on screen is the last, where the decoder is at
    // the end whatever the backend says. True when it plays on from there.
    bool seekTo(int64_t ms, bool atEnd);

signals:
    void playingChanged(bool playing);
    // Played to the end of the footage.
    void ended();
    void failed(const QString& text);

private:
    std::unique_ptr<QMediaPlayer> m_media;
    std::unique_ptr<QVideoSink> m_sink;
    std::unique_ptr<QAudioOutput> m_audio;
};
