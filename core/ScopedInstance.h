#pragma once
// An instance of a service put in place for one scope, for a test or a tool that runs without the
// application's services: the service goes, with its threads, when the scope ends.
//
//     ScopedInstance<WorkerExecutor> pool{"quillon.pool", 2};
//     ScopedInstance<CurlTransport, HttpTransport> transport;
//
// `Slot` is the type the service is reached by, when that is an interface of the instance's.

#include "core/ScopedOverride.h"

#include <utility>

namespace quillon {

template<typename T, typename Slot = T> class ScopedInstance
{
public:
    template<typename... Arguments>
    explicit ScopedInstance(Arguments&&... arguments)
        : m_instance(std::forward<Arguments>(arguments)...)
        , m_inPlace(m_instance)
    {
    }

    T& get() { return m_instance; }

private:
    T m_instance;
    ScopedOverride<Slot> m_inPlace;
};

} // namespace quillon
