# cmake -DOBJDUMP=<objdump> -DFILES=<file;...> -P VectorMoves.cmake
# Fails when the machine code of a file holds an aligned vector move from or
# to memory (vmovapd, vmovaps, vmovdqa, vmovdqa32, vmovdqa64): on 64-bit
# Windows the stack keeps only 16-byte alignment, so such a move of a spilled
# AVX register can fault.  Register-to-register moves are harmless.
foreach(file IN LISTS FILES)
  execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${file}
                  OUTPUT_VARIABLE code RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} could not read ${file}")
  endif()
  string(REGEX MATCHALL "[^\n]*vmova(p[sd]|dq[0-9]*)[ \t][^\n]*\\([^\n]*" moves "${code}")
  list(LENGTH moves count)
  if(count GREATER 0)
    list(SUBLIST moves 0 5 first)
    list(JOIN first "\n" first)
    message(FATAL_ERROR "${file}: ${count} aligned vector moves from or to memory, such as\n${first}")
  endif()
  # The file has vector code at all, or the check would prove nothing.
  if(NOT code MATCHES "vmovup[sd][ \t][^\n]*%[yz]mm")
    message(FATAL_ERROR "${file}: no 256- or 512-bit vector moves at all")
  endif()
  message(STATUS "${file}: no aligned vector move from or to memory")
endforeach()
