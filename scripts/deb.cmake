# cmake -DBUILD=<build folder> -DCPACK=<cpack> -P deb.cmake
# Builds the Debian package with CPack. CPack installs the program into a
# folder of its own and, doing so, writes the build folder's
# install_manifest.txt with the package's paths (/usr/bin/verdalis, ...): the
# manifest of the last `cmake --install` is kept aside and put back, so that
# `uninstall` never takes the package's files for its own.
set(manifest "${BUILD}/install_manifest.txt")
set(kept "${BUILD}/install_manifest.txt.kept")
file(REMOVE "${kept}")
if(EXISTS "${manifest}")
  file(RENAME "${manifest}" "${kept}")
endif()
execute_process(COMMAND "${CPACK}" -G DEB --config "${BUILD}/CPackConfig.cmake" WORKING_DIRECTORY "${BUILD}"
                RESULT_VARIABLE result)
file(REMOVE "${manifest}")
if(EXISTS "${kept}")
  file(RENAME "${kept}" "${manifest}")
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cpack failed (${result})")
endif()
