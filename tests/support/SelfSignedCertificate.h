#pragma once
// A throw-away key and self-signed certificate for 127.0.0.1, made with OpenSSL in a private
// temporary folder and removed with it: an https server no client trusts.

#include <QTemporaryDir>

#include <string>

namespace quillon::testing {

class SelfSignedCertificate
{
public:
    SelfSignedCertificate();

    std::string certificatePath() const;
    std::string keyPath() const;

private:
    QTemporaryDir m_folder;
};

} // namespace quillon::testing
