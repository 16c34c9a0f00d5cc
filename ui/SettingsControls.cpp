/*
 * Builds the controls of the settings rows: a notice line with an optional button, a drop-down
 * menu and a row of segments. Both pickers take titles with values and a callback that gets the
 * chosen value, and both find an entry by its value, not by its position. The menu keeps the
 * values in the combo box's items, while the segments use the index into their list of choices as
 * button id. Setting the initial choice does not run the callback.
 */
#include "ui/SettingsControls.h"

#include "ui/Buttons.h"
#include "ui/Palette.h"
#include "ui/PaletteText.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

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

// One choice of the segmented picker. It only paints its own state; the button group around it
// keeps at most one checked.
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
        // Measured in the normal weight whether checked or not, so a change of choice does not
        // shift the neighbours. The wider bold text uses some of the padding.
        QFont font = this->font();
        font.setPointSizeF(SegmentedPicker::kTextSize);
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
            // The card is inset from the segment's edges, and its radius is one smaller to go with
            // that.
            painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5),
                                    SegmentedPicker::kRadius - 1, SegmentedPicker::kRadius - 1);
        }
        QFont font = this->font();
        font.setPointSizeF(SegmentedPicker::kTextSize);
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
    TextStyle style;
    style.size = kTextSize;
    style.colour = palette::kInkSecondary;
    style.lines = TextStyle::Lines::wrapped;
    auto* text = new PaletteText(message, style, this);
    text->setAccessibleName(message);
    row->addWidget(text, 1, Qt::AlignVCenter);
    // This gap is there without a button as well.
    row->addSpacing(kMinimumGap);
    if (button) {
        auto* soft = new SoftButton(*button, SoftButton::Role::normal, this);
        // The callback is moved into the connection and lives as long as it does. An empty one
        // makes the button do nothing.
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

MenuPicker::MenuPicker(const std::vector<Choice>& choices, const QVariant& current, int width,
                       std::function<void(const QVariant&)> chosen, QWidget* parent)
    : QComboBox(parent)
{
    setFixedWidth(width);
    for (const Choice& choice : choices) {
        addItem(choice.title, choice.value);
        // A separator takes a row of its own: with a divider after the first of three choices, the
        // choices sit at rows 0, 2 and 3. A row is therefore no index into the choices.
        if (choice.dividerAfter)
            insertSeparator(count());
    }
    // A value not among the choices gives -1, which leaves nothing selected.
    setCurrentIndex(findData(current));
    // The combo box emits activated for a user's pick, even of the entry already selected, but not
    // for setCurrentIndex.
    connect(this, &QComboBox::activated, this, [this, chosen = std::move(chosen)](int index) {
        const QVariant value = itemData(index);
        // Separators carry no value, and a choice with an invalid one is not reported either.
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

// Picks an entry as a user would, callback included. An unknown value returns false and changes
// nothing.
bool MenuPicker::choose(const QVariant& value)
{
    const int index = findData(value);
    if (index < 0)
        return false;
    setCurrentIndex(index);
    // Setting the index alone would not run the callback.
    emit activated(index);
    return true;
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
        // The id is the position in m_choices, and the lookups below rely on that; the list must
        // keep its order while the picker lives.
        m_group->addButton(segment, int(i));
        row->addWidget(segment);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Only clicks get here, not setChecked. A click on the segment already checked reports its
    // value again.
    connect(m_group, &QButtonGroup::idClicked, this, [this, chosen = std::move(chosen)](int id) {
        if (chosen)
            chosen(m_choices[std::size_t(id)].value);
    });
}

std::optional<QVariant> SegmentedPicker::selectedValue() const
{
    // The group answers -1 while nothing is checked, as when the initial value matched no choice.
    const int id = m_group->checkedId();
    if (id < 0)
        return std::nullopt;
    return m_choices[std::size_t(id)].value;
}

// The first segment with this value, or null if there is none.
QAbstractButton* SegmentedPicker::segment(const QVariant& value) const
{
    for (std::size_t i = 0; i < m_choices.size(); ++i)
        if (m_choices[i].value == value)
            return m_group->button(int(i));
    return nullptr;
}

} // namespace quillon::ui
