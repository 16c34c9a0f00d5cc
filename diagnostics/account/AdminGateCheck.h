#pragma once
// "--admin-gate-check": how the administrator flag of the account profile decodes from the
// backend's JSON: true, false, and a profile from an older backend without the flag.

#include <QString>

#include <vector>

namespace quillon::diagnostics {

struct AdminGateCase
{
    enum class Expect {
        admin,    // decodes with the flag true
        notAdmin, // decodes with the flag false
        noFlag,   // does not decode, or decodes without a flag
    };
    QString name;
    QString json;
    Expect expect;
};

const std::vector<AdminGateCase>& adminGateCases();
bool adminGateCasePasses(const AdminGateCase& gateCase);
// Prints the case lines; 0 when every case passed, 1 otherwise.
int runAdminGateCheck();

} // namespace quillon::diagnostics
