#pragma once
// The updater's phase in the main window: the sidebar's banner while an update is in hand, and
// the button of the about page's update row. Both follow the updater as it changes.

#include "support/Updater.h"
#include "ui/components/Buttons.h"

namespace quillon::ui {

class UpdateBanner : public PaintedButton
{
public:
    static constexpr int kIconWidth = 20;
    static constexpr int kSpacing = 10;
    static constexpr int kSidePadding = 12;
    static constexpr int kVerticalPadding = 10;
    static constexpr int kBelow = 8;
    static constexpr double kRadius = 10;
    static constexpr double kDotSide = 8;

    explicit UpdateBanner(support::Updater& updater, QWidget* parent = nullptr);

    // The text lines shown now, first to last; none in phase none.
    QStringList lines() const;
    // The dot's colour in the phases ready and queued; none while a progress indicator shows.
    std::optional<QColor> dotColour() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    support::Updater& m_updater;
    // The progress indicator's turn while the update is being prepared or installed.
    Turn* m_turn;
};

class UpdateCheckButton : public SoftButton
{
public:
    static constexpr double kDisabledOpacity = 0.5;

    explicit UpdateCheckButton(support::Updater& updater, QWidget* parent = nullptr);

private:
    void follow();

    support::Updater& m_updater;
};

} // namespace quillon::ui
