# Warnings every target of the project is built with.
add_library(listra_warnings INTERFACE)
target_compile_options(listra_warnings INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
