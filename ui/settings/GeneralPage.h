#pragma once
// The general settings tab: the interface language and the spoken languages (chosen in their
// sheet), then start at login, keeping the task-bar entry when the window is closed, and the
// appearance. Every control writes at once; the page keeps only whether the sheet is open.

#include "speech/SpokenLanguages.h"
#include "ui/settings/SettingsPage.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <vector>

class QAbstractButton;
class QVBoxLayout;

namespace quillon::ui {

class InkToggle;
class MenuPicker;
class PaletteText;
class SearchField;
class SegmentedPicker;

// The choices a query lists, in their order: every one for an empty query, else those whose name
// contains the lower-cased query or whose code begins with it.
std::vector<SpokenLanguageOption>
filterSpokenLanguages(const std::vector<SpokenLanguageOption>& options, const QString& query);
// The code appended when it is not chosen, its first occurrence removed when it is.
QStringList toggleSpokenLanguage(QStringList chosen, const QString& code);
// The sheet's footer: the number of distinct chosen codes, or automatic detection.
QString spokenLanguagesFooter(const QStringList& chosen);

class SpokenLanguagesSheet : public QDialog
{
public:
    static constexpr int kWidth = 420;
    static constexpr int kHeight = 540;
    static constexpr int kRowHeight = 30;

    SpokenLanguagesSheet(Prefs& prefs, QWidget* parent = nullptr);

    SearchField* search() const { return m_search; }
    // The rows listed now, the automatic one first while the query is empty: each row's
    // accessible name is its text, and it is checked when selected.
    QList<QAbstractButton*> rows() const;
    PaletteText* footer() const { return m_footer; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    Prefs& m_prefs;
    std::vector<SpokenLanguageOption> m_options;
    SearchField* m_search;
    QWidget* m_list;
    QVBoxLayout* m_rows;
    PaletteText* m_footer;
};

class GeneralPage : public SettingsPage
{
public:
    explicit GeneralPage(Prefs& prefs, QWidget* parent = nullptr);
    ~GeneralPage() override;

    MenuPicker* languagePicker() const { return m_language; }
    QAbstractButton* changeLanguagesButton() const { return m_change; }
    PaletteText* spokenSummary() const { return m_summary; }
    InkToggle* loginToggle() const { return m_login; }
    InkToggle* dockToggle() const { return m_dock; }
    SegmentedPicker* appearancePicker() const { return m_appearance; }
    // The open spoken-languages sheet, none while it is closed.
    SpokenLanguagesSheet* sheet() const { return m_sheet; }
    void showLanguages(bool shown);

protected:
    void build(QVBoxLayout& content) override;

private:
    MenuPicker* m_language = nullptr;
    QAbstractButton* m_change = nullptr;
    PaletteText* m_summary = nullptr;
    InkToggle* m_login = nullptr;
    InkToggle* m_dock = nullptr;
    SegmentedPicker* m_appearance = nullptr;
    QPointer<SpokenLanguagesSheet> m_sheet;
};

} // namespace quillon::ui
