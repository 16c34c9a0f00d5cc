/*
 * Shows the vocabulary as a searchable list or as one editable text, and writes the user's changes
 * to the vocabulary store. The page is rebuilt from the store, so whatever must outlive a rebuild
 * (the half-typed term, the query, the bulk text, the import notice) is kept in the page's fields
 * and put back into the new widgets. Adding, removing and bulk editing share one path: change the
 * vocabulary, announce the settings change, then refresh. A search keystroke is the exception and
 * only shows or hides rows that already exist.
 */
#include "ui/dictionary/DictionaryPage.h"

#include "core/Executor.h"
#include "platform/Defaults.h"
#include "services/L.h"
#include "ui/components/Banner.h"
#include "ui/components/Buttons.h"
#include "ui/components/ChoiceControls.h"
#include "ui/components/Hovered.h"
#include "ui/components/PageLayout.h"
#include "ui/components/StandardFields.h"
#include "ui/dictionary/NoCopyTextEditor.h"
#include "ui/dictionary/VocabImportDialog.h"
#include "ui/looks/CardShape.h"
#include "ui/looks/Icons.h"
#include "ui/looks/PaletteText.h"
#include "ui/settings/Prefs.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/SettingsHelpers.h"
#include "vocabulary/Vocabulary.h"
#include "vocabulary/VocabularyStore.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QVBoxLayout>

namespace quillon::ui {

namespace {

const QString kAutoLearn = QStringLiteral("vocabularyAutoLearn");
const QString kTranscriptionMode = QStringLiteral("transcriptionMode");
constexpr double kNoticeSize = 12.5;
constexpr double kTermSize = 13.5;
constexpr double kTagSize = 10.5;
constexpr double kCountSize = 12;
// The height of a row's hover fill; the divider line adds one pixel below it.
constexpr int kRowHeight = 46;
constexpr int kRowPadding = 20;
constexpr int kGap = 12;
constexpr int kNoticeGap = 14;
// The import notice fades in quickly and out a little more slowly, its room going with it.
constexpr Reveal::Motion kNoticeMotion{.in = std::chrono::milliseconds(200),
                                       .out = std::chrono::milliseconds(300),
                                       .room = Reveal::HiddenRoom::freed};
constexpr int kCountGap = 16;
constexpr int kEditorGap = 14;
constexpr double kCardRadius = 14;
constexpr double kImportedSize = 13;
constexpr double kImportedIconSize = 12;
constexpr double kImportedIconWeight = 1.7;
constexpr int kImportedSpacing = 8;
constexpr int kImportedInset = 4;

// Spaces and tabs at either end, as the vocabulary trims its terms.
QString trimmedQuery(const QString& query)
{
    // Only the ends are cut: "  new york " becomes "new york", with the inner space kept.
    static const QRegularExpression ends(QStringLiteral("^[\\p{Zs}\\t]+|[\\p{Zs}\\t]+$"));
    return QString(query).remove(ends);
}

bool previewBulk()
{
    // The environment is read once, at the first call; later changes to the variable have no
    // effect.
    static const bool preview = qEnvironmentVariable("QUILLON_PREVIEW_DICT_BULK") == u"1";
    return preview;
}

PaletteText* noticeLine(const QString& text, QWidget* parent = nullptr)
{
    return new PaletteText(
        text,
        {.size = kNoticeSize, .colour = palette::kInkSecondary, .lines = TextStyle::Lines::wrapped},
        parent);
}

// One term: the text, the learned tag, and on hover the remove button.
class TermRow : public Hovered<QWidget>
{
public:
    TermRow(const QString& term, bool learned, std::function<void()> remove)
    {
        // The accessible name is also the row's key: refreshList and listedTerms read the term
        // back from it, so it must stay the exact stored text.
        setAccessibleName(term);
        auto* row = new QHBoxLayout(this);
        m_row = row;
        setLast(false);
        row->addWidget(new PaletteText(term, {.size = kTermSize}, this));
        if (learned) {
            auto* tag = new PaletteText(
                L(QStringLiteral("learn.autoTag")),
                {.size = kTagSize, .weight = QFont::Medium, .colour = palette::kInkSecondary},
                this);
            tag->setToolTip(L(QStringLiteral("learn.autoHelp")));
            row->addWidget(tag);
        }
        row->addStretch(1);
        m_remove = new IconButton(Icon::close, L(QStringLiteral("card.delete")),
                                  IconButton::Box::plain, this);
        m_remove->setAccessibleName(L(QStringLiteral("card.delete")) + u' ' + term);
        connect(m_remove, &QAbstractButton::clicked, this, std::move(remove));
        row->addWidget(m_remove);
        // It comes and goes with the hover fill, keeping its room so the row does not move
        // under the pointer.
        m_removeReveal = new Reveal(*m_remove, {.in = motion::kHover}, Reveal::State::hidden);
    }

    // The last row shown has no divider line below it.
    void setLast(bool last)
    {
        // The margin is compared as well because m_last starts out false: the constructor's
        // setLast(false) would otherwise look like no change and leave the height and margins
        // unset.
        if (m_row->contentsMargins().bottom() == (last ? 0 : 1) && m_last == last)
            return;
        m_last = last;
        // 47 pixels with the divider, 46 without; the bottom margin takes up the extra pixel, so
        // the text sits at the same height in both.
        setFixedHeight(kRowHeight + (last ? 0 : 1));
        m_row->setContentsMargins(kRowPadding, 0, kRowPadding, last ? 0 : 1);
        update();
    }

protected:
    void enterEvent(QEnterEvent* event) override
    {
        m_removeReveal->set(Reveal::State::shown);
        Hovered::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        m_removeReveal->set(Reveal::State::hidden);
        Hovered::leaveEvent(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (const double hover = hoverAmount(); hover > 0) {
            painter.setOpacity(hover);
            painter.fillRect(QRect(0, 0, width(), kRowHeight), palette::kHover.in(*this));
            painter.setOpacity(1);
        }
        if (!m_last) {
            QRect line(0, kRowHeight, width(), 1);
            // The line is inset on the side where the text begins and runs out to the opposite
            // edge, so the inset changes sides with the layout direction.
            if (layoutDirection() == Qt::RightToLeft)
                line.setRight(width() - kRowPadding);
            else
                line.setLeft(kRowPadding);
            painter.fillRect(line, palette::kLine.in(*this));
        }
    }

private:
    QHBoxLayout* m_row;
    bool m_last = false;
    QAbstractButton* m_remove = nullptr;
    Reveal* m_removeReveal = nullptr;
};

void announce(Prefs& prefs)
{
    announceSettingsChange(prefs);
}

} // namespace

// Expects the stored order, oldest first, and returns the reverse. The match is a substring test
// that ignores case: for Figma, Kubernetes, Config and the query " FIG " the result is Config,
// Figma. A query of blanks only filters nothing.
QStringList visibleTerms(const QStringList& terms, const QString& query)
{
    QStringList newestFirst(terms.rbegin(), terms.rend());
    const QString needle = trimmedQuery(query).toLower();
    if (needle.isEmpty())
        return newestFirst;
    QStringList matching;
    for (const QString& term : newestFirst)
        if (term.toLower().contains(needle))
            matching.append(term);
    return matching;
}

// Merges the edited text with what reached the store while the editor was open. With A and B at
// opening, the text now "A, C" on two lines and the store holding A, B and D, the list parsed is
// A, C, D: B was deleted by the user, D was added meanwhile and is kept.
QStringList bulkTerms(const QString& text, const QStringList& before, const QStringList& storedNow)
{
    // Covers the line breaks that pasted text may carry, not just the newline. A carriage return
    // followed by a newline splits twice and passes an empty line on to parseList.
    static const QRegularExpression lineBreak(
        QStringLiteral("[\\x{000A}-\\x{000D}\\x{0085}\\x{2028}\\x{2029}]"));
    QStringList lines = text.split(lineBreak);
    const QSet<QString> opened(before.begin(), before.end());
    for (const QString& term : storedNow)
        if (!opened.contains(term))
            lines.append(term);
    return Vocabulary::parseList(lines.join(u'\n'));
}

// One term per line, the form bulkTerms splits again.
QString bulkText(const QStringList& terms)
{
    return terms.join(u'\n');
}

QString importedText(int count)
{
    return count == 1 ? L(QStringLiteral("imp.doneOne"))
                      : L(QStringLiteral("imp.done"), {qint64(count)});
}

// One set of hooks for the whole process, created at the first call. A hook may be empty, so it is
// tested before it is called.
DictionaryHooks& dictionaryHooks()
{
    static DictionaryHooks hooks;
    return hooks;
}

DictionaryPage::DictionaryPage(Prefs& prefs, QWidget* parent)
    : SettingsPage(L(QStringLiteral("vocab.title")), L(QStringLiteral("main.dict.sub")), prefs,
                   new QWidget, parent)
    , m_header(trailing())
    , m_headerRow(new QHBoxLayout(m_header))
{
    m_headerRow->setContentsMargins(0, 0, 0, 0);
    m_headerRow->setSpacing(8);
    refreshHeader();
    refresh();
}

void DictionaryPage::showEvent(QShowEvent* event)
{
    SettingsPage::showEvent(event);
    // toggleBulk switches both ways, so without the m_bulk test a second showing of the page would
    // close the editor and save.
    if (previewBulk() && !m_bulk)
        toggleBulk();
}

// Makes the header buttons anew for the current mode. They lie outside what build() lays out, so a
// change of mode needs this call as well as refresh().
void DictionaryPage::refreshHeader()
{
    for (QAbstractButton* old : {m_importButton, m_bulkButton}) {
        if (!old)
            continue;
        m_headerRow->removeWidget(old);
        old->hide();
        // Deleted later, not here: this can run inside the click of the very button being
        // replaced, by way of toggleBulk.
        old->deleteLater();
    }
    // The bulk mode has no import button; the pointer must be null then, or the next call would
    // touch the deleted one.
    m_importButton = nullptr;
    if (!m_bulk) {
        m_importButton = new SoftButton(L(QStringLiteral("main.dict.import")));
        connect(m_importButton, &QAbstractButton::clicked, this, [this] { openImport(); });
        m_headerRow->addWidget(m_importButton);
    }
    if (m_bulk)
        m_bulkButton = new InkButton(L(QStringLiteral("vocab.done")), InkButton::Size::small);
    else
        m_bulkButton = new SoftButton(L(QStringLiteral("main.dict.bulk")));
    connect(m_bulkButton, &QAbstractButton::clicked, this, [this] { toggleBulk(); });
    m_headerRow->addWidget(m_bulkButton);
}

// The first call opens the editor on a snapshot of the stored terms, the second saves and closes
// it. The snapshot does two jobs at saving: it tells deleted terms from ones added meanwhile, and
// it is the earlier list handed to Vocabulary::edited.
void DictionaryPage::toggleBulk()
{
    const auto store = Vocabulary::store();
    if (!m_bulk) {
        m_bulkBefore = store->lists().terms;
        m_bulkText = bulkText(m_bulkBefore);
        m_bulk = true;
        refreshHeader();
        refresh();
        return;
    }
    if (m_editor)
        m_bulkText = m_editor->text();
    store->setTerms(bulkTerms(m_bulkText, m_bulkBefore, store->lists().terms));
    Vocabulary::edited(m_bulkBefore);
    // The mode and its fields are reset before the announcement, because that may rebuild this
    // page, which would otherwise bring the editor back.
    m_bulk = false;
    m_bulkText.clear();
    m_bulkBefore.clear();
    refreshHeader();
    announce(prefs());
    // A store that changed nothing announces nothing: the page closes the editor itself.
    refresh();
}

void DictionaryPage::openImport()
{
    if (m_importSheet)
        return;
    // The sheet reports through a guarded pointer, so an answer that comes after the page is gone
    // is ignored.
    m_importSheet = openVocabImportSheet(*this, [page = QPointer(this)](int count) {
        if (page)
            page->importFinished(count);
    });
}

VocabImportDialog* DictionaryPage::importSheet() const
{
    return m_importSheet;
}

void DictionaryPage::importFinished(int count)
{
    // An import that added nothing leaves the search and any notice as they are.
    if (count <= 0)
        return;
    // The new terms are not to be hidden by a search.
    m_query.clear();
    // A notice already on screen just changes its number; only a new one fades in.
    m_noticeMotion = m_imported ? NoticeMotion::none : NoticeMotion::comingIn;
    m_imported = count;
    refresh();
    // Each import clears the notice on its own time.
    mainExecutor().postAfter(Seconds(kImportedNoticeSeconds), [page = QPointer(this)] {
        if (!page || !page->m_imported)
            return;
        // The count moves from one field to the other: importedNotice() reports nothing from here
        // on, while the next build can still draw the text that fades out.
        page->m_leavingNotice = std::exchange(page->m_imported, std::nullopt);
        page->m_noticeMotion = NoticeMotion::goingOut;
        page->refresh();
    });
}

std::optional<QString> DictionaryPage::importedNotice() const
{
    return m_imported ? std::optional(importedText(*m_imported)) : std::nullopt;
}

void DictionaryPage::addTerms()
{
    if (m_add)
        m_newTerm = m_add->text();
    // When nothing usable was typed, the field keeps its text and the store is not touched.
    const QStringList parsed = Vocabulary::parseList(m_newTerm);
    if (parsed.isEmpty())
        return;
    Vocabulary::addManual(parsed);
    // Cleared before the page is rebuilt, since buildList fills the new add field from m_newTerm.
    m_newTerm.clear();
    // A rebuild replaces the field the user is typing in; the flag has buildList focus the new
    // one, so that several terms can be entered in a row.
    m_focusAdd = true;
    announce(prefs());
    refresh();
}

void DictionaryPage::removeTerm(const QString& term)
{
    const auto store = Vocabulary::store();
    // Taken before the change, because Vocabulary::edited is given the list as it was.
    const QStringList before = store->lists().terms;
    QStringList kept = before;
    // Compares exactly, case included, so a term that differs only in case stays.
    kept.removeAll(term);
    store->setTerms(kept);
    Vocabulary::edited(before);
    announce(prefs());
    refresh();
}

QStringList DictionaryPage::listedTerms() const
{
    QStringList listed;
    if (!m_cardRows)
        return listed;
    // Asks isHidden() rather than isVisible(): rows of a page that is not on screen are not
    // visible, yet they still belong to the list. The cast skips the "no match" label, which lives
    // in the same layout.
    for (int i = 0; i < m_cardRows->count(); ++i)
        if (auto* row = dynamic_cast<TermRow*>(m_cardRows->itemAt(i)->widget());
            row && !row->isHidden())
            listed.append(row->accessibleName());
    return listed;
}

void DictionaryPage::build(QVBoxLayout& content)
{
    const auto store = Vocabulary::store();
    const VocabularyStore::Lists lists = store->lists();
    // The widgets of the last build are not to be used any more. The bulk mode makes no list and
    // the list mode no editor, so methods such as toggleBulk, addTerms and refreshList test these
    // pointers for null.
    m_editor = nullptr;
    m_add = nullptr;
    m_search = nullptr;
    m_card = nullptr;
    m_cardRows = nullptr;
    m_noMatch = nullptr;
    m_autoLearn = nullptr;

    // Both values serve one build only. A later rebuild shows a standing notice without replaying
    // its entry, and does not bring back one that was leaving.
    const NoticeMotion motion = std::exchange(m_noticeMotion, NoticeMotion::none);
    const std::optional<int> leaving = std::exchange(m_leavingNotice, std::nullopt);
    if (const std::optional<int> shown = m_imported ? m_imported : leaving) {
        auto* notice = new QWidget;
        auto* row = new QHBoxLayout(notice);
        // The gap below goes with the notice as it leaves.
        row->setContentsMargins(kImportedInset, 0, kImportedInset, kGap);
        row->setSpacing(kImportedSpacing);
        row->addWidget(new IconView(Icon::check, kImportedIconSize, palette::kAccent,
                                    {.weight = kImportedIconWeight}));
        row->addWidget(new PaletteText(importedText(*shown),
                                       {.size = kImportedSize, .weight = QFont::Medium}));
        row->addStretch(1);
        content.addWidget(notice);
        if (motion == NoticeMotion::comingIn)
            m_noticeReveal = Reveal::enter(*notice, kNoticeMotion, Reveal::Entry::comingIn);
        else if (motion == NoticeMotion::goingOut)
            m_noticeReveal = Reveal::leave(*notice, kNoticeMotion);
    }

    auto* banner =
        new Banner(QStringLiteral("dictionary"), L(QStringLiteral("main.dict.bannerTitle")),
                   L(QStringLiteral("main.dict.bannerText")),
                   new ChipRow({QStringLiteral("Quillon"), QStringLiteral("PostgreSQL"),
                                QStringLiteral("Kubernetes"), QStringLiteral("Figma")}));
    // The banner itself knows whether it was dismissed, so it is made before the question is
    // asked; if it is not wanted it is deleted here, as no layout has taken it over.
    if (!banner->dismissed())
        content.addWidget(banner);
    else
        delete banner;

    // A mode that was never set counts as cloud, so the notice appears only after another mode has
    // been stored.
    if (platform::settings()->string(kTranscriptionMode).value_or(QStringLiteral("cloud")) !=
        u"cloud") {
        content.addWidget(noticeLine(L(QStringLiteral("main.dict.cloudOnly"))));
        content.addSpacing(kNoticeGap);
    }
    m_unavailable = store->isUnreadable();
    if (m_unavailable) {
        content.addWidget(new SettingNotice(L(QStringLiteral("vocab.unavailable")),
                                            L(QStringLiteral("vocab.retry")), [store] {
                                                // The keyring may ask the user to unlock it.
                                                store->loadInBackground(true);
                                            }));
        content.addSpacing(kNoticeGap);
    }

    if (m_bulk) {
        m_editor = new NoCopyTextEditor(13, 12, L(QStringLiteral("vocab.title")));
        m_editor->setMinimumHeight(kEditorMinimumHeight);
        // The text is mirrored in m_bulkText with each edit, so a rebuild in the middle of editing
        // puts back what was typed instead of the stored terms.
        m_editor->setText(m_bulkText);
        connect(m_editor, &NoCopyTextEditor::textEdited, this,
                [this](const QString& text) { m_bulkText = text; });
        content.addWidget(m_editor);
        content.addSpacing(8);
        content.addWidget(new PaletteText(L(QStringLiteral("main.dict.bulkHint")),
                                          {.size = kCountSize,
                                           .colour = palette::kInkSecondary,
                                           .lines = TextStyle::Lines::wrapped}));
        content.addSpacing(kEditorGap);
    } else {
        buildList(content, lists.terms);
    }
    content.addWidget(noticeLine(L(QStringLiteral("vocab.note"))));
    content.addStretch(1);
}

void DictionaryPage::buildList(QVBoxLayout& content, const QStringList& terms)
{
    m_add = new DictionaryAddField;
    // Set before the signal is connected: restoring the half-typed term does not come back as an
    // edit.
    m_add->setText(m_newTerm);
    connect(m_add, &InkTextField::textChanged, this,
            [this](const QString& text) { m_newTerm = text; });
    connect(m_add, &InkTextField::submitted, this, [this] { addTerms(); });
    content.addWidget(m_add);
    content.addSpacing(kGap);
    if (std::exchange(m_focusAdd, false))
        m_add->line()->setFocus();

    // Below the search's threshold the field goes, and so does its query: nothing would be left
    // to clear a filter no field shows.
    if (terms.size() < kSearchFrom)
        m_query.clear();

    if (!terms.isEmpty()) {
        // The list's card: the card colour inside a hairline.
        m_card = new Card(kCardRadius);
        m_cardRows = new QVBoxLayout(m_card);
        m_cardRows->setContentsMargins(0, 0, 0, 0);
        m_cardRows->setSpacing(0);
        content.addWidget(m_card);
        content.addSpacing(kGap);
        // Comes after the query may have been dropped, since the rows are filtered by m_query. The
        // new layout is empty, so this call also creates the rows.
        refreshList();
    }

    auto* countRow = new QWidget;
    auto* count = new QHBoxLayout(countRow);
    count->setContentsMargins(4, 0, 4, 0);
    // Counts the whole list, not the rows a search leaves visible.
    const qint64 held = terms.size();
    count->addWidget(new PaletteText(L(countKey(QStringLiteral("vocab.countOne"),
                                                QStringLiteral("vocab.count"), held),
                                       {held}) +
                                         QStringLiteral(" / %1").arg(kTermLimit),
                                     {.size = kCountSize, .colour = palette::kInkSecondary}));
    count->addStretch(1);
    if (terms.size() >= kSearchFrom) {
        m_search = new SearchField(L(QStringLiteral("main.dict.search")));
        m_search->setFixedWidth(kSearchWidth);
        // Also set before connecting, or restoring the query would filter the list a second time.
        m_search->setText(m_query);
        connect(m_search, &InkTextField::textChanged, this, [this](const QString& text) {
            m_query = text;
            refreshList();
        });
        count->addWidget(m_search);
    }
    content.addWidget(countRow);
    content.addSpacing(kCountGap);

    auto* learning = new SettingsGroup(std::nullopt, std::nullopt);
    m_autoLearn = new InkToggle;
    // The stored value is shown before the handler is connected; otherwise opening the page would
    // write the setting back and announce a change nobody made.
    m_autoLearn->setChecked(Vocabulary::autoLearn());
    m_autoLearn->setAccessibleName(L(QStringLiteral("learn.setting")));
    connect(m_autoLearn, &QAbstractButton::toggled, this, [this](bool on) {
        // The setting is stored first, so the hook and the pages reached by the announcement
        // already find the new value. The hook runs only on switching off.
        Vocabulary::defaults()->setBool(kAutoLearn, on);
        if (!on && dictionaryHooks().autoLearnTurnedOff)
            dictionaryHooks().autoLearnTurnedOff();
        announce(prefs());
    });
    learning->addRow(new SettingRow(L(QStringLiteral("learn.setting")),
                                    L(QStringLiteral("learn.settingDetail")),
                                    SettingRow::Divider::none, m_autoLearn));
    content.addWidget(learning);
}

void DictionaryPage::refreshList()
{
    if (!m_cardRows)
        return;
    // The rows are made once per build, newest first; a keystroke in the search only shows the
    // matching ones, which keeps it within a frame at the full list.
    if (m_cardRows->isEmpty()) {
        const VocabularyStore::Lists lists = Vocabulary::store()->lists();
        const QSet<QString> learned(lists.automatic.begin(), lists.automatic.end());
        for (const QString& term : visibleTerms(lists.terms, QString()))
            m_cardRows->addWidget(
                new TermRow(term, learned.contains(term), [this, term] { removeTerm(term); }));
        // The label shares the layout with the rows and stays at its end, which is why the loops
        // over the layout check for TermRow.
        m_noMatch = new PaletteText(L(QStringLiteral("main.home.noMatch")),
                                    {.size = 13, .colour = palette::kInkSecondary});
        m_noMatch->setFixedHeight(kRowHeight);
        m_cardRows->addWidget(m_noMatch, 0, Qt::AlignCenter);
    }
    QStringList terms;
    for (int i = 0; i < m_cardRows->count(); ++i)
        if (auto* row = dynamic_cast<TermRow*>(m_cardRows->itemAt(i)->widget()))
            terms.append(row->accessibleName());
    // The rows are newest first while visibleTerms expects oldest first and reverses its input, so
    // the names are reversed before they go in. Only membership counts afterwards; the rows keep
    // their places.
    const QStringList matching = visibleTerms(QStringList(terms.rbegin(), terms.rend()), m_query);
    const QSet<QString> shown(matching.begin(), matching.end());
    TermRow* lastShown = nullptr;
    for (int i = 0; i < m_cardRows->count(); ++i) {
        auto* row = dynamic_cast<TermRow*>(m_cardRows->itemAt(i)->widget());
        if (!row)
            continue;
        const bool visible = shown.contains(row->accessibleName());
        // Only what changes: each change lays the card out again.
        if (row->isHidden() == visible)
            row->setVisible(visible);
        if (visible) {
            // A shown row gets its divider back once another shown row follows it, and the final
            // one loses its own after the loop. With rows C, B, A and a search that hides A, B
            // becomes the last and drops its line.
            if (lastShown)
                lastShown->setLast(false);
            lastShown = row;
        }
    }
    if (lastShown)
        lastShown->setLast(true);
    // Shown only when the query matches no term; the card then holds this one line at the height
    // of a row.
    m_noMatch->setVisible(matching.isEmpty());
}

} // namespace quillon::ui
