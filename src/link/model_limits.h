#pragma once
// Device maxima of each load model, by the model code the load reports.

namespace model {

struct Limits
{
    double voltage; // V
    double current; // A
    double power;   // W
};

// The row of `code`; codes the table does not know give the last row (150 V, 30 A, 200 W).
Limits limitsFor(int code);

} // namespace model
