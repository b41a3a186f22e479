# CPack's pre-build step: the program, already stripped, loses the compiler's
# comment too (as dh_strip does), before it goes into the package.
file(GLOB_RECURSE qz_programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/libexec/qzpresent/qzpresent")
foreach(program IN LISTS qz_programs)
  execute_process(COMMAND "${CPACK_QZ_STRIP}" --remove-section=.comment --remove-section=.note
                          "${program}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
