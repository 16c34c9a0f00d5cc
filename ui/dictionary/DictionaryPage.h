#pragma once
// The dictionary page: the user's vocabulary, newest first, with a field that adds terms, a
// search from 13 terms on, a remove button per term and the switch of automatic learning; or,
// while the header's button has it open, the whole vocabulary as text in an editor that refuses
// to give its text away. Every change goes to the vocabulary store and is announced at once.

#include "ui/looks/Reveal.h"
#include "ui/settings/SettingsPage.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QAbstractButton;
class QHBoxLayout;

namespace quillon {
class NoCopyTextEditor;
}

namespace quillon::ui {

class DictionaryAddField;
class InkToggle;
class VocabImportDialog;
class PaletteText;
class SearchField;

// The stored terms to list, last added first; with a query (trimmed of spaces and tabs, compared
// in lower case) only those that contain it.
QStringList visibleTerms(const QStringList& terms, const QString& query);
// The terms the bulk editor's text stores: its lines, then the terms stored since the editor
// opened (`storedNow` minus `before`), under the vocabulary's rules (trimmed, cut to 60
// characters, the first of a case-insensitive repeat kept, at most 300).
QStringList bulkTerms(const QString& text, const QStringList& before, const QStringList& storedNow);
// The editor's text for the stored terms: one per line, oldest first.
QString bulkText(const QStringList& terms);

// The notice after an import of `count` terms.
QString importedText(int count);

// What the page tells its neighbours; the application puts the learner's in place.
struct DictionaryHooks
{
    // Automatic learning was switched off: a watch of a pasted field ends.
    std::function<void()> autoLearnTurnedOff;
};
DictionaryHooks& dictionaryHooks();

class DictionaryPage : public SettingsPage
{
public:
    static constexpr int kSearchFrom = 13;
    static constexpr int kSearchWidth = 200;
    static constexpr int kTermLimit = 300;
    static constexpr int kEditorMinimumHeight = 320;
    static constexpr double kImportedNoticeSeconds = 5.0;

    explicit DictionaryPage(Prefs& prefs, QWidget* parent = nullptr);

    bool bulk() const { return m_bulk; }
    // Opens the bulk editor, or stores its text and closes it.
    void toggleBulk();
    QAbstractButton* bulkButton() const { return m_bulkButton; }
    // The header's import button, none while the bulk editor is open.
    QAbstractButton* importButton() const { return m_importButton; }
    // Presents the import sheet over the page's window.
    void openImport();
    // The import sheet open now, none while it is closed.
    VocabImportDialog* importSheet() const;
    // The sheet closed having imported `count` terms.
    void importFinished(int count);
    // The import notice shown now, none while it is hidden.
    std::optional<QString> importedNotice() const;
    // How the import notice came in or goes now; none before the first import.
    Reveal* noticeReveal() const { return m_noticeReveal; }
    NoCopyTextEditor* editor() const { return m_editor; }
    DictionaryAddField* addField() const { return m_add; }
    void addTerms();
    void removeTerm(const QString& term);
    // The search field, none below 13 terms.
    SearchField* search() const { return m_search; }
    const QString& query() const { return m_query; }
    // The terms listed now, in order.
    QStringList listedTerms() const;
    InkToggle* autoLearnToggle() const { return m_autoLearn; }
    bool unavailableShown() const { return m_unavailable; }

protected:
    void build(QVBoxLayout& content) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildList(QVBoxLayout& content, const QStringList& terms);
    void refreshList();
    void refreshHeader();

    QWidget* m_header;
    QHBoxLayout* m_headerRow;
    QAbstractButton* m_bulkButton = nullptr;
    QAbstractButton* m_importButton = nullptr;
    QPointer<VocabImportDialog> m_importSheet;
    std::optional<int> m_imported;
    // How the next build shows the notice: as it stands, coming in, or going with the count
    // it showed.
    enum class NoticeMotion { none, comingIn, goingOut };
    NoticeMotion m_noticeMotion = NoticeMotion::none;
    std::optional<int> m_leavingNotice;
    QPointer<Reveal> m_noticeReveal; // owned by the notice
    bool m_bulk = false;
    QString m_bulkText;
    QStringList m_bulkBefore;
    QString m_newTerm;
    bool m_focusAdd = false;
    QString m_query;
    bool m_unavailable = false;
    NoCopyTextEditor* m_editor = nullptr;
    DictionaryAddField* m_add = nullptr;
    SearchField* m_search = nullptr;
    QWidget* m_card = nullptr;
    QVBoxLayout* m_cardRows = nullptr;
    PaletteText* m_noMatch = nullptr;
    InkToggle* m_autoLearn = nullptr;
};

} // namespace quillon::ui
