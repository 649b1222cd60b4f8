// The control cards: frequency, incident wave, ground, pattern, near field
// and run selector.
#include "import/NecImporter.h"

namespace nec {

void NecImporter::PassFrequency() {}
void NecImporter::PassIncidentWave() {}
void NecImporter::PassGroundPlane() {}
void NecImporter::PassGround() {}
void NecImporter::PassPattern() {}
void NecImporter::PassNearField() {}
void NecImporter::PassRun() {}

}  // namespace nec
