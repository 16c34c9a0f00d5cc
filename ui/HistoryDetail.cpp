/*
 * Builds the dialog for one recording from top to bottom: heading, summary line, scrolling text
 * and a row of actions. Everything is set up in the constructor from the given item, and the
 * buttons then act on copies of it, so the dialog does not follow later changes to the recording.
 */
#include "ui/HistoryDetail.h"

#include "history/History.h"
#include "services/L.h"
#include "ui/Buttons.h"
#include "ui/HistoryList.h"
#include "ui/HomeFormat.h"
#include "ui/PaletteText.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillon::ui {

HistoryDetail::HistoryDetail(const HistoryItem& item, bool, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("history.detail"));
    setWindowTitle(dayTitle(item.date));
    resize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(12);
    layout->addWidget(
        new PaletteText(dayTitle(item.date) + QStringLiteral(" · ") + formatTimeOfDay(item.date),
                        {.size = 17, .weight = QFont::DemiBold}));
    layout->addWidget(new MetaLine(item, this));
    auto* scroll = new QScrollArea(this);
    // Lets the text widget follow the scroll area's width, which the wrapped lines need in order
    // to reflow.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A recording without speech shows a placeholder sentence in the secondary colour, so it is
    // not mistaken for spoken text.
    const bool spoken = !item.speech.isEmpty();
    auto* text = new PaletteText(spoken ? item.speech : L(QStringLiteral("main.home.noSpeech")),
                                 {.size = 14.5,
                                  .lineSpacing = 3,
                                  .colour = spoken ? palette::kInk : palette::kInkSecondary,
                                  .lines = TextStyle::Lines::wrapped});
    text->setAccessibleName(text->text());
    scroll->setWidget(text);
    layout->addWidget(scroll, 1);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    auto* copy = new IconButton(Icon::copy, L(QStringLiteral("main.action.copy")));
    // The item is captured by value because the constructor's reference may be gone by the time of
    // a click. The check mark appears only if the copy succeeded, and nothing here turns it back.
    connect(copy, &QAbstractButton::clicked, this, [copy, item] {
        if (copyHistoryItem(item))
            copy->setShownIcon(Icon::check);
    });
    footer->addWidget(copy);
    auto* reveal = new IconButton(Icon::folder, L(QStringLiteral("main.action.reveal")));
    connect(reveal, &QAbstractButton::clicked, this, [item] { revealHistoryItem(item); });
    footer->addWidget(reveal);
    footer->addWidget(new MoreMenu(item, {}, this));
    footer->addStretch();
    auto* done = new InkButton(L(QStringLiteral("main.action.done")));
    connect(done, &QAbstractButton::clicked, this, &QDialog::accept);
    footer->addWidget(done);
    layout->addLayout(footer);
}

} // namespace quillon::ui
