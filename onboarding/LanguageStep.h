#pragma once
// The languages step: the interface language from a pop-up, and the spoken languages as chips
// in two groups, this desktop's languages and further ones.

#include <QHash>
#include <QStringList>

#include <functional>

class QVBoxLayout;

namespace quillon::onboarding {

// The common spoken languages the page offers after the desktop's own.
const QStringList& commonSpokenLanguages();

struct LanguageGroups
{
    QStringList device;
    // The common codes that are not the device's, then every stored code in neither list.
    QStringList further;
};
LanguageGroups languageGroups(const QStringList& device, const QStringList& common,
                              const QStringList& stored);

// The chip's text: the code's name without its parenthesised native name; the code itself when
// it has no name.
QString chipText(const QString& code, const QHash<QString, QString>& names);

struct LanguageActions
{
    std::function<void(const QString& code)> toggle;
    std::function<void(const QString& code)> chooseInterfaceLanguage; // "auto" or a code
};

void addLanguageStep(QVBoxLayout& column, const QStringList& device, const QStringList& stored,
                     const LanguageActions& actions);

} // namespace quillon::onboarding
