#pragma once
// The row through which the user gives or withdraws consent to contribute recordings: the
// title, the sentence that explains it, and the switch. The switch shows the explicit choice,
// else the server's default; changing it stores the user's choice with the row's source. Without
// a contributor account it cannot be used.

#include <QWidget>

namespace quillon::ui {

class InkToggle;
class Prefs;

// Contribution is on: an explicit yes, or no choice while the server's default is on.
bool contributionOn();

class ContributeSettingRow : public QWidget
{
public:
    static constexpr double kDisabledOpacity = 0.45;

    enum class Divider { none, below };

    ContributeSettingRow(Prefs& prefs, const QString& source, Divider divider,
                         QWidget* parent = nullptr);
    InkToggle* toggle() const { return m_toggle; }

private:
    InkToggle* m_toggle;
};

} // namespace quillon::ui
