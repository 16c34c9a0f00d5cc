// Every window and page a user can reach, built in each interface language, at the start and after
// a live change of the language: no text is left in English and no key shows in place of its text.
// A text counts as left in English when the English build of the same surface shows it too, it
// has three words or more (one, for what assistive technology reads), and the language's own table
// does not hold it (names the tables keep as they are); a text that is the English table's phrase
// for a key the language translates counts too, wherever it shows.

#include "account/Account.h"
#include "app/StatusMenu.h"
#include "app/TrayStatusItem.h"
#include "app/scene/StandIns.h"
#include "core/ScopedOverride.h"
#include "core/VirtualTime.h"
#include "history/History.h"
#include "onboarding/ImproveDetails.h"
#include "onboarding/OnboardingModel.h"
#include "onboarding/OnboardingStep.h"
#include "onboarding/OnboardingView.h"
#include "pill/PillDocking.h"
#include "pill/PillModel.h"
#include "pill/PillView.h"
#include "platform/DesktopConnection.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "services/L.h"
#include "services/UILanguage.h"
#include "speech/SpokenLanguages.h"
#include "tests/ui/MainWindowServices.h"
#include "ui/components/PageLayout.h"
#include "ui/dictionary/VocabImportDialog.h"
#include "ui/feedback/FeedbackModel.h"
#include "ui/feedback/FeedbackView.h"
#include "ui/insights/SharePreview.h"
#include "ui/main/AccountBar.h"
#include "ui/main/HistoryDetail.h"
#include "ui/main/MainPage.h"
#include "ui/main/MainView.h"
#include "ui/resultcard/ResultCard.h"
#include "ui/settings/GeneralPage.h"
#include "ui/settings/Prefs.h"
#include "ui/settings/SettingsHelpers.h"
#include "ui/updates/UpdateGallery.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace quillon::app {
namespace {

// Words as wordCount sees them, runs of two or more letters. Shorter texts that match the English
// ones pass, because a one- or two-word label can rightly be the same in two languages.
constexpr int kFewestPhraseWords = 3;
const QString kEnglish = QStringLiteral("en");
// Shared by collectInWindow and the live-change test, so a page breaks its lines at the same width
// in both.
const QSize kWindowSize{1198, 793};
// What the user said and the words of theirs the surfaces show, the same in every language.
const QString kSampleResult = QStringLiteral("Quick test.");
constexpr double kSampleSeconds = 4;
// These words are pasted into the import dialog and also excused by keptAsWritten, so a word added
// here needs no second entry there.
const QStringList kSampleWords{QStringLiteral("Kubernetes"), QStringLiteral("Figma")};

// The paint engine of a device that draws nothing and keeps the text of every text item.
class TextRecordingEngine : public QPaintEngine
{
public:
    // With every feature declared, the painter has nothing to emulate by paths or pixmaps, so a
    // text reaches drawTextItem as text.
    TextRecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    // Returning true is what lets the QPainter become active. On false it would refuse to paint
    // and no text would be recorded.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    // The base class breaks rectangles, lines and ellipses down into paths and polygons, so these
    // empty bodies swallow those shapes as well.
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {
    }
    // One call carries one laid-out run, not a whole paragraph: a wrapped sentence arrives in
    // several pieces. That is why faults looks for a text inside the table's values instead of
    // comparing for equality.
    void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
    Type type() const override { return QPaintEngine::User; }

    QStringList texts;
};

// A paint device without pixels: it reports a size and a resolution to Qt and hands out the
// recording engine. The texts are complete once the painter on it has been destroyed.
class TextRecorder : public QPaintDevice
{
public:
    explicit TextRecorder(QSize size)
        : m_size(size)
    {
    }
    QPaintEngine* paintEngine() const override { return &m_engine; }
    QStringList texts() const { return m_engine.texts; }

protected:
    // Qt asks here for everything it wants to know about the device. The answers are constants
    // apart from the size, so fonts are measured at 96 dpi whatever screen the test runs on.
    int metric(PaintDeviceMetric metric) const override
    {
        constexpr int kDpi = 96;
        constexpr double kMillimetresPerInch = 25.4;
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // Pixels to millimetres, cut to a whole number: a width of 1198 gives 1198 * 25.4 / 96
            // = 316.97, so 316.
            return int(m_size.width() * kMillimetresPerInch / kDpi);
        case PdmHeightMM:
            return int(m_size.height() * kMillimetresPerInch / kDpi);
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return kDpi;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt passes fractional ratios as integers multiplied by this fixed scale, so the bare
            // scale stands for a ratio of 1, in agreement with the case above.
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
    // Mutable because paintEngine() is const in Qt's interface yet has to return a pointer through
    // which the painter changes the engine.
    mutable TextRecordingEngine m_engine;
};

// Strips markup so that a label's HTML compares equal to the words it displays. Text that does not
// look like HTML is returned unchanged, line breaks included.
QString plainText(const QString& text)
{
    return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

// The texts a widget shows or speaks: its own properties and its painted text items.
class TextCollector
{
public:
    // The way in for every text: markup and outer blanks go, empty texts are dropped, and the set
    // merges a label's property with the same text painted.
    void addText(const QString& text)
    {
        const QString plain = plainText(text).trimmed();
        if (!plain.isEmpty())
            m_texts.insert(plain);
    }

    void addActions(const QList<QAction*>& actions)
    {
        // Mnemonic ampersands are removed, since the user sees "Save" where the action holds
        // "&Save". Submenus are followed to any depth, and none of the menus has to be open.
        for (const QAction* action : actions) {
            addText(QString(action->text()).remove(u'&'));
            // An action without a tool tip of its own returns its text instead. That copy is
            // passed on as an empty string, which addText ignores.
            addText(action->toolTip() == QString(action->text()).remove(u'&') ? QString()
                                                                              : action->toolTip());
            if (action->menu())
                addActions(action->menu()->actions());
        }
    }

    void addWidget(QWidget& root)
    {
        // The search covers all descendants but not the root itself, which is therefore added in
        // front. Its own tool tip, title and actions count too.
        QList<QWidget*> widgets = root.findChildren<QWidget*>();
        widgets.prepend(&root);
        for (QWidget* widget : widgets) {
            // Visibility is judged relative to the root, so a hidden panel or an unselected page
            // of a stack is skipped even though its widgets exist. The root is taken as it is.
            if (widget != &root && !widget->isVisibleTo(&root))
                continue;
            addProperties(*widget);
        }
        // A widget with an empty size still gets a device of at least 1 by 1 pixel to paint on.
        TextRecorder recorder(root.size().expandedTo(QSize(1, 1)));
        {
            // The painter lives in its own block so that painting has ended before the texts are
            // read. Rendering finds what custom paint code draws, which no property of a widget
            // would reveal.
            QPainter painter(&recorder);
            root.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        }
        for (const QString& text : recorder.texts())
            addText(text);
    }

    // For surfaces drawn by a function instead of a widget, such as the pill. There are no
    // properties to read here, so only painted text is found.
    void addPainting(const std::function<void(QPainter&)>& paint, QSize size)
    {
        TextRecorder recorder(size);
        {
            QPainter painter(&recorder);
            paint(painter);
        }
        for (const QString& text : recorder.texts())
            addText(text);
    }

    // What assistive technology reads: a single word counts there, as it is all it says.
    void addSpoken(const QString& text)
    {
        // A spoken text goes into both sets: faults walks through the shown texts and consults the
        // spoken set only to choose the word limit for each.
        addText(text);
        if (!text.trimmed().isEmpty())
            m_spoken.insert(text.trimmed());
    }

    const QSet<QString>& texts() const { return m_texts; }
    const QSet<QString>& spoken() const { return m_spoken; }

private:
    // Reads what a rendering may leave out: tool tips, accessible names, the title of a window,
    // the entries of a closed combo box, and a placeholder hidden by the field's content.
    void addProperties(QWidget& widget)
    {
        addText(widget.toolTip());
        addSpoken(widget.accessibleName());
        addSpoken(widget.accessibleDescription());
        // Only a top-level widget has a title the user can see; one set on an embedded child
        // appears nowhere.
        if (widget.isWindow())
            addText(widget.windowTitle());
        if (auto* label = qobject_cast<QLabel*>(&widget))
            addText(label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(&widget))
            addText(QString(button->text()).remove(u'&'));
        if (auto* line = qobject_cast<QLineEdit*>(&widget))
            addText(line->placeholderText());
        if (auto* edit = qobject_cast<QTextEdit*>(&widget))
            addText(edit->placeholderText());
        if (auto* edit = qobject_cast<QPlainTextEdit*>(&widget))
            addText(edit->placeholderText());
        if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
            for (int i = 0; i < combo->count(); ++i)
                addText(combo->itemText(i));
        }
        addActions(widget.actions());
    }

    QSet<QString> m_texts;
    QSet<QString> m_spoken;
};

// Reads the table straight from the source tree, so the comparison does not depend on what the
// running program has loaded. A file that cannot be opened fails the test and yields an empty
// table; a value that is not a string becomes an empty one.
StringTable tableOf(const QString& code)
{
    QFile file(QStringLiteral(QUILLON_SOURCE_ROOT "/resources/i18n/") + code +
               QStringLiteral(".json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
    StringTable table;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = object.begin(); it != object.end(); ++it)
        table.insert(it.key(), it.value().toString());
    return table;
}

// Shown as written in every language: the user's own words; the about page's tagline, like the
// product's name, a literal of the page; the names of spoken languages come from the locale data,
// which gives the English name where it has none in the interface language.
QSet<QString> keptAsWritten(const QString& language)
{
    QSet<QString> kept{QStringLiteral("Speak, point, and your words land where you type."),
                       kSampleResult};
    for (const QString& word : kSampleWords)
        kept.insert(word);
    // The option names are asked for in the language under test, so the exemption covers exactly
    // the names this language's list would show.
    for (const SpokenLanguageOption& option : spokenLanguageOptions(language))
        kept.insert(option.displayName);
    return kept;
}

// A shortcut as its keys' labels show it ("Ctrl+Alt+V"): the keys' own names, kept as written.
bool isKeyCombination(const QString& text)
{
    // Needs at least one plus between parts without blanks: "Ctrl+Alt+V" matches, while "Ctrl"
    // alone or a phrase with spaces does not.
    static const QRegularExpression kKeys(QStringLiteral("^\\S+(\\+\\S+)+$"));
    return kKeys.match(text).hasMatch();
}

int wordCount(const QString& text)
{
    // Single letters, digits and punctuation do not count: "Quick test." has 2 words, "Ctrl+Alt+V"
    // also 2, "00:01" none. Letters of any script qualify, and a run without spaces between its
    // words counts once.
    static const QRegularExpression kWord(QStringLiteral("\\p{L}{2,}"));
    int count = 0;
    for (auto it = kWord.globalMatch(text); it.hasNext(); it.next())
        ++count;
    return count;
}

// A surface: one window or page as the user reaches it, built afresh in the current language.
struct Surface
{
    // The key by which faults pairs the two collections. It is built from identifiers, never from
    // translated text, so it stays the same in each language.
    QString name;
    std::function<void(TextCollector&)> collect;
};

struct Shown
{
    QSet<QString> texts;
    QSet<QString> spoken;
};
using Collections = std::map<QString, Shown>;

// Lays a widget out as if shown, off every screen.
void settle(QWidget& widget)
{
    // Has to be set before show(), which would otherwise put a real window on the screen. The
    // events processed afterwards deliver the pending layout requests, so sizes and line breaks
    // are final when the texts are collected.
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.show();
    QCoreApplication::processEvents();
}

class PageLanguages : public ::testing::TestWithParam<QString>
{
protected:
    // The sample recording is loaded in the body because it needs the folder, the clock and the
    // other members, all of which exist by then.
    PageLanguages()
    {
        m_language.preferredLanguages = QStringList{kEnglish};
        m_ports.keys = m_keys;
        m_services.prefs.start();
        loadedHistory();
    }
    // The interface language outlasts the fixture, so it is put back for the next test. The body
    // runs before any member is destroyed, while the settings and the sandbox are still in place.
    ~PageLanguages() override { setUILanguage(QStringLiteral("auto")); }

    // Returns recipes, not widgets: nothing is built until collect runs, so each text is looked up
    // in the language current at that moment. The recipes that capture this must not outlive the
    // fixture.
    std::vector<Surface> surfaces()
    {
        std::vector<Surface> list;
        for (const ui::MainPage page : ui::allMainPages())
            list.push_back({QStringLiteral("main/") + ui::rawValue(page),
                            [page](TextCollector& texts) { collectMainPage(page, texts); }});
        for (int step = 0; step <= onboarding::rawValue(onboarding::Step::tryIt); ++step)
            list.push_back({QStringLiteral("onboarding/") + QString::number(step),
                            [step](TextCollector& texts) { collectOnboarding(step, texts); }});
        list.push_back({QStringLiteral("history detail"), [this](TextCollector& texts) {
                            // Taking the front item requires a loaded history, which the
                            // constructor has provided.
                            ui::HistoryDetail detail(m_history->items().front(),
                                                     ui::HistoryDetail::Video::hidden);
                            settle(detail);
                            texts.addWidget(detail);
                        }});
        list.push_back({QStringLiteral("tray menu"), [this](TextCollector& texts) {
                            // Declared before the menu so that it is destroyed after it, as the
                            // menu's actions are filled in with a reference to this controller.
                            DictationController controller(m_ports);
                            QMenu menu;
                            fillMenu(menu, buildMenu(controller, {}), controller);
                            texts.addActions(menu.actions());
                        }});
        list.push_back({QStringLiteral("pill"), collectPill});
        list.push_back({QStringLiteral("result card"), [this](TextCollector& texts) {
                            std::unique_ptr<ui::HostedResultCard> card =
                                ui::makeResultCard(kSampleResult, m_home.path(), {});
                            // A fatal failure leaves only this lambda. The surface then stays
                            // empty in the collection and the remaining ones are still collected.
                            ASSERT_TRUE(card);
                            // The card's widget is owned here and, being declared later, is
                            // deleted before the card.
                            std::unique_ptr<QWidget> widget(card->widget());
                            settle(*widget);
                            texts.addWidget(*widget);
                        }});
        list.push_back({QStringLiteral("feedback"), [](TextCollector& texts) {
                            ui::FeedbackView view(ui::FeedbackModel::make(), [] {});
                            collectInWindow(view, texts);
                        }});
        list.push_back({QStringLiteral("updates"), [](TextCollector& texts) {
                            ui::UpdateGallery gallery;
                            collectInWindow(gallery, texts);
                        }});
        list.push_back({QStringLiteral("account menu"), [](TextCollector& texts) {
                            ui::MainNav nav;
                            ui::AccountMenuPreview menu(nav, account::Account::shared());
                            collectInWindow(menu, texts);
                        }});
        list.push_back({QStringLiteral("share"), [](TextCollector& texts) {
                            ui::SharePreview share(ui::SharePreview::Shows::panel);
                            collectInWindow(share, texts);
                        }});
        list.push_back({QStringLiteral("share cards"), [](TextCollector& texts) {
                            ui::SharePreview share(ui::SharePreview::Shows::cards);
                            collectInWindow(share, texts);
                        }});
        list.push_back({QStringLiteral("spoken languages"), [](TextCollector& texts) {
                            ui::SpokenLanguagesSheet sheet(ui::Prefs::shared());
                            settle(sheet);
                            texts.addWidget(sheet);
                        }});
        list.push_back({QStringLiteral("contribution details"), [](TextCollector& texts) {
                            onboarding::ImproveDetails details(
                                onboarding::ImproveDetails::Scroll::no);
                            collectInWindow(details, texts);
                        }});
        // The sources, the pasted words' preview and the text replacements.
        const std::vector<std::pair<QString, QString>> importStarts{
            {QStringLiteral("sources"), QString()},
            {QStringLiteral("pasted words"), QStringLiteral("paste:") + kSampleWords.join(u'\n')},
            {QStringLiteral("text replacements"), QStringLiteral("text")}};
        // The loop's names refer into the local vector, which is gone when the surfaces are
        // collected. The lambda therefore keeps its own copy of the argument in start.
        for (const auto& [name, argument] : importStarts)
            list.push_back({QStringLiteral("vocabulary import/") + name,
                            [this, start = argument](TextCollector& texts) {
                                ui::VocabImportDialog sheet(
                                    [](int) {}, ui::vocab_import::previewStartFromArgument(start),
                                    VocabImport::Env{m_home.path(), false});
                                settle(sheet);
                                texts.addWidget(sheet);
                            }});
        return list;
    }

    // Runs every recipe in the current language. Each surface gets a fresh collector, so a text is
    // reported under the surface that shows it.
    Collections collectAll()
    {
        Collections collections;
        for (const Surface& surface : surfaces()) {
            TextCollector texts;
            surface.collect(texts);
            collections[surface.name] = {texts.texts(), texts.spoken()};
        }
        return collections;
    }

    // The main window showing the page.
    static void collectMainPage(ui::MainPage page, TextCollector& texts)
    {
        // The page is chosen before the view is built, so the view starts on it instead of
        // switching to it. Being declared first, the navigation also outlives the view that refers
        // to it.
        ui::MainNav nav;
        nav.setPage(page);
        ui::MainView view(nav, ui::Prefs::shared());
        ui::setStaticPreview(view, true);
        collectInWindow(view, texts);
    }

    static void collectOnboarding(int step, TextCollector& texts)
    {
        // The spoken languages are fixed to English so that the step does not depend on the
        // machine's locale. The model stands before the window because the view inside the window
        // refers to it until the window is destroyed.
        onboarding::OnboardingModel model(
            {.defaultSpokenLanguages = [] { return QStringList{kEnglish}; }});
        model.goTo(onboarding::Step(step));
        QWidget window;
        window.setFixedSize(onboarding::OnboardingView::kSize);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new onboarding::OnboardingView(model, account::Account::shared(), {}));
        settle(window);
        texts.addWidget(window);
    }

    static void collectPill(TextCollector& texts)
    {
        using pill::PillPhase;
        // Built on each call and not kept static, because the notice holds text already looked up
        // in the current language.
        const std::vector<PillPhase> phases{PillPhase::idle(), PillPhase::starting(),
                                            PillPhase::recording(),
                                            PillPhase::notice(L(QStringLiteral("cancel.notice")))};
        for (const pill::PillDock dock : {pill::PillDock::bottom, pill::PillDock::right}) {
            const QSizeF panel =
                dock == pill::PillDock::bottom ? pill::kBottomPanelSize : pill::kSidePanelSize;
            for (const PillPhase& phase : phases) {
                pill::PillModel model;
                model.phase = phase;
                // Every model gets the hint, the notice action and the hovering state, whatever
                // its phase; the painting decides which of them show. Two docks with four phases
                // make eight paintings.
                model.hovering = true;
                model.dock = dock;
                model.hint = L(QStringLiteral("pill.hint.fn"), {QStringLiteral("Right Ctrl")});
                model.noticeAction = L(QStringLiteral("cancel.restore"));
                texts.addPainting(
                    [&](QPainter& painter) {
                        pill::paintPill(painter, model, QRectF(QPointF(0, 0), panel));
                    },
                    panel.toSize());
                const pill::PillLayout layout = pill::layoutPill(model, QRectF({0, 0}, panel));
                // Tool tips are found by probing the panel every 4 pixels, as a pointer passing
                // over it would. The key found at a point is translated here, and repeated hits
                // merge in the set.
                for (int x = 0; x < panel.width(); x += 4)
                    for (int y = 0; y < panel.height(); y += 4)
                        if (const auto key = pill::tooltipKey(model, layout, QPointF(x, y)))
                            texts.addText(L(*key));
            }
        }
    }

    static void collectInWindow(QWidget& content, TextCollector& texts)
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(&content);
        window.resize(kWindowSize);
        settle(window);
        texts.addWidget(window);
        // The layout made the window the parent of the content, which belongs to the caller.
        // Without this release the window would delete it on leaving the function, and the caller
        // would then destroy it a second time.
        content.setParent(nullptr);
    }

    // Every text of the language's collections that is a key or left in English.
    QStringList faults(const QString& language, const Collections& english,
                       const Collections& shown)
    {
        // Both tables are read anew for each check. The English one supplies the keys and phrases
        // to look for, the other decides what the language keeps on purpose.
        const StringTable englishTable = tableOf(kEnglish);
        const StringTable table = tableOf(language);
        QSet<QString> prefixes;
        // The part before the first dot: "cancel.notice" gives "cancel". With these a key-like
        // text is recognised even when the table lacks that exact key.
        for (auto it = englishTable.begin(); it != englishTable.end(); ++it)
            prefixes.insert(it.key().section(u'.', 0, 0));
        QSet<QString> untranslatedPhrases;
        for (auto it = englishTable.begin(); it != englishTable.end(); ++it) {
            // A key the language's table lacks gives an empty value, which differs from the
            // English one, so its phrase is collected too. For English itself the set stays empty.
            if (language != kEnglish && wordCount(it.value()) >= kFewestPhraseWords &&
                table.value(it.key()) != it.value())
                untranslatedPhrases.insert(it.value().trimmed());
        }
        const QStringList values = table.values();
        const QSet<QString> kept = keptAsWritten(language);
        // A lower-case start and at least one dotted part: "pill.hint.fn" fits and captures
        // "pill". A file name such as "session.md" fits as well, which is why the prefix must also
        // be known.
        static const QRegularExpression kKeyShape(
            QStringLiteral("^([a-z][A-Za-z0-9]*)(\\.[A-Za-z0-9]+)+$"));
        QStringList found;
        for (const auto& [surface, texts] : shown) {
            // Throws if the English run has no surface of this name, so both collections have to
            // come from the same list of surfaces.
            const QSet<QString>& inEnglish = english.at(surface).texts;
            for (const QString& text : texts.texts) {
                const auto key = kKeyShape.match(text);
                // The only check that applies to English too. The later ones would find every
                // English text equal to itself, hence the early continue after it.
                if (englishTable.contains(text) ||
                    (key.hasMatch() && prefixes.contains(key.captured(1)))) {
                    found << surface + QStringLiteral(": key shown: ") + text;
                    continue;
                }
                if (language == kEnglish)
                    continue;
                // Comes before the exemptions: a phrase this language words differently under its
                // own key is reported even if another value of the table contains it.
                if (untranslatedPhrases.contains(text)) {
                    found << surface + QStringLiteral(": English phrase: ") + text;
                    continue;
                }
                // Contained is enough, since a painted text may be just one line of a longer
                // value. The comparison respects upper and lower case.
                const bool keptByTable = std::any_of(values.begin(), values.end(),
                                                     [&](auto& v) { return v.contains(text); });
                // A button's accessible name "Close" is reported when it equals the English one
                // and the table does not hold it; the same word merely painted has 1 word of the 3
                // needed and passes.
                const int fewestWords = texts.spoken.contains(text) ? 1 : kFewestPhraseWords;
                if (inEnglish.contains(text) && wordCount(text) >= fewestWords && !keptByTable &&
                    !kept.contains(text) && !isKeyCombination(text))
                    found << surface + QStringLiteral(": same as in English: ") + text;
            }
        }
        // The texts come from hash sets, whose order changes between runs; sorting keeps the
        // failure message comparable.
        found.sort();
        return found;
    }

    // One recording in the history, so that the pages show their rows, dates and counts.
    HistoryItem sampleRecording() const
    {
        // The folder lies in the fixture's temporary directory and is removed with it.
        const QString folder = QDir(m_home.path()).filePath(QStringLiteral("ab12"));
        QDir().mkpath(folder);
        QFile session(QDir(folder).filePath(QStringLiteral("session.md")));
        EXPECT_TRUE(session.open(QIODevice::WriteOnly));
        session.write(kSampleResult.toUtf8());
        HistoryItem item;
        item.dir = folder;
        // The date comes from the virtual clock, and the id repeats it in whole seconds after the
        // folder's name, so the two agree.
        item.date = m_time.wallTime();
        item.id = QStringLiteral("ab12@") +
                  QString::number(
                      std::chrono::duration_cast<std::chrono::seconds>(item.date.time_since_epoch())
                          .count());
        item.duration = kSampleSeconds;
        item.speech = kSampleResult;
        item.raw = kSampleResult;
        // Splitting at the blank counts "Quick test." as 2 words.
        item.words = kSampleResult.split(u' ').size();
        item.typingSeconds = kSampleSeconds;
        return item;
    }

    history::History& loadedHistory()
    {
        history::History::Dependencies dependencies;
        // The sample is made once, when the lambda is created, so every scan returns the same
        // recording, whichever folder it is asked about.
        dependencies.scanSessions = [item = sampleRecording()](const QString&) {
            return std::vector<HistoryItem>{item};
        };
        m_history = std::make_unique<history::History>(dependencies);
        // The override is in place before the reload, so that pages asking for the shared history
        // find this one.
        m_historyInPlace = std::make_unique<ScopedOverride<history::History>>(*m_history);
        m_history->reload();
        // Work the reload left on the virtual clock runs here, so that the item is there before a
        // surface asks for it.
        m_time.runPending();
        return *m_history;
    }

    // The order of the members matters: the sandbox needs this folder's path, the settings are in
    // place before the services are built, and the history override is destroyed before the
    // history it points to.
    QTemporaryDir m_home;
    platform::paths::ScopedSandbox m_sandbox{m_home.path()};
    VirtualTime m_time;
    std::unique_ptr<history::History> m_history;
    std::unique_ptr<ScopedOverride<history::History>> m_historyInPlace;
    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
    LocalisationHooks m_language;
    // The connection the workspace reads the desktop through, as the application's services put one
    // in place.
    platform::ScopedDesktopConnection m_desktop;
    test::MainWindowServices m_services;
    StandInSet m_standIns;
    std::shared_ptr<StandInKeys> m_keys = std::make_shared<StandInKeys>(m_standIns.trace);
    ControllerPorts m_ports = m_standIns.ports();
};

TEST_P(PageLanguages, EverySurfaceBuiltInTheLanguageShowsIt)
{
    // The English texts are the yardstick, so they are collected first, with the same recipes as
    // the language under test.
    setUILanguage(kEnglish);
    const Collections english = collectAll();
    // The surfaces show what they would for a user with a recording.
    ASSERT_TRUE(english.at(QStringLiteral("main/home")).texts.contains(kSampleResult));
    // Without these two checks an empty history would pass unnoticed, since pages without rows
    // have fewer texts to find fault with.
    ASSERT_TRUE(english.at(QStringLiteral("history detail")).texts.contains(kSampleResult));
    setUILanguage(GetParam());
    // Had the program settled on another language than the one asked for, the texts would be
    // measured against the wrong table.
    ASSERT_EQ(currentUILanguage(), GetParam());
    const QStringList found = faults(GetParam(), english, collectAll());
    EXPECT_TRUE(found.isEmpty()) << qPrintable(found.join(u'\n'));
}

// As the General page changes it: the open window rebuilds in the new language.
TEST_P(PageLanguages, AnOpenWindowFollowsALiveChange)
{
    setUILanguage(kEnglish);
    Collections english;
    // Declared before the windows so that each navigation outlives the view that refers to it.
    std::vector<std::unique_ptr<ui::MainNav>> navs;
    // The models outlive the windows whose views observe them.
    std::vector<std::unique_ptr<onboarding::OnboardingModel>> models;
    std::vector<std::unique_ptr<QWidget>> windows;
    // Plain pointers to widgets owned by the vector above. They stay valid while it grows, because
    // growing moves the owning pointers and not the widgets.
    std::vector<std::pair<QString, QWidget*>> open;
    for (const ui::MainPage page : ui::allMainPages()) {
        auto& nav = navs.emplace_back(std::make_unique<ui::MainNav>());
        nav->setPage(page);
        // The reference is good only until the next emplace_back, which may move the elements, so
        // it is not used beyond this round of the loop.
        auto& window = windows.emplace_back(std::make_unique<QWidget>());
        auto* layout = new QVBoxLayout(window.get());
        auto* view = new ui::MainView(*nav, ui::Prefs::shared());
        ui::setStaticPreview(*view, true);
        layout->addWidget(view);
        window->resize(kWindowSize);
        open.emplace_back(QStringLiteral("main/") + ui::rawValue(page), window.get());
    }
    for (int step = 0; step <= onboarding::rawValue(onboarding::Step::tryIt); ++step) {
        auto& model = models.emplace_back(
            std::make_unique<onboarding::OnboardingModel>(onboarding::OnboardingModel::Hooks{
                .defaultSpokenLanguages = [] { return QStringList{kEnglish}; }}));
        model->goTo(onboarding::Step(step));
        auto& window = windows.emplace_back(std::make_unique<QWidget>());
        window->setFixedSize(onboarding::OnboardingView::kSize);
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(new onboarding::OnboardingView(*model, account::Account::shared(), {}));
        open.emplace_back(QStringLiteral("onboarding/") + QString::number(step), window.get());
    }
    {
        auto& window = windows.emplace_back(std::make_unique<QWidget>());
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(new ui::FeedbackView(ui::FeedbackModel::make(), [] {}));
        open.emplace_back(QStringLiteral("feedback"), window.get());
    }
    // Called once before and once after the change, on the same widgets. The second settle lets
    // rebuilt content go through its layout before it is read.
    const auto collectOpen = [&] {
        Collections collections;
        for (const auto& [name, window] : open) {
            settle(*window);
            TextCollector texts;
            texts.addWidget(*window);
            collections[name] = {texts.texts(), texts.spoken()};
        }
        return collections;
    };
    // Has to happen before the language changes, as these windows are not built again and their
    // English texts would be lost.
    english = collectOpen();

    setUILanguage(GetParam());
    // The windows learn of the new language from this announcement, and the events processed next
    // give them the chance to rebuild.
    ui::announceSettingsChange(ui::Prefs::shared());
    QCoreApplication::processEvents();
    // Plain event processing leaves out objects scheduled with deleteLater when no event loop is
    // running. Sending those events explicitly removes replaced views, whose old English texts
    // could otherwise still be collected.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QStringList found = faults(GetParam(), english, collectOpen());
    EXPECT_TRUE(found.isEmpty()) << qPrintable(found.join(u'\n'));
}

// Taken from the program's own list, so a newly supported language is tested without a change
// here. English is put through the tests like the rest if it is listed, with only the search for
// keys applying to it.
QStringList languageCodes()
{
    QStringList codes;
    for (const UILanguage& language : supportedUILanguages())
        codes << language.code;
    return codes;
}

INSTANTIATE_TEST_SUITE_P(Each, PageLanguages, ::testing::ValuesIn(languageCodes()),
                         [](const auto& info) {
                             // Test names may contain only letters, digits and underscores, so a
                             // code such as "pt-BR" becomes "pt_BR".
                             return QString(info.param).replace(u'-', u'_').toStdString();
                         });

} // namespace
} // namespace quillon::app
