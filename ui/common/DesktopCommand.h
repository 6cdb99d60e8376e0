// The desktop program's part that needs no toolkit: what its buttons do and how it takes
// its command line. A front end reads its controls, calls these, and shows what comes back.
#pragma once

#include "FileFilters.h"
#include "GradeButtons.h"
#include "MakeListCommand.h"
#include "RunController.h"
#include "StartArguments.h"
