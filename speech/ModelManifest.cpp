/*
 * Turns a model name into its variant, the variant into a folder below modelsDir(), and the files
 * there into a yes or no on whether the model is ready. Names and paths are checked as plain
 * strings before they are joined, and the result is then checked on disk for links. Readiness
 * rests on small record files instead of fresh hashing: the download writes one through
 * recordVerified once a digest has matched, and isVerifiedInPlace later compares it with the
 * file's present state.
 */
#include "speech/ModelManifest.h"

#include "core/Files.h"
#include "core/Json.h"
#include "platform/Defaults.h"
#include "services/SessionStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace quillon {

namespace {

// Published by the model hub for each repository (the Git LFS pointer of model.safetensors;
// the plain files' own digests). small and base follow "main"; large-v3-turbo is pinned to the
// commit its digests were published for, so a later upload to "main" cannot make a correct
// download fail verification.
constexpr char kLargeV3TurboRevision[] = "41f01f3fe87f28c78e2fbf8b568835947dd65ed9";

const std::vector<ModelVariant>& builtInVariants()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<ModelVariant> variants{
        {.name = QString::fromLatin1(kDefaultWhisperModel),
         .owner = "openai",
         .repository = "whisper-large-v3-turbo",
         .revision = QString::fromLatin1(kLargeV3TurboRevision),
         .files = {{"config.json", 1256,
                    "c5b526b3e3cd64cd8940dabb45e8ba726629e22d8ed389c29b552f9140daf04a"},
                   {"model.safetensors", 1617824864,
                    "542566a422ae4f3fd23f1ba11add198fca01bbf82e66e6a2857b3f608b1eb9d1"},
                   {"tokenizer.json", 2710337,
                    "297b13372ac43916285644fb9687add3cc62ee2a1adb60da3dc25cc94c1871fd"}}},
        {.name = "openai_whisper-small",
         .owner = "openai",
         .repository = "whisper-small",
         .revision = "main",
         .files = {{"config.json", 1967,
                    "e6a2b489da1b5aed65a8eb8d1e7466fa867ad5643a8bc138ba708bd56b2875c4"},
                   {"model.safetensors", 966995080,
                    "1d7734884874f1a1513ed9aa760a4f8e97aaa02fd6d93a3a85d27b2ae9ca596b"},
                   {"tokenizer.json", 2480466,
                    "27fc476bfe7f17299480be2273fc0608e4d5a99aba2ab5dec5374b4482d1a566"}}},
        {.name = "openai_whisper-base",
         .owner = "openai",
         .repository = "whisper-base",
         .revision = "main",
         .files = {{"config.json", 1983,
                    "a153c53883a6799b6f056b4a8d1a515c9926d03994682ba88a7616618d7da0c1"},
                   {"model.safetensors", 290403936,
                    "07cadb9f25677c8d50df603e66a98fbd842cce45047139baeb16e6219a1e807b"},
                   {"tokenizer.json", 2480466,
                    "27fc476bfe7f17299480be2273fc0608e4d5a99aba2ab5dec5374b4482d1a566"}}},
    };
    return variants;
}

// Variants described by the JSON file QUILLON_MODEL_MANIFEST names (models made for tests and
// development): {"variants": [{"name", "owner", "repository", "revision", "files": [{"path",
// "size", "sha256"}]}]}. Entries of the wrong shape are skipped.
std::vector<ModelVariant> manifestFileVariants()
{
    // Nothing is cached: the variable and the file are read again at each lookup. A file that is
    // absent, unreadable or not a JSON object gives an empty list, and the lookup goes on to the
    // built-in table.
    const QString path = qEnvironmentVariable("QUILLON_MODEL_MANIFEST");
    // A list of a few variants with their files.
    constexpr qint64 kManifestLimitBytes = 1 << 20;
    if (path.isEmpty())
        return {};
    const Result<QByteArray> bytes = readRegularFile(path, kManifestLimitBytes);
    if (!bytes)
        return {};
    const Result<JsonValue> parsed = parseJson(*bytes);
    if (!parsed || !parsed->isObject())
        return {};
    std::vector<ModelVariant> variants;
    for (const JsonValue& entry : (*parsed)["variants"].toArray()) {
        ModelVariant variant{.name = entry["name"].toString(),
                             .owner = entry["owner"].toString(),
                             .repository = entry["repository"].toString(),
                             .revision = entry["revision"].toString(QStringLiteral("main"))};
        for (const JsonValue& item : entry["files"].toArray()) {
            // Only this file entry is dropped; the variant keeps its others. If none remain,
            // isVerifiable() turns the variant down.
            if (!item["path"].isString() || !item["size"].isInteger() || !item["sha256"].isString())
                continue;
            // The digest is later compared byte for byte with lower-case hexadecimal, so it has to
            // be written that way in the JSON.
            variant.files.push_back({item["path"].toString(), item["size"].toInteger(),
                                     item["sha256"].toString().toLatin1()});
        }
        if (!variant.name.isEmpty())
            variants.push_back(std::move(variant));
    }
    return variants;
}

QString modelsRoot()
{
    return modelsDir() + QStringLiteral("/models");
}

} // namespace

bool ModelVariant::isVerifiable() const
{
    // all_of is true for an empty list, hence the separate test. A SHA-256 digest is 32 bytes, so
    // 64 hexadecimal characters. Callers dereference size and sha256 without a further test once
    // this has returned true.
    return !files.empty() && std::all_of(files.begin(), files.end(), [](const ModelFile& file) {
        return file.size && file.sha256 && file.sha256->size() == 64;
    });
}

qint64 ModelVariant::totalBytes() const
{
    // An unknown size counts as zero. For openai_whisper-base the sum is 1983 + 290403936 +
    // 2480466 = 292886385 bytes, which downloadLimitSeconds turns into 600 + 292886385 / 32768,
    // about 9538 seconds.
    qint64 total = 0;
    for (const ModelFile& file : files)
        total += file.size.value_or(0);
    return total;
}

QString whisperModelSetting()
{
    return platform::settings()
        ->string(QStringLiteral("whisperModel"))
        .value_or(QString::fromLatin1(kDefaultWhisperModel));
}

std::optional<ModelVariant> findModelVariant(const QString& name)
{
    if (const ScopedModelVariants* extra = ScopedOverride<ScopedModelVariants>::active()) {
        for (const ModelVariant& variant : extra->m_extra) {
            if (variant.name == name)
                return variant;
        }
    }
    for (ModelVariant& variant : manifestFileVariants()) {
        // The list is a temporary that lives until the loop ends, so its element can be moved out.
        if (variant.name == name)
            return std::move(variant);
    }
    for (const ModelVariant& variant : builtInVariants()) {
        if (variant.name == name)
            return variant;
    }
    return std::nullopt;
}

bool isSafePathComponent(const QString& name)
{
    // A NUL would end the path early once it reaches a C call such as lstat.
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           !name.contains(u'\\') && !name.contains(QChar(0));
}

bool isSafeRelativePath(const QString& path)
{
    if (path.isEmpty() || path.startsWith(u'/'))
        return false;
    // Empty parts are kept by split and then refused, so "a//b" and "a/" fail just as "a/../b"
    // does.
    const QStringList parts = path.split(u'/');
    return std::all_of(parts.begin(), parts.end(), isSafePathComponent);
}

std::optional<QString> modelFolder(const ModelVariant& variant)
{
    // The revision is not part of the folder, so two revisions of one variant share it;
    // fetchModelFiles checks the revision itself before using it in an address.
    for (const QString& part : {variant.owner, variant.repository, variant.name}) {
        if (!isSafePathComponent(part))
            return std::nullopt;
    }
    return modelsRoot() + u'/' + variant.owner + u'/' + variant.repository + u'/' + variant.name;
}

bool hasNoLinksBelowModels(const QString& path)
{
    // Both paths are cleaned so that the walk upwards compares like with like and stops exactly at
    // the root. A component that does not exist yet is no link and passes, which lets fetchFile
    // test the partial file before creating it.
    const QString root = QDir::cleanPath(modelsDir());
    QString current = QDir::cleanPath(path);
    while (current.startsWith(root) && current != root) {
        if (QFileInfo(current).isSymLink())
            return false;
        current = QFileInfo(current).path();
    }
    return !QFileInfo(root).isSymLink();
}

namespace {

const QString kVerifiedSuffix = QStringLiteral(".verified");
// A record with a 64-character digest, a 10-digit size and two 19-digit times takes 64 + 11 + 20 +
// 20 + 1 = 116 bytes.
constexpr qint64 kVerifiedRecordLimitBytes = 256;

// The file's digest, size and times: what a change to its bytes alters. None for anything but a
// regular file.
std::optional<QByteArray> verificationRecord(const QString& path, const ModelFile& file)
{
    struct stat info
    {
    };
    // lstat does not follow a link in the last component, so a link is refused here even when it
    // points to a regular file.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    const auto nanoseconds = [](const timespec& time) {
        return QByteArray::number(qint64(time.tv_sec) * 1'000'000'000 + qint64(time.tv_nsec));
    };
    // With the published digest in the record, a manifest that changes its digest makes the old
    // record stop matching. The change time is there because setting the modification time back
    // still moves it.
    QByteArray record = file.sha256.value_or(QByteArray());
    for (const QByteArray& part : {QByteArray::number(qint64(info.st_size)),
                                   nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)})
        record += ' ' + part;
    record += '\n';
    return record;
}

} // namespace

bool isVerifiedInPlace(const QString& path, const ModelFile& file)
{
    const auto now = verificationRecord(path, file);
    const Result<QByteArray> recorded =
        readRegularFile(path + kVerifiedSuffix, kVerifiedRecordLimitBytes);
    return now && recorded && *recorded == *now;
}

bool recordVerified(const QString& path, const ModelFile& file)
{
    // Taken from the file at its final path: fetchFile renames first and records afterwards, since
    // a rename can alter the change time.
    const auto now = verificationRecord(path, file);
    return now && bool(writeAtomically(path + kVerifiedSuffix, *now));
}

bool isModelComplete(const QString& variantName)
{
    const auto variant = findModelVariant(variantName);
    if (!variant || !variant->isVerifiable())
        return false;
    const auto folder = modelFolder(*variant);
    if (!folder)
        return false;
    // No file is hashed here. One whose times alone changed counts as incomplete until
    // fetchModelFiles hashes it again and renews its record, without a new download.
    for (const ModelFile& file : variant->files) {
        if (!isSafeRelativePath(file.path))
            return false;
        const QString path = *folder + u'/' + file.path;
        const QFileInfo info(path);
        // isFile() and size() follow links, so the link test is needed beside them.
        if (!info.isFile() || info.size() != *file.size || !hasNoLinksBelowModels(path) ||
            !isVerifiedInPlace(path, file))
            return false;
    }
    return true;
}

// m_extra is declared before m_inPlace, so the list is filled before the override receives this
// object and is destroyed after the override.
ScopedModelVariants::ScopedModelVariants(std::vector<ModelVariant> extra)
    : m_extra(std::move(extra))
{
}

} // namespace quillon
