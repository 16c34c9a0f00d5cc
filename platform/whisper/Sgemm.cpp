#include "platform/whisper/Sgemm.h"

#include <dnnl.h>
#include <omp.h>

#include <cstdio>
#include <cstdlib>

namespace quillon::whisper::kernels {

void sgemm(const SgemmOperands& p)
{
    // The pool runs one piece per thread; oneDNN's own OpenMP team would fight it for the cores.
    // The setting belongs to the calling thread, and the bench sets it higher on its own.
    omp_set_num_threads(1);
    const dnnl_status_t status =
        dnnl_sgemm('N', p.bOperand == Operand::transposed ? 'T' : 'N', p.m, p.n, p.k, p.alpha, p.a,
                   p.lda, p.b, p.ldb, p.beta, p.c, p.ldc);
    if (status != dnnl_success) {
        // Only operands that do not fit their strides fail: a fault in the caller.
        std::fprintf(stderr, "dnnl_sgemm failed (status %d) on %d x %d x %d\n", int(status), p.m,
                     p.n, p.k);
        std::abort();
    }
}

} // namespace quillon::whisper::kernels
