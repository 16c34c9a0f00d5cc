/*
 * Shows and edits the tone and note stored for one category at a time. build() lays the page out
 * from m_category and the stored settings: tabs, the apps line, tone cards, the note and, while
 * polishing is off, a hint leading to the transcription page. A tab click sets m_category and
 * refreshes, and an account change refreshes too. build() makes its widgets anew, so the member
 * pointers refer to those of the latest build. m_tabsShownFor carries the earlier choice across a
 * rebuild so that the new tabs can fade from it. Cards and note write to Tone under m_category.
 */
#include "ui/main/StylePage.h"

#include "account/Account.h"
#include "platform/Workspace.h"
#include "services/CloudGate.h"
#include "services/L.h"
#include "services/SentenceValues.h"
#include "text/DirectPolish.h"
#include "text/PolishChecks.h"
#include "ui/components/AppIcon.h"
#include "ui/components/Buttons.h"
#include "ui/components/ChoiceControls.h"
#include "ui/components/PageLayout.h"
#include "ui/components/TextFields.h"
#include "ui/looks/FittedFont.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Mirroring.h"
#include "ui/looks/Motion.h"
#include "ui/looks/PaletteText.h"
#include "ui/main/MainPage.h"
#include "ui/settings/Prefs.h"
#include "ui/settings/SettingsHelpers.h"
#include "ui/settings/TranscriptionPage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace quillon::ui {

namespace {

constexpr int kTabsSpacing = 4;
constexpr int kTabsPadding = 4;
constexpr double kTabsRadius = 12;
constexpr double kTabsFillOpacity = 0.7;
constexpr int kTabHeight = 46;
constexpr double kTabRadius = 9;
constexpr double kTabTitleSize = 13;
constexpr double kTabToneSize = 11;
constexpr double kUsedInSize = 12.5;
constexpr int kUsedInSpacing = 8;
constexpr int kIconOverlap = -4;
constexpr double kIconSize = 18;
constexpr int kLeading = 4;
constexpr double kNoteTitleSize = 13;
constexpr double kNoteHintSize = 12;
constexpr double kCounterSize = 11;
constexpr int kSectionBelow = 30;

QString toneTitle(Tone::Value tone)
{
    return L(QStringLiteral("tone.") + Tone::rawValue(tone));
}

QString categoryTitle(ToneCategory category)
{
    return L(QStringLiteral("tone.cat.") + category.rawValue());
}

// Counts what a reader sees as characters, not UTF-16 units, so an emoji stored as two surrogates
// counts once. The finder starts at 0 and stops at the later boundaries: "abc" gives 1, 2, 3 and
// then -1, a count of 3. An empty text gives -1 at once and counts 0.
int characters(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// A tab's texts shrink to this share of their size before they are cut.
constexpr double kTabLeastScale = 0.8;
// A change of tab moves the chosen look from one tab to the other.
constexpr std::chrono::milliseconds kTabMotion{150};

// A category's tab: its name over the name of its current tone, on the card colour while chosen.
class ToneTab : public QAbstractButton
{
public:
    // `wasSelected`: whether the tab it replaces was chosen; its look moves from there.
    ToneTab(ToneCategory category, bool selected, bool wasSelected)
        : m_tone(toneTitle(Tone::setting(category)))
        , m_selected(selected)
        , m_selection(new Fade(*this, kTabMotion, wasSelected))
    {
        setText(categoryTitle(category));
        setAccessibleName(text());
        setCheckable(true);
        setChecked(selected);
        setFixedHeight(kTabHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // A checkable button would toggle itself on a click. The empty override keeps the state given
    // at construction, so clicking the chosen tab cannot uncheck it; the choice moves through
    // selectCategory() instead.
    void nextCheckState() override {}
    void showEvent(QShowEvent* event) override
    {
        QAbstractButton::showEvent(event);
        // The fade begins at `wasSelected` and is sent to the present state only here, when the
        // tab comes on screen. Where both are the same there is nothing to move.
        m_selection->set(m_selected);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The box gives up its last pixel row so that the shadow, the same shape one pixel lower,
        // still fits inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0, 0, 0, -1);
        if (const double chosen = m_selection->value(); chosen > 0) {
            painter.setPen(Qt::NoPen);
            // The shadow follows the fade: an alpha of 20 out of 255 when fully chosen, 10
            // halfway.
            painter.setBrush(QColor(0, 0, 0, qRound(20 * chosen)));
            painter.drawRoundedRect(box.translated(0, 1), kTabRadius, kTabRadius);
            QColor card = palette::kCard.in(*this);
            card.setAlphaF(float(card.alphaF() * chosen));
            painter.setBrush(card);
            painter.drawRoundedRect(box, kTabRadius, kTabRadius);
        }
        // Four pixels stay free on either side, which is why the text rectangles below start at x
        // = 4.
        const int inner = width() - 8;
        // A long name in a narrow tab first shrinks, and is cut only beyond that.
        const QFont title =
            fittedFont(systemFont(kTabTitleSize, m_selected ? QFont::DemiBold : QFont::Medium),
                       text(), inner, kTabLeastScale);
        const QFont tone = fittedFont(systemFont(kTabToneSize), m_tone, inner, kTabLeastScale);
        const QFontMetrics titleMetrics(title);
        const QFontMetrics toneMetrics(tone);
        // Both lines are centred as one block with 2 pixels between them: heights of 16 and 14
        // make 32, so in a tab 46 high the name begins at 7.
        const int lines = titleMetrics.height() + 2 + toneMetrics.height();
        const int top = (height() - lines) / 2;
        painter.setFont(title);
        painter.setPen(palette::kInk.in(*this));
        painter.drawText(QRect(4, top, inner, titleMetrics.height()), Qt::AlignCenter,
                         titleMetrics.elidedText(text(), Qt::ElideRight, inner));
        painter.setFont(tone);
        painter.setPen(palette::kInkSecondary.in(*this));
        painter.drawText(QRect(4, top + titleMetrics.height() + 2, inner, toneMetrics.height()),
                         Qt::AlignCenter, toneMetrics.elidedText(m_tone, Qt::ElideRight, inner));
    }

private:
    QString m_tone;
    bool m_selected;
    Fade* m_selection;
};

// The row of tabs on its soft rounded fill.
class TabsRow : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor fill = palette::kFill.in(*this);
        // Scales the palette colour's own opacity instead of replacing it: a fill at 0.5 is drawn
        // at 0.35.
        fill.setAlphaF(float(fill.alphaF() * kTabsFillOpacity));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), kTabsRadius, kTabsRadius);
    }
};

// A button that is its text alone: semibold, in the ink colour.
// Whether the clean-up is off, or blocked with no key to polish directly.
bool polishOff()
{
    // A cloud block counts only without a direct key: blocked with a key gives false, blocked
    // without one gives true. While the polisher is disabled the answer is true whatever the gate
    // says.
    return !TranscriptPolisher::isEnabled() || (CloudGate::current() != CloudGate::Block::none &&
                                                !TranscriptPolisher::directKey().has_value());
}

} // namespace

int toneColumns(std::size_t tones)
{
    // Four tones make two rows of two, three stay in one row of three. No tones give 0, so a
    // caller must not divide by the result then.
    return tones == 4 ? 2 : int(tones);
}

std::optional<QString> noteCounter(const QString& text, bool focused)
{
    const int count = characters(text);
    // Focus shows the counter at any length, even 0. Without focus a note of 180 characters has no
    // counter and one of 181 has it.
    if (!focused && count < StylePage::kCounterFrom)
        return std::nullopt;
    return L(QStringLiteral("tone.note.count"), {qint64(count), qint64(StylePage::kNoteLimit)});
}

// Read when a page is constructed, as the initial value of m_category. A value that names no
// category falls back to personal.
ToneCategory initialToneCategory()
{
    return ToneCategory::fromRawValue(qEnvironmentVariable("QUILLON_PREVIEW_TONE"))
        .value_or(ToneCategory::personal);
}

StylePage::StylePage(MainNav& nav, Prefs& prefs, QWidget* parent)
    : SettingsPage(L(QStringLiteral("main.page.style")), L(QStringLiteral("tone.sub")), prefs,
                   nullptr, parent)
    , m_nav(nav)
{
    m_accountObserver = account::Account::shared().observe([this] { refresh(); });
    // The first refresh comes from this body because the members build() reads are initialised by
    // now. During the base class's constructor a virtual call would not reach this class's
    // build().
    refresh();
}

void StylePage::selectCategory(ToneCategory category)
{
    // Set before the refresh, since the tabs, cards and note are all made from m_category.
    // m_tabsShownFor still holds the earlier category at this point, and tabsRow() relies on that.
    m_category = category;
    refresh();
}

QWidget* StylePage::tabsRow()
{
    auto* row = new TabsRow;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(kTabsPadding, kTabsPadding, kTabsPadding, kTabsPadding);
    layout->setSpacing(kTabsSpacing);
    // These pointers belong to the previous build's tabs and must not be handed out by tabs() any
    // longer.
    m_tabs.clear();
    for (const ToneCategory::Value each : ToneCategory::kAllCases) {
        const bool selected = ToneCategory(each) == m_category;
        // Going from personal to work, the new personal tab starts chosen and fades out while the
        // new work tab starts plain and fades in. On the first build m_tabsShownFor is empty, so a
        // tab starts in its final look and nothing moves; the same holds for a refresh that keeps
        // the category.
        auto* tab = new ToneTab(each, selected,
                                m_tabsShownFor ? ToneCategory(each) == *m_tabsShownFor : selected);
        connect(tab, &QAbstractButton::clicked, this, [this, each] { selectCategory(each); });
        m_tabs.push_back(tab);
        layout->addWidget(tab, 1);
    }
    // Updated only after the loop: set earlier, it would equal m_category for the comparison above
    // and the change of tab would lose its motion.
    m_tabsShownFor = m_category;
    return row;
}

// Takes one of three forms: the category `other` has a fixed text and no icons, a category with
// listed apps shows their icons and names, and one with an empty list shows the browser's icon and
// names its work chat apps.
QWidget* StylePage::usedInLine()
{
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    setDirectedMargins(*row, *line, {.leading = kLeading});
    row->setSpacing(kUsedInSpacing);
    const TextStyle style{.size = kUsedInSize, .colour = palette::kInkSecondary};
    QString text;
    if (m_category == ToneCategory::other) {
        text = L(QStringLiteral("tone.cat.other.apps"));
    } else if (const auto apps = ToneCategory::forApp(m_category); !apps.empty()) {
        auto* icons = new QHBoxLayout;
        icons->setSpacing(kIconOverlap);
        QStringList names;
        for (const ToneCategory::ListedApp& app : apps) {
            icons->addWidget(new AppIcon(app.bundleId, kIconSize));
            names.append(app.displayName);
        }
        row->addLayout(icons);
        text = L(QStringLiteral("tone.usedIn"), {joinList(isolatedEach(names))});
    } else {
        // The default browser's icon joins the line once the desktop has named it.
        auto* browser = new QHBoxLayout;
        browser->setContentsMargins(0, 0, 0, 0);
        row->addLayout(browser);
        // The answer may arrive after a rebuild has deleted this line. The layout `browser`
        // belongs to the line and goes with it, so the guarded pointer to the line vouches for
        // both. Without an answer the text stands alone.
        platform::workspace().findDefaultBrowser(
            [line = QPointer<QWidget>(line), browser](std::optional<QString> bundleId) {
                if (line && bundleId)
                    browser->addWidget(new AppIcon(*bundleId, kIconSize));
            });
        text = L(QStringLiteral("tone.usedIn.web"),
                 {joinList(isolatedEach(ToneCategory::workChatApps(m_category)))});
    }
    m_usedIn = new PaletteText(text, style);
    row->addWidget(m_usedIn);
    row->addStretch(1);
    return line;
}

QWidget* StylePage::noteBlock()
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, kLeading, 0, 0);
    column->setSpacing(6);
    auto* title = new PaletteText(L(QStringLiteral("tone.note.title")),
                                  {.size = kNoteTitleSize, .weight = QFont::Medium});
    setDirectedMargins(*title, {.leading = kLeading});
    column->addWidget(title);
    m_note = new InkTextField({.placeholder = L(QStringLiteral("tone.note.placeholder")),
                               .size = 13,
                               .height = 36,
                               .radius = 10});
    m_note->setText(Tone::note(m_category).value_or(QString()));
    m_counter = new PaletteText(QString(), {.size = kCounterSize, .colour = palette::kInkTertiary});
    m_note->setTrailing(m_counter);
    // Connected after the stored note is in place: showing it saves nothing.
    connect(m_note, &InkTextField::textChanged, this,
            [this](const QString& text) { noteChanged(text); });
    connect(m_note, &FieldChrome::shownFocusChanged, this, [this] { showCounter(); });
    // Needed once by hand: the stored note was set before the signals were connected, so nothing
    // has filled the counter yet.
    showCounter();
    column->addWidget(m_note);
    column->addWidget(
        new PaletteText(L(QStringLiteral("tone.note.hint")), {.size = kNoteHintSize,
                                                              .colour = palette::kInkSecondary,
                                                              .lines = TextStyle::Lines::wrapped}));
    return block;
}

// Runs on every change of the field and stores at once under the category shown, so switching tabs
// needs no saving step. It relies on flattenNote() returning flattened text unchanged; otherwise
// the setText() below would keep calling back.
void StylePage::noteChanged(const QString& text)
{
    const QString flat = Tone::flattenNote(text);
    if (flat != text) {
        // Runs this again with the flattened text, which is stored then.
        m_note->setText(flat);
        // The nested call has already stored the flattened note and updated the counter. Going on
        // would store the unflattened `text` over it.
        return;
    }
    Tone::storeNote(text, m_category);
    showCounter();
}

void StylePage::showCounter()
{
    const std::optional<QString> shown = noteCounter(m_note->text(), m_note->shownFocus());
    m_counter->setText(shown.value_or(QString()));
    m_counter->setVisible(shown.has_value());
    // Judged by the same character count as the number shown: at 199 the counter keeps its faint
    // colour, at 200 it turns to ink.
    const bool full = characters(m_note->text()) >= kNoteLimit;
    m_counter->setColour(full ? palette::kInk : palette::kInkTertiary);
}

void StylePage::build(QVBoxLayout& content)
{
    content.addWidget(new CloudNotices(TranscriptionPage::currentInputs()));
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, kSectionBelow);
    column->setSpacing(kSectionSpacing);
    column->addWidget(tabsRow());
    column->addWidget(usedInLine());

    auto* grid = new QGridLayout;
    grid->setSpacing(kCardSpacing);
    const std::vector<Tone::Value> tones = m_category.allowedTones();
    // With no allowed tones this is 0, but the divisions by it sit inside the loop over the tones,
    // which then does not run.
    const int columns = toneColumns(tones.size());
    const Tone::Value chosen = Tone::setting(m_category);
    // Emptied with each build for the same reason as m_tabs; cards() then lists the new cards in
    // the order of the allowed tones.
    m_cards.clear();
    for (std::size_t i = 0; i < tones.size(); ++i) {
        const Tone::Value tone = tones[i];
        auto* card = new OptionCard(
            {toneTitle(tone), L(QStringLiteral("tone.") + Tone::rawValue(tone) + u".detail"),
             ToneCategory::examples(tone, m_category),
             tone == m_category.defaultTone() ? std::optional(L(QStringLiteral("main.tr.default")))
                                              : std::nullopt},
            tone == chosen);
        connect(card, &QAbstractButton::clicked, this, [this, tone] {
            // The tone is fixed when the card is made, while the category is read at the click.
            // The two agree because selectCategory() refreshes the page whenever it changes
            // m_category.
            PrefBinding<Tone::Value>{
                prefs(), {}, [this](const Tone::Value& value) { Tone::store(value, m_category); }}
                .write(tone);
        });
        m_cards.push_back(card);
        // Fills row by row: with 2 columns, card 3 lands in row 1, column 1; with 3 columns, cards
        // 0 to 2 all share row 0.
        grid->addWidget(card, int(i) / columns, int(i) % columns);
    }
    // The cards of a row share its width equally.
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
    column->addLayout(grid);
    column->addWidget(noteBlock());

    // Cleared first so that cleanupButton() gives null while polishing is available, rather than
    // the button of an earlier build.
    m_cleanup = nullptr;
    if (polishOff()) {
        auto* hint = new QWidget;
        auto* lines = new QVBoxLayout(hint);
        setDirectedMargins(*lines, *hint, {.leading = kLeading});
        lines->setSpacing(4);
        lines->addWidget(new PaletteText(L(QStringLiteral("tone.polishOff")),
                                         {.size = kNoteHintSize,
                                          .colour = palette::kInkSecondary,
                                          .lines = TextStyle::Lines::wrapped}));
        auto* open =
            new PlainTextButton(L(QStringLiteral("menu.polish")) + QStringLiteral(" \u203A"),
                                kNoteHintSize, QFont::DemiBold, palette::kInk);
        connect(open, &QAbstractButton::clicked, this,
                [this] { m_nav.setPage(MainPage::transcription); });
        m_cleanup = open;
        lines->addWidget(open, 0, Qt::AlignLeading);
        column->addWidget(hint);
    }
    content.addWidget(section);
    // Takes up the spare height, keeping the section at the top of a tall page.
    content.addStretch(1);
}

} // namespace quillon::ui
