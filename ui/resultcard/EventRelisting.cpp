#include "ui/resultcard/EventRelisting.h"

#include "core/Files.h"
#include "services/SessionFileReads.h"
#include "services/SessionFiles.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>

namespace quillon::ui::relisting {

namespace {

const QString kShotSuffix = QStringLiteral(".jpg");
const QString kTextSuffix = QStringLiteral(".txt");

QString shotPath(const QString& folder, std::int64_t number, const QString& suffix)
{
    return folder + u'/' + QString::number(number) + suffix;
}

std::optional<std::int64_t> shotOf(const Listing& listing, int index)
{
    const auto found = listing.shots.find(index);
    return found == listing.shots.end() ? std::nullopt : std::optional(found->second);
}

} // namespace

std::vector<EventLine> readLines(const QString& text)
{
    std::vector<EventLine> lines;
    for (const QString& piece : text.split(u'\n', Qt::SkipEmptyParts)) {
        EventLine line{.text = piece};
        if (const Result<JsonValue> parsed = parseJson(piece.toUtf8()))
            line.event = InputEvent::fromJson(*parsed);
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<int> candidates(const std::vector<InputEvent>& events)
{
    std::vector<int> indices;
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i].kind != InputEvent::Kind::move)
            indices.push_back(int(i));
    return indices;
}

std::optional<std::int64_t> shotNumber(const QString& fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d+\\.jpg$"));
    if (!pattern.match(fileName).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong number = fileName.chopped(kShotSuffix.size()).toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(number) : std::nullopt;
}

std::set<std::int64_t> shotNumbers(const QString& folder)
{
    std::set<std::int64_t> numbers;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::System))
        if (const auto number = shotNumber(name))
            numbers.insert(*number);
    return numbers;
}

Retranscribed<Listing> relist(const std::vector<int>& candidates,
                              const std::vector<EventLine>& lines,
                              const std::set<std::int64_t>& shotNumbers)
{
    if (candidates.size() != lines.size())
        return RetranscribeFailure(RetranscribeFailure::Kind::mismatch);
    Listing listing;
    bool newLayout = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::optional<InputEvent>& event = lines[i].event;
        if (event && event->shown == true)
            listing.listed.push_back(candidates[i]);
        newLayout = newLayout || (event && event->shot);
    }
    if (newLayout) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::optional<InputEvent>& event = lines[i].event;
            if (event && event->shot && shotNumbers.contains(*event->shot))
                listing.shots[candidates[i]] = *event->shot;
        }
        return listing;
    }
    if (shotNumbers.size() == listing.listed.size()) {
        // Only the counts are compared: the shots are taken to be numbered 1 to n.
        for (std::size_t k = 0; k < listing.listed.size(); ++k)
            listing.shots[listing.listed[k]] = std::int64_t(k + 1);
        return listing;
    }
    if (!shotNumbers.empty())
        return RetranscribeFailure(RetranscribeFailure::Kind::mismatch);
    return listing;
}

std::vector<int> dropScrollsAndHovers(const std::vector<int>& listed,
                                      const std::vector<InputEvent>& events)
{
    std::vector<int> kept;
    for (int index : listed) {
        const InputEvent::Kind kind = events[std::size_t(index)].kind;
        if (kind != InputEvent::Kind::scroll && kind != InputEvent::Kind::hover)
            kept.push_back(index);
    }
    return kept;
}

QHash<int, KeyFrame> keyFrames(const std::vector<int>& finalListing, const Listing& listing,
                               const std::vector<InputEvent>& events, const QString& folder)
{
    QHash<int, KeyFrame> frames;
    for (int index : finalListing)
        if (const auto shot = shotOf(listing, index))
            frames.insert(
                index, KeyFrame{.eventIndex = index,
                                .file = QUrl::fromLocalFile(shotPath(folder, *shot, kShotSuffix)),
                                .selectedText = events[std::size_t(index)].selectedText,
                                .selectionFromOCR = false});
    return frames;
}

QStringList ocrTexts(const std::vector<int>& finalListing, const Listing& listing,
                     const QString& folder)
{
    QStringList texts;
    for (int index : finalListing) {
        const auto shot = shotOf(listing, index);
        if (!shot)
            continue;
        const Result<QByteArray> read =
            SessionFiles::readSessionPart(shotPath(folder, *shot, kTextSuffix));
        if (read)
            texts.append(QString::fromUtf8(*read));
    }
    return texts;
}

QString rewrittenLines(const std::vector<EventLine>& lines, const std::vector<int>& candidates,
                       const std::vector<int>& finalListing, const Listing& listing)
{
    const std::set<int> shown(finalListing.begin(), finalListing.end());
    QString text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        QString line = lines[i].text;
        if (std::optional<InputEvent> event = lines[i].event) {
            event->shown = shown.contains(candidates[i]);
            event->shot = shotOf(listing, candidates[i]);
            const JsonValue json(event->toJson());
            if (holdsOnlyFiniteNumbers(json))
                line = QString::fromUtf8(writeJson(json, {.sortedKeys = true}));
        }
        text += line + u'\n';
    }
    return text;
}

} // namespace quillon::ui::relisting
