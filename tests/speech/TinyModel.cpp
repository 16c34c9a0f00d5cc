/*
 * Makes the speech test material: two synthetic model folders and spoken samples. Each model is
 * written on the first call for it and its path shared by later callers, whereas speech is
 * synthesised anew on every call.
 */
#include "tests/speech/TinyModel.h"

#include "core/Files.h"
#include "platform/whisper/SyntheticModel.h"
#include "recording/AudioLoading.h"

#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>

namespace quillon::testing {

namespace {

enum class Speech { none, phrase };

// Writes the model into the folder and returns its path. An unknown design and a failed write both
// throw, so a caller never gets the path of a folder without a model.
QString writtenTinyModel(const QTemporaryDir& folder, Speech speech)
{
    auto design = whisper::syntheticModelSpec("tiny-80");
    if (design && speech == Speech::phrase)
        design->spokenPhrase = std::string(whisper::kSpokenPhrase);
    if (!design || !whisper::writeSyntheticModel(*design, folder.path().toStdString()))
        throw std::runtime_error("cannot write the synthetic model");
    return folder.path();
}

} // namespace

const QString& tinyModelFolder()
{
    // The folder is static because its destructor deletes the files, which must last as long as
    // the path is in use. If writing throws, the path stays uninitialised and the next call tries
    // again.
    static QTemporaryDir folder(privateTempRoot() + QStringLiteral("/tiny-model-XXXXXX"));
    static const QString path = writtenTinyModel(folder, Speech::none);
    return path;
}

const QString& speakingTinyModelFolder()
{
    static QTemporaryDir folder(privateTempRoot() + QStringLiteral("/speaking-model-XXXXXX"));
    static const QString path = writtenTinyModel(folder, Speech::phrase);
    return path;
}

std::vector<float> spokenPhrases(const std::vector<QString>& phrases, double pauseSeconds)
{
    QTemporaryDir folder(privateTempRoot() + QStringLiteral("/speech-XXXXXX"));
    std::vector<float> samples;
    for (std::size_t i = 0; i < phrases.size(); ++i) {
        const QString path = folder.filePath(QStringLiteral("phrase%1.wav").arg(i));
        if (QProcess::execute(QStringLiteral("espeak-ng"),
                              {QStringLiteral("-w"), path, phrases[i]}) != 0)
            throw std::runtime_error("espeak-ng failed");
        // Silence goes before each phrase but the first, so none leads or trails. A pause of 0.5
        // seconds is 0.5 * 16000 = 8000 zero samples.
        if (i > 0)
            samples.insert(samples.end(), std::size_t(pauseSeconds * 16000), 0.0f);
        const std::vector<float> phrase = loadAudioSamples(path).value();
        samples.insert(samples.end(), phrase.begin(), phrase.end());
    }
    return samples;
}

} // namespace quillon::testing
