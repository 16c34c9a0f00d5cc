// The cases of "--vocab-store-test", in the order they run. Their labels are the command's own
// output and stay as written.

#include "diagnostics/vocabulary/VocabularyStoreSelfTest.h"

#include "core/Files.h"
#include "diagnostics/support/CaseLines.h"
#include "vocabulary/VocabularyStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace quillon {

namespace {

using Run = VocabularyStoreSelfTest;
using Outcome = VocabularyStoreSelfTest::Outcome;
using Name = VocabularyStoreSelfTest::StoreName;
using Lists = VocabularyLists;

// How long a case waits for the work it queued on a store (a load, a write) to have run.
constexpr double kQueueWaitSeconds = 3;

// The settings keys that held word lists in plain text. "vocabularyAutoLearn" is left out on
// purpose: it is a switch and has to stay.
const QStringList kPlainKeys = {QStringLiteral("vocabulary"), QStringLiteral("vocabularyAuto"),
                                QStringLiteral("vocabularyRejected"),
                                QStringLiteral("vocabularySeenOnce")};
// Must match, in order, the terms that prepareFolderAndSettings() writes.
const QStringList kMigrated = {QStringLiteral("Zorblax"), QStringLiteral("Kubernetes"),
                               QStringLiteral("智谱清言"), QStringLiteral("Wispr")};
const QString kSetAsidePrefix = QStringLiteral("main.enc.unreadable-");

Outcome check(bool passed, QString detail = {})
{
    return {passed, std::move(detail)};
}

Outcome checkLists(bool passed, const Lists& lists)
{
    return check(passed, listsText(lists));
}

bool noPlainKeys(const Run& run)
{
    return std::none_of(kPlainKeys.cbegin(), kPlainKeys.cend(),
                        [&](const QString& key) { return run.settings->contains(key); });
}

// A file that is missing, too large or unreadable gives no bytes, which makes the case about the
// file header fail.
QByteArray mainFile(const Run& run)
{
    return readRegularFile(run.path(QStringLiteral("main.enc")), VocabularyStore::kFileLimitBytes)
        .valueOr(QByteArray());
}

// Writes the code units without a byte order mark, so the result can be found in the middle of a
// file. "Z", U+005A, becomes 00 5A in big-endian order and 5A 00 otherwise.
QByteArray utf16(const QString& word, bool bigEndian)
{
    QByteArray bytes;
    for (QChar unit : word) {
        const char high = char(unit.unicode() >> 8);
        const char low = char(unit.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return bytes;
}

bool termsAre(const Lists& lists, const QStringList& terms)
{
    return lists.terms == terms;
}

// Builds the table in running order. The lambdas capture nothing; what one case leaves for another
// is kept in the run's members, its settings and its files.
std::vector<Run::Case> makeCases()
{
    std::vector<Run::Case> cases;
    const auto add = [&](const char* label, std::function<Outcome(Run&)> run) {
        cases.push_back({QString::fromUtf8(label), std::move(run)});
    };

    // Asking the store for its lists is what sets off the migration, and the next cases inspect
    // its effects on the settings and on main.enc.
    add("迁移：读到的和明文的一样", [](Run& run) {
        run.prepareFolderAndSettings();
        run.firstLists = run.newStore(Name::Main)->lists();
        const Lists expected{kMigrated, {"Wispr"}, {"cloudx"}, {"quuxly"}, {}};
        return checkLists(run.firstLists == expected, run.firstLists);
    });
    add("迁移：明文的四个键删掉了", [](Run& run) { return check(noPlainKeys(run)); });
    add("迁移：开关类的键还在", [](Run& run) {
        // The type is compared as well, because toBool() would also accept a switch that had
        // turned into the text "true".
        const QVariant value = run.settings->object(QStringLiteral("vocabularyAutoLearn"));
        return check(value.typeId() == QMetaType::Bool && value.toBool());
    });
    add("文件：有文件头", [](Run& run) {
        const QByteArray bytes = mainFile(run);
        return check(bytes.startsWith("QNV1"),
                     QString::number(bytes.size()) + QStringLiteral(" 字节"));
    });
    // Searches for the migrated words and for the rejected and once-seen ones, as UTF-8 and as
    // UTF-16 in both byte orders, since a leak could take any of these forms.
    add("文件：里面找不到任何一个词（UTF-8 / UTF-16）", [](Run& run) {
        const QByteArray bytes = mainFile(run);
        QStringList found;
        for (const QString& word : kMigrated + QStringList{"cloudx", "quuxly"}) {
            if (bytes.contains(word.toUtf8()) || bytes.contains(utf16(word, false)) ||
                bytes.contains(utf16(word, true)))
                found.append(word);
        }
        return check(found.isEmpty(), diagnostics::quotedList(found));
    });
    add("文件：权限 600", [](Run& run) {
        struct stat info
        {
        };
        const bool read = ::stat(QFile::encodeName(run.path("main.enc")).constData(), &info) == 0;
        // The mask keeps the set-id and sticky bits along with the permissions, so any of them
        // being set fails the case. A failed stat counts as 0 and fails too; the detail is in
        // octal.
        const unsigned permissions = read ? info.st_mode & 07777 : 0;
        return check(permissions == 0600, QString::number(permissions, 8));
    });
    add("重启后读回来一样",
        [](Run& run) { return check(run.newStore(Name::Main)->lists() == run.firstLists); });
    // "kubernetes" differs from the stored "Kubernetes" in case alone and is not added, and
    // neither is the second "cloudx". "Newword" goes to the end of the terms and the automatic
    // list, and "zzrej" to the end of the rejected one.
    add("又冒出明文：并进来（重复的不加）", [](Run& run) {
        run.settings->setStringArray("vocabulary", {"Newword", "kubernetes"});
        run.settings->setStringArray("vocabularyAuto", {"Newword"});
        run.settings->setStringArray("vocabularyRejected", {"cloudx", "zzrej"});
        run.thirdMain = run.newStore(Name::Main);
        const Lists lists = run.thirdMain->lists();
        const Lists expected{kMigrated + QStringList{"Newword"},
                             {"Wispr", "Newword"},
                             {"cloudx", "zzrej"},
                             {"quuxly"},
                             {}};
        return checkLists(lists == expected, lists);
    });
    add("又冒出明文：并完删掉", [](Run& run) { return check(noPlainKeys(run)); });
    // There is no flush in between, so the change has to be readable by another instance as soon
    // as mutate() returns.
    add("改完写回：新实例读得到", [](Run& run) {
        run.thirdMain->mutate([](Lists& lists) { lists.terms.append("Zeta"); });
        const Lists lists = run.newStore(Name::Main)->lists();
        return check(!lists.terms.isEmpty() && lists.terms.constLast() == "Zeta");
    });
    // The key goes while main.enc stays, so the new instance finds a file it can no longer decrypt
    // and has to begin with empty lists. It is kept as fifthMain for the write two cases later.
    add("钥匙没了：从空的开始", [](Run& run) {
        run.thirdMain->deleteKeyForTesting();
        run.fifthMain = run.newStore(Name::Main);
        return check(run.fifthMain->lists().isEmpty());
    });
    // The old contents are renamed, not deleted. Exactly one such file may exist here; the
    // following cases count on that number.
    add("钥匙没了：旧文件带时间戳改名留着", [](Run& run) {
        const QStringList names = run.namesStartingWith(kSetAsidePrefix);
        return check(names.size() == 1, diagnostics::quotedList(names));
    });
    add("钥匙没了之后：新钥匙、新文件能读写", [](Run& run) {
        run.fifthMain->setTerms({"Again"});
        return check(termsAre(run.newStore(Name::Main)->lists(), {"Again"}));
    });
    add("又一次钥匙没了：再留一份，前一份不删", [](Run& run) {
        run.newStore(Name::Main)->deleteKeyForTesting();
        // The result is not needed: loading the lists is what moves the undecryptable file aside.
        // One file from the first loss and one from this give 2.
        run.newStore(Name::Main)->lists();
        const QStringList names = run.namesStartingWith(kSetAsidePrefix);
        return check(names.size() == 2, diagnostics::quotedList(names));
    });
    // An unavailable key differs from a deleted one, as it may come back. The store therefore
    // shows empty lists but marks itself unreadable, and the file with "Base" must stay in place.
    add("钥匙拿不到：标成读不到", [](Run& run) {
        run.newStore(Name::Main)->setTerms({"Base"});
        run.unavailableMain = run.newUnavailableMainStore();
        const bool empty = run.unavailableMain->lists().isEmpty();
        return check(empty && run.unavailableMain->isUnreadable());
    });
    // The count is still 2, which proves that main.enc was not set aside as it would be after
    // losing its key.
    add("钥匙拿不到：文件原样不动", [](Run& run) {
        return check(QFileInfo::exists(run.path("main.enc")) &&
                     run.namesStartingWith(kSetAsidePrefix).size() == 2);
    });
    // Without a key the addition cannot go into the file, so it waits in the plain settings, where
    // the next store that has the key picks it up.
    add("钥匙拿不到：新加的暂存（明文键）", [](Run& run) {
        run.unavailableMain->mutate([](Lists& lists) { lists.terms.append("Later"); });
        return check(termsAre(run.unavailableMain->lists(), {"Later"}) &&
                     run.settings->stringArray("vocabulary") == QStringList{"Later"});
    });
    // "Base" comes from the untouched file and "Later" from the settings, so the order shows that
    // waiting terms are appended.
    add("钥匙拿到了：暂存的并进去", [](Run& run) {
        const Lists lists = run.newStore(Name::Main)->lists();
        return checkLists(termsAre(lists, {"Base", "Later"}), lists);
    });
    // The waiting plain text may go only once the encrypted file holds it; the restart case that
    // follows reads the file without its help.
    add("钥匙拿到了：写好核对后删掉暂存的明文", [](Run& run) { return check(noPlainKeys(run)); });
    add("钥匙拿到了：重启后读回来", [](Run& run) {
        return check(termsAre(run.newStore(Name::Main)->lists(), {"Base", "Later"}));
    });
    add("后台：preload 之后读到", [](Run& run) {
        run.newStore(Name::Bg)->setTerms({"Seed"});
        run.preloadedBg = run.newStore(Name::Bg);
        run.preloadedBg->preload();
        // Waits up to three seconds for the queued load, so that the lists are read after it has
        // run.
        run.preloadedBg->flush(kQueueWaitSeconds);
        const Lists lists = run.preloadedBg->lists();
        return checkLists(termsAre(lists, {"Seed"}), lists);
    });
    add("后台：主线程上改马上生效、不等写文件", [](Run& run) {
        QElapsedTimer timer;
        timer.start();
        run.preloadedBg->mutate([](Lists& lists) { lists.terms.append("Fast"); });
        // Taken before the lists are read, so the limit of 50,000,000 ns, or 50 ms, covers the
        // mutate() call alone.
        const qint64 elapsedNs = timer.nsecsElapsed();
        return check(elapsedNs < 50'000'000 &&
                     termsAre(run.preloadedBg->lists(), {"Seed", "Fast"}));
    });
    // The other half of the case above: the change was visible at once in memory, and after the
    // flush a new instance has to find it in the file.
    add("后台：随后写进文件", [](Run& run) {
        run.preloadedBg->flush(kQueueWaitSeconds);
        return check(termsAre(run.newStore(Name::Bg)->lists(), {"Seed", "Fast"}),
                     QStringLiteral("bg.enc"));
    });
    add("addManual", [](Run& run) {
        run.api = run.newStore(Name::Api);
        // From here until finish() the Vocabulary functions work on the api store, which is why
        // the cases below can use Vocabulary::store() and run.api interchangeably.
        run.apiInPlace.emplace(run.api);
        Vocabulary::addManual({"Alpha", "Beta"});
        const QStringList terms = run.api->lists().terms;
        return check(terms == QStringList{"Alpha", "Beta"}, diagnostics::quotedList(terms));
    });
    add("addLearned", [](Run& run) {
        const auto learned = Vocabulary::addLearned({"Gamma"});
        const Lists lists = run.api->lists();
        return check(learned.inList == QStringList{"Gamma"} &&
                     termsAre(lists, {"Alpha", "Beta", "Gamma"}) &&
                     lists.automatic.contains("Gamma"));
    });
    // The result repeats the spelling that was asked for, "gamma", while the list keeps its
    // "Gamma" and does not grow.
    add("addLearned：已经有了（不分大小写）不重复加，照样算在词表里", [](Run& run) {
        const auto learned = Vocabulary::addLearned({"gamma"});
        return check(learned.inList == QStringList{"gamma"} &&
                     termsAre(run.api->lists(), {"Alpha", "Beta", "Gamma"}));
    });
    // setTerms() is followed by edited(), which has to drop the automatic mark of a term that is
    // no longer in the list.
    add("edited：删掉的词不再标成学到的", [](Run& run) {
        QStringList terms = Vocabulary::store()->lists().terms;
        terms.removeAll("Gamma");
        Vocabulary::store()->setTerms(terms);
        Vocabulary::edited();
        const Lists lists = run.api->lists();
        return check(termsAre(lists, {"Alpha", "Beta"}) && !lists.automatic.contains("Gamma"),
                     diagnostics::quotedList(lists.terms));
    });
    add("删掉之后还能再加（edited() 不给 before 就不记删过的词）", [](Run& run) {
        const auto learned = Vocabulary::addLearned({"Gamma"});
        return check(learned.inList == QStringList{"Gamma"} &&
                     run.api->lists().automatic.contains("Gamma"));
    });
    // Adding a learned word by hand moves it out of the automatic list without repeating it or
    // changing its place among the terms.
    add("addManual：学到的词手动再加一次，改成手动的", [](Run& run) {
        Vocabulary::addManual({"Gamma"});
        const Lists lists = run.api->lists();
        return check(termsAre(lists, {"Alpha", "Beta", "Gamma"}) &&
                     !lists.automatic.contains("Gamma"));
    });
    add("seenBefore / noteSeen（不分大小写）", [](Run& run) {
        const bool before = run.api->lists().seenOnce.contains("delta");
        Vocabulary::noteSeen("delta");
        return check(!before &&
                     run.api->lists().seenOnce.contains(QStringLiteral("DELTA").toLower()));
    });
    // The record was made as "delta" and the word is learned as "Delta", so clearing it has to
    // ignore case.
    add("addLearned：加进去之后“见过一次”的记录消掉", [](Run& run) {
        const auto learned = Vocabulary::addLearned({"Delta"});
        return check(learned.inList == QStringList{"Delta"} &&
                     !run.api->lists().seenOnce.contains("delta"));
    });
    // 299 manual words and "Old" make 300 terms, so "Epsilon" needs a place. "Old" is the one
    // learned word and has to give way, as manual words are not evicted. "Delta" is taken out
    // beforehand so that the remembered lists hold just Alpha, Beta and Gamma.
    add("满了：挤掉最旧的学到的词", [](Run& run) {
        QStringList terms = Vocabulary::store()->lists().terms;
        terms.removeAll("Delta");
        Vocabulary::store()->setTerms(terms);
        Vocabulary::edited();
        run.rememberedBeforeFull = Vocabulary::store()->lists();
        Vocabulary::store()->replaceForTesting({});
        QStringList manual;
        for (int i = 1; i <= 299; ++i)
            manual.append(QStringLiteral("M") + QString::number(i));
        Vocabulary::store()->setTerms(manual);
        Vocabulary::addLearned({"Old"});
        const auto learned = Vocabulary::addLearned({"Epsilon"});
        const QStringList after = run.api->lists().terms;
        return check(!learned.added.empty() &&
                         learned.added.front().evicted == QStringLiteral("Old") &&
                         after.constLast() == "Epsilon",
                     recordsText(learned.added));
    });
    // The list is still full and its one learned word, "Epsilon", is protected by the second
    // argument. Nothing can be evicted, so "Zeta" has to be refused.
    add("protecting：不挤掉同一次先加的，放不下就不加", [](Run& run) {
        const auto learned = Vocabulary::addLearned({"Zeta"}, {"Epsilon"});
        const QStringList after = run.api->lists().terms;
        return check(learned.added.empty() && after.constLast() == "Epsilon" &&
                         !Vocabulary::contains("Zeta"),
                     recordsText(learned.added) + u' ' +
                         diagnostics::quotedList(after.mid(after.size() - 2)));
    });
    // The same call without protection: "Epsilon" gives way, which shows that the refusal above
    // came from the second argument.
    add("不保护时照旧挤掉最旧的学到的词", [](Run&) {
        const auto learned = Vocabulary::addLearned({"Zeta"});
        return check(!learned.added.empty() &&
                     learned.added.front().evicted == QStringLiteral("Epsilon"));
    });
    add("重新打开：上次没定下来的学到的词拿掉，手动的留着，标记清空", [](Run& run) {
        // Puts back the lists from before the list was filled up; the last cases expect them.
        Vocabulary::store()->replaceForTesting(run.rememberedBeforeFull);
        run.crash = run.newStore(Name::Crash);
        run.crash->mutate([](Lists& lists) {
            // "Wisp" is learned and tentative, so reopening drops it. "Hand" is tentative but
            // manual and "Kept" is learned but settled, so both stay. The tentative list ends up
            // empty.
            lists = {{"Hand", "Wisp", "Kept"}, {"Wisp", "Kept"}, {}, {}, {"Wisp", "Hand"}};
        });
        // The reopened store reads the file, so the lists must have been written by then.
        run.crash->flush(2.0);
        run.crash->reopenForTesting();
        const Lists lists = run.crash->lists();
        return checkLists(termsAre(lists, {"Hand", "Kept"}) &&
                              lists.automatic == QStringList{"Kept"} && lists.tentative.isEmpty(),
                          lists);
    });
    // Opens the same file once more; the terms that survived the first clean-up must survive this
    // one too.
    add("拿掉之后写回了文件", [](Run& run) {
        run.crash->reopenForTesting();
        const Lists lists = run.crash->lists();
        return checkLists(termsAre(lists, {"Hand", "Kept"}), lists);
    });
    add("replaceForTesting：清空", [](Run& run) {
        run.rememberedBeforeClear = Vocabulary::store()->lists();
        Vocabulary::store()->replaceForTesting({});
        return check(Vocabulary::store()->lists().terms.isEmpty());
    });
    // After the clearing above, the remembered lists are put back and read again from the file.
    // Alpha, Beta and Gamma are what was left when "Delta" was taken out.
    add("Vocabulary：重启后读回来", [](Run& run) {
        Vocabulary::store()->replaceForTesting(run.rememberedBeforeClear);
        run.api->reopenForTesting();
        return check(termsAre(run.api->lists(), {"Alpha", "Beta", "Gamma"}));
    });
    return cases;
}

} // namespace

const std::vector<VocabularyStoreSelfTest::Case>& VocabularyStoreSelfTest::cases()
{
    // Built on the first call and kept until the program ends, so references to the table and its
    // cases stay valid for the command and the tests alike.
    static const std::vector<Case> table = makeCases();
    return table;
}

} // namespace quillon
