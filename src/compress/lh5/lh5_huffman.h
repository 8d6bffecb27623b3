// Length-limited canonical Huffman codes for the "LH5" encoder.
#pragma once
#include <cstdint>

#include "compress/lh5/lh5_tables.h"

namespace wendrix {

// Builds the code of SymbolCount symbols from Freq, using t.TreeLeft/TreeRight for the tree and
// Freq[SymbolCount..] for its nodes' weights. Sets Len (at most 16 bits; the least frequent
// symbols get the longest codes) and Code (canonical, left-aligned in 16 bits). Returns the
// root: a node number >= SymbolCount when two or more symbols occur, otherwise the one symbol
// that occurs (its Len and Code 0), or 0 when none does.
int MakeHuffmanTree(LH5Tables& t, int SymbolCount, uint16_t* Freq, uint8_t* Len, uint16_t* Code);

}  // namespace wendrix
