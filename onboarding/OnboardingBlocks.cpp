#include "onboarding/OnboardingBlocks.h"

#include "onboarding/OnboardingPalette.h"
#include "services/L.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quillon::onboarding {

namespace {

constexpr double kButtonTextSize = 14;
constexpr double kLinkTextSize = 12;
constexpr double kPressedInkOpacity = 0.8;
constexpr double kPressedQuietOpacity = 0.6;
constexpr QMargins kInkInsets{20, 9, 20, 9};
constexpr QMargins kQuietInsets{12, 9, 12, 9};
constexpr QMargins kLinkInsets{0, 2, 0, 2};
constexpr QMargins kChipInsets{9, 5, 9, 5};
constexpr QMargins kNoteInsets{12, 12, 12, 12};
constexpr double kChipTextSize = 12;
constexpr int kChipMinimumWidth = 80;
constexpr double kNoteCornerRadius = 10;
const QString kCheckMark = QStringLiteral("✓");

QFont fontOf(double pointSize, QFont::Weight weight)
{
    QFont font;
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}

// A wrapping text on the rounded panel.
class NoteLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::kPanel.in(*this));
        painter.drawRoundedRect(QRectF(rect()), kNoteCornerRadius, kNoteCornerRadius);
        painter.end();
        QLabel::paintEvent(event);
    }
};

} // namespace

OnboardingButton::OnboardingButton(const QString& text, Look look, QWidget* parent)
    : QAbstractButton(parent)
    , m_look(look)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFont(fontOf(look == Look::link ? kLinkTextSize : kButtonTextSize,
                   look == Look::ink ? QFont::DemiBold : QFont::Medium));
}

void OnboardingButton::setLook(Look look)
{
    m_look = look;
    setFont(fontOf(look == Look::link ? kLinkTextSize : kButtonTextSize,
                   look == Look::ink ? QFont::DemiBold : QFont::Medium));
    updateGeometry();
    update();
}

QMargins OnboardingButton::insets() const
{
    switch (m_look) {
    case Look::ink:
        return kInkInsets;
    case Look::quiet:
        return kQuietInsets;
    case Look::link:
        return kLinkInsets;
    }
    return {};
}

QSize OnboardingButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const QMargins margins = insets();
    return {metrics.horizontalAdvance(text()) + margins.left() + margins.right(),
            metrics.height() + margins.top() + margins.bottom()};
}

void OnboardingButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor textColour;
    switch (m_look) {
    case Look::ink: {
        if (isDown())
            painter.setOpacity(kPressedInkOpacity);
        const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double radius = capsule.height() / 2;
        if (isEnabled()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(palette::kInk.in(*this));
            textColour = palette::kPaper.in(*this);
        } else {
            painter.setPen(QPen(palette::kLine.in(*this), 1));
            painter.setBrush(palette::kPanel.in(*this));
            textColour = palette::kInkMuted.in(*this);
        }
        painter.drawRoundedRect(capsule, radius, radius);
        break;
    }
    case Look::quiet:
        if (isDown())
            painter.setOpacity(kPressedQuietOpacity);
        textColour = palette::kInkMuted.in(*this);
        break;
    case Look::link:
        if (isDown())
            painter.setOpacity(kPressedQuietOpacity);
        textColour = palette::kAccent.in(*this);
        break;
    }
    painter.setPen(textColour);
    painter.setFont(font());
    painter.drawText(rect().marginsRemoved(insets()),
                     m_look == Look::link ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter,
                     text());
}

LanguageChip::LanguageChip(const QString& code, const QString& text, bool chosen, QWidget* parent)
    : QAbstractButton(parent)
    , m_code(code)
{
    setCheckable(true);
    setChecked(chosen);
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFont(fontOf(kChipTextSize, chosen ? QFont::DemiBold : QFont::Normal));
}

QSize LanguageChip::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int label = metrics.horizontalAdvance(isChecked() ? kCheckMark + u' ' + text() : text());
    return {std::max(kChipMinimumWidth, label + kChipInsets.left() + kChipInsets.right()),
            metrics.height() + kChipInsets.top() + kChipInsets.bottom()};
}

void LanguageChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? palette::kInk.in(*this) : palette::kPanel.in(*this));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.setPen(isChecked() ? palette::kPaper.in(*this) : palette::kInk.in(*this));
    painter.setFont(font());
    const QRect label = rect().marginsRemoved(kChipInsets);
    const QString shown = isChecked() ? kCheckMark + u' ' + text() : text();
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font()).elidedText(shown, Qt::ElideRight, label.width()));
}

Stage::Stage(QWidget* content, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(kSize);
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    if (content)
        layout->addWidget(content, 0, Qt::AlignCenter);
}

void Stage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette::kLine.in(*this), 1));
    painter.setBrush(palette::kPanel.in(*this));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius,
                            kCornerRadius);
}

QLabel* makeText(const QString& text, double pointSize, QFont::Weight weight, QColor colour,
                 QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(fontOf(pointSize, weight));
    label->setWordWrap(true);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
    return label;
}

void addGap(QVBoxLayout& column, int height)
{
    column.addSpacing(height);
}

void addStepText(QVBoxLayout& column, const QString& title, const QString& text,
                 const std::optional<QString>& kicker)
{
    const QWidget& parent = *column.parentWidget();
    constexpr int kSpacing = 12;
    if (kicker) {
        column.addWidget(makeText(*kicker, 13, QFont::Medium, palette::kAccent.in(parent)));
        addGap(column, kSpacing);
    }
    QLabel* heading = makeText(title, 28, QFont::DemiBold, palette::kInk.in(parent));
    heading->setAccessibleName(title);
    column.addWidget(heading);
    if (!text.isEmpty()) {
        addGap(column, kSpacing);
        column.addWidget(makeText(text, 15, QFont::Normal, palette::kInkMuted.in(parent)));
    }
    addGap(column, kStepTextBelow);
}

void addGranted(QVBoxLayout& column)
{
    addGap(column, kGrantedAbove);
    QLabel* line = makeText(kCheckMark + u' ' + L("onb.granted"), 14, QFont::Medium,
                            palette::kGranted.in(*column.parentWidget()));
    column.addWidget(line);
}

QLabel* addNote(QVBoxLayout& column, const QString& text)
{
    addGap(column, kNoteAbove);
    auto* note = new NoteLabel(text);
    note->setFont(fontOf(12, QFont::Normal));
    note->setWordWrap(true);
    note->setContentsMargins(kNoteInsets);
    QPalette colours = note->palette();
    colours.setColor(QPalette::WindowText, palette::kInkMuted.in(*column.parentWidget()));
    note->setPalette(colours);
    column.addWidget(note);
    return note;
}

QLabel* addMutedText(QVBoxLayout& column, const QString& text, double pointSize, int above)
{
    addGap(column, above);
    QLabel* label =
        makeText(text, pointSize, QFont::Normal, palette::kInkMuted.in(*column.parentWidget()));
    column.addWidget(label);
    return label;
}

OnboardingButton* addPrimary(QVBoxLayout& column, const QString& title)
{
    addGap(column, kPrimaryAbove);
    auto* button = new OnboardingButton(title, OnboardingButton::Look::ink);
    column.addWidget(button, 0, Qt::AlignLeft);
    return button;
}

OnboardingButton* addLink(QVBoxLayout& column, const QString& title)
{
    addGap(column, kLinkAbove);
    auto* button = new OnboardingButton(title, OnboardingButton::Look::link);
    column.addWidget(button, 0, Qt::AlignLeft);
    return button;
}

} // namespace quillon::onboarding
