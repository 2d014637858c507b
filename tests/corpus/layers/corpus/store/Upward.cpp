// A store file that reaches up: two includes the layer check names, one it lets pass.
#include "corpus/Korpus.h"
#include "corpus/search/Concordance.h"
#include "corpus/store/Database.h"
