// Tab: the tabs of the main window's notebook, in the order they stand. The value of a tab is its
// position in the notebook; nothing else counts tabs by number.
#pragma once

namespace quillory {

enum class Tab { Corpus, WordForms, Concordance, Citation, Collocates, Ngrams, Keywords, Plot };

}  // namespace quillory
