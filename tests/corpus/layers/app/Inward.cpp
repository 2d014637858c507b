// A program file: one header of the interface, one internal to the core.
#include "corpus/analysis/FormTable.h"
#include "corpus/search/HitBounds.h"
