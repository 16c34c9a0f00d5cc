#pragma once

namespace quillon::whisper::kernels {

// How a product reads its second operand.
enum class Operand { asStored, transposed };

struct SgemmOperands
{
    int m, n, k;
    float alpha;
    const float* a; // m × k, row-major
    int lda;
    const float* b; // k × n, or n × k when transposed
    int ldb;
    Operand bOperand;
    float beta;
    float* c; // m × n
    int ldc;
};

// C = alpha · A · op(B) + beta · C on the calling thread alone, for the pieces the compute pool
// hands out. oneDNN's kernels, compiled at run time for the processor found: they use AVX-512
// where it is there, which OpenBLAS, held to its AVX2 kernels on these machines, does not.
void sgemm(const SgemmOperands& p);

} // namespace quillon::whisper::kernels
