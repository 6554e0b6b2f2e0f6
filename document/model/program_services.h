// Moved: the services record is shared by the toolkit and the document engine.
#pragma once
#include "foundation/services/program_services.h"
