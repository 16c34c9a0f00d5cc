#pragma once
// The product's own web host, a deployment value of the build (QUILLON_PRODUCT_HOST): the guide
// link points at its "/agent.md" page.

#include <QString>

namespace quillon {

inline QString productHost()
{
    return QStringLiteral(QUILLON_PRODUCT_HOST);
}

} // namespace quillon
