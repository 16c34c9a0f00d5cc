/*
 * Decodes sample profiles with the account's own decoder and checks that the administrator flag
 * comes out true, false or absent as each case expects. The cases are a fixed table, and any
 * failed one makes the status 1.
 */
#include "diagnostics/account/AdminGateCheck.h"

#include "account/AccountUser.h"
#include "diagnostics/support/CaseLines.h"

namespace quillon::diagnostics {

const std::vector<AdminGateCase>& adminGateCases()
{
    using Expect = AdminGateCase::Expect;
    static const std::vector<AdminGateCase> cases = {
        {QStringLiteral("is_admin:true → 管理员"), QStringLiteral(R"({"id":"u1","is_admin":true})"),
         Expect::admin},
        {QStringLiteral("is_admin:false → 不是管理员"),
         QStringLiteral(R"({"id":"u1","is_admin":false})"), Expect::notAdmin},
        {QStringLiteral("缺 is_admin（旧服务端）→ nil（当不是管理员）"),
         QStringLiteral(R"({"id":"u1"})"), Expect::noFlag},
    };
    return cases;
}

bool adminGateCasePasses(const AdminGateCase& gateCase)
{
    const auto parsed = parseJson(gateCase.json.toUtf8());
    // Text that does not parse gives no user, the same as a profile the decoder refuses; admin and
    // notAdmin then fail, while noFlag passes.
    const auto user = parsed ? account::userFromJSON(&*parsed) : std::nullopt;
    switch (gateCase.expect) {
    case AdminGateCase::Expect::admin:
        return user && user->isAdmin == true;
    case AdminGateCase::Expect::notAdmin:
        // The flag is an optional bool, and an empty one equals neither true nor false. So
        // {"id":"u1"} fails here, where a plain negation would have to settle what a missing flag
        // means.
        return user && user->isAdmin == false;
    case AdminGateCase::Expect::noFlag:
        return !user || !user->isAdmin.has_value();
    }
    return false;
}

int runAdminGateCheck()
{
    bool failed = false;
    for (const AdminGateCase& gateCase : adminGateCases())
        reportCase(adminGateCasePasses(gateCase), gateCase.name, failed);
    return failed ? 1 : 0;
}

} // namespace quillon::diagnostics
