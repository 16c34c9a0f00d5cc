/*
 * Sorts a finding into known or new by walking a fixed table of surface, language and a piece of
 * the finding's text. The first entry whose three conditions all hold supplies the reason; when
 * none does, the caller gets no value. Matching rests on the exact wording of the findings, their
 * colours and class names included, so rewording a finding or changing a colour can turn a known
 * fault into a new one. Nothing is kept between calls.
 */
#include "tests/ui/looks/LookKnownFaults.h"

namespace quillon::test {

namespace {

// One row of the table. All its conditions must hold together, so each one filled in narrows what
// the row excuses, and an empty one drops out of the test.
struct KnownFault
{
    // Empty: every surface, or every language; a surface ending in "*" names those it begins.
    const char* surface;
    // Compared whole: the "*" form works for surfaces only.
    const char* language;
    // A part of the finding's text.
    const char* finding;
    // Handed back to the caller as the reason; it plays no part in the matching.
    const char* why;
};

// Serves rows with the brand colour as the ink and rows with it as the ground, since contrast is
// the same when the two are swapped.
const char* const kBrand = "the brand colour is below 4.5:1 against white either way round";
const char* const kAvatarLetter = "the chat demo's avatar letter, white on its blue";
const char* const kSymbolStrokes =
    "an icon's own strokes: a symbol is drawn the same in either direction, only its place mirrors";
const char* const kPointer =
    "the pointer and its shake are drawn as the desktop draws its pointer, the same in either "
    "direction";
const char* const kLaserTrail =
    "the laser trail follows its own path across the picture, the same in either direction; its "
    "text block and pill mirror";
const char* const kCaret =
    "an empty line edit's caret starts where the keyboard's direction does (Qt's rule): at the "
    "left with a left-to-right keyboard, whatever the interface's direction";
const char* const kMixedRuns =
    "an English sentence around a Hebrew unit (the speed card's saved line in the mirrored "
    "English): its runs take the places its paragraph's direction gives them, so the two forms "
    "differ by a space's width; a real Hebrew sentence is one run";
const char* const kAgentLine =
    "the demo's action line mixes the mirrored English texts with the session writer's own marks "
    "(the quote sign, the times, the path), which a right-to-left paragraph orders and wraps "
    "otherwise than their mirror image";
// Explains two kinds of finding on one surface: a bubble whose box is not mirrored, and a text
// whose number of lines differs.
const char* const kBubble =
    "a wrapping label keeps a space's width free at its trailing edge right to left (Qt breaks a "
    "line as if its trailing space took no room): a bubble fitted to its text is that much wider "
    "there, and one of its texts wraps once less";

// Rows are tried from the top, so where two cover a finding the upper one's reason is given. The
// length of the piece sets the reach: "(ink #f" takes in every ink starting with that digit, while
// "on #ff4b2b)" needs that very ground. A piece with a position, such as "at x 702 to 788", stops
// matching once the text moves. Pseudo-language pieces are spelt as pseudoText() writes them,
// "Sign in" starting as "Sígñ íñ", and leave out the closing quote because padding follows. No
// piece may be empty: it would match every finding.
constexpr KnownFault kKnownFaults[] = {
    {"cards", "", "on #ff4b2b)", kBrand},
    {"cards", "", "on #ff6449)", "the share cards' light gradient stop under white text"},
    {"cards", "", "on #5c70e5)", "the share cards' blue gradient stop under white text"},
    {"fields", "", "\"Sign in\" has contrast", kBrand},
    {"fields", "", "\"Sígñ íñ", kBrand},
    {"fields", "", "(ink #f", kBrand},
    {"fields", "", "(ink #ef", kBrand},
    {"cards", "", "on #ff684d)", "the share cards' light gradient stop under white text"},
    {"home", "pseudo", "is shortened",
     "the hero's sample is on one line, may shrink to 70 % only and is cut beyond that"},
    {"updates", "", "(ink #ff4b2b on #ffffff)", kBrand},
    {"permissions", "", "(ink #2e9e5b on #ffffff)", "the accent green is 3.4:1 on white"},
    {"onboarding-*", "", "(ink #33b866 on", "the granted green is 2.4:1 on the paper"},
    {"onboarding-*", "", "on #33b866)", "white on the granted green"},
    {"onboarding-*", "", "(ink #ee4136 on #faf9f7)", "the onboarding accent is 3.7:1 on the paper"},
    {"onboarding-*", "", "on #ff5449)", "white on the onboarding accent"},
    {"onboarding-*", "", "on #ee4136)", "white on the onboarding accent"},
    {"onboarding-*", "", "(ink #4f74e3 on", "the onboarding blue is 4.3:1"},
    {"onboarding-*", "", "(ink #ee4136 on #f9ecea)",
     "the onboarding accent is 3.35:1 on its callout's tint"},
    {"onboarding-learn*", "", "(ink #ee4136 on #faebe9)",
     "the onboarding accent is 3.3:1 on the pressed hint's 8 % tint"},
    {"onboarding-*", "", "(ink #ee4136 on #f9e3df)",
     "the onboarding accent is 3.1:1 on the numbered steps' badge, its 12 % tint"},
    {"onboarding-*", "", "(ink #567fe9 on #ffffff)", kAvatarLetter},
    {"onboarding-*", "", "(ink #5882eb on #ffffff)", kAvatarLetter},
    {"onboarding-*", "", "(ink #5881eb on #ffffff)", kAvatarLetter},
    {"onboarding-*", "", "on #567fe9)", kAvatarLetter},
    {"onboarding-*", "", "on #5f8cf0)", kAvatarLetter},
    // A wide letter (Chinese, Japanese, Korean, Hindi, Thai) leaves the avatar's blue the ink.
    {"onboarding-*", "", "(ink #547ce8 on #ffffff)", kAvatarLetter},
    // The heading's first line ends in the space before the talk key, which the suite leaves
    // empty; the line's run starts that space's width past the label while its letters stay in.
    {"onboarding-dictate", "ar", "\"اضغط مع الاستمرار على\" runs past its box",
     "a right-to-left line's run includes its trailing space"},
    {"account", "pseudo", "\"Çóñtíñúé wíth Góóglé",
     "a sign-in button's title shrinks to 80 % of its size at most and is then cut: a text 40 % "
     "longer than the English one is cut"},
    // Right to left, against the English form mirrored.
    {"", "he-en", "a mark of quillon::ui::SideButton is not", kSymbolStrokes},
    {"", "he-en", "a mark of quillon::ui::SettingsTab is not", kSymbolStrokes},
    {"", "he-en", "\"Kubernetes\" of QLineEdit",
     "typed text starts where its own direction puts it: an English word at the left"},
    {"home", "he-en", "of quillon::ui::HeroScreen",
     "the home card's picture shows a desktop as it looks, laid out left to right in either "
     "direction: only its place in the card mirrors"},
    {"home", "he-en", "a mark of quillon::ui::Sidebar is not",
     "the sidebar's backdrop is painted by the window behind it, in another order"},
    {"insights", "he-en", "PaletteText is not mirrored: at x 702 to 788 in its QWidget",
     kMixedRuns},
    {"onboarding-*", "he-en", "a mark of quillon::onboarding::WiggleDemo", kPointer},
    {"cards", "he-en", "of quillon::ui::ShareCardView",
     "a share card is an image of one fixed layout; its corner text is placed by hand"},
    {"cards", "he-en", "a mark of quillon::ui::SharePreview",
     "a share card's trail and its end dot are drawn the same in every language; where the dot "
     "is cut by the card's edge, its box's middle lies over the preview"},
    {"onboarding-*", "he-en", "a mark of quillon::onboarding::WelcomeVisual", kLaserTrail},
    {"onboarding-languages", "he-en", "of quillon::onboarding::GlobeVisual",
     "the greetings circle the globe by their angle, the same in either direction"},
    {"onboarding-dictate", "he-en", "onboarding::InkLabel is not mirrored", kBubble},
    {"onboarding-learn*", "he-en", "\"> ", kAgentLine},
    {"onboarding-dictate", "he-en", "lines of text, not", kBubble},
    {"onboarding-dictate", "he-en", "a mark of quillon::ui::KeyTextLabel is not", kCaret},
};

// With a star the rest is a prefix: "onboarding-learn*" takes "onboarding-learn" itself and any
// longer name starting so, but not "onboarding-dictate". Without one the names must be equal, so
// an empty pattern does not mean every surface here; the caller has to deal with that first.
bool namesSurface(const char* pattern, const QString& surface)
{
    const QString known = QString::fromUtf8(pattern);
    if (known.endsWith(u'*'))
        return surface.startsWith(known.chopped(1));
    return surface == known;
}

} // namespace

// For example, "(ink #567fe9 on #ffffff)" on "onboarding-learn" in German passes the
// "onboarding-*" prefix and the empty language, and comes back with the avatar letter's reason.
std::optional<QString> knownFault(const QString& surface, const QString& language,
                                  const QString& finding)
{
    for (const KnownFault& known : kKnownFaults) {
        // Looks at the first character, which is the terminating zero in an empty string: the
        // condition is then skipped and the row goes on to the next one.
        if (*known.surface && !namesSurface(known.surface, surface))
            continue;
        if (*known.language && language != QString::fromUtf8(known.language))
            continue;
        // The pieces hold Arabic and accented letters, so they have to be read as UTF-8 to be
        // found. The search is case-sensitive, colours included.
        if (finding.contains(QString::fromUtf8(known.finding)))
            return QString::fromUtf8(known.why);
    }
    return std::nullopt;
}

} // namespace quillon::test
