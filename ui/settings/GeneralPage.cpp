/*
 * Draws the general settings and the sheet in which the spoken languages are chosen. build fills
 * the controls from stored values, and their handlers write back through PrefBinding or announce
 * the change through Prefs themselves. The sheet keeps no selection of its own: a click stores a
 * new list, and refresh, run at Prefs::changed, draws the rows and the footer from what is stored.
 * The page opens one sheet at a time and reaches it through m_sheet.
 */
#include "ui/settings/GeneralPage.h"

#include "platform/Defaults.h"
#include "services/L.h"
#include "services/UILanguage.h"
#include "ui/components/Buttons.h"
#include "ui/components/PageLayout.h"
#include "ui/components/ScreenFit.h"
#include "ui/components/StandardFields.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Icons.h"
#include "ui/looks/PaletteText.h"
#include "ui/looks/SeeThroughScroll.h"
#include "ui/main/MainWindow.h"
#include "ui/settings/Prefs.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/SettingsHelpers.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace quillon::ui {

namespace {

const QString kSpokenLanguages = QStringLiteral("spokenLanguages");
const QString kAppearance = QStringLiteral("appearance");
// Serves both as the value of the automatic entry in the language menu and as the fallback when no
// interface language is stored, so the picker then shows that entry.
const QString kAuto = QStringLiteral("auto");
constexpr int kLanguagePickerWidth = 190;
constexpr int kSheetPadding = 20;
constexpr int kSheetHeaderSpacing = 6;
constexpr int kFooterPadding = 16;
constexpr double kSheetTitleSize = 17;
constexpr double kHintSize = 12.5;
constexpr double kRowTextSize = 13;
constexpr double kCheckSize = 13;
constexpr double kCheckWeight = 1.6;
constexpr int kRowPadding = 20;
constexpr int kListPadding = 6;

QStringList storedSpokenLanguages()
{
    // A missing entry reads as an empty list, which the sheet shows as the automatic choice.
    return platform::settings()->stringArray(kSpokenLanguages).value_or(QStringList());
}

// A row of the sheet: its text, semibold with a check mark while selected.
class LanguageRow : public QAbstractButton
{
public:
    LanguageRow(const QString& text, bool selected, QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(text);
        setAccessibleName(text);
        setCheckable(true);
        // setChecked still takes effect, because nextCheckState is consulted at a click and not
        // here.
        setChecked(selected);
        setFixedHeight(SpokenLanguagesSheet::kRowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // The click toggles nothing by itself: the stored list decides the check at the rebuild.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font = resized(this->font(), kRowTextSize);
        font.setWeight(isChecked() ? QFont::DemiBold : QFont::Normal);
        painter.setFont(font);
        painter.setPen(palette::kInk.in(*this));
        const QRect inner = rect().adjusted(kRowPadding, 0, -kRowPadding, 0);
        painter.drawText(inner, Qt::AlignVCenter | Qt::AlignLeading, text());
        if (isChecked()) {
            // The mark sits at the trailing end of the padded area. In a row 400 wide, that area
            // runs from 20 to 379, so the 13 wide mark starts at 366, or at 20 in a right-to-left
            // layout.
            const double side = kCheckSize;
            const QRectF check(layoutDirection() == Qt::RightToLeft ? inner.left()
                                                                    : inner.right() - side,
                               (height() - side) / 2, side, side);
            drawIcon(painter, Icon::check, check, palette::kInk.in(*this),
                     IconLook{.weight = kCheckWeight}, appearanceOf(*this));
        }
    }
};

std::vector<Choice> interfaceLanguageChoices()
{
    std::vector<Choice> choices{
        {L(QStringLiteral("menu.uiLanguageAuto")), kAuto, /*dividerAfter=*/true}};
    for (const UILanguage& language : supportedUILanguages())
        choices.push_back({language.name, language.code});
    return choices;
}

} // namespace

std::vector<SpokenLanguageOption>
filterSpokenLanguages(const std::vector<SpokenLanguageOption>& options, const QString& query)
{
    // Names match anywhere and codes only from their start. With English names, "EN" becomes "en"
    // and finds the code en, but also French, whose name contains those letters.
    const QString lowered = query.toLower();
    if (lowered.isEmpty())
        return options;
    std::vector<SpokenLanguageOption> listed;
    for (const SpokenLanguageOption& option : options)
        if (option.displayName.toLower().contains(lowered) || option.code.startsWith(lowered))
            listed.push_back(option);
    return listed;
}

// Works on its own copy of the list and returns it, so the caller decides whether to store it. A
// new code goes to the end and the others keep their order: en, de with fr gives en, de, fr, and
// the same list with de gives en.
QStringList toggleSpokenLanguage(QStringList chosen, const QString& code)
{
    const qsizetype at = chosen.indexOf(code);
    if (at < 0)
        chosen.append(code);
    else
        chosen.removeAt(at);
    return chosen;
}

QString spokenLanguagesFooter(const QStringList& chosen)
{
    // Counted through a set so that a code stored twice counts once: en, de, en gives 2. An empty
    // list gets the automatic text instead of a zero.
    const auto distinct = QSet<QString>(chosen.begin(), chosen.end()).size();
    if (distinct == 0)
        return L(QStringLiteral("main.general.spokenAuto"));
    return L(QStringLiteral("main.general.spokenCount"), {qint64(distinct)});
}

// Lays out the header with the search field, the scrolling list and the footer. The language
// options are read once, for the interface language at opening, and refresh merely filters them.
// The first refresh comes last because it uses the search field, the row layout and the footer
// text.
SpokenLanguagesSheet::SpokenLanguagesSheet(Prefs& prefs, QWidget* parent)
    : QDialog(parent)
    , m_prefs(prefs)
    , m_options(spokenLanguageOptions(currentUILanguage()))
{
    setWindowTitle(L(QStringLiteral("menu.spokenLanguages")));
    setModal(true);
    setFixedSize(kWidth, kHeight);
    // On a small screen at a large scale the sheet is cut to the screen; its list scrolls.
    new ScreenFit(*this);
    followOwnerAppearance(*this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QVBoxLayout;
    header->setContentsMargins(kSheetPadding, kSheetPadding, kSheetPadding, kSheetPadding);
    header->setSpacing(kSheetHeaderSpacing);
    header->addWidget(new PaletteText(L(QStringLiteral("menu.spokenLanguages")),
                                      {.size = kSheetTitleSize, .weight = QFont::DemiBold}, this));
    header->addWidget(new PaletteText(
        L(QStringLiteral("onb.lang.spokenHint")),
        {.size = kHintSize, .colour = palette::kInkSecondary, .lines = TextStyle::Lines::wrapped},
        this));
    m_search = new SearchField(L(QStringLiteral("main.general.searchLanguages")), this);
    header->addSpacing(kSheetHeaderSpacing);
    header->addWidget(m_search);
    column->addLayout(header);
    column->addWidget(hairline(this));

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Shown at all times, so the rows do not change their width when a search shortens the list.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list = new QWidget;
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, kListPadding, 0, kListPadding);
    m_rows->setSpacing(0);
    scroll->setWidget(m_list);
    seeThrough(*scroll);
    column->addWidget(scroll, 1);
    column->addWidget(hairline(this));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(kFooterPadding, kFooterPadding, kFooterPadding, kFooterPadding);
    m_footer =
        new PaletteText(QString(), {.size = kHintSize, .colour = palette::kInkSecondary}, this);
    footer->addWidget(m_footer, 0, Qt::AlignVCenter);
    footer->addStretch(1);
    auto* done = new InkButton(L(QStringLiteral("vocab.done")), InkButton::Size::small, this);
    connect(done, &QAbstractButton::clicked, this, [this] { accept(); });
    footer->addWidget(done);
    column->addLayout(footer);

    connect(m_search, &InkTextField::textChanged, this, [this] { refresh(); });
    // Return in the search field, as anywhere in the sheet, is the done button.
    connect(m_search, &InkTextField::submitted, this, [this] { accept(); });
    // This is how a click reaches the check marks: the row changes only the stored list, and the
    // signal brings the redraw.
    connect(&m_prefs, &Prefs::changed, this, [this] { refresh(); });
    refresh();
}

void SpokenLanguagesSheet::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), palette::kCanvas.in(*this));
}

// Reads the rows back from the layout. The closing stretch has no widget, so the cast gives null
// and it is left out; rows replaced by a refresh are out of the layout already, even if not yet
// deleted.
QList<QAbstractButton*> SpokenLanguagesSheet::rows() const
{
    QList<QAbstractButton*> shown;
    for (int i = 0; i < m_rows->count(); ++i)
        if (auto* row = qobject_cast<QAbstractButton*>(m_rows->itemAt(i)->widget()))
            shown.append(row);
    return shown;
}

void SpokenLanguagesSheet::refresh()
{
    // A refresh can be running inside the click of one of these rows, through the stored change
    // and its signal, so a row must not be deleted at once. Until deleteLater takes effect it is
    // still a child of m_list, and hiding it keeps it from showing over the new rows.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const QStringList chosen = storedSpokenLanguages();
    const QString query = m_search->text();
    // The automatic row is no language and matches no search, so it is listed only without a
    // query. It is checked when no language is stored, and a click on it stores the empty list.
    if (query.toLower().isEmpty()) {
        auto* automatic =
            new LanguageRow(L(QStringLiteral("menu.spokenAuto")), chosen.isEmpty(), m_list);
        connect(automatic, &QAbstractButton::clicked, this,
                [this] { storeSpokenLanguages({}, m_prefs); });
        m_rows->addWidget(automatic);
    }
    for (const SpokenLanguageOption& option : filterSpokenLanguages(m_options, query)) {
        auto* row = new LanguageRow(option.displayName, chosen.contains(option.code), m_list);
        // The code is copied because `option` ends with the loop. The stored list is read again at
        // the click instead of using `chosen`, so the toggle applies to what is stored then and
        // not to what was drawn.
        connect(row, &QAbstractButton::clicked, this, [this, code = option.code] {
            storeSpokenLanguages(toggleSpokenLanguage(storedSpokenLanguages(), code), m_prefs);
        });
        m_rows->addWidget(row);
    }
    // Takes up the height left over, so that a few search results stay at the top instead of
    // spreading out.
    m_rows->addStretch(1);
    m_footer->setText(spokenLanguagesFooter(chosen));
}

GeneralPage::GeneralPage(Prefs& prefs, QWidget* parent)
    : SettingsPage(L(QStringLiteral("main.page.general")), L(QStringLiteral("main.general.sub")),
                   prefs, nullptr, parent)
{
    refresh();
}

GeneralPage::~GeneralPage()
{
    // The sheet belongs to the window and not to the page, so it would stay open after the page
    // without this.
    if (m_sheet)
        m_sheet->deleteLater();
}

// Opens or closes the sheet. Both directions can be repeated: opening does nothing while a sheet
// is there, and closing does nothing without one.
void GeneralPage::showLanguages(bool shown)
{
    if (!shown) {
        if (m_sheet)
            m_sheet->accept();
        return;
    }
    if (m_sheet)
        return;
    // Parented to the window so that a redraw of the page's content cannot take the open sheet
    // with it.
    m_sheet = new SpokenLanguagesSheet(prefs(), window());
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The sheet is its own context and the handler has its own copy of the pointer, so the cleanup
    // does not depend on the page still being there.
    connect(m_sheet, &QDialog::finished, m_sheet, [sheet = m_sheet] { sheet->deleteLater(); });
    // open returns at once, unlike exec, so the caller goes on while the sheet is up.
    m_sheet->open();
}

// Creates the controls and sets the member pointers to them, so these refer to the controls of the
// latest call. Each switch gets its stored state before its toggled signal is connected; the other
// way round, filling the page would count as a change by the user.
void GeneralPage::build(QVBoxLayout& content)
{
    auto store = platform::settings();

    auto* language = new SettingsGroup(L(QStringLiteral("main.general.language")), std::nullopt);
    m_language = new MenuPicker(interfaceLanguageChoices(),
                                store->string(QStringLiteral("uiLanguage")).value_or(kAuto),
                                kLanguagePickerWidth, [this](const QVariant& code) {
                                    setUILanguage(code.toString());
                                    // The observer redraws every view in the new language; the
                                    // announcement makes it happen in this turn rather than the
                                    // next.
                                    announceSettingsChange(prefs());
                                });
    language->addRow(new SettingRow(L(QStringLiteral("menu.uiLanguage")),
                                    L(QStringLiteral("main.general.uiLanguageDetail")),
                                    SettingRow::Divider::below, m_language));
    m_change = new SoftButton(L(QStringLiteral("main.change")));
    connect(m_change, &QAbstractButton::clicked, this, [this] { showLanguages(true); });
    auto* spoken = new SettingRow(L(QStringLiteral("menu.spokenLanguages")),
                                  spokenLanguagesSummary(), SettingRow::Divider::none, m_change);
    // Kept apart because it is the row's detail text, which holds the summary of the chosen
    // languages.
    m_summary = spoken->detail();
    language->addRow(spoken);
    content.addWidget(language);

    auto* app = new SettingsGroup(L(QStringLiteral("main.general.app")), std::nullopt);
    m_login = new InkToggle;
    m_login->setChecked(launchAtLogin());
    m_login->setAccessibleName(L(QStringLiteral("main.general.login")));
    connect(m_login, &QAbstractButton::toggled, this, [this](bool on) {
        // The switch shows what the desktop has after the attempt, not what was asked.
        setLaunchAtLogin(on);
        announceSettingsChange(prefs());
    });
    app->addRow(new SettingRow(L(QStringLiteral("main.general.login")),
                               L(QStringLiteral("main.general.loginDetail")),
                               SettingRow::Divider::below, m_login));
    m_dock = new InkToggle;
    m_dock->setChecked(store->boolValue(MainWindow::kDockIconAlwaysKey));
    m_dock->setAccessibleName(L(QStringLiteral("main.general.dock")));
    // The reading side is left empty, since the switch was filled from the store directly and the
    // binding is used just to write. The handler below captures it by copy, as this local ends
    // with build.
    const PrefBinding<bool> dock{prefs(), {}, [](const bool& on) {
                                     platform::settings()->setBool(MainWindow::kDockIconAlwaysKey,
                                                                   on);
                                 }};
    connect(m_dock, &QAbstractButton::toggled, this, [dock](bool on) { dock.write(on); });
    app->addRow(new SettingRow(L(QStringLiteral("main.general.dock")),
                               L(QStringLiteral("main.general.dockDetail")),
                               SettingRow::Divider::below, m_dock));
    // With nothing stored, the picker marks the segment that follows the desktop.
    const QString appearance = store->string(kAppearance).value_or(QStringLiteral("system"));
    m_appearance = new SegmentedPicker(
        {{L(QStringLiteral("main.general.appearanceSystem")), QStringLiteral("system")},
         {L(QStringLiteral("main.general.appearanceLight")), QStringLiteral("light")},
         {L(QStringLiteral("main.general.appearanceDark")), QStringLiteral("dark")}},
        appearance, [this](const QVariant& value) {
            PrefBinding<QString>{prefs(),
                                 {},
                                 [](const QString& chosen) {
                                     // Stored before the main window applies the appearance, as
                                     // that call is not told the chosen value.
                                     platform::settings()->setString(kAppearance, chosen);
                                     MainWindow::shared().applyAppearance();
                                 }}
                .write(value.toString());
        });
    m_appearance->setAccessibleName(L(QStringLiteral("main.general.appearance")));
    app->addRow(new SettingRow(L(QStringLiteral("main.general.appearance")),
                               L(QStringLiteral("main.general.appearanceDetail")),
                               SettingRow::Divider::none, m_appearance));
    content.addWidget(app);
    // Keeps the groups together at the top when the page is taller than they are.
    content.addStretch(1);
}

} // namespace quillon::ui
