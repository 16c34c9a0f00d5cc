// One competitor of the duplicate race: adds its own secret under the given name, then prints
// the outcome and the secret it finds stored afterwards.
#include "platform/linux/SecretServiceKeychain.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 4)
        return 2;
    quillon::platform::SecretServiceKeychain keychain;
    const QString service = QString::fromUtf8(argv[1]);
    const QString account = QString::fromUtf8(argv[2]);
    const auto added = keychain.add(service, account, QByteArray(argv[3]),
                                    quillon::platform::Keychain::WithoutStore::refuse);
    const auto found = keychain.find(service, account, false);
    std::printf("%d %s\n", int(added.outcome), found.data.value_or("<none>").constData());
    return 0;
}
