# Checks the layers of the corpus library by the #include lines of the sources, and fails when
#  - a file of the store (SOURCE_DIR/corpus/store) includes a header of the folders above it
#    (index/, search/, analysis/, intake/, export/) or the facade Korpus.h, which includes search
#    results;
#  - a file of the index (SOURCE_DIR/corpus/index) includes a header of search/, analysis/,
#    intake/ or export/, or Korpus.h: the index is derived from the store alone;
#  - a file of the programs (SOURCE_DIR/app, cli, widgets) includes a header of the corpus folders
#    that is not in the interface below: every other header there is internal to the core.
# Run as cmake -DSOURCE_DIR=<src> [-DSTAMP=<file>] -P CheckLayers.cmake; STAMP is touched when all
# is well, so that the build runs the check again only after a source changed.

cmake_minimum_required(VERSION 3.25)

set(interface
    store/Collation.h store/Database.h store/FreqList.h store/IntegrityCheck.h store/Locale.h
    store/LowerCase.h store/Normaliser.h store/Progress.h store/Tokeniser.h store/WordCounts.h
    index/IndexCheck.h
    search/Citation.h search/ConcLine.h search/Concordance.h search/ConcordanceOptions.h
    search/ConcordanceQueries.h search/HitBounds.h
    analysis/Collocates.h analysis/Dispersion.h analysis/DispersionPlot.h analysis/Keywords.h
    analysis/Ngrams.h analysis/PlotLayout.h analysis/TokenIndex.h
    intake/AddSources.h intake/LegacyCorpus.h intake/WebImport.h
    export/ExportText.h export/VerticalText.h)

set(include_line "^[ \t]*#[ \t]*include[ \t]*[\"<]")
set(faults "")

file(GLOB store_files ${SOURCE_DIR}/corpus/store/*.h ${SOURCE_DIR}/corpus/store/*.cpp)
foreach(file IN LISTS store_files)
  file(STRINGS ${file} upward
       REGEX "${include_line}corpus/((index|search|analysis|intake|export)/|Korpus\\.h)")
  foreach(line IN LISTS upward)
    string(REGEX REPLACE "${include_line}([^\">]*).*" "\\1" header "${line}")
    string(APPEND faults "\n  ${file}: the store must not include ${header}")
  endforeach()
endforeach()

file(GLOB index_files ${SOURCE_DIR}/corpus/index/*.h ${SOURCE_DIR}/corpus/index/*.cpp)
foreach(file IN LISTS index_files)
  file(STRINGS ${file} upward
       REGEX "${include_line}corpus/((search|analysis|intake|export)/|Korpus\\.h)")
  foreach(line IN LISTS upward)
    string(REGEX REPLACE "${include_line}([^\">]*).*" "\\1" header "${line}")
    string(APPEND faults "\n  ${file}: the index must not include ${header}")
  endforeach()
endforeach()

file(GLOB_RECURSE program_files ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/app/*.cpp
     ${SOURCE_DIR}/cli/*.h ${SOURCE_DIR}/cli/*.cpp ${SOURCE_DIR}/widgets/*.h
     ${SOURCE_DIR}/widgets/*.cpp)
foreach(file IN LISTS program_files)
  file(STRINGS ${file} lines REGEX "${include_line}corpus/[a-z]+/")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "${include_line}corpus/([^\">]*).*" "\\1" header "${line}")
    if(NOT header IN_LIST interface)
      string(APPEND faults "\n  ${file}: corpus/${header} is internal to the core")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "The layers of the corpus library are broken:${faults}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
