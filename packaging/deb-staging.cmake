# Run by cpack (CPACK_PRE_BUILD_SCRIPTS in cmake/package.cmake) on the staged
# files of every package, before the packages are made, as Debian's tools
# would do:
#   - manual pages gzip'd (gzip -9n: no name, no time stamp), links to them
#     pointed at the .gz;
#   - programs and shared libraries (already stripped by CPACK_STRIP_FILES)
#     without the compiler's comments and notes;
#   - static archives without debug sections, comments and notes, members in
#     a fixed order with no time stamps (the objects' symbols stay: a program
#     links with them).
set(staging "${CPACK_TEMPORARY_DIRECTORY}")
if(NOT IS_DIRECTORY "${staging}")
  message(FATAL_ERROR "deb-staging.cmake: no staging directory (CPACK_TEMPORARY_DIRECTORY is '${staging}')")
endif()

# Every staged file, each package's tree beside the others'.
file(GLOB_RECURSE staged LIST_DIRECTORIES FALSE "${staging}/*")

set(pages ${staged})
list(FILTER pages INCLUDE REGEX "/share/man/[^/]+/[^/]+$")
foreach(page IN LISTS pages)
  if(page MATCHES "\\.gz$")
    continue()
  endif()
  if(IS_SYMLINK "${page}")
    file(READ_SYMLINK "${page}" target)
    file(REMOVE "${page}")
    file(CREATE_LINK "${target}.gz" "${page}.gz" SYMBOLIC)
    continue()
  endif()
  execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "deb-staging.cmake: gzip -9n ${page} failed")
  endif()
endforeach()

set(programs ${staged})
list(FILTER programs INCLUDE REGEX "(/s?bin/[^/]+|/lib/.+\\.so(\\.[0-9]+)*)$")
foreach(program IN LISTS programs)
  # (A -dev package's link to its library points into another package's tree.)
  if(IS_SYMLINK "${program}")
    continue()
  endif()
  file(READ "${program}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(COMMAND strip --remove-section=.comment --remove-section=.note "${program}"
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "deb-staging.cmake: strip --remove-section=.comment ${program} failed")
    endif()
  endif()
endforeach()

set(archives ${staged})
list(FILTER archives INCLUDE REGEX "/lib/.*\\.a$")
foreach(archive IN LISTS archives)
  execute_process(COMMAND strip --strip-debug --remove-section=.comment --remove-section=.note
                          --enable-deterministic-archives "${archive}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "deb-staging.cmake: strip --strip-debug ${archive} failed")
  endif()
endforeach()
