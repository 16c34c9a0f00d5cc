#pragma once
// A failure of on-device recognition (loading, decoding, the model download), with the text the
// interface shows for it.

#include <QString>

#include <stdexcept>

namespace quillon {

class LocalRecognitionError : public std::runtime_error
{
public:
    explicit LocalRecognitionError(const QString& description)
        : std::runtime_error(description.toStdString())
    {
    }
    QString description() const { return QString::fromUtf8(what()); }
};

} // namespace quillon
