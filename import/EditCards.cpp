// The move, rotate, copy and scale cards.
#include "import/NecImporter.h"

namespace nec {

void NecImporter::CardMove(FieldReader&) {}
void NecImporter::CardScale(FieldReader&) {}
void NecImporter::RebuildJunctions() {}

}  // namespace nec
