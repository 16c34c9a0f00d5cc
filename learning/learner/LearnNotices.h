#pragma once
// The pill as the learner sees it: one-action notices that carry an integer tag by which they are
// found and dropped again. The application fills it with the recording pill. Main thread only.

#include <QString>

#include <functional>
#include <optional>

namespace quillon {

struct LearnNotice
{
    QString text;
    std::optional<int> tag;
    QString actionTitle; // empty: no action
    double seconds = 0;
    // Runs when the user clicks the action; the text it gives is shown as the result (empty:
    // the pill goes back to idle).
    std::function<QString()> action;
    enum class Kind { told, asked };
    Kind kind = Kind::told;
    bool hold = false; // stays while the pointer rests on it
    std::function<void()> onShow;
    // Every learn notice shows this symbol.
    static inline const QString kIcon = QStringLiteral("text.book.closed.fill");
};

class LearnNotices
{
public:
    virtual ~LearnNotices() = default;
    // At once when the pill is idle, else after the notices already waiting.
    virtual void showNotice(LearnNotice notice) = 0;
    // Whether the notice on show or one waiting carries the tag.
    virtual bool hasNotice(int tag) const = 0;
    virtual void dropNotice(int tag) = 0;
};

} // namespace quillon
