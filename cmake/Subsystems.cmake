# Each subsystem is a folder of src/; its sources are picked up by pattern so that
# adding a file to a subsystem needs no edit of a shared list.
function(tabulora_collect_sources out_var)
  set(result)
  foreach(subsystem IN LISTS ARGN)
    file(GLOB files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${subsystem}/*.cpp)
    list(APPEND result ${files})
  endforeach()
  set(${out_var} ${result} PARENT_SCOPE)
endfunction()
