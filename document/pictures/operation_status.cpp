#include "document/pictures/operation_status.h"

std::uint16_t operationStatus = 0;
