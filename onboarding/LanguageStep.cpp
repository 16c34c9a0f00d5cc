/*
 * Fills a given column with a picker for the interface language and two grids of chips for the
 * spoken languages. The device's and the stored languages come in as lists; languageGroups splits
 * them over the grids, and the stored list decides which chips are marked. The picker's current
 * entry is read from the settings instead. Choices leave through the callbacks in LanguageActions,
 * and nothing here updates the page after one.
 */
#include "onboarding/LanguageStep.h"

#include "onboarding/OnboardingBlocks.h"
#include "onboarding/OnboardingPalette.h"
#include "platform/Defaults.h"
#include "services/L.h"
#include "services/UILanguage.h"
#include "speech/SpokenLanguages.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace quillon::onboarding {

namespace {

constexpr int kChipColumns = 4; // 80-point columns in the 350-point column
constexpr int kChipSpacing = 6;
// Serves both as the data of the picker's first entry and as the choice when no setting is stored.
const QString kAuto = QStringLiteral("auto");

// Qt sizes a picker by its texts' ink, which ends short of their advance where a text ends in
// blank room of its own (the right half of a full-width bracket, "自動（システムの言語）"): the
// picker is widened by the most any text's advance passes its ink.
void makeRoomForWholeTexts(QComboBox& picker)
{
    const QFontMetrics metrics(picker.font());
    // Starting at 0 means the picker is never made narrower than its size hint.
    int blankEnd = 0;
    for (int i = 0; i < picker.count(); ++i) {
        const QString text = picker.itemText(i);
        blankEnd = std::max(blankEnd,
                            metrics.horizontalAdvance(text) - metrics.boundingRect(text).width());
    }
    // The size hint covers only the items already added, so this has to run after the list is
    // filled. With an advance of 140 and an ink width of 132, the picker gets 8 more.
    picker.setMinimumWidth(picker.sizeHint().width() + blankEnd);
}

QWidget* chipGrid(const QStringList& codes, const QStringList& chosen,
                  const QHash<QString, QString>& names,
                  const std::function<void(const QString&)>& toggle)
{
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kChipSpacing);
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const QString& code = codes.at(i);
        auto* chip = new LanguageChip(code, chipText(code, names), chosen.contains(code));
        // The page is built anew on every choice: the focus finds the chip again by its code.
        chip->setObjectName(QStringLiteral("spokenLanguage-") + code);
        // The callback and the code are captured by value, since the references passed in may be
        // gone by the time of a click.
        QObject::connect(chip, &QAbstractButton::clicked, chip, [toggle, code] { toggle(code); });
        // Fills row by row: the chip at index 5 goes to row 1, column 1.
        layout->addWidget(chip, int(i / kChipColumns), int(i % kChipColumns));
    }
    // Columns without a chip take their share too, so a grid of two chips does not spread them
    // over the whole width.
    for (int column = 0; column < kChipColumns; ++column)
        layout->setColumnStretch(column, 1);
    return grid;
}

} // namespace

const QStringList& commonSpokenLanguages()
{
    static const QStringList codes = {"en", "zh", "ja", "ko", "es", "fr", "de", "pt",
                                      "it", "ru", "ar", "hi", "id", "vi", "th", "tr"};
    return codes;
}

// Every stored language gets a chip, even one that is neither the device's nor common; otherwise
// it could not be switched off. With device en, de and stored de, nl, the further group is the 14
// common codes left without en and de, followed by nl.
LanguageGroups languageGroups(const QStringList& device, const QStringList& common,
                              const QStringList& stored)
{
    LanguageGroups groups{.device = device, .further = {}};
    for (const QString& code : common) {
        if (!device.contains(code))
            groups.further.append(code);
    }
    for (const QString& code : stored) {
        // The last test drops a code that is stored twice.
        if (!device.contains(code) && !common.contains(code) && !groups.further.contains(code))
            groups.further.append(code);
    }
    return groups;
}

// Cuts the name at the first opening bracket that follows a space: "German (Deutsch)" becomes
// "German". A name without one stays whole, and a code missing from the names is shown as the code
// itself.
QString chipText(const QString& code, const QHash<QString, QString>& names)
{
    const QString name = names.value(code, code);
    const qsizetype native = name.indexOf(QLatin1String(" ("));
    return native < 0 ? name : name.left(native);
}

void addLanguageStep(QVBoxLayout& column, const QStringList& device, const QStringList& stored,
                     const LanguageActions& actions)
{
    constexpr ui::DynamicColor ink = palette::kInk;
    constexpr ui::DynamicColor muted = palette::kInkMuted;
    column.addWidget(makeText(L("onb.lang.title"), 28, QFont::DemiBold, ink));
    addGap(column, 16);
    column.addWidget(makeText(L("onb.lang.app"), 13, QFont::DemiBold, ink));
    addGap(column, 6);
    auto* picker = new QComboBox;
    picker->setAccessibleName(L("onb.lang.app"));
    // Each choice builds the page in the new language: the focus comes back to the picker.
    picker->setObjectName(QStringLiteral("interfaceLanguage"));
    picker->addItem(L("menu.uiLanguageAuto"), kAuto);
    for (const UILanguage& language : supportedUILanguages())
        picker->addItem(language.name, language.code);
    const QString choice =
        platform::settings()->string(QStringLiteral("uiLanguage")).value_or(kAuto);
    // findData gives -1 for a stored code that is not in the list; the picker then shows the
    // automatic entry at index 0.
    picker->setCurrentIndex(std::max(0, picker->findData(choice)));
    makeRoomForWholeTexts(*picker);
    // activated comes only from the user's own choice, not from setCurrentIndex, but also when the
    // current entry is chosen again.
    QObject::connect(picker, &QComboBox::activated, picker,
                     [picker, choose = actions.chooseInterfaceLanguage](int index) {
                         choose(picker->itemData(index).toString());
                     });
    column.addWidget(picker, 0, Qt::AlignLeft);
    addGap(column, 18);
    column.addWidget(makeText(L("onb.lang.spoken"), 13, QFont::DemiBold, ink));
    addMutedText(column, L("onb.lang.spokenPick"), 12, 4);

    // Read anew on each build, so the chips' names follow the current interface language.
    QHash<QString, QString> names;
    for (const SpokenLanguageOption& option : spokenLanguageOptions(currentUILanguage()))
        names.insert(option.code, option.displayName);
    const LanguageGroups groups = languageGroups(device, commonSpokenLanguages(), stored);
    addGap(column, 12);
    column.addWidget(makeText(L("onb.lang.recommended"), 11, QFont::DemiBold, muted));
    addGap(column, 6);
    // With no device languages this grid is empty, while its heading still shows.
    column.addWidget(chipGrid(groups.device, stored, names, actions.toggle));
    addGap(column, 12);
    column.addWidget(makeText(L("onb.lang.more"), 11, QFont::DemiBold, muted));
    addGap(column, 6);
    column.addWidget(chipGrid(groups.further, stored, names, actions.toggle));
}

} // namespace quillon::onboarding
