#pragma once
// The controls of the settings pages beyond the shared buttons: the warning line under a row
// (with its optional fix button), the pop-up menu of one choice among several, and the segmented
// row of a few choices. Each picker holds its choices as values; choosing one tells the page,
// which stores it and redraws.

#include <QComboBox>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QStyleOptionComboBox;

namespace quillon::ui {

class KeyTextLabel;

class SettingNotice : public QWidget
{
public:
    static constexpr int kHorizontalPadding = 20;
    static constexpr int kVerticalPadding = 12;
    static constexpr int kSpacing = 10;
    static constexpr int kDot = 6;
    static constexpr int kMinimumGap = 8;
    static constexpr double kTextSize = 12.5;

    // The texts are already translated; without a button title the line has no button.
    SettingNotice(const QString& message, const std::optional<QString>& button,
                  std::function<void()> action, QWidget* parent = nullptr);
    const QString& message() const { return m_message; }
    KeyTextLabel* text() const { return m_text; }
    QAbstractButton* button() const { return m_button; }

private:
    QString m_message;
    KeyTextLabel* m_text;
    QAbstractButton* m_button = nullptr;
};

struct Choice
{
    QString title;
    QVariant value;
    // A separator line in the menu after this choice.
    bool dividerAfter = false;
};

// A pop-up menu of choices; none is shown selected when the current value is not among them.
// Where a width cap leaves the chosen title too little room, it ends in an ellipsis rather than
// being cut inside a letter. Its open list has the colours of the picker's window.
class MenuPicker : public QComboBox
{
public:
    MenuPicker(const std::vector<Choice>& choices, const QVariant& current, int minimumWidth,
               std::function<void(const QVariant&)> chosen, QWidget* parent = nullptr);
    // The value shown selected, none when no choice matches.
    std::optional<QVariant> selectedValue() const;
    // Chooses as a click on that item would; false when no choice has the value.
    bool choose(const QVariant& value);
    // The chosen title as it is drawn in the room the picker has.
    QString shownText() const;
    // The width at which every choice's title is drawn whole.
    int idealWidth() const;
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect titleRoom(const QStyleOptionComboBox& option) const;
    // What the frame and the arrow take of the picker's width, beside its title.
    int chromeWidth() const;
};

class SegmentedPicker : public QWidget
{
public:
    static constexpr int kHeight = 26;
    static constexpr int kPadding = 12;
    static constexpr double kTextSize = 12.5;
    static constexpr double kRadius = 7;

    SegmentedPicker(const std::vector<Choice>& choices, const QVariant& current,
                    std::function<void(const QVariant&)> chosen, QWidget* parent = nullptr);
    std::optional<QVariant> selectedValue() const;
    QAbstractButton* segment(const QVariant& value) const;

private:
    std::vector<Choice> m_choices;
    QButtonGroup* m_group;
};

} // namespace quillon::ui
