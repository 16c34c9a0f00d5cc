#pragma once
// The row through which the user gives or withdraws consent to contribute recordings: the
// title, the sentence that explains it with its link to the details, and the switch. The switch
// is on only after the user's yes, whatever the server's default; changing it stores the user's
// choice with the row's source. Without a contributor account it cannot be used. With a notice
// source, the first time the row is really seen while the server's default is on and the user
// has not chosen, it records the notice as seen under that kind.

#include "ui/settings/NoticeSightWatch.h"

#include <QWidget>

#include <optional>

namespace quillon::ui {

class ImproveSentence;
class InkToggle;
class Prefs;

// Contribution is on: the user said yes. Nothing is contributed before that, so a server's
// default "on" never shows as on.
bool contributionOn();

class ContributeSettingRow : public QWidget
{
public:
    enum class Divider { none, below };

    // How often a shown row looks again whether it is seen.
    static constexpr int kNoticeCheckMs = NoticeSightWatch::kCheckMs;

    ContributeSettingRow(Prefs& prefs, const QString& source, Divider divider,
                         std::optional<QString> noticeSource = std::nullopt,
                         QWidget* parent = nullptr);
    InkToggle* toggle() const { return m_toggle; }
    // The sentence that explains it, with the link to the details.
    ImproveSentence* sentence() const { return m_sentence; }

private:
    InkToggle* m_toggle;
    ImproveSentence* m_sentence;
};

} // namespace quillon::ui
