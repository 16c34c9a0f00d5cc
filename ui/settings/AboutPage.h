#pragma once
// The about tab: the program's icon, name, version and tagline, then checking for updates,
// sending feedback, and the product's web site and its guide for AI agents. It keeps no state:
// the update row follows the updater.

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

namespace quillon::support {
class Updater;
}

namespace quillon::ui {

class UpdateCheckButton;

// The main menu's item text without its ellipses, as the update row's title.
QString withoutEllipsis(const QString& text);
// The product's web site at its root, and its guide for AI agents.
QString productSiteAddress();
QString agentGuideAddress();

class AboutPage : public QWidget
{
public:
    static constexpr double kIconSize = 72;
    static constexpr int kHeaderSpacing = 18;
    static constexpr int kHeaderBelow = 26;
    static constexpr int kTextSpacing = 5;
    static constexpr double kNameSize = 22;
    static constexpr double kNameKerning = -0.4;
    static constexpr double kVersionSize = 12.5;
    static constexpr double kTaglineSize = 13;

    AboutPage(support::Updater& updater, std::function<void()> showFeedback,
              QWidget* parent = nullptr);

    QLabel* versionLine() const { return m_version; }
    UpdateCheckButton* updateButton() const { return m_update; }
    QAbstractButton* feedbackButton() const { return m_feedback; }
    QAbstractButton* websiteButton() const { return m_website; }
    QAbstractButton* guideButton() const { return m_guide; }

private:
    QWidget* header();

    QLabel* m_version = nullptr;
    UpdateCheckButton* m_update = nullptr;
    QAbstractButton* m_feedback = nullptr;
    QAbstractButton* m_website = nullptr;
    QAbstractButton* m_guide = nullptr;
};

} // namespace quillon::ui
