#pragma once
// The on-device model variants: for each name of the "whisperModel" setting, the model hub
// repository it comes from and every file with its published size and SHA-256. The download and
// the readiness test read this one table, so they always agree on the folder and its files.
//
// A model folder is modelsDir()/models/<owner>/<repository>/<variant>/. Names from the setting,
// the table or the hub never leave the models folder: each path component is checked, and a
// symbolic link anywhere below the models folder makes the folder unusable.

#include "core/ScopedOverride.h"

#include <QString>

#include <optional>
#include <vector>

namespace quillon {

struct ModelFile
{
    QString path; // relative to the model folder
    // Absent where the published value is not known yet: such a file cannot be verified, so
    // its variant cannot be downloaded.
    std::optional<qint64> size;
    std::optional<QByteArray> sha256; // lower-case hexadecimal
};

struct ModelVariant
{
    QString name; // the "whisperModel" value
    QString owner;
    QString repository;
    QString revision;
    std::vector<ModelFile> files;

    bool isVerifiable() const;
    qint64 totalBytes() const;
};

inline constexpr char kDefaultWhisperModel[] = "openai_whisper-large-v3-v20240930_turbo_632MB";

// The "whisperModel" setting, read afresh; the default variant when absent.
QString whisperModelSetting();

// The variant of that name, or none. The variants of the JSON file QUILLON_MODEL_MANIFEST names
// (models made for tests and development) come before the built-in table, so a generated model
// can stand in for a published one.
std::optional<ModelVariant> findModelVariant(const QString& name);

// A single file or folder name: not empty, not "." or "..", no slash, backslash or NUL.
bool isSafePathComponent(const QString& name);
// A relative path of safe components.
bool isSafeRelativePath(const QString& path);

// The variant's folder below modelsDir(), or none when a name is unsafe.
std::optional<QString> modelFolder(const ModelVariant& variant);

// Whether every folder from the models folder down to `path` is a real folder (no link).
bool hasNoLinksBelowModels(const QString& path);

// A model file's digest is checked once, when it is installed, and again whenever its size or
// times have changed since: a record beside the file ("<file>.verified") holds the published
// digest and the file's size, modification and change times at the check.
bool isVerifiedInPlace(const QString& path, const ModelFile& file);
// Records that the file in place matched `file` now; false when the record could not be written.
bool recordVerified(const QString& path, const ModelFile& file);

// Every file of the variant in place with its published size and a record of its check that
// still fits it (a file changed since, a flipped byte with it, does not count). False for unknown
// or unverifiable variants.
bool isModelComplete(const QString& variantName);

// Test hook: adds variants to the table for the life of the object (the innermost one's, while
// several live).
class ScopedModelVariants
{
public:
    explicit ScopedModelVariants(std::vector<ModelVariant> extra);
    ScopedModelVariants(const ScopedModelVariants&) = delete;
    ScopedModelVariants& operator=(const ScopedModelVariants&) = delete;

private:
    friend std::optional<ModelVariant> findModelVariant(const QString& name);
    const std::vector<ModelVariant> m_extra;
    ScopedOverride<ScopedModelVariants> m_inPlace{*this};
};

} // namespace quillon
