#include "ui/settings/ImproveSentence.h"

#include "services/L.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/PaintTimeRole.h"

namespace quillon::ui {

QString unbreakableLinkText(const QString& text)
{
    // A word joiner between every two characters, and a no-break space before the arrow. Qt
    // still breaks a line after a space that a word joiner follows: the text's own spaces are
    // no-break spaces too.
    constexpr QChar kWordJoiner(0x2060);
    constexpr QChar kNoBreakSpace(0x00A0);
    QString joined;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Never inside a surrogate pair: it is one character.
        if (i > 0 && !text.at(i).isLowSurrogate())
            joined += kWordJoiner;
        joined += text.at(i) == u' ' ? kNoBreakSpace : text.at(i);
    }
    return joined + kNoBreakSpace + QStringLiteral("→");
}

QString improveSentence(const QString& rowText, const std::optional<QColor>& linkInk)
{
    // Qt colours a link when it reads the text, from the application's palette: a colour of
    // its own goes with the link.
    const QString style =
        linkInk ? QStringLiteral(" style=\"color: %1\"").arg(linkInk->name()) : QString();
    return rowText.toHtmlEscaped() + QStringLiteral(" <a href=\"%1\"%2>%3</a>")
                                         .arg(QLatin1String(kImproveDetailsAddress), style,
                                              unbreakableLinkText(L("onb.improve.more"))
                                                  .toHtmlEscaped());
}

QString withLineSpacing(const QString& richText, double spacing)
{
    // Qt's "line-distance" adds the height to the font's own line height, as the room between
    // lines does, where a plain "line-height" would set the whole height.
    return QStringLiteral("<p style=\"line-height: %1px; -qt-line-height-type: line-distance\">"
                          "%2</p>")
        .arg(spacing)
        .arg(richText);
}

ImproveDetailsHooks& improveDetailsHooks()
{
    static ImproveDetailsHooks hooks;
    return hooks;
}

ImproveSentence::ImproveSentence(Type type, DynamicColor ink, QColor linkInk,
                                 Popover::ArrowEdge edge, QWidget* parent)
    : QLabel(parent)
    , m_edge(edge)
{
    setFont(systemFont(type.size));
    setWordWrap(true);
    setTextFormat(Qt::RichText);
    setOpenExternalLinks(false);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    keepRole(*this, QPalette::WindowText, ink);
    const QString sentence = improveSentence(L("onb.improve.row"), linkInk);
    setText(type.lineSpacing > 0 ? withLineSpacing(sentence, type.lineSpacing) : sentence);
    // Every link of the sentence opens the details; nothing goes to the browser.
    connect(this, &QLabel::linkActivated, this, [this](const QString&) { openDetails(); });
}

ImproveSentence::~ImproveSentence() = default;

Popover* ImproveSentence::details() const
{
    return m_details && m_details->isVisible() ? m_details.get() : nullptr;
}

void ImproveSentence::openDetails()
{
    if (!m_details) {
        const auto& make = improveDetailsHooks().make;
        if (!make)
            return;
        QWidget* content = make();
        content->setFixedSize(kImproveDetailsSize);
        m_details = std::make_unique<Popover>(
            content, m_edge, Popover::Look{.fill = palette::kCard, .border = palette::kLine});
    }
    m_details->showAt(*this, kDetailsGap);
}

} // namespace quillon::ui
