#pragma once
// The sentence that invites the user to contribute recordings: the row text, then a link to the
// details that never breaks across lines. A click on any link of it opens the details in a
// popover pointing at the sentence, and never the browser. The details themselves belong to the
// onboarding, which the application puts in place; the pages below it only show them.

#include "ui/components/Popover.h"
#include "ui/looks/Palette.h"

#include <QLabel>

#include <functional>
#include <optional>
#include <memory>

namespace quillon::ui {

// The sentence as rich text: the row text, then "onb.improve.more" linked to the details
// address, and an arrow; the link in `linkInk` when one is given, else in the label's.
QString improveSentence(const QString& rowText, const std::optional<QColor>& linkInk = {});
// A rich text with `spacing` points of room under each of its lines.
QString withLineSpacing(const QString& richText, double spacing);
// The link's text: the text kept whole by word joiners, a no-break space and the arrow.
QString unbreakableLinkText(const QString& text);
// The address of the sentence's link.
inline constexpr auto kImproveDetailsAddress = "quillon-help-improve:details";
inline constexpr QSize kImproveDetailsSize{400, 440};

// What the pages ask of the application: the details' content, made anew for each popover.
struct ImproveDetailsHooks
{
    std::function<QWidget*()> make;
};
ImproveDetailsHooks& improveDetailsHooks();

class ImproveSentence : public QLabel
{
public:
    static constexpr int kDetailsGap = 6;

    // The text's point size, and the room added between its lines, in points.
    struct Type
    {
        double size;
        double lineSpacing = 0;
    };

    // The text's ink follows the appearance; its link is `linkInk`.
    ImproveSentence(Type type, DynamicColor ink, QColor linkInk, Popover::ArrowEdge edge,
                    QWidget* parent = nullptr);
    ~ImproveSentence() override;

    // What a click on any link of the sentence does.
    void openDetails();
    // The details popover while it is open, else null.
    Popover* details() const;

private:
    const Popover::ArrowEdge m_edge;
    std::unique_ptr<Popover> m_details;
};

} // namespace quillon::ui
