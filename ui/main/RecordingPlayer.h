#pragma once
// Inline playback of a session's screen recording: RecordingPlayback owns the player, learns the
// video's proportions and notices failures; RecordingPlayer shows the video in a black box of
// those proportions (never taller than 360) with its controls over it, or, when the recording
// cannot be played, a failure box. The video can go full screen and back. Scrolling the wheel
// over the video scrolls the page around it. Main thread only.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QAudioOutput;
class QKeyEvent;
class QLabel;
class QMediaPlayer;

namespace quillon::ui {

class PlayerControls;
class Reveal;
class VideoFrameView;

class RecordingPlayback : public QObject
{
    Q_OBJECT

public:
    static constexpr double kDefaultAspect = 1.6;

    enum class Autoplay { off, on };
    RecordingPlayback(const QString& file, Autoplay autoplay, QObject* parent = nullptr);
    ~RecordingPlayback() override;

    QMediaPlayer& player() const { return *m_player; }
    // Width ÷ height as displayed; 1.6 until known.
    double aspect() const { return m_aspect; }
    bool failed() const { return m_failed; }
    // The aspect is settled, or can no longer be learned.
    bool sized() const { return m_sized; }

    // Pauses every player made here that is playing, in any window, shown or not.
    static void pauseAll();
    // The players alive now.
    static std::vector<QMediaPlayer*> livePlayers();

signals:
    void changed();

private:
    void fail();

    QMediaPlayer* m_player;
    QAudioOutput* m_audio;
    double m_aspect = kDefaultAspect;
    bool m_failed = false;
    bool m_sized = false;
};

class RecordingPlayer : public QWidget
{
public:
    static constexpr double kMaximumHeight = 360;
    static constexpr double kCornerRadius = 10;
    static constexpr double kFailureHeight = 64;

    RecordingPlayer(const QString& file, RecordingPlayback::Autoplay autoplay,
                    QWidget* parent = nullptr);
    ~RecordingPlayer() override;

    RecordingPlayback& playback() const { return *m_playback; }
    // The picture with its controls: inside the box, or a window of its own while full screen.
    VideoFrameView& stage() const { return *m_stage; }
    PlayerControls& controls() const { return *m_controls; }
    bool fullScreen() const;
    void toggleFullScreen();
    // The box's size for a width offered: the video's proportions, at most 360 high.
    QSize boxSize(int offeredWidth) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void follow();
    // The keys of a player: space or K plays and pauses, the arrows move 5 s, F goes full
    // screen, Escape comes back from it.
    bool handleKey(const QKeyEvent& key);

    RecordingPlayback* m_playback;
    // Holds the stage in the page, and fades it in once the video's proportions are known.
    QWidget* m_box;
    VideoFrameView* m_stage;
    PlayerControls* m_controls;
    Reveal* m_appear;
    QLabel* m_failure;
    // Whether the video already took the keyboard once: it does so only on its first showing.
    bool m_focused = false;
};

} // namespace quillon::ui
