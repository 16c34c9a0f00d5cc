#pragma once
// The share panel: the cards the statistics offer, one at a time with arrows, keys and page
// dots, and five actions on the card shown: copy it to the clipboard, save it as a PNG, share it
// on X or LinkedIn (the image on the clipboard, the compose page in the browser with a prepared
// message, and the toast), and More, which puts the card into the private share folder and shows
// it in the file manager. Every action renders the card anew.

#include "history/InsightStats.h"
#include "history/ShareCardKind.h"
#include "ui/insights/ShareActions.h"
#include "ui/insights/ShareHint.h"
#include "ui/looks/Reveal.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QHBoxLayout;

namespace quillon::ui {

class InkButton;
class PaletteText;

class SharePanel : public QWidget
{
public:
    static constexpr int kWidth = 620;
    static constexpr Seconds kCopiedFor{1.6};
    static constexpr Seconds kToastFor{4.5};
    static constexpr int kNoteMinimumHeight = 34;
    static constexpr int kNoteMostLines = 2;

    // What the panel asks of the desktop; the real one by default.
    struct Actions
    {
        // The file a save goes to; none when the user cancels.
        std::function<std::optional<QString>(QWidget* parent, const QString& proposed)> chooseFile;
        std::function<bool(ShareService, const QString& message)> openIntent = openShareIntent;
        std::function<void(const QString& file)> reveal;
    };

    SharePanel(history::InsightStats stats, std::function<void()> close, double display,
               QWidget* parent = nullptr);
    SharePanel(history::InsightStats stats, std::function<void()> close, double display,
               Actions actions, QWidget* parent = nullptr);

    std::vector<history::ShareCardKind> kinds() const;
    int index() const { return m_index; }
    history::ShareCardKind currentKind() const;
    std::optional<QString> note() const { return m_note; }
    bool copied() const { return m_copied; }
    ShareAnchor& anchor() { return m_anchor; }

    // Moves by one card, never past the ends; clears the note.
    void step(int delta);
    // Shows the card at the position; the note stays.
    void select(int position);
    std::optional<RenderedCard> renderCurrent() const;

    void copy();
    void save();
    void share(ShareService service);
    void more();

    QAbstractButton* button(const QString& name) const;
    // How the card of the last change comes in and the one before it goes; none before.
    Reveal* cardReveal() const { return m_cardReveal; }
    Reveal* leavingReveal() const { return m_leavingReveal; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showCard();
    void setNote(const std::optional<QString>& note);
    // The copy button's text and icon: its confirmation, or the plain action.
    void showCopied(bool copied);

    history::InsightStats m_stats;
    std::function<void()> m_close;
    double m_display;
    Actions m_actions;
    int m_index = 0;
    std::optional<QString> m_note;
    bool m_copied = false;
    ShareAnchor m_anchor;
    QHBoxLayout* m_carousel = nullptr;
    QWidget* m_card = nullptr;    // the holder of the card shown
    QWidget* m_leaving = nullptr; // the holder of the card fading out, owned by the panel
    QPointer<Reveal> m_cardReveal;
    QPointer<Reveal> m_leavingReveal;
    QWidget* m_dots = nullptr;
    QAbstractButton* m_previous = nullptr;
    QAbstractButton* m_next = nullptr;
    InkButton* m_copy = nullptr;
    PaletteText* m_noteLine = nullptr;
    // Delayed work holds this weakly and does nothing once the panel is gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace quillon::ui
