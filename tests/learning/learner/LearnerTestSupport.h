#pragma once
// What the settling tests share: a pill that keeps its notices on show until the test lets them
// go, and a learner's settling over a fresh vocabulary with the simulated language tools.

#include "learning/learner/LearningSettler.h"

#include "core/Clock.h"
#include "core/Json.h"
#include "tests/support/CorrectionLanguageTools.h"
#include "tests/vocabulary/VocabularyFixture.h"
#include "vocabulary/Vocabulary.h"

#include <QFile>

#include <map>
#include <memory>
#include <vector>

namespace quillon::testing {

// The pill's notice queue reduced to what the learner asks of it: a notice is on show (or
// waiting, while the pill is busy) from showNotice until the test ends it or the learner drops
// it.
struct NoticeBoard : LearnNotices
{
    std::vector<LearnNotice> shown;
    std::map<int, int> onShow; // tag → notices with it still on show or waiting
    bool busy = false;         // notices wait: nothing is put on the pill

    void showNotice(LearnNotice notice) override
    {
        if (notice.tag)
            ++onShow[*notice.tag];
        if (notice.onShow && !busy)
            notice.onShow();
        shown.push_back(std::move(notice));
    }
    bool hasNotice(int tag) const override
    {
        const auto it = onShow.find(tag);
        return it != onShow.end() && it->second > 0;
    }
    void dropNotice(int tag) override { onShow.erase(tag); }
    // The notice's time ran out.
    void expire(int tag) { onShow.erase(tag); }
    const LearnNotice* last(std::optional<int> tag) const
    {
        for (auto it = shown.rbegin(); it != shown.rend(); ++it)
            if (it->tag == tag)
                return &*it;
        return nullptr;
    }
};

struct SettlingFixture : InstalledVocabulary
{
    test::CorrectionLanguageScope tools;
    std::shared_ptr<NoticeBoard> pill = std::make_shared<NoticeBoard>();
    int settingsChanged = 0;
    std::shared_ptr<LearningSettler> settler = std::make_shared<LearningSettler>(
        LearningSettler::Collaborators{pill, [this] { ++settingsChanged; }});

    QStringList terms() { return store->lists().terms; }
    // The folder's correction record; empty when there is none.
    static JsonObject record(const QString& dir)
    {
        QFile file(dir + "/" + CorrectionRecord::kFileName);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const Result<JsonValue> parsed = parseJson(file.readAll());
        return parsed ? parsed->toObject() : JsonObject{};
    }
    QStringList tentative() { return store->lists().tentative; }
    WatchVersion version(int watch, const QString& before, const QString& after,
                         WatchVersion::Stage stage, bool confirmed = true,
                         std::optional<QString> dir = std::nullopt) const
    {
        std::optional<CorrectionRecord::Info> record;
        if (dir)
            record =
                CorrectionRecord::Info{*dir, currentClock().wallTime(), QStringLiteral("finish")};
        return {watch, before, after, before.split(u'\n'), stage, confirmed, record};
    }
};

} // namespace quillon::testing
