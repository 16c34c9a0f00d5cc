#include "tests/ui/looks/LookKnownFaults.h"

namespace quillon::test {

namespace {

struct KnownFault
{
    // Empty: every surface, or every language; a surface ending in "*" names those it begins.
    const char* surface;
    const char* language;
    // A part of the finding's text.
    const char* finding;
    const char* why;
};

const char* const kBrand = "the brand colour is below 4.5:1 against white either way round";
const char* const kFocusedPlaceholder =
    "a focused field's placeholder fades to 0.65 of the tertiary ink";

constexpr KnownFault kKnownFaults[] = {
    {"cards", "", "on #ff4b2b)", kBrand},
    {"cards", "", "on #ff6449)", "the share cards' light gradient stop under white text"},
    {"cards", "", "on #5c70e5)", "the share cards' blue gradient stop under white text"},
    {"cards", "", "is cut at its bottom", "the share card's figures have a fixed height"},
    {"cards", "", "has contrast 1.00:1", "the share card's figures have a fixed height"},
    {"fields", "", "\"Sign in\" has contrast", kBrand},
    {"fields", "", "\"Sígñ íñ", kBrand},
    {"fields", "", "(ink #a29f9a on #ffffff)", kFocusedPlaceholder},
    {"fields", "", "(ink #696662 on #1d1d20)", kFocusedPlaceholder},
    {"fields", "", "(ink #a19f9a on #ffffff)", kFocusedPlaceholder},
    {"fields", "ar", "has contrast", kFocusedPlaceholder},
    {"fields", "", "(ink #f", kBrand},
    {"fields", "", "(ink #ef", kBrand},
    {"cards", "", "on #ff684d)", "the share cards' light gradient stop under white text"},
    {"home", "", "has contrast 1.00:1", "the hero screen's text drawn under its picture"},
    {"insights", "", "runs past its box", "the insight tiles' labels have a fixed width"},
    {"permissions", "", "runs past its box", "the permission rows' buttons keep their width"},
    {"recording", "", "is cut at its bottom", "the key rows' notes have a fixed height"},
    {"recording", "", "runs past its box", "the key rows' labels keep one line"},
    {"account", "", "is cut at its bottom", "the sign-in buttons' labels at the smallest window"},
    {"fields", "", "runs past its box", "the field gallery's fields have a fixed width"},
    {"updates", "", "(ink #ff4b2b on #ffffff)", kBrand},
    {"updates", "", "is shortened", "the update banner's lines are too long for it even at 0.8"},
    {"permissions", "", "(ink #2e9e5b on #ffffff)", "the accent green is 3.4:1 on white"},
    {"home", "", "is shortened", "the hero screen's sample text is cut in a fixed box"},
    {"home", "", "runs past its box", "the home totals' labels have a fixed width"},
    {"general", "", "runs past its box", "the interface-language picker cuts its text"},
    {"account", "", "runs past its box", "the sign-in buttons overlap below 1000 points"},
    {"about", "", "runs past its box", "the about page's lines keep one line"},
    {"transcription", "", "runs past its box", "the engine cards' lines keep their width"},
    {"transcription", "pseudo", "has contrast 3.45:1", "the dictionary badge's grey"},
    {"style", "", "has contrast 1.00:1", "a tone's name drawn under the card"},
    {"style", "", "is shortened", "the tone cards' names are cut"},
    {"pointer", "", "is cut", "the pointer page's sensitivity row has a fixed height"},
    {"pointer", "", "runs past its box", "the pointer page's option lines keep one line"},
    {"privacy", "", "is cut at its bottom", "the clean-up rows' notes have a fixed height"},
    {"privacy", "", "has contrast 1.00:1", "the clean-up rows' notes have a fixed height"},
    {"onboarding-*", "", "(ink #33b866 on", "the granted green is 2.4:1 on the paper"},
    {"onboarding-*", "", "on #33b866)", "white on the granted green"},
    {"onboarding-*", "", "(ink #ee4136 on #faf9f7)", "the onboarding accent is 3.7:1 on the paper"},
    {"onboarding-*", "", "on #ff5449)", "white on the onboarding accent"},
    {"onboarding-*", "", "on #ee4136)", "white on the onboarding accent"},
    {"onboarding-*", "", "(ink #4f74e3 on", "the onboarding blue is 4.3:1"},
    {"onboarding-*", "", "(ink #567fe9 on #ffffff)", "the chat demo's avatar letter"},
    {"onboarding-*", "", "has contrast 1.0", "a demo's text drawn under its picture"},
    {"onboarding-*", "", "is shortened", "the progress header's step names are cut"},
    {"onboarding-*", "", "is cut at", "the onboarding's fixed-height rows and chips"},
    {"onboarding-*", "", "runs past its box", "the onboarding's fixed-width rows"},
    {"onboarding-dictate", "", "(ink #6a6a73 on #0d0d0f)",
     "a dictate page text resolves its colour when made"},
    {"onboarding-learn", "", "(ink #212123 on #141415)",
     "the pointing area's instruction: dark ink on the dark area"},
    {"onboarding-learn", "", "is cut at", "the pointing area's instruction is clipped"},
    {"onboarding-signIn", "", "(ink #e6e3de on #f2f0ec)", "the sign-in page's dots"},
    {"onboarding-signIn", "", "(ink #27272d on #1c1c20)", "the sign-in page's dots"},
    {"onboarding-tryIt", "", "(ink #6a6a73 on #1",
     "the plan cards resolve their colours when made, before they join the window"},
    {"onboarding-tryIt", "", "(ink #6a6a73 on #2",
     "the plan cards resolve their colours when made, before they join the window"},
    {"onboarding-tryIt", "", "(ink #63636", "the plan card's button in the dark"},
};

bool namesSurface(const char* pattern, const QString& surface)
{
    const QString known = QString::fromUtf8(pattern);
    if (known.endsWith(u'*'))
        return surface.startsWith(known.chopped(1));
    return surface == known;
}

} // namespace

std::optional<QString> knownFault(const QString& surface, const QString& language,
                                  const QString& finding)
{
    for (const KnownFault& known : kKnownFaults) {
        if (*known.surface && !namesSurface(known.surface, surface))
            continue;
        if (*known.language && language != QString::fromUtf8(known.language))
            continue;
        if (finding.contains(QString::fromUtf8(known.finding)))
            return QString::fromUtf8(known.why);
    }
    return std::nullopt;
}

} // namespace quillon::test
