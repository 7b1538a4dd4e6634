/*
 * Each thread lazily creates one TScratch, and FreeScratch frees it. InitializePolynom builds the
 * byte product table and the starting thread's scratch, and FinalizePolynom frees only the calling
 * thread's.
 */
#include "algebra/Polynom.h"

#include "algebra/PolynomInternal.h"

namespace {
thread_local std::unique_ptr<polynom_internal::TScratch> ThreadScratch;
}  // namespace

polynom_internal::TScratch& polynom_internal::Scratch() {
  if (!ThreadScratch) ThreadScratch = std::make_unique<TScratch>();
  return *ThreadScratch;
}

void polynom_internal::FreeScratch() { ThreadScratch.reset(); }

// ---------------------------------------------------------------------------------------------
// Module start and end

void InitializePolynom() {
  polynom_internal::BuildProductTable();
  polynom_internal::Scratch();
}

void FinalizePolynom() { polynom_internal::FreeScratch(); }
