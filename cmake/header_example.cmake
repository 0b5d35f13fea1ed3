# cmake -DHEADER=disc_count.hpp -DOUTPUT=example.cpp -P header_example.cmake
# cmake -DHEADER=disc_count.hpp -DREADME=README.md -P header_example.cmake
# Writes the example of the header's opening comment to OUTPUT as a source file: the lines
# after the one that starts "// Example", up to the first line that is not a comment, with
# "// " and the four spaces of indentation taken off. Fails if there is no such example.
# With README instead of OUTPUT, fails unless the README holds the example word for word.
file(STRINGS ${HEADER} lines)
set(inside OFF)
set(code "")
foreach(line IN LISTS lines)
  if(inside)
    if(NOT line MATCHES "^//")
      break()
    endif()
    string(REGEX REPLACE "^// ?(    )?" "" line "${line}")
    string(APPEND code "${line}\n")
  elseif(line MATCHES "^// Example")
    set(inside ON)
  endif()
endforeach()
if(NOT code MATCHES "int main\\(")
  message(FATAL_ERROR "${HEADER}: no example with a main() after a line \"// Example\"")
endif()
string(STRIP "${code}" code)
if(README)
  file(READ ${README} readme)
  string(FIND "${readme}" "${code}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${README} does not hold the example of ${HEADER} as it stands")
  endif()
else()
  file(WRITE ${OUTPUT} "// Cut out of ${HEADER} by header_example.cmake.\n${code}\n")
endif()
