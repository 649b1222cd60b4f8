// The helix and arc cards.
#include "import/NecImporter.h"

namespace nec {

void NecImporter::CardHelix(FieldReader&) {}
void NecImporter::CardArc(FieldReader&) {}
void NecImporter::CardArcThreePoints(FieldReader&) {}

}  // namespace nec
