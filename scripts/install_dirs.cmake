# Run by `cmake --install` before any file is installed (install(SCRIPT)):
# appends to VERDALIS_MADE_DIRS_FILE every folder of VERDALIS_INSTALL_DIRS
# (relative to the prefix), every parent of one up to the prefix, and the
# prefix itself, that does not exist yet: the folders this install makes.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(made)
foreach(rel IN LISTS VERDALIS_INSTALL_DIRS)
  set(d "${root}/${rel}")
  while(NOT d STREQUAL root AND NOT d STREQUAL "/" AND NOT d STREQUAL "")
    if(NOT EXISTS "${d}")
      list(APPEND made "${d}")
    endif()
    get_filename_component(d "${d}" DIRECTORY)
  endwhile()
endforeach()
if(NOT EXISTS "${root}")
  list(APPEND made "${root}")
endif()
if(made)
  list(REMOVE_DUPLICATES made)
  string(REPLACE ";" "\n" text "${made}")
  file(APPEND "${VERDALIS_MADE_DIRS_FILE}" "${text}\n")
endif()
