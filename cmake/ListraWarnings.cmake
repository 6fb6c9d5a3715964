# Warnings every target of the project is built with.
add_library(listra_warnings INTERFACE)
target_compile_options(listra_warnings INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
# The project's headers are included by folder: #include "model/playlist.h".
target_include_directories(listra_warnings INTERFACE ${PROJECT_SOURCE_DIR})
