#include "engine/RecordFiles.h"
