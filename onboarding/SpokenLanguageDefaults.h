#pragma once
// The languages the user will speak ("spokenLanguages"; empty means automatic detection) and the
// default the languages step starts from: the user's interface languages, then the languages of
// the enabled keyboard layouts, kept to the languages the recogniser knows.

#include <QStringList>

namespace quillon::onboarding {

// The default list from the preferred language identifiers ("en-GB", "zh-Hans-CN") and the
// keyboard layouts' language codes (two- or three-letter): each reduced to its language, "nb"
// and "nn" to "no", kept when the recogniser knows it, never twice; "en" when none is left.
QStringList defaultSpokenLanguages(const QStringList& preferred, const QStringList& keyboards);

// This desktop's languages: the interface languages (which follow LANGUAGE and LANG) and the XKB
// layouts of the root window's _XKB_RULES_NAMES, each layout's language read from xkb-data's
// evdev.xml.
struct DesktopLanguages
{
    QStringList preferred;
    QStringList keyboards;
};
DesktopLanguages desktopLanguages();

// The default list from this desktop's languages.
QStringList defaultSpokenLanguagesOfThisDesktop();

// The languages of the layouts ("us", "ru", "de(nodeadkeys)") as evdev.xml names them: the first
// iso639Id of each layout, its variant's list when the variant has one.
QStringList keyboardLanguages(const QStringList& layouts, const QByteArray& evdevXml);

} // namespace quillon::onboarding
