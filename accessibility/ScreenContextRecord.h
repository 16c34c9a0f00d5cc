#pragma once
// The result of one key-down screen read, and its session file ".screen-context.json" (source,
// reason, readMs, terms, backstopWords; the texts themselves never leave memory).

#include <QString>
#include <QStringList>

#include <optional>

namespace quillon::ScreenContext {

struct Read
{
    QString source = QStringLiteral("none"); // "ax", "ocr" or "none"
    std::optional<QString> reason;
    std::optional<QString> title;
    std::optional<QString> selected;
    std::optional<QString> caret;
    QStringList column;
    QStringList ocr;
    qint64 readMs = 0;
    QStringList terms;
    QStringList backstopWords;

    // The texts for term extraction: selection, caret, column, recognised lines, title; none
    // when the source is "none".
    QStringList texts() const;

    // Writes ".screen-context.json" into the folder; a failure is not reported.
    void write(const QString& sessionFolder) const;
    // None for a missing, unreadable or malformed file.
    static std::optional<Read> load(const QString& sessionFolder);
};

inline const QString kScreenContextFile = QStringLiteral(".screen-context.json");

} // namespace quillon::ScreenContext
