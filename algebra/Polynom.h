// The module Polynom: the polynomials of the program's algebra, one concept per header:
// - BinaryPolynom.h: TPolynom and TBinaryPolynom, polynomials over GF(2), and the byte products;
// - Irreducible.h: the irreducibility tests and the cached search for irreducible polynomials;
// - PolynomTable.h: rows of binary polynomials, the GF(2) matrix of the irreducibility test;
// - GF2Item.h: elements of GF(2^m) and tables of them;
// - GF2MPolynom.h: polynomials over GF(2^m).
// The arithmetic keeps per-thread scratch objects, created when the module starts (for the
// starting thread) or on first use (for any other thread). Include the header a file needs;
// this one is for those that need them all, and for the module's start and end.
#pragma once

#include "algebra/BinaryPolynom.h"
#include "algebra/GF2Item.h"
#include "algebra/GF2MPolynom.h"
#include "algebra/Irreducible.h"
#include "algebra/PolynomTable.h"

// Module start: builds ProductTable and the starting thread's scratch objects.
void InitializePolynom();
// Module end: frees the starting thread's scratch objects.
void FinalizePolynom();
