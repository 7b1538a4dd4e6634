// describe --structure: the code's structure after its description, and --matrices FILE for its
// generator and check matrices as text or CSV.
#pragma once

#include <ostream>
#include <string>

#include "coding/BlockCode.h"

// The field table (m <= 8), cyclotomic cosets and minimal polynomials of BCH(m, t), the
// coset-leader table of BCH(15, 5), the rows of RM(r, m) as monomials, and for n <= 255 the
// generator and check matrices.
void PrintStructure(std::ostream& out, TCode& code);
// Both matrices into a file, as CSV when its name ends in ".csv"; refused before anything is
// written when they would not fit in memory.
void SaveMatrices(TCode& code, const std::string& fileName);
