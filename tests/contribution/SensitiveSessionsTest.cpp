// Sessions that showed a password manager, a password or wallet pane or a keyring prompt.
#include "contribution/SensitiveSessions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon::Contribute;

namespace {

TEST(SensitiveSessions, EventsNamingSecretsAreSensitive)
{
    // A field without a value stands for an event that does not carry that key at all, which
    // differs from an empty title.
    struct Case
    {
        const char* name;
        std::optional<QString> bundle;
        std::optional<QString> window;
        std::optional<QString> app;
        bool sensitive;
    };
    // Built from its code point, because in the source it could not be told from an ordinary
    // space.
    const QString nbsp = QString(QChar(0x00A0));
    // Several matches are paired with a near miss. "Wallet & Apple Pay" counts in the system
    // settings but not in Safari, and "Passwords" counts in Safari but not in a file manager, so
    // these titles are judged together with the application that shows them. The Safari title also
    // carries outer spaces and an invisible direction mark, which must not hide it.
    const Case cases[] = {
        {"a prefix in any case", "COM.1Password.Mac", std::nullopt, std::nullopt, true},
        {"a prefix only at the start", "org.example.com.1password.mac", std::nullopt, std::nullopt,
         false},
        {"wallet pane written with a no-break space", "com.apple.systempreferences",
         "Wallet" + nbsp + "&" + nbsp + "Apple Pay", std::nullopt, true},
        {"the wallet title in Safari", "com.apple.Safari", "Wallet & Apple Pay", std::nullopt,
         false},
        {"Safari's passwords", "com.apple.Safari", "  Passwords\u200e ", std::nullopt, true},
        {"passwords in another application", "org.gnome.Nautilus", "Passwords", std::nullopt,
         false},
        {"keychain access by name", std::nullopt, std::nullopt, "Keychain Access", true},
        {"an ordinary application", "org.gnome.TextEditor", "notes.txt", "Text Editor", false},
        // Linux: by window class and desktop-file id, and by the desktop file's name.
        {"KeePassXC by window class", "KeePassXC", "Passwords - KeePassXC", std::nullopt, true},
        {"Seahorse", "org.gnome.seahorse.Application", std::nullopt, std::nullopt, true},
        {"KWalletManager", "kwalletmanager5", std::nullopt, std::nullopt, true},
        {"the keyring's prompt", "gcr-prompter", std::nullopt, std::nullopt, true},
        {"a polkit prompt", "polkit-gnome-authentication-agent-1", std::nullopt, std::nullopt,
         true},
        {"Seahorse's desktop name", std::nullopt, std::nullopt, "Passwords and Keys", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isSensitiveEvent(c.bundle, c.window, c.app), c.sensitive);
    }
}

TEST(SensitiveSessions, OneMatchingLineExcludesTheSession)
{
    QTemporaryDir session;
    // An ASSERT in here leaves the lambda but not the test around it. Each call replaces the whole
    // file.
    const auto writeEvents = [&](const QByteArray& text) {
        QFile file(QDir(session.path()).filePath("events.jsonl"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    // A missing file and an empty one both mean that nothing sensitive was seen.
    EXPECT_FALSE(hasSensitiveWindow(session.path())); // no events at all
    writeEvents("");
    EXPECT_FALSE(hasSensitiveWindow(session.path()));
    // The text that is not JSON, the array and the blank line come before the match, so the scan
    // has to pass over them and go on. An ordinary event follows, which does not undo the match.
    writeEvents("{\"kind\":\"click\",\"bundle\":\"org.gnome.TextEditor\"}\n"
                "not json\n[1]\n\n"
                "{\"kind\":\"key\",\"bundle\":\"org.keepassxc.KeePassXC\",\"app\":\"KeePassXC\"}\n"
                "{\"kind\":\"click\",\"bundle\":\"org.gnome.TextEditor\"}");
    EXPECT_TRUE(hasSensitiveWindow(session.path()));
    // A bundle that is a number does not count as a name, and the title "Passwords" without a
    // bundle is not enough by itself.
    writeEvents("{\"bundle\":7,\"app\":\"Text Editor\"}\n{\"window\":\"Passwords\"}\n");
    EXPECT_FALSE(hasSensitiveWindow(session.path()));
}

TEST(SensitiveSessions, TitlesAreComparedInOneForm)
{
    // The no-break space becomes a plain one, the run of space, tab and space shrinks to one, the
    // outer spaces and the right-to-left mark go, and the letters become lower case.
    EXPECT_EQ(normalisedTitle(QString::fromUtf8("  Mots\u00a0de \t passe\u200f")),
              QStringLiteral("mots de passe"));
    // U+2011, the non-breaking hyphen, is turned into the plain hyphen, so both spellings compare
    // equal.
    EXPECT_EQ(normalisedTitle(QString::fromUtf8("Palavras\u2011Passe")),
              QStringLiteral("palavras-passe"));
}

} // namespace
