#pragma once
// A failure of on-device recognition (loading, decoding, the model download), with the text the
// interface shows for it.

#include "core/Result.h"

#include <QString>

#include <utility>

namespace quillon {

class LocalRecognitionError
{
public:
    explicit LocalRecognitionError(QString description)
        : m_description(std::move(description))
    {
    }
    const QString& description() const { return m_description; }

private:
    QString m_description;
};

// A step of on-device recognition: its value, or why it failed.
template<typename T> using LocalResult = Result<T, LocalRecognitionError>;

} // namespace quillon
