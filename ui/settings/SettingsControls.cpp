#include "ui/settings/SettingsControls.h"

#include "ui/components/Buttons.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/KeyTextLabel.h"
#include "ui/looks/Palette.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <algorithm>
#include <QButtonGroup>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QVBoxLayout>
#include <cmath>

namespace quillon::ui {

namespace {

class NoticeDot : public QWidget
{
public:
    explicit NoticeDot(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(SettingNotice::kDot, SettingNotice::kDot);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::brand());
        painter.drawEllipse(rect());
    }
};

// The divider under the line, indented on the leading side.
class NoticeDivider : public QWidget
{
public:
    explicit NoticeDivider(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QRect line = rect();
        if (layoutDirection() == Qt::RightToLeft)
            line.setRight(line.right() - SettingNotice::kHorizontalPadding);
        else
            line.setLeft(SettingNotice::kHorizontalPadding);
        QPainter(this).fillRect(line, palette::kLine.in(*this));
    }
};

class Segment : public QAbstractButton
{
public:
    Segment(const QString& title, QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(title);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override
    {
        const QFont font = resized(this->font(), SegmentedPicker::kTextSize);
        return {QFontMetrics(font).horizontalAdvance(text()) + 2 * SegmentedPicker::kPadding,
                SegmentedPicker::kHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            painter.setPen(QPen(palette::kLine.in(*this), 1));
            painter.setBrush(palette::kCard.in(*this));
            painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5),
                                    SegmentedPicker::kRadius - 1, SegmentedPicker::kRadius - 1);
        }
        QFont font = resized(this->font(), SegmentedPicker::kTextSize);
        font.setWeight(isChecked() ? QFont::DemiBold : QFont::Normal);
        painter.setFont(font);
        painter.setPen(isChecked() ? palette::kInk.in(*this) : palette::kInkSecondary.in(*this));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

SettingNotice::SettingNotice(const QString& message, const std::optional<QString>& button,
                             std::function<void()> action, QWidget* parent)
    : QWidget(parent)
    , m_message(message)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(kHorizontalPadding, kVerticalPadding, kHorizontalPadding,
                            kVerticalPadding);
    row->setSpacing(kSpacing);
    row->addWidget(new NoticeDot(this), 0, Qt::AlignVCenter);
    // The names of the user's shortcut keys in it stand as key caps.
    m_text = new KeyTextLabel(message, kTextSize, QFont::Normal, palette::kInkSecondary,
                              KeyTextLabel::Caps::appearance, this);
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    row->addSpacing(kMinimumGap);
    if (button) {
        auto* soft = new SoftButton(*button, SoftButton::Role::normal, this);
        connect(soft, &QAbstractButton::clicked, this, [action = std::move(action)] {
            if (action)
                action();
        });
        m_button = soft;
        row->addWidget(soft, 0, Qt::AlignVCenter);
    }
    column->addLayout(row);
    column->addWidget(new NoticeDivider(this));
}

MenuPicker::MenuPicker(const std::vector<Choice>& choices, const QVariant& current, int minimumWidth,
                       std::function<void(const QVariant&)> chosen, QWidget* parent)
    : QComboBox(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (const Choice& choice : choices) {
        addItem(choice.title, choice.value);
        if (choice.dividerAfter)
            insertSeparator(count());
    }
    setCurrentIndex(findData(current));
    // At least the width the page gives it, wider when a choice needs it: a choice is never cut.
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setMinimumWidth(std::max(minimumWidth, idealWidth()));
    connect(this, &QComboBox::activated, this, [this, chosen = std::move(chosen)](int index) {
        const QVariant value = itemData(index);
        if (value.isValid() && chosen)
            chosen(value);
    });
}

std::optional<QVariant> MenuPicker::selectedValue() const
{
    if (currentIndex() < 0)
        return std::nullopt;
    return currentData();
}

bool MenuPicker::choose(const QVariant& value)
{
    const int index = findData(value);
    if (index < 0)
        return false;
    setCurrentIndex(index);
    emit activated(index);
    return true;
}

QRect MenuPicker::titleRoom(const QStyleOptionComboBox& option) const
{
    // The style draws the title one pixel in from each side of its field.
    return style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this)
        .adjusted(1, 0, -1, 0);
}

int MenuPicker::chromeWidth() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.rect = QRect(QPoint(0, 0), QComboBox::sizeHint());
    return option.rect.width() - titleRoom(option).width();
}

int MenuPicker::idealWidth() const
{
    // Whole pixels past the exact advance: a text a fraction of a pixel wider than its room is
    // shortened.
    const QFontMetricsF metrics(font());
    int widest = 0;
    for (int index = 0; index < count(); ++index)
        widest = std::max(widest, int(std::ceil(metrics.horizontalAdvance(itemText(index)))));
    // The style's own hint, and never less than the titles need in the room it leaves them.
    return std::max(QComboBox::sizeHint().width(), widest + chromeWidth());
}

QString MenuPicker::shownText() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return fontMetrics().elidedText(option.currentText, Qt::ElideRight, titleRoom(option).width());
}

void MenuPicker::showPopup()
{
    // The style draws the list as a menu, in the application's colours wherever the list's own
    // palette leaves a role unset; the picker's window may have the other appearance. Every role
    // is set, on the list's window and on the list, whose items take only the roles set on it.
    QPalette colours = palette();
    colours.setResolveMask(~QPalette::ResolveMask(0));
    // The row under the pointer, and the chosen one, on the page's fill rather than the
    // style's blue, under which white text is too faint.
    colours.setColor(QPalette::Highlight, palette::kFill.in(*this));
    colours.setColor(QPalette::HighlightedText, palette::kInk.in(*this));
    view()->window()->setPalette(colours);
    view()->setPalette(colours);
    QComboBox::showPopup();
}

void MenuPicker::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

SegmentedPicker::SegmentedPicker(const std::vector<Choice>& choices, const QVariant& current,
                                 std::function<void(const QVariant&)> chosen, QWidget* parent)
    : QWidget(parent)
    , m_choices(choices)
    , m_group(new QButtonGroup(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);
    for (std::size_t i = 0; i < m_choices.size(); ++i) {
        auto* segment = new Segment(m_choices[i].title, this);
        segment->setChecked(m_choices[i].value == current);
        m_group->addButton(segment, int(i));
        row->addWidget(segment);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_group, &QButtonGroup::idClicked, this, [this, chosen = std::move(chosen)](int id) {
        if (chosen)
            chosen(m_choices[std::size_t(id)].value);
    });
}

std::optional<QVariant> SegmentedPicker::selectedValue() const
{
    const int id = m_group->checkedId();
    if (id < 0)
        return std::nullopt;
    return m_choices[std::size_t(id)].value;
}

QAbstractButton* SegmentedPicker::segment(const QVariant& value) const
{
    for (std::size_t i = 0; i < m_choices.size(); ++i)
        if (m_choices[i].value == value)
            return m_group->button(int(i));
    return nullptr;
}

} // namespace quillon::ui
