#pragma once
// Session folders for tests, written file by file the way the session writer leaves them.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quillon::testing {

class SessionFolderFixture
{
public:
    // Makes `parent`/`name`.
    SessionFolderFixture(const QString& parent, const QString& name);

    const QString& path() const { return m_path; }
    const SessionFolderFixture& file(const QString& name, const QByteArray& bytes) const;
    const SessionFolderFixture& session(const QString& text) const
    {
        return file("session.md", text.toUtf8());
    }
    const SessionFolderFixture& meta(const QString& startedAt) const;
    // Segments as (end, text) with start 0; `raws` gives a raw text per segment ("" for none).
    const SessionFolderFixture& transcript(const QList<QPair<double, QString>>& segments,
                                           const QStringList& raws = {}) const;
    const SessionFolderFixture& events(const QStringList& jsonLines) const;
    const SessionFolderFixture& shots(const QStringList& names) const;

private:
    QString m_path;
};

} // namespace quillon::testing
