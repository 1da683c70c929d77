# cmake -DOBJDUMP=<objdump> -DFILES=<file;...> -P WindowsImports.cmake
# Fails when a Windows program imports a DLL of the compiler's run-time
# (libstdc++, libgcc, winpthread): linked statically, each program runs with
# the system's own DLLs alone, nothing beside it.
foreach(file IN LISTS FILES)
  execute_process(COMMAND ${OBJDUMP} -p ${file} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} could not read ${file}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]*" imports "${headers}")
  if(NOT imports)
    message(FATAL_ERROR "${file}: no DLL imports found (is it a Windows program?)")
  endif()
  foreach(import IN LISTS imports)
    if(import MATCHES "(libstdc\\+\\+|libgcc|libwinpthread)[^\n]*\\.dll")
      message(FATAL_ERROR "${file} needs a run-time DLL beside it: ${import}")
    endif()
  endforeach()
  string(REPLACE "DLL Name: " "" imports "${imports}")
  message(STATUS "${file}: ${imports}")
endforeach()
