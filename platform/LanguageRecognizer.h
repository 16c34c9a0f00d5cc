#pragma once
// Names the dominant language of a text, with a probability. CLD2 on the desktop; the simulated
// recogniser answers from a script.

#include <QHash>
#include <QString>

#include <optional>

namespace quillon::platform {

struct LanguageHypothesis
{
    QString language; // ISO 639-1 where there is one ("en", "de")
    double probability = 0;
};

class LanguageRecognizer
{
public:
    virtual ~LanguageRecognizer() = default;
    // None when the text gives the recogniser nothing to go on.
    virtual std::optional<LanguageHypothesis> dominantLanguage(const QString& text) const = 0;
};

LanguageRecognizer& languageRecognizer();

namespace sim {

class SimLanguageRecognizer : public LanguageRecognizer
{
public:
    void answer(const QString& text, LanguageHypothesis hypothesis) { m_answers.insert(text, hypothesis); }
    std::optional<LanguageHypothesis> dominantLanguage(const QString& text) const override;

private:
    QHash<QString, LanguageHypothesis> m_answers;
};

} // namespace sim

class ScopedLanguageRecognizer
{
public:
    explicit ScopedLanguageRecognizer(LanguageRecognizer& recognizer);
    ~ScopedLanguageRecognizer();
    ScopedLanguageRecognizer(const ScopedLanguageRecognizer&) = delete;
    ScopedLanguageRecognizer& operator=(const ScopedLanguageRecognizer&) = delete;

private:
    LanguageRecognizer* m_previous;
};

} // namespace quillon::platform
