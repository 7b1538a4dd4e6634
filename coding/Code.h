// The module Code: the abstract block code and everything the codes and the windows share about
// it, one concept per header:
// - Word.h: TWord, packed runs of words, weights and the inner product;
// - BlockCode.h: TCode, its class reference and the exceptions of the coding framework;
// - Registry.h: the registry of code classes (CodeList) and the module's start and end;
// - Buffers.h: the block buffers TInBuf and TOutBuf;
// - EncodedFile.h: the encoded file's header, the streamed code, the stream coding routines;
// - BlockPipeline.h: the block loops that code a stream in runs, on two threads when it is long.
// Include the one a file needs; this header is for those that need them all.
#pragma once

#include "coding/BlockCode.h"
#include "coding/BlockPipeline.h"
#include "coding/Buffers.h"
#include "coding/EncodedFile.h"
#include "coding/Registry.h"
#include "coding/Word.h"
