/*
 * Writes synthetic models into a scratch folder and hands them to the tests, and offers helpers
 * that damage model files and compare results. A model is written on the first request for its
 * name and storage type, loaded from that folder on the first request for the model itself, and
 * then shared for the rest of the run. Copies for damaging are hard links to the shared files, so
 * edits must go through writeAll, which replaces a file instead of changing its contents.
 */
#include "TestModels.h"

#include "platform/whisper/SyntheticModel.h"

#include "core/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <mutex>
#include <stdexcept>
#include <unistd.h>

namespace quillon::whisper::testing {

namespace {

// Guards the maps of folders and of models. It stays held during a write or a load, so a second
// thread asking for the same model waits instead of building it again.
std::mutex mutex;

// Created on first use and removed with its contents when the program exits normally.
QTemporaryDir& scratch()
{
    static QTemporaryDir folder(privateTempRoot() + QStringLiteral("/whisper-tests-XXXXXX"));
    return folder;
}

} // namespace

// The returned reference stays valid while other models are added, because std::map does not move
// its elements.
const std::string& syntheticModelFolder(const std::string& name, TensorType storage)
{
    static std::map<std::pair<std::string, TensorType>, std::string> folders;
    std::lock_guard lock(mutex);
    // A new entry starts as an empty string, which marks a folder not yet written. The path is
    // stored only after the write succeeds, so after an exception the next call tries again.
    auto& folder = folders[{name, storage}];
    if (folder.empty()) {
        auto design = syntheticModelSpec(name);
        if (!design)
            throw std::runtime_error("no synthetic model " + name);
        design->storage = storage;
        const std::string path =
            scratch().path().toStdString() + "/" + name + "-" + std::to_string(int(storage));
        QDir().mkpath(QString::fromStdString(path));
        if (Status status = writeSyntheticModel(*design, path); !status)
            throw std::runtime_error(status.error().message.toStdString());
        folder = path;
    }
    return folder;
}

std::shared_ptr<const WhisperModel> syntheticModel(const std::string& name, TensorType storage)
{
    static std::map<std::pair<std::string, TensorType>, std::shared_ptr<const WhisperModel>> models;
    // Fetched before taking the lock: syntheticModelFolder locks the same mutex, which is not
    // recursive, so the other order would deadlock.
    const std::string& folder = syntheticModelFolder(name, storage);
    std::lock_guard lock(mutex);
    auto& model = models[{name, storage}];
    if (!model) {
        auto loaded = WhisperModel::load(folder);
        if (!loaded)
            throw std::runtime_error(loaded.error().message.toStdString());
        model = *loaded;
    }
    return model;
}

std::string copyOfModelFolder(const std::string& name)
{
    const QString source = QString::fromStdString(syntheticModelFolder(name));
    static int copies = 0;
    const QString target = scratch().path() + QStringLiteral("/copy-%1").arg(++copies);
    QDir().mkpath(target);
    // Hard links are cheap; a test that damages a file replaces it rather than writing into
    // it, so the original stays whole.
    for (const QString& file : QDir(source).entryList(QDir::Files)) {
        const QString from = source + QLatin1Char('/') + file,
                      to = target + QLatin1Char('/') + file;
        // Linking can fail, for instance on a file system without hard links; a real copy then
        // takes its place.
        if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
            QFile::copy(from, to);
    }
    return target.toStdString();
}

QByteArray readAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void writeAll(const std::string& path, const QByteArray& bytes)
{
    // Removing the name first leaves a hard-linked original untouched. Opening with Truncate alone
    // would empty the contents both names share.
    QFile::remove(QString::fromStdString(path));
    QFile file(QString::fromStdString(path));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

// A safetensors file is an 8-byte little-endian header length, the JSON header, then the data.
// Data offsets in the header count from the header's end, so they stay right when its length
// changes. The path must name a file with a readable header.
void editSafeTensorsHeader(const std::string& path, const std::function<void(JsonObject&)>& change)
{
    const QByteArray bytes = readAll(path);
    std::uint64_t length = 0;
    // Reads from the highest byte down: 0x88 0x01 and six zeros give (1 << 8) | 0x88 = 392. The
    // unsigned cast keeps bytes above 127 from being sign-extended.
    for (int i = 7; i >= 0; --i)
        length = (length << 8) | static_cast<unsigned char>(bytes[i]);
    JsonObject header = parseJson(bytes.mid(8, qsizetype(length)))->toObject();
    change(header);
    QByteArray text = writeJson(header);
    // Spaces after the JSON are harmless to a parser and keep the data starting at a multiple of
    // 8: a header of 61 bytes grows to 64.
    while (text.size() % 8)
        text.append(' ');
    QByteArray out(8, '\0');
    for (int i = 0; i < 8; ++i)
        out[i] = char((std::uint64_t(text.size()) >> (8 * i)) & 0xFF);
    writeAll(path, out + text + bytes.mid(8 + qsizetype(length)));
}

JsonValue readReference(const std::string& name)
{
    QFile file(
        QStringLiteral(WHISPER_TEST_DATA "/reference-%1.json").arg(QString::fromStdString(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A file that does not parse gives null, just like a missing one.
    return parseJson(file.readAll()).valueOr(JsonValue());
}

std::vector<int> tokensOf(const JsonValue& list)
{
    std::vector<int> tokens;
    for (const JsonValue& token : list.toArray())
        tokens.push_back(int(token.toInteger()));
    return tokens;
}

// The second array is the reference, so the order of arguments matters: {1, 2} against {1, 1}
// gives sqrt(1 / 2), about 0.71.
double normalisedError(const float* a, const float* b, std::size_t count)
{
    double difference = 0, reference = 0;
    for (std::size_t i = 0; i < count; ++i) {
        difference += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
        reference += double(b[i]) * b[i];
    }
    // The floor avoids dividing by zero when the reference is all zeros: equal arrays then give 0,
    // and a real difference gives a very large value.
    return std::sqrt(difference / std::max(reference, 1e-30));
}

} // namespace quillon::whisper::testing
