#pragma once
// A small filled circle in the brand colour, centred in its box: the mark before the home
// page's greeting and before each row of its health card.

#include <QWidget>

namespace quillon::ui {

class BrandDot : public QWidget
{
public:
    explicit BrandDot(double diameter, QWidget* parent = nullptr);
    double diameter() const { return m_diameter; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_diameter;
};

} // namespace quillon::ui
