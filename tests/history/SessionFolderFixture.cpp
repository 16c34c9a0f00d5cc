/*
 * Builds a session folder on disk for tests. The constructor makes the folder, and the other
 * writers end in file(), which returns the fixture so that calls can be chained. The object holds
 * nothing but the path, which is why its writers can be const.
 */
#include "SessionFolderFixture.h"

#include "core/Json.h"

#include <QDir>
#include <QFile>

namespace quillon::testing {

SessionFolderFixture::SessionFolderFixture(const QString& parent, const QString& name)
    : m_path(parent + u'/' + name)
{
    QDir().mkpath(m_path);
}

// Opening with WriteOnly truncates, so writing the same name again replaces the earlier content.
const SessionFolderFixture& SessionFolderFixture::file(const QString& name,
                                                       const QByteArray& bytes) const
{
    QFile out(m_path + u'/' + name);
    if (out.open(QIODevice::WriteOnly))
        out.write(bytes);
    return *this;
}

const SessionFolderFixture& SessionFolderFixture::meta(const QString& startedAt) const
{
    return file(".meta.json",
                writeJson(JsonObject{
                    {"startedAt", startedAt}, {"videoWidth", 1920}, {"videoHeight", 1080}}));
}

const SessionFolderFixture&
SessionFolderFixture::transcript(const QList<QPair<double, QString>>& segments,
                                 const QStringList& raws) const
{
    JsonArray list;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        JsonObject segment{
            {"start", 0.0}, {"end", segments[i].first}, {"text", segments[i].second}};
        // raws may be shorter than segments; a segment past its end, or with an empty raw text,
        // gets no "raw" key at all.
        if (i < raws.size() && !raws[i].isEmpty())
            segment.insert("raw", raws[i]);
        list.push_back(segment);
    }
    return file(
        "transcript.json",
        writeJson(JsonObject{{"language", "zh"}, {"model", "cloud-c1"}, {"segments", list}}));
}

const SessionFolderFixture& SessionFolderFixture::events(const QStringList& jsonLines) const
{
    return file("events.jsonl", jsonLines.join('\n').toUtf8());
}

const SessionFolderFixture& SessionFolderFixture::shots(const QStringList& names) const
{
    for (const QString& name : names)
        file(name, "jpeg");
    return *this;
}

} // namespace quillon::testing
