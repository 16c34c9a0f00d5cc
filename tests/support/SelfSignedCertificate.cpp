/*
 * Makes a P-256 key and an X.509 certificate in memory, signs the certificate with that same key
 * and writes both as PEM into the object's temporary folder. The constructor does all of this and
 * throws std::runtime_error if creating, signing or writing fails, so a constructed object has a
 * file behind each path it gives.
 */
#include "tests/support/SelfSignedCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace quillon::testing {

namespace {

// Ties each OpenSSL type to its own free function, so a throw midway through the constructor
// releases what was already made.
template<typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, decltype([](T* pointer) { Free(pointer); })>;

void writePem(const std::string& path, const std::function<int(BIO*)>& write)
{
    Owned<BIO, BIO_free_all> file(BIO_new_file(path.c_str(), "w"));
    if (!file || write(file.get()) != 1)
        throw std::runtime_error("cannot write " + path);
}

} // namespace

SelfSignedCertificate::SelfSignedCertificate()
{
    Owned<EVP_PKEY, EVP_PKEY_free> key(EVP_EC_gen("P-256"));
    Owned<X509, X509_free> certificate(X509_new());
    if (!key || !certificate)
        throw std::runtime_error("cannot make a key and certificate");
    // X.509 counts versions from zero: 2 means version 3.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    // Offsets are seconds from now: valid from a minute ago, which tolerates a slightly slow
    // clock, until an hour ahead.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 3600);
    X509_set_pubkey(certificate.get(), key.get());
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // The subject must be filled in before it is copied as issuer, and signing comes last because
    // the signature covers these fields.
    X509_set_issuer_name(certificate.get(), name);
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) == 0)
        throw std::runtime_error("cannot sign the certificate");

    writePem(keyPath(), [&](BIO* out) {
        // No cipher and no passphrase: the key is written unencrypted.
        return PEM_write_bio_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    writePem(certificatePath(),
             [&](BIO* out) { return PEM_write_bio_X509(out, certificate.get()); });
}

std::string SelfSignedCertificate::certificatePath() const
{
    return m_folder.filePath("certificate.pem").toStdString();
}

std::string SelfSignedCertificate::keyPath() const
{
    return m_folder.filePath("key.pem").toStdString();
}

} // namespace quillon::testing
