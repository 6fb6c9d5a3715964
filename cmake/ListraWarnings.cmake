# Warnings every target of the project is built with. Qt's and the other libraries' headers come
# in as system headers, so these reach only the project's own code.
option(LISTRA_WARNINGS_AS_ERRORS "Turn every compiler warning into an error" OFF)

add_library(listra_warnings INTERFACE)
target_compile_options(listra_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wno-missing-field-initializers
  -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast
  # clang (the fuzzing build) has no such warning
  $<$<CXX_COMPILER_ID:GNU>:-Wuseless-cast>)
if(LISTRA_WARNINGS_AS_ERRORS)
  target_compile_options(listra_warnings INTERFACE -Werror)
endif()
