#pragma once
// The sheet of one recording: its day and time with the summary line, a switch between the
// polished text and the raw transcript, the screen recording in a player, the session file's
// paragraphs and action lines with their screenshots in a grid, and the copy, video, reveal,
// retranscribe, more and done actions. It reads the recording's folder itself. Main thread only.

#include "history/HistoryItem.h"
#include "ui/looks/Reveal.h"
#include "ui/resultcard/ResultDraft.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace quillon::ui {

class IconButton;
class InkButton;
class MoreMenu;
class PaletteText;
class RecordingPlayer;
class SoftButton;

// The units cut for display: a unit joins the last group when it and the last group's last unit
// both have a screenshot; otherwise it starts a group of its own.
std::vector<std::vector<ResultDraft::Unit>>
detailGroups(const std::vector<ResultDraft::Unit>& units);

// Whether the picker between the polished text and the raw transcript is offered.
bool offersRawTranscript(const HistoryItem& item);

class HistoryDetail : public QDialog
{
public:
    static constexpr int kWidth = 680;
    static constexpr int kHeight = 620;
    static constexpr double kCopiedSeconds = 1.5;
    static constexpr QSize kShotFrame{300, 190};

    // Video::shown opens it with the video playing, when the recording has one.
    enum class Video { shown, hidden };
    HistoryDetail(const HistoryItem& item, Video video, QWidget* parent = nullptr);

    bool playing() const { return m_playing; }
    int playID() const { return m_playID; }
    bool showsRaw() const { return m_showRaw; }
    bool retranscribing() const { return m_retranscribing; }
    const std::optional<QString>& retranscribeError() const { return m_retranscribeError; }
    const std::vector<ResultDraft::Unit>& units() const { return m_units; }
    RecordingPlayer* player() const { return m_player; }

    void setShowRaw(bool raw);
    void togglePlaying();
    // The retranscribe button: asks first when the result was edited and saved before.
    void requestRetranscription();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildHeader(QVBoxLayout* layout);
    void buildFooter(QVBoxLayout* layout);
    // `playerEntry`: how the player, while the video plays, takes its place.
    void rebuildBody(Reveal::Entry playerEntry = Reveal::Entry::atOnce);
    // The player fades out where it stands; the body is built without it once it is hidden.
    void letPlayerGo();
    // Near the end of what is laid out, lays out more of a long text.
    void readOn();
    void updateFooter();
    void startRetranscription();
    void retranscribed(const QString& markdown);
    void reveal() const;

    HistoryItem m_item;
    std::vector<ResultDraft::Unit> m_units;
    bool m_showRaw = false;
    bool m_playing = false;
    int m_playID = 0;
    const bool m_canRetranscribe;
    bool m_retranscribing = false;
    std::optional<QString> m_retranscribeError;
    // Tells a retranscription still running that the sheet has closed.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    PaletteText* m_title = nullptr;
    QWidget* m_meta = nullptr;
    QVBoxLayout* m_header = nullptr;
    QWidget* m_picker = nullptr;
    QScrollArea* m_scroll = nullptr;
    RecordingPlayer* m_player = nullptr;
    QPointer<Reveal> m_playerFade;
    // The player fading out, until the body is built without it.
    QPointer<RecordingPlayer> m_leavingPlayer;
    InkButton* m_copy = nullptr;
    SoftButton* m_video = nullptr;
    MoreMenu* m_more = nullptr;
    SoftButton* m_retranscribe = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace quillon::ui
