// An index file that reaches up, into the searches and to the facade; the layer check names both
// includes, and lets the index's use of the store pass.
#include "corpus/Korpus.h"
#include "corpus/search/Concordance.h"
#include "corpus/store/Database.h"
