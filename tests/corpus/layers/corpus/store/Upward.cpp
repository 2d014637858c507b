// A store file that reaches up, once into each folder above it and once to the facade; the layer
// check names each of those includes, and lets the store's own header pass.
#include "corpus/Korpus.h"
#include "corpus/analysis/Keywords.h"
#include "corpus/export/ExportText.h"
#include "corpus/index/CorpusIndex.h"
#include "corpus/intake/AddSources.h"
#include "corpus/search/Concordance.h"
#include "corpus/store/Database.h"
