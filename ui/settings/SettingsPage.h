#pragma once
// The frame of a settings page: its scrolling column under the title, and content that the page
// builds again from the stored settings whenever the settings observer announces a change, so
// every control shows what is stored. The scroll position and the keyboard focus survive a
// rebuild.

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace quillon::ui {

class PageScroll;
class Prefs;

class SettingsPage : public QWidget
{
public:
    SettingsPage(const QString& title, const std::optional<QString>& subtitle, Prefs& prefs,
                 QWidget* trailing = nullptr, QWidget* parent = nullptr);

    Prefs& prefs() const { return m_prefs; }
    PageScroll* scroll() const { return m_scroll; }
    // The header's accessory given at construction, if any.
    QWidget* trailing() const { return m_trailing; }
    // Builds the content anew; the old controls go once the event that led here has been handled
    // (a control may be rebuilding the page from its own click).
    void refresh();

protected:
    virtual void build(QVBoxLayout& content) = 0;
    // Asked at each announced change of the settings: whether the content must be built anew
    // (a page whose controls follow a setting themselves may keep them).
    virtual bool rebuildsOnChange() { return true; }
    QWidget* contentWidget() const { return m_content; }

private:
    Prefs& m_prefs;
    QWidget* m_trailing;
    QWidget* m_content;
    QVBoxLayout* m_layout;
    PageScroll* m_scroll;
};

} // namespace quillon::ui
