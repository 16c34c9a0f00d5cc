#pragma once
// The controls laid over a playing recording: play and pause, the time played, a scrubber, the
// time left, the playback speed and the full-screen toggle, on a dark bar along the picture's
// bottom edge. They stay in view while the video does not play or the pointer is over the
// picture, come back for a while at each key pressed, and fade away otherwise. Playback
// controls keep their left-to-right order in every language, as the time they show runs that
// way. Main thread only.

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QWidget>

#include <functional>
#include <span>

class QLabel;
class QMediaPlayer;
class QMenu;
class QTimer;

namespace quillon::ui {

class Reveal;

// The speeds a recording plays at, slowest first; 1 is the one it starts at.
std::span<const double> playbackSpeeds();
// A time of the recording as a player shows it: "0:07", "12:30", "1:02:03".
QString playbackTime(qint64 milliseconds);

enum class ControlGlyph { play, pause, enterFullScreen, exitFullScreen };

class ControlButton : public QAbstractButton
{
public:
    static constexpr int kSize = 24;

    explicit ControlButton(ControlGlyph glyph, QWidget* parent = nullptr);
    // A button that shows a short text (the speed) instead of a glyph.
    explicit ControlButton(const QString& text, QWidget* parent = nullptr);
    void setGlyph(ControlGlyph glyph);
    ControlGlyph glyph() const { return m_glyph; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ControlGlyph m_glyph = ControlGlyph::play;
    bool m_showsText = false;
    bool m_hovered = false;
};

// The bar showing how much has played; pressing or dragging on it moves the video there.
class Scrubber : public QAbstractSlider
{
public:
    explicit Scrubber(std::function<void(qint64)> seek, QWidget* parent = nullptr);
    // The value a point of the bar stands for.
    int valueAt(int x) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF track() const;

    std::function<void(qint64)> m_seek;
};

class PlayerControls : public QWidget
{
public:
    static constexpr int kBarHeight = 32;
    static constexpr int kInset = 8;
    static constexpr int kRadius = 8;
    static constexpr qint64 kStepMs = 5000;
    // How long the controls stay after a key while the video plays and the pointer is away.
    static constexpr int kLingerMs = 2500;
    // Narrower than this, the bar leaves the times out.
    static constexpr int kTimesWidth = 300;

    enum class Screen { inline_, full };

    PlayerControls(QMediaPlayer& player, std::function<void()> toggleFullScreen,
                   QWidget* parent = nullptr);

    // Plays, or pauses what plays; an ended video plays again from its beginning.
    void togglePlaying();
    // Moves the video by `milliseconds`, within its length.
    void skip(qint64 milliseconds);
    void setSpeed(double speed);
    void setScreen(Screen screen);
    // The pointer came over the picture or left it.
    void setPointerOver(bool over);
    // A key was used on the player: the controls show for a while.
    void noteActivity();
    // Lays the bar along the bottom of a picture of this size.
    void place(QSize picture);

    ControlButton* playButton() const { return m_play; }
    Scrubber* scrubber() const { return m_scrubber; }
    ControlButton* speedButton() const { return m_speedButton; }
    QMenu* speedMenu() const { return m_speeds; }
    ControlButton* fullScreenButton() const { return m_fullScreen; }
    Reveal& reveal() const { return *m_reveal; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();
    void showTimes();
    void decideShown();

    QMediaPlayer& m_player;
    ControlButton* m_play;
    QLabel* m_elapsed;
    Scrubber* m_scrubber;
    QLabel* m_remaining;
    ControlButton* m_speedButton;
    QMenu* m_speeds;
    ControlButton* m_fullScreen;
    QTimer* m_linger;
    Reveal* m_reveal;
    bool m_pointerOver = false;
};

} // namespace quillon::ui
