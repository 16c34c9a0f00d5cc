#pragma once
// The style tab: for each kind of application the text goes to (personal, work, email, agent,
// other), the tone the clean-up writes in and a short note of the user's own. The page edits the
// settings the clean-up reads and owns nothing beyond the tab shown and the note being typed.

#include "text/Tone.h"
#include "text/ToneCategory.h"
#include "ui/settings/SettingsPage.h"

#include <optional>
#include <vector>

class QAbstractButton;

namespace quillon::ui {

class InkTextField;
class MainNav;
class OptionCard;
class PaletteText;

// The columns of the tone grid: two for four tones, else one row of all.
int toneColumns(std::size_t tones);
// The note's counter: none without focus below 181 characters, else "N/200".
std::optional<QString> noteCounter(const QString& text, bool focused);
// The tab the page opens on: QUILLON_PREVIEW_TONE's category, else personal.
ToneCategory initialToneCategory();

class StylePage : public SettingsPage
{
public:
    static constexpr int kSectionSpacing = 14;
    static constexpr int kCardSpacing = 12;
    static constexpr int kNoteLimit = 200;
    static constexpr int kCounterFrom = 181;

    StylePage(MainNav& nav, Prefs& prefs, QWidget* parent = nullptr);

    ToneCategory category() const { return m_category; }
    void selectCategory(ToneCategory category);
    // The category tabs in order, and the tone cards of the selected one in order.
    const std::vector<QAbstractButton*>& tabs() const { return m_tabs; }
    const std::vector<OptionCard*>& cards() const { return m_cards; }
    InkTextField* noteField() const { return m_note; }
    PaletteText* counter() const { return m_counter; }
    PaletteText* usedIn() const { return m_usedIn; }
    // The polish-off hint's button, none while the clean-up runs.
    QAbstractButton* cleanupButton() const { return m_cleanup; }

protected:
    void build(QVBoxLayout& content) override;

private:
    QWidget* tabsRow();
    QWidget* usedInLine();
    QWidget* noteBlock();
    void noteChanged(const QString& text);
    void showCounter();

    MainNav& m_nav;
    ToneCategory m_category = initialToneCategory();
    // The category the tabs on screen were built for.
    std::optional<ToneCategory> m_tabsShownFor;
    std::vector<QAbstractButton*> m_tabs;
    std::vector<OptionCard*> m_cards;
    InkTextField* m_note = nullptr;
    PaletteText* m_counter = nullptr;
    PaletteText* m_usedIn = nullptr;
    QAbstractButton* m_cleanup = nullptr;
    int m_accountObserver = 0;
};

} // namespace quillon::ui
