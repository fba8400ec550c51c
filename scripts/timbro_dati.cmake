# Run by `cmake --install` after the shipped data is in place
# (install(SCRIPT)): writes VERDALIS_DATA_SUBDIR/timbro_dati, the version
# stamp of the installed data, one line naming the SHA-256 of every file of
# img/, png/ and Licenza/ with its relative name. The program copies and
# refreshes its data folder's files only when this stamp differs from the
# one it wrote there the last time (shell/cartella_dati.cpp). The stamp is
# added to the install manifest, so the uninstall target removes it.
set(share "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${VERDALIS_DATA_SUBDIR}")
if(IS_ABSOLUTE "${VERDALIS_DATA_SUBDIR}")
  set(share "$ENV{DESTDIR}${VERDALIS_DATA_SUBDIR}")
endif()
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${share}" "${share}/img/*" "${share}/png/*"
     "${share}/Licenza/*")
list(SORT files)
set(all "")
foreach(f IN LISTS files)
  file(SHA256 "${share}/${f}" h)
  string(APPEND all "${h}  ${f}\n")
endforeach()
string(SHA256 stamp "${all}")
set(out "${share}/timbro_dati")
message(STATUS "Installing: ${out}")
file(WRITE "${out}" "verdalis-dati ${stamp}\n")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_PREFIX}/${VERDALIS_DATA_SUBDIR}/timbro_dati")
