# pugixml, the XML parser of the workbook reader, compiled with the code that calls it from
# Debian's source package of it (tools/fetch-pugixml.sh puts it in .deps/pugixml; setup.sh calls
# it). In its header-only form its small accessors are inlined into the reader's walk, which makes
# several calls into it per node; the Windows build, which cannot link Debian's library, builds the
# same source. Every project of the tree takes the target from here.
set(K57260_PUGIXML_DIR ${CMAKE_CURRENT_LIST_DIR}/../.deps/pugixml)
if(NOT EXISTS ${K57260_PUGIXML_DIR}/pugixml.cpp)
  # A checkout that has not run setup.sh since pugixml was compiled in.
  execute_process(COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../tools/fetch-pugixml.sh)
endif()
if(NOT EXISTS ${K57260_PUGIXML_DIR}/pugixml.cpp)
  message(FATAL_ERROR "pugixml's source is missing in ${K57260_PUGIXML_DIR}: run tools/setup.sh")
endif()
add_library(pugixml INTERFACE)
target_include_directories(pugixml SYSTEM INTERFACE ${K57260_PUGIXML_DIR})
target_compile_definitions(pugixml INTERFACE PUGIXML_HEADER_ONLY PUGIXML_COMPACT)
add_library(pugixml::pugixml ALIAS pugixml)
