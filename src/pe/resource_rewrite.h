// Rewriting an executable with new resources, the way a signing tool rewrites it: only the
// resource section and the header fields that describe it change. Sections that follow the
// resources (the relocations, the debug data of unstripped builds) move along with the rest of
// the file; every other byte stays where it was. A certificate table (a signature) cannot stay
// valid and is dropped: sign the result instead.
#pragma once
#include <cstdint>
#include <vector>

#include "pe/pe_image.h"
#include "pe/resources.h"

namespace wendrix::pe {

struct TRewritten {
  std::vector<uint8_t> bytes;
  bool signatureDropped = false;
};

// The image with its resource section rebuilt from resources: section size, data directory,
// SizeOfImage and SizeOfInitializedData follow it, later sections and the COFF symbol table
// move, the checksum is computed again. Raises EBadExecutable for an image this cannot do
// safely: no resource section, one that holds other data or does not begin with the resources,
// sections after it that the program or the loader may refer to by address, or a certificate
// table that is not the last thing in the file.
TRewritten RewriteResources(const TPeImage& image, std::vector<TResource> resources);

}  // namespace wendrix::pe
