# listra_layer(target folder)
# Headers are included by folder ("model/playlist.h"). Each target publishes an include root of
# its own, made at configure time, that holds <folder>/ with a symbolic link for each header the
# target lists among its sources. So a target sees the headers of exactly the targets it links:
# a file of model/ that includes "playback/…" fails to compile instead of quietly reaching up a
# layer, and of a folder that makes two targets (waveform/), a program sees only the part it
# links. A library publishes the root to whatever links it; a program or a loadable module keeps
# it to itself. Call it after the target's sources are listed.
function(listra_layer target folder)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  file(REAL_PATH ${PROJECT_SOURCE_DIR}/${folder} real_folder)
  foreach(source IN LISTS sources)
    get_source_file_property(generated ${source} TARGET_DIRECTORY ${target} GENERATED)
    if(NOT source MATCHES "\\.h$" OR generated)
      continue()
    endif()
    file(REAL_PATH ${source} real_header BASE_DIRECTORY ${source_dir})
    cmake_path(IS_PREFIX real_folder ${real_header} NORMALIZE inside)
    if(NOT inside)
      message(FATAL_ERROR "${target}: ${source} is not a header of ${folder}/")
    endif()
    file(RELATIVE_PATH name ${real_folder} ${real_header})
    set(link ${root}/${folder}/${name})
    cmake_path(GET link PARENT_PATH link_dir)
    file(MAKE_DIRECTORY ${link_dir})
    # Relative between the real paths, so that the link does not name where the clone lives.
    file(REAL_PATH ${link_dir} real_link_dir)
    file(RELATIVE_PATH original ${real_link_dir} ${real_header})
    file(CREATE_LINK ${original} ${link} SYMBOLIC)
  endforeach()

  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  elseif(type STREQUAL "EXECUTABLE" OR type STREQUAL "MODULE_LIBRARY")
    set(scope PRIVATE)
  else()
    set(scope PUBLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()
