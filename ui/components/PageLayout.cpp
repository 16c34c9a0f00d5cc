/*
 * Builds pages from nested Qt layouts: a centred column under a title, groups of setting rows in
 * painted boxes, and a mark composed of two tinted images. A page's inset and its static mode are
 * stored on a container and looked up by the page itself, in its constructor and again when its
 * parent changes or it is polished or shown. Changing the mode moves the same padded column
 * between a scroll area and the page's own layout, so the content widgets survive the switch. The
 * mark's images are cached once per process, but coloured at each painting.
 */
#include "ui/components/PageLayout.h"

#include "platform/Paths.h"
#include "ui/components/Environment.h"
#include "ui/looks/Mirroring.h"
#include "ui/looks/PaletteText.h"
#include "ui/looks/TintPanel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillon::ui {

namespace {

constexpr char kPageInsetKey[] = "quillon.pageInset";
constexpr char kStaticPreviewKey[] = "quillon.staticPreview";
const QString kMarkImagePrefix = QStringLiteral("menubar-");

// One widget in a column at most `maxWidth` wide, leading-aligned in it, the column with its
// margins centred in the space there is. A narrower space shrinks the column, never the margins.
class CentredColumnLayout : public QLayout
{
public:
    CentredColumnLayout(QWidget* parent, int maxWidth)
        : QLayout(parent)
        , m_maxWidth(maxWidth)
    {
    }
    // A layout owns its items. Deleting the item leaves the widget in it alone; that belongs to
    // its parent widget.
    ~CentredColumnLayout() override { delete m_item; }

    void addItem(QLayoutItem* item) override
    {
        // There is room for one item only, so a second one replaces the first.
        delete m_item;
        m_item = item;
    }
    int count() const override { return m_item ? 1 : 0; }
    QLayoutItem* itemAt(int index) const override { return index == 0 ? m_item : nullptr; }
    QLayoutItem* takeAt(int index) override
    {
        // Ownership passes to the caller. Clearing m_item keeps the destructor from deleting the
        // item a second time.
        return index == 0 ? std::exchange(m_item, nullptr) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QMargins margins = contentsMargins();
        if (!m_item)
            return margins.top() + margins.bottom();
        // Measured at the column's width, not the full width: wrapped text is taller in the
        // narrower column, and measuring it too wide would cut off its last lines.
        const int column = columnWidth(width);
        const int content = m_item->hasHeightForWidth() ? m_item->heightForWidth(column)
                                                        : m_item->sizeHint().height();
        return content + margins.top() + margins.bottom();
    }
    QSize sizeHint() const override
    {
        const QMargins margins = contentsMargins();
        const int width = m_maxWidth + margins.left() + margins.right();
        return {width, heightForWidth(width)};
    }
    QSize minimumSize() const override
    {
        const QMargins margins = contentsMargins();
        // Only the margins limit the width, so the column can shrink below its preferred size. The
        // height is the one needed at the full column width.
        return {margins.left() + margins.right(), heightForWidth(sizeHint().width())};
    }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        if (!m_item)
            return;
        const QMargins margins = contentsMargins();
        // With a largest width of 760 and side margins of 56, a space of 1000 gives a column of
        // 760, 872 with its margins, starting at 64 + 56 = 120. A space of 600 gives a column of
        // 488 starting at 56. The item gets the height it asks for, so spare height stays empty
        // below it.
        const int column = columnWidth(rect.width());
        const int padded = column + margins.left() + margins.right();
        const int x = rect.x() + (rect.width() - padded) / 2 + margins.left();
        const int height = m_item->hasHeightForWidth() ? m_item->heightForWidth(column)
                                                       : m_item->sizeHint().height();
        m_item->setGeometry(QRect(x, rect.y() + margins.top(), column, height));
    }

private:
    int columnWidth(int width) const
    {
        const QMargins margins = contentsMargins();
        // Margins wider than the space would make the width negative; it stops at 0.
        return std::max(0, std::min(m_maxWidth, width - margins.left() - margins.right()));
    }

    int m_maxWidth;
    QLayoutItem* m_item = nullptr;
};

QWidget* withLeading(QWidget* content, int leading, QWidget* parent)
{
    // addWidget() makes the holder the content's parent, so the content may be created without
    // one. The stretch takes the remaining width and leaves the content at the leading edge.
    auto* holder = new QWidget(parent);
    auto* layout = new QHBoxLayout(holder);
    setDirectedMargins(*layout, *holder, {.leading = leading});
    layout->addWidget(content);
    layout->addStretch(1);
    return holder;
}

class GroupBox : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::kCard.in(*this));
        painter.drawRoundedRect(shape, SettingsGroup::kRadius, SettingsGroup::kRadius);
        // Stroked inside the edge.
        const QRectF inside = shape.adjusted(0.5, 0.5, -0.5, -0.5);
        // A pen 1 wide centred half a unit inside the edge covers just the outermost unit instead
        // of being half cut off. The radius shrinks by the same 0.5, from 14 to 13.5, so the line
        // stays parallel to the fill's corner.
        painter.setPen(QPen(palette::kLine.in(*this), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(inside, SettingsGroup::kRadius - 0.5, SettingsGroup::kRadius - 0.5);
    }
};

} // namespace

QImage tinted(const QImage& shape, const QColor& colour)
{
    // Painting happens on a copy, so the caller's image keeps its colours. The format needs an
    // alpha channel, because the alpha is the shape.
    QImage layer = shape.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&layer);
    // SourceIn replaces each pixel's colour and multiplies the new colour's alpha by the pixel's
    // own: an opaque colour over a pixel of alpha 128 gives that colour at alpha 128, and clear
    // pixels stay clear.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(layer.rect(), colour);
    return layer;
}

const MarkImages& markImages()
{
    // The lambda runs at the first call only. An image that could not be read then stays missing
    // until the program ends.
    static const MarkImages images = [] {
        MarkImages loaded;
        loaded.line = menuBarImage(QStringLiteral("line"));
        if (loaded.line)
            loaded.dot = menuBarImage(QStringLiteral("dot"));
        return loaded;
    }();
    return images;
}

void setPageInset(QWidget& container, int inset)
{
    // PageScroll reads the value back under the same key in readEnvironment(), and uses kPageInset
    // where none is set.
    setEnvironmentValue(container, kPageInsetKey, inset);
}

void setStaticPreview(QWidget& container, bool staticPreview)
{
    setEnvironmentValue(container, kStaticPreviewKey, staticPreview);
}

// The page.

PageScroll::PageScroll(const QString& title, const std::optional<QString>& subtitle, int maxWidth,
                       QWidget* trailing, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_column(new QWidget)
    , m_padded(new QWidget)
    , m_outer(new QVBoxLayout(this))
    , m_maxWidth(maxWidth)
{
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, kHeaderBottom);
    header->setSpacing(0);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(kTitleSpacing);
    auto* titleText = new PaletteText(
        title, {.size = kTitleSize, .weight = QFont::DemiBold, .letterSpacing = kTitleKerning},
        m_column);
    titles->addWidget(titleText);
    // An empty subtitle is still a line of its own.
    if (subtitle) {
        // Kept in a member so that subtitle() can hand it out; it stays null for a page without a
        // subtitle.
        m_subtitle = new PaletteText(*subtitle,
                                     {.size = kSubtitleSize,
                                      .colour = palette::kInkSecondary,
                                      .lines = TextStyle::Lines::wrapped},
                                     m_column);
        titles->addWidget(m_subtitle);
    }
    header->addLayout(titles);
    header->addSpacing(kTrailingMinimumGap);
    header->addStretch(1);
    if (trailing) {
        // On the title's line.
        const int line = titleText->sizeHint().height();
        auto* holder = new QVBoxLayout;
        // Centres the accessory on the title's height: a title 34 high and an accessory 24 high
        // give a top margin of 5. One taller than the title starts at 0. The stretch below keeps
        // it up there when a subtitle makes the header taller.
        holder->setContentsMargins(0, std::max(0, (line - trailing->sizeHint().height()) / 2), 0,
                                   0);
        holder->addWidget(trailing);
        holder->addStretch(1);
        header->addLayout(holder);
    }
    column->addLayout(header);
    if (content)
        column->addWidget(content);
    // Takes up spare height, so the header and content stay together at the top.
    column->addStretch(1);

    auto* centred = new CentredColumnLayout(m_padded, maxWidth);
    centred->addWidget(m_column);
    m_outer->setContentsMargins(0, kPageTop, 0, 0);
    m_outer->setSpacing(0);
    // Must come last: it sets margins on the layout just given to m_padded, and puts m_padded,
    // which has no parent until then, into the page.
    readEnvironment();
}

bool PageScroll::event(QEvent* event)
{
    // The values come from the containers around the page, which may not be there yet in the
    // constructor. A page whose ancestor is placed in a window later gets no ParentChange of its
    // own, so Polish and Show read them again.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Polish ||
        event->type() == QEvent::Show)
        readEnvironment();
    return QWidget::event(event);
}

void PageScroll::readEnvironment()
{
    const QVariant inset = environmentValue(*this, kPageInsetKey);
    const bool wantsStatic = environmentValue(*this, kStaticPreviewKey).toBool();
    m_inset = inset.isValid() ? inset.toInt() : kPageInset;
    m_padded->layout()->setContentsMargins(m_inset, kColumnTop, m_inset, m_inset);
    // A new inset is already applied above, so the page is rebuilt only when its mode changes.
    // m_placed forces the first build, where m_static already equals the usual false.
    if (m_placed && wantsStatic == m_static)
        return;
    m_placed = true;
    m_static = wantsStatic;
    if (m_scroll) {
        // The scroll area owns its widget; without takeWidget() the delete would destroy the whole
        // page content with it.
        m_scroll->takeWidget();
        delete m_scroll;
        m_scroll = nullptr;
    }
    m_outer->removeWidget(m_padded);
    if (m_static) {
        // Laid out whole from the top, in all the height there is.
        m_padded->setParent(this);
        m_outer->addWidget(m_padded, 1);
    } else {
        m_scroll = new QScrollArea(this);
        m_scroll->setFrameShape(QFrame::NoFrame);
        // Lets m_padded follow the viewport's width, which the column layout needs to centre and
        // shrink the column. There is then no need to scroll sideways.
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_scroll->viewport()->setAutoFillBackground(false);
        m_scroll->setWidget(m_padded);
        m_outer->addWidget(m_scroll, 1);
    }
    // The window's background shows through (a scroll area fills its widget by default).
    m_padded->setAutoFillBackground(false);
    // A widget is hidden when its parent changes, so it has to be shown again after either branch.
    m_padded->show();
}

// Groups and rows.

SettingsGroup::SettingsGroup(const std::optional<QString>& title,
                             const std::optional<QString>& footer, QWidget* parent)
    : QWidget(parent)
    , m_box(new GroupBox(this))
    , m_rows(new QVBoxLayout(m_box))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, kBottom);
    column->setSpacing(kSpacing);
    // Presence counts here, not content: an empty title still adds a label, and an empty footer
    // still adds its line. SettingRow, by contrast, drops an empty detail.
    if (title)
        column->addWidget(new GroupLabel(*title, this));
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    column->addWidget(m_box);
    if (footer) {
        auto* text = new PaletteText(*footer,
                                     {.size = kFooterSize,
                                      .colour = palette::kInkSecondary,
                                      .lines = TextStyle::Lines::wrapped},
                                     this);
        auto* holder = new QHBoxLayout;
        holder->setContentsMargins(kFooterPadding, 0, kFooterPadding, 0);
        holder->addWidget(text);
        column->addLayout(holder);
    }
}

void SettingsGroup::addRow(QWidget* row)
{
    // Rows follow in the order of the calls and become children of the box. They touch each other,
    // so any line between them comes from the rows themselves or from an insetHairline() added as
    // a row.
    m_rows->addWidget(row);
}

QWidget* hairline(QWidget* parent)
{
    auto* line = new TintPanel({.fill = palette::kLine}, parent);
    line->setFixedHeight(1);
    return line;
}

QWidget* insetHairline(int inset)
{
    // Returned without a parent; the layout it is added to gives it one, as addRow() does.
    auto* holder = new QWidget;
    auto* line = new QHBoxLayout(holder);
    setDirectedMargins(*line, *holder, {.leading = inset});
    line->addWidget(hairline(holder));
    holder->setFixedHeight(1);
    return holder;
}

SettingRow::SettingRow(const QString& title, const std::optional<QString>& detail, Divider divider,
                       QWidget* control, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(kHorizontalPadding, kVerticalPadding, kHorizontalPadding,
                            kVerticalPadding);
    row->setSpacing(kSpacing);
    // Kept in a member because addDetail() appends to this column after construction.
    auto* texts = m_texts = new QVBoxLayout;
    texts->setSpacing(kTextSpacing);
    // A title wraps rather than run under a wide control.
    texts->addWidget(
        new PaletteText(
            title,
            {.size = kTitleSize, .weight = QFont::Medium, .lines = TextStyle::Lines::wrapped},
            this),
        0, Qt::AlignLeading);
    if (detail && !detail->isEmpty()) {
        m_detail = new PaletteText(*detail,
                                   {.size = kDetailSize,
                                    .lineSpacing = kDetailLineSpacing,
                                    .colour = palette::kInkSecondary,
                                    .lines = TextStyle::Lines::wrapped},
                                   this);
        texts->addWidget(m_detail);
    }
    row->addLayout(texts);
    // The control sits at the trailing edge whatever the texts' width.
    row->addSpacerItem(
        new QSpacerItem(kControlMinimumGap, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    if (control)
        row->addWidget(control, 0, Qt::AlignVCenter);
    column->addLayout(row);
    // The line goes into the outer column, outside the row's padding; inside it, the line would
    // stop short of the trailing edge. The ui:: is needed because the member hairline() hides the
    // free function of that name.
    if (divider == Divider::below) {
        // From where the row's text starts to the trailing edge.
        m_hairline = ui::hairline(this);
        auto* line = new QHBoxLayout;
        setDirectedMargins(*line, *this, {.leading = kHorizontalPadding});
        line->addWidget(m_hairline);
        column->addLayout(line);
    }
}

void SettingRow::addDetail(QWidget* detail)
{
    // Lands below the title and the text detail, if there is one; further calls stack downwards.
    m_texts->addWidget(detail);
}

GroupLabel::GroupLabel(const QString& text, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The text is created without a parent, since withLeading() puts it into a holder that belongs
    // to this label.
    layout->addWidget(withLeading(
        new PaletteText(
            text, {.size = kSize, .weight = QFont::DemiBold, .colour = palette::kInkSecondary}),
        kLeading, this));
}

SectionLabel::SectionLabel(const QString& text, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(withLeading(new PaletteText(text, {.size = kSize,
                                                         .weight = QFont::DemiBold,
                                                         .letterSpacing = kKerning,
                                                         .colour = palette::kInkTertiary}),
                                  kLeading, this));
}

// The mark.

std::optional<QImage> menuBarImage(const QString& suffix)
{
    const QString base =
        platform::paths::resources() + QStringLiteral("/images/") + kMarkImagePrefix + suffix;
    // For "line" this tries images/menubar-line.svg, then the .png. The test is on the decoded
    // image, so an SVG that exists but cannot be read also leads to the PNG.
    for (const QString& extension : {QStringLiteral(".svg"), QStringLiteral(".png")}) {
        QImageReader reader(base + extension);
        if (const QImage image = reader.read(); !image.isNull())
            return image;
    }
    return std::nullopt;
}

std::array<QImage, 2> markLayers(const QImage& line, const QImage& dot, const QColor& lineColour,
                                 const QColor& dotColour)
{
    // The order is the painting order: BrandMark draws the first layer below the second.
    return {tinted(line, lineColour), tinted(dot, dotColour)};
}

BrandMark::BrandMark(double height, QWidget* parent, DynamicColor line)
    : QWidget(parent)
    , m_line(line)
{
    const MarkImages& images = markImages();
    if (empty()) {
        setFixedSize(0, 0);
        return;
    }
    // The line image alone sets the proportions: one of 36 x 24 at height 20 gives a mark of 30 x
    // 20. The cast keeps the division from dropping the fraction. A loaded image is never null, so
    // its height is not 0.
    const double ratio = double(images.line->width()) / images.line->height();
    setFixedSize(qRound(height * ratio), qRound(height));
}

bool BrandMark::empty() const
{
    const MarkImages& images = markImages();
    return !images.line || !images.dot;
}

void BrandMark::paintEvent(QPaintEvent*)
{
    if (empty())
        return;
    const MarkImages& images = markImages();
    // Tinted at each painting, so the line colour is looked up for this widget every time. The dot
    // is stretched to the same frame as the line, so it lands in the right place only if both
    // images are drawn on canvases of the same proportions.
    const std::array<QImage, 2> layers = markLayers(*images.line, *images.dot, m_line.in(*this));
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Both layers stretched to one frame: the line below, the dot above.
    for (const QImage& layer : layers)
        painter.drawImage(QRectF(rect()), layer);
}

} // namespace quillon::ui
